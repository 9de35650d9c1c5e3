/*
 * A dialog that edits one table-of-contents style, either a new one or an existing style named by
 * the caller, level by level. The controls show the current level of m_style, and each change
 * handler writes one field back into it and refreshes the preview. m_updating is held while the
 * code itself fills the controls, so that the handlers do not copy those values back. A level's
 * margins and spacing are checked when the author leaves the level or presses OK. OK names and
 * saves the style file.
 */
#include "studio/project/TOCStyleDlg.h"

#include <cmath>
#include <cstdlib>

#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PeopleService.h"
#include "platform/ui/Resources.h"
#include "platform/ui/SimpleControls.h"
#include "studio/project/PathHelpers.h"

namespace {

constexpr UINT IDS_FONTS = 901;
constexpr UINT IDS_FONT_STYLES = 902;
constexpr UINT IDS_SIZES = 903;
constexpr UINT IDS_ALIGNMENTS = 904;
constexpr UINT IDS_COLORS = 905;
constexpr UINT IDS_NONE = 906;
constexpr UINT IDS_LOAD_FAILED = 910;
constexpr UINT IDS_INCH_MARK = 914;
constexpr UINT IDS_POINTS = 915;
constexpr UINT IDS_BAD_NAME = 916;
constexpr UINT IDS_NOT_VALID = 917;
constexpr UINT IDS_BAD_MARGIN = 918;
constexpr UINT IDS_BAD_SPACING = 919;
constexpr UINT IDS_STYLE_EXISTS = 920;
constexpr UINT IDS_NO_NAME = 921;

constexpr double kMaxIndent = 5.0;
// Indent spin positions count tenths of an inch, so 50 is kMaxIndent.
constexpr int kMaxIndentTenths = 50;
constexpr int kMaxSpacing = 258;
// Spacing typed into a box snaps down to a multiple of this many points.
constexpr int kSpacingGrid = 6;
// The font-style item data keeps italic in the low 16 bits and bold in the bit above them: 0x10001
// is bold italic.
constexpr DWORD kItalicBits = 0xFFFF;
constexpr DWORD kBold = 0x10000;

void Warn(UINT stringId) { AfxMessageBox(stringId, MB_OK | MB_ICONEXCLAMATION); }

CString Trimmed(std::string_view text) {
    CString result(text);
    result.Trim();
    return result;
}

// Names are compared exactly, so any other text, including a different case, gives 0.
DWORD AlignmentCode(const CString& alignment) {
    if (alignment == "left") return 1;
    if (alignment == "right") return 2;
    if (alignment == "center") return 3;
    if (alignment == "justify") return 4;
    return 0;
}

// Any code other than 2, 3 or 4, including the 0 from an empty selection, gives "left".
const char* AlignmentName(DWORD code) {
    switch (code) {
        case 2: return "right";
        case 3: return "center";
        case 4: return "justify";
        default: return "left";
    }
}

int EditForSpin(int spinId) { return spinId - 4; }  // 2016-2019 step 2012-2015

}  // namespace

CTOCStyleDlg::CTOCStyleDlg(const char* styleName, CWnd* parent)
    : CDialog(IDD, parent),
      m_styleName(styleName ? styleName : ""),
      m_programFolder(leaf::toc::GetProgramFolder()),
      m_existingStyles(leaf::toc::ListStyleNames()),
      m_newStyle(m_styleName.IsEmpty()) {
    m_nIDHelp = IDD;
    // Each control notification goes to one handler. The two indent edits share one handler, and
    // so do the two spacing edits; the captured id tells which box changed.
    MapControl(IDC_LEVEL, LBN_SELCHANGE, [this] { OnLevelChanged(); });
    MapControl(IDC_BASE, CBN_SELCHANGE, [this] { OnBaseChanged(); });
    MapControl(IDC_FONT, CBN_SELCHANGE, [this] { OnFontChanged(); });
    MapControl(IDC_FONT_STYLE, CBN_SELCHANGE, [this] { OnFontStyleChanged(); });
    MapControl(IDC_SIZE, CBN_SELCHANGE, [this] { OnSizeChanged(); });
    MapControl(IDC_COLOR, CBN_SELCHANGE, [this] { OnColorChanged(); });
    MapControl(IDC_ALL_CAPS, BN_CLICKED, [this] { OnAllCapsClicked(); });
    MapControl(IDC_UNDERLINE, BN_CLICKED, [this] { OnUnderlineClicked(); });
    MapControl(IDC_ALIGNMENT, CBN_SELCHANGE, [this] { OnAlignmentChanged(); });
    for (int edit : {IDC_LEFT_INDENT, IDC_RIGHT_INDENT}) {
        MapControl(edit, EN_CHANGE, [this, edit] { OnIndentChanged(edit); });
    }
    for (int edit : {IDC_SPACE_BEFORE, IDC_SPACE_AFTER}) {
        MapControl(edit, EN_CHANGE, [this, edit] { OnSpacingChanged(edit); });
    }
    for (int spin : {IDC_LEFT_SPIN, IDC_RIGHT_SPIN}) {
        // The spins' UDN_DELTAPOS notifications are handled here, so the handlers decide the new
        // value rather than the control.
        MapNotify(spin, UDN_DELTAPOS, [this](NMHDR* header, LRESULT* result) { OnIndentSpin(header, result); });
    }
    for (int spin : {IDC_BEFORE_SPIN, IDC_AFTER_SPIN}) {
        MapNotify(spin, UDN_DELTAPOS, [this](NMHDR* header, LRESULT* result) { OnSpacingSpin(header, result); });
    }
}

