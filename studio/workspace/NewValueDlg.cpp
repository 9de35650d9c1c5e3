/*
 * Runs the New Value dialog. On opening, it puts the property's label into the template caption
 * and limits the edit box. On OK, it rejects an empty value, or one that fails the optional check,
 * with a message and keeps the dialog open; otherwise it stores the text for GetValue.
 */
#include "studio/workspace/NewValueDlg.h"

#include "platform/ui/PeopleService.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Resources.h"

namespace {
constexpr int kValueEdit = 1031;
constexpr UINT kEmptyValue = 10002;
}  // namespace

CNewValueDlg::CNewValueDlg(const char* caption, int maxLength, CWnd* parent)
    : CDialog(IDD, parent), m_caption(caption ? caption : ""), m_maxLength(maxLength) {}

BOOL CNewValueDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The template's caption "%s - New Value" takes the property's label.
    if (const leaf::ui::ResourceNode* dialogTemplate = leaf::ui::Resources().FindDialog(GetTemplateId())) {
        CString caption = dialogTemplate->text;
        caption.Replace("%s", m_caption.str());
        SetWindowText(caption.c_str());
    }
    // A limit of zero or less is passed as 0, which the header gives as no limit.
    if (auto* edit = GetDlgItemAs<CEdit>(kValueEdit)) edit->SetLimitText(m_maxLength > 0 ? static_cast<UINT>(m_maxLength) : 0);
    return TRUE;
}

void CNewValueDlg::OnOK() {
    CString value;
    GetDlgItemText(kValueEdit, value);
    if (value.IsEmpty()) {
        AfxMessageBox(kEmptyValue, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (m_check && !m_check(value.str())) {
        AfxMessageBox(leaf::ui::FormatResString(m_checkMessage, value.c_str()).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_value = value;
    CDialog::OnOK();
}