CTOCStyleDlg::~CTOCStyleDlg() = default;

// Splits "text|hex|text|hex" into pairs. "Arial|1|Times|10" gives Arial with 0x1 and Times with
// 0x10. A pair with an empty side is skipped, and a trailing part without a partner is dropped.
std::vector<std::pair<CString, DWORD>> CTOCStyleDlg::ParseChoices(const CString& text) {
    std::vector<std::pair<CString, DWORD>> choices;
    std::vector<CString> parts;
    size_t start = 0;
    const std::string& all = text.str();
    // Using <= yields a final empty part after a trailing '|'; empty text yields one empty part
    // and no choices.
    while (start <= all.size()) {
        size_t bar = all.find('|', start);
        if (bar == std::string::npos) bar = all.size();
        parts.push_back(Trimmed(std::string_view(all).substr(start, bar - start)));
        start = bar + 1;
    }
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].IsEmpty() || parts[i + 1].IsEmpty()) continue;
        choices.emplace_back(parts[i], static_cast<DWORD>(std::strtoul(parts[i + 1].c_str(), nullptr, 16)));
    }
    return choices;
}

void CTOCStyleDlg::FillChoices(int comboId, UINT stringId) {
    auto* combo = GetDlgItemAs<CComboBox>(comboId);
    if (!combo) return;
    combo->ResetContent();
    for (const auto& [text, data] : ParseChoices(leaf::ui::LoadResString(stringId))) {
        const int index = combo->AddString(text.c_str());
        combo->SetItemData(index, static_cast<LPARAM>(data));
    }
}

// The first item whose data matches is selected; with no match the selection stays as it was.
void CTOCStyleDlg::SelectByData(int comboId, DWORD data) {
    auto* combo = GetDlgItemAs<CComboBox>(comboId);
    if (!combo) return;
    for (int i = 0; i < combo->GetCount(); ++i) {
        if (static_cast<DWORD>(combo->GetItemData(i)) == data) {
            combo->SetCurSel(i);
            return;
        }
    }
}

void CTOCStyleDlg::SelectByText(int comboId, const CString& text) {
    auto* combo = GetDlgItemAs<CComboBox>(comboId);
    if (!combo) return;
    // FindString with -1 searches from the top for an item whose text begins with the family name.
    // With no match the selection stays as it was.
    if (const int index = combo->FindString(-1, text.c_str()); index >= 0) combo->SetCurSel(index);
}

DWORD CTOCStyleDlg::SelectedData(int comboId) const {
    auto* combo = GetDlgItemAs<CComboBox>(comboId);
    if (!combo || combo->GetCurSel() < 0) return 0;
    return static_cast<DWORD>(combo->GetItemData(combo->GetCurSel()));
}

BOOL CTOCStyleDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // While the controls are being filled, change notifications must not write into a style that
    // is not loaded yet.
    m_updating = true;
    if (auto* name = GetDlgItemAs<CEdit>(IDC_NAME)) name->SetLimitText(25);
    // An existing style keeps its name, so the editable name box is swapped for a read-only label.
    if (!m_newStyle) {
        if (CWnd* name = GetDlgItem(IDC_NAME)) name->ShowWindow(SW_HIDE);
        if (CWnd* name = GetDlgItem(IDC_NAME_READONLY)) {
            name->ShowWindow(SW_SHOW);
            name->SetWindowText(m_styleName.c_str());
        }
    }
    if (auto* base = GetDlgItemAs<CComboBox>(IDC_BASE)) {
        base->ResetContent();
        // The "none" entry sits at index 0 with data -1. OnBaseChanged treats index 0 or below as
        // "start from defaults".
        base->SetItemData(base->AddString(leaf::ui::LoadResString(IDS_NONE).c_str()), -1);
        for (const CString& name : m_existingStyles) base->AddString(name.c_str());
    }
    if (auto* levels = GetDlgItemAs<CListBox>(IDC_LEVEL)) {
        levels->ResetContent();
        for (int level = 1; level <= CTOCStyle::kLevelCount; ++level) levels->AddString(std::to_string(level).c_str());
        levels->SetCurSel(0);
    }
    FillChoices(IDC_FONT, IDS_FONTS);
    FillChoices(IDC_FONT_STYLE, IDS_FONT_STYLES);
    FillChoices(IDC_SIZE, IDS_SIZES);
    FillChoices(IDC_COLOR, IDS_COLORS);
    FillChoices(IDC_ALIGNMENT, IDS_ALIGNMENTS);
    // Held for a second, the spacing arrows move a line's worth of points at a time.
    const UDACCEL spacingAcceleration{1, 7};
    for (int spin : {IDC_BEFORE_SPIN, IDC_AFTER_SPIN}) {
        if (auto* control = GetDlgItemAs<CSpinButtonCtrl>(spin)) {
            control->SetRange(0, kMaxSpacing);
            control->SetAccel(1, &spacingAcceleration);
        }
    }
    for (int spin : {IDC_LEFT_SPIN, IDC_RIGHT_SPIN}) {
        if (auto* control = GetDlgItemAs<CSpinButtonCtrl>(spin)) control->SetRange(0, kMaxIndentTenths);
    }
    // Without a preview the dialog cannot work, so it closes as if cancelled.
    if (!m_preview.Create(this, IDC_PREVIEW, &m_style)) {
        m_updating = false;
        EndDialog(IDCANCEL);
        return FALSE;
    }
    if (auto* base = GetDlgItemAs<CComboBox>(IDC_BASE)) {
        // FindStringExact searches after index 0, so it can never match the "none" entry. A style
        // that is not listed starts from defaults.
        const int own = m_newStyle ? -1 : base->FindStringExact(0, m_styleName.c_str());
        base->SetCurSel(own > 0 ? own : 0);
    }
    m_updating = false;
    // This loads the chosen base into m_style and shows level 0.
    OnBaseChanged();
    m_initialised = TRUE;
    return TRUE;
}

void CTOCStyleDlg::OnBaseChanged() {
    auto* base = GetDlgItemAs<CComboBox>(IDC_BASE);
    const int index = base ? base->GetCurSel() : 0;
    if (index <= 0) {
        m_style.SetDefaults();
    } else {
        CString name;
        base->GetLBText(index, name);
        // A base style that fails to load is reported, and the dialog falls back to "none" with
        // default values, so m_style is never left half loaded.
        if (!m_style.Load(leaf::toc::GetStylePath(name).c_str())) {
            Warn(IDS_LOAD_FAILED);
            base->SetCurSel(0);
            m_style.SetDefaults();
        }
    }
    if (auto* levels = GetDlgItemAs<CListBox>(IDC_LEVEL)) levels->SetCurSel(0);
    m_level = -1;  // nothing to check: the whole style was replaced
    ShowLevel(0);
}

void CTOCStyleDlg::OnLevelChanged() {
    auto* levels = GetDlgItemAs<CListBox>(IDC_LEVEL);
    if (!levels) return;
    const int chosen = levels->GetCurSel();
    if (chosen < 0 || chosen == m_level) return;
    // The level being left is checked first. If it is invalid, the list is set back and that level
    // stays shown.
    if (m_level >= 0 && !ValidateLevel()) {
        levels->SetCurSel(m_level);
        return;
    }
    ShowLevel(chosen);
}

void CTOCStyleDlg::SetIndentText(int editId, double inches) {
    CString text;
    text.Format("%2.1f%s", inches, leaf::ui::LoadResString(IDS_INCH_MARK).c_str());
    SetDlgItemText(editId, text.c_str());
}

void CTOCStyleDlg::SetSpacingText(int editId, int points) {
    CString text;
    text.Format("%d%s", points, leaf::ui::LoadResString(IDS_POINTS).c_str());
    SetDlgItemText(editId, text.c_str());
}

void CTOCStyleDlg::ShowLevel(int index) {
    // The index is clamped so that m_level always names a real level.
    m_level = std::clamp(index, 0, CTOCStyle::kLevelCount - 1);
    const CTOCLevelStyle level = Current();
    m_updating = true;
    SelectByText(IDC_FONT, level.m_fontFamily);
    // The style's flags are rebuilt into the same item data that FillChoices stored: italic alone
    // is 1, bold alone is kBold.
    SelectByData(IDC_FONT_STYLE, (level.m_italic ? 1u : 0u) + (level.m_bold ? kBold : 0u));
    SelectByData(IDC_SIZE, static_cast<DWORD>(level.m_size));
    SelectByData(IDC_COLOR, level.m_color);
    SelectByData(IDC_ALIGNMENT, AlignmentCode(level.m_alignment));
    CheckDlgButton(IDC_ALL_CAPS, level.m_allCaps ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_UNDERLINE, level.m_underline ? BST_CHECKED : BST_UNCHECKED);
    SetIndentText(IDC_LEFT_INDENT, level.m_leftMargin);
    SetIndentText(IDC_RIGHT_INDENT, level.m_rightMargin);
    SetSpacingText(IDC_SPACE_BEFORE, level.m_spaceBefore);
    SetSpacingText(IDC_SPACE_AFTER, level.m_spaceAfter);
    const auto setSpin = [this](int id, int position) {
        if (auto* spin = GetDlgItemAs<CSpinButtonCtrl>(id)) spin->SetPos(position);
    };
    // Indent spins hold tenths: a 0.5 inch margin puts the spin at 5.
    setSpin(IDC_LEFT_SPIN, static_cast<int>(std::lround(level.m_leftMargin * 10)));
    setSpin(IDC_RIGHT_SPIN, static_cast<int>(std::lround(level.m_rightMargin * 10)));
    setSpin(IDC_BEFORE_SPIN, level.m_spaceBefore);
    setSpin(IDC_AFTER_SPIN, level.m_spaceAfter);
    m_updating = false;
    // The preview is told which level to highlight only after the controls are filled and
    // m_updating is cleared.
    m_preview.SetSelectedLevel(m_level);
    m_preview.ScrollToLevel();
}

void CTOCStyleDlg::RefreshPreview() {
    m_preview.ScrollToLevel();
    if (QWidget* widget = m_preview.GetWidget()) widget->update();
}

BOOL CTOCStyleDlg::ValidateLevel() {
    const CTOCLevelStyle& level = Current();
    // On the first failure the author is warned and the offending box is focused with its text
    // selected. The failure stops the level change or the OK.
    const auto fail = [this](UINT message, int editId) {
        Warn(message);
        if (auto* edit = GetDlgItemAs<CEdit>(editId)) {
            edit->SetFocus();
            edit->SetSel(0, -1);
        }
        return FALSE;
    };
    if (level.m_leftMargin < 0 || level.m_leftMargin > kMaxIndent) return fail(IDS_BAD_MARGIN, IDC_LEFT_INDENT);
    if (level.m_rightMargin < 0 || level.m_rightMargin > kMaxIndent) return fail(IDS_BAD_MARGIN, IDC_RIGHT_INDENT);
    if (level.m_spaceBefore < 0 || level.m_spaceBefore > kMaxSpacing) return fail(IDS_BAD_SPACING, IDC_SPACE_BEFORE);
    if (level.m_spaceAfter < 0 || level.m_spaceAfter > kMaxSpacing) return fail(IDS_BAD_SPACING, IDC_SPACE_AFTER);
    return TRUE;
}

void CTOCStyleDlg::OnFontChanged() {
    if (m_updating || m_level < 0) return;
    auto* combo = GetDlgItemAs<CComboBox>(IDC_FONT);
    if (!combo || combo->GetCurSel() < 0) return;
    combo->GetLBText(combo->GetCurSel(), Current().m_fontFamily);
    RefreshPreview();
}

void CTOCStyleDlg::OnFontStyleChanged() {
    if (m_updating || m_level < 0) return;
    const DWORD data = SelectedData(IDC_FONT_STYLE);
    Current().m_italic = (data & kItalicBits) != 0;
    // Any data above the italic bits counts as bold.
    Current().m_bold = data > kItalicBits;
    RefreshPreview();
}

void CTOCStyleDlg::OnSizeChanged() {
    if (m_updating || m_level < 0) return;
    Current().m_size = static_cast<int>(SelectedData(IDC_SIZE));
    RefreshPreview();
}

void CTOCStyleDlg::OnColorChanged() {
    if (m_updating || m_level < 0) return;
    Current().m_color = SelectedData(IDC_COLOR);
    RefreshPreview();
}

void CTOCStyleDlg::OnAllCapsClicked() {
    if (m_level < 0) return;
    // The box's state is read after the click, so the stored flag follows the checkbox.
    Current().m_allCaps = IsDlgButtonChecked(IDC_ALL_CAPS) ? 1 : 0;
    RefreshPreview();
}

void CTOCStyleDlg::OnUnderlineClicked() {
    if (m_level < 0) return;
    Current().m_underline = IsDlgButtonChecked(IDC_UNDERLINE) ? 1 : 0;
    RefreshPreview();
}

void CTOCStyleDlg::OnAlignmentChanged() {
    if (m_updating || m_level < 0) return;
    Current().m_alignment = AlignmentName(SelectedData(IDC_ALIGNMENT));
    RefreshPreview();
}

void CTOCStyleDlg::OnIndentChanged(int editId) {
    if (m_updating || m_level < 0) return;
    CString text;
    GetDlgItemText(editId, text);
    // Tenths of an inch, as the spin keeps them; the value is not clamped here, so that a
    // margin out of range is refused when the level is left.
    const int tenths = static_cast<int>(std::atof(text.c_str()) * 10 + 1e-9);
    if (auto* spin = GetDlgItemAs<CSpinButtonCtrl>(editId + 4)) spin->SetPos(tenths);
    (editId == IDC_LEFT_INDENT ? Current().m_leftMargin : Current().m_rightMargin) = tenths * 0.1;
    RefreshPreview();
}

void CTOCStyleDlg::OnSpacingChanged(int editId) {
    // This handler also waits for m_initialised, so text set before the dialog is ready is not
    // taken in.
    if (m_updating || !m_initialised || m_level < 0) return;
    CString text;
    GetDlgItemText(editId, text);
    int points = std::atoi(text.c_str());
    // Snaps down to the grid: 20 becomes 18. A negative value moves toward zero, so -7 becomes -6.
    points -= points % kSpacingGrid;
    // The spin's id is 4 above its edit's id, the reverse of EditForSpin.
    if (auto* spin = GetDlgItemAs<CSpinButtonCtrl>(editId + 4)) spin->SetPos(points);
    (editId == IDC_SPACE_BEFORE ? Current().m_spaceBefore : Current().m_spaceAfter) = points;
    RefreshPreview();
}

CSpinButtonCtrl* CTOCStyleDlg::ReadSpin(NMHDR* header, LRESULT* result, int& delta, int& editId, CString& text) {
    // The control's own step would not understand the inch mark of the indents.
    *result = 1;
    // iDelta is the step the author asked for, with its sign; it is applied to the text in the
    // box, not to the spin's position.
    delta = reinterpret_cast<NMUPDOWN*>(header)->iDelta;
    const int spinId = static_cast<int>(header->idFrom);
    editId = EditForSpin(spinId);
    auto* spin = GetDlgItemAs<CSpinButtonCtrl>(spinId);
    // With no level shown, or no spin, the caller does nothing. The step is still blocked, because
    // *result was set first.
    if (m_level < 0 || !spin) return nullptr;
    GetDlgItemText(editId, text);
    return spin;
}

void CTOCStyleDlg::OnIndentSpin(NMHDR* header, LRESULT* result) {
    int delta = 0, editId = 0;
    CString text;
    CSpinButtonCtrl* spin = ReadSpin(header, result, delta, editId, text);
    if (!spin) return;
    const double value = std::atof(text.c_str());
    int position = 0;
    // A box holding a value out of range is reset to 0 by any step.
    if (value < 0 || value > kMaxIndent) {
        position = 0;
    } else {
        const double tenths = value * 10;
        const int whole = static_cast<int>(tenths + 1e-9);
        // Stepping down from a value between two tenths stops at the lower tenth.
        if (delta < 0 && tenths - whole > 1e-9) {
            position = whole;
        } else {
            position = whole + delta;
        }
        // A step that would leave the range is ignored, and the text, spin and style stay as they
        // were.
        if (position < 0 || position > kMaxIndentTenths) return;
    }
    // The text is written under m_updating so that OnIndentChanged does not parse it again. The
    // style is then set from the exact position.
    m_updating = true;
    SetIndentText(editId, position * 0.1);
    m_updating = false;
    spin->SetPos(position);
    (editId == IDC_LEFT_INDENT ? Current().m_leftMargin : Current().m_rightMargin) = position * 0.1;
    RefreshPreview();
}

void CTOCStyleDlg::OnSpacingSpin(NMHDR* header, LRESULT* result) {
    int delta = 0, editId = 0;
    CString text;
    CSpinButtonCtrl* spin = ReadSpin(header, result, delta, editId, text);
    if (!spin) return;
    const int value = std::atoi(text.c_str());
    int position = 0;
    if (value >= 0 && value <= kMaxSpacing) {
        const int step = delta == 0 ? 1 : std::abs(delta);
        // The value snaps to a multiple of the step before the step is added. With 20 in the box,
        // a step of 7 gives 21 and a step of -7 gives 7; a step of 1 simply gives 21.
        position = value - value % step + delta;
        if (position < 0 || position > kMaxSpacing) return;
    }
    m_updating = true;
    SetSpacingText(editId, position);
    m_updating = false;
    spin->SetPos(position);
    (editId == IDC_SPACE_BEFORE ? Current().m_spaceBefore : Current().m_spaceAfter) = position;
    RefreshPreview();
}

BOOL CTOCStyleDlg::StyleExists(const CString& name) const {
    CString stem = name;
    // Only the text before the first dot is compared, so "Classic.toc" is checked as "Classic".
    if (const int dot = stem.Find('.'); dot >= 0) stem = stem.Left(dot);
    // The "none" entry's own text, "(none)" and "none" are refused in any case, so no saved style
    // can look like the no-base choice.
    if (stem.CompareNoCase(leaf::ui::LoadResString(IDS_NONE).str()) == 0 || stem.CompareNoCase("(none)") == 0 ||
        stem.CompareNoCase("none") == 0) {
        return TRUE;
    }
    for (const CString& existing : m_existingStyles) {
        if (stem.CompareNoCase(existing.str()) == 0) return TRUE;
    }
    // The styles that come with the program are never overwritten.
    return leaf::toc::IsBuiltInStyle(stem);
}

void CTOCStyleDlg::OnOK() {
    // The level on show is checked first, so an invalid margin or spacing keeps the dialog open.
    if (m_level >= 0 && !ValidateLevel()) return;
    if (m_newStyle) {
        CString name;
        GetDlgItemText(IDC_NAME, name);
        name.Trim();
        const auto refuse = [this](UINT message) {
            Warn(message);
            if (auto* edit = GetDlgItemAs<CEdit>(IDC_NAME)) {
                edit->SetFocus();
                edit->SetSel(0, -1);
            }
        };
        if (name.IsEmpty()) return refuse(IDS_NO_NAME);
        // Characters that cannot appear in a file name are refused, because the name becomes the
        // style's file name.
        if (name.FindOneOf("\\/:*?\"<>|") >= 0) return refuse(IDS_BAD_NAME);
        if (StyleExists(name)) return refuse(IDS_STYLE_EXISTS);
        m_styleName = name;
    }
    // An existing style keeps m_styleName, so its own file is written over.
    const CString path = leaf::toc::GetStylePath(m_styleName);
    // The style folder beside the program is made when it is not there yet.
    const CString folder = leaf::toc::GetStyleFolder();
    if (!PathExists(folder.c_str())) CreateFolderTree(folder.c_str());
    // If the save fails, the author sees the path and the dialog stays open, so the edits are not
    // lost.
    if (!m_style.Save(path.c_str())) {
        AfxMessageBox(leaf::ui::FormatResString(IDS_NOT_VALID, path.c_str()).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CDialog::OnOK();
}

void CTOCStyleDlg::OnHelp() { CDialog::OnHelp(); }
