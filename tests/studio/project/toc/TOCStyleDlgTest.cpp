/*
 * Drives the table-of-contents style dialog through scripted answers. Each test queues message-box
 * replies, then runs DoModal with a callback that sets fields, picks entries and presses buttons
 * as a person would. Afterwards it checks the messages shown, in order, and the style file that
 * was saved. The fixture points the program folder at a temporary folder holding two saved styles
 * and resets it on tear-down. Tests cover choice-string parsing, name checks, rounding and range
 * limits, spin steps, preview scrolling and a base style that fails to load.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <filesystem>

#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ScriptedPeople.h"
#include "platform/ui/SimpleControls.h"
#include "studio/project/TOCStyle.h"
#include "studio/project/TOCStyleDlg.h"
#include "tests/support/TempFolder.h"

using leaf::ui::ScriptedPeople;

namespace {

void Press(QDialog& dialog, int id) {
    // Fails when the id names no push button; ASSERT in a void function returns from Press only,
    // so the caller's callback goes on.
    auto* button = qobject_cast<QPushButton*>(leaf::ui::FindControl(&dialog, id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// Chooses a level in the list as a person would (the selection notification follows).
void ChooseLevel(CTOCStyleDlg& dialog, int index) {
    auto* list = dialog.GetDlgItemAs<CListBox>(CTOCStyleDlg::IDC_LEVEL);
    list->SetCurSel(index);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CTOCStyleDlg::IDC_LEVEL, LBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(list->GetSafeHwnd()));
}

class TOCStyleDlgTest : public testing::Test {
protected:
    // The two styles differ from the defaults in known places, fancy at level 0 and mine at level
    // 2, so a test can tell which base was loaded.
    void SetUp() override {
        leaf::toc::SetProgramFolder(folder.Path().string().c_str());
        std::filesystem::create_directories(folder.Path() / "TOCStyle");
        CTOCStyle fancy;
        fancy.GetLevel(0).m_size = 20;
        fancy.Save((folder / "TOCStyle/fancy.htt").c_str());
        CTOCStyle mine;
        mine.GetLevel(2).m_fontFamily = "Arial";
        mine.GetLevel(2).m_bold = 1;
        mine.Save((folder / "TOCStyle/mine.htt").c_str());
    }
    // Clearing the program folder keeps later tests from using a temporary folder that is deleted
    // with the fixture.
    void TearDown() override { leaf::toc::SetProgramFolder(""); }
    // The texts of all message boxes shown so far, in the order they appeared.
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& question : people.Asked("message")) texts.push_back(question.text);
        return texts;
    }

    leaf::test::TempFolder folder;
    ScriptedPeople people;
};

}  // namespace

// The string alternates trimmed texts and hexadecimal values split by bars; the pair with an empty
// text ("" and 5) is dropped, a trailing bar adds nothing, and "00010000" reads as hex, giving
// 0x10000.
TEST(TOCStyleDlgChoices, ChoiceStringsSplitIntoTextsAndHexValues) {
    const auto choices = CTOCStyleDlg::ParseChoices("Regular | 00000000  |  Italic | 00000001 | | 5 | Bold | 00010000 |");
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0], (std::pair<CString, DWORD>{"Regular", 0}));
    EXPECT_EQ(choices[1], (std::pair<CString, DWORD>{"Italic", 1}));
    EXPECT_EQ(choices[2], (std::pair<CString, DWORD>{"Bold", 0x10000}));
    // A "0x" prefix is accepted as well.
    EXPECT_EQ(CTOCStyleDlg::ParseChoices("Red | 0x000000FF")[0].second, 0xFFu);
}

TEST_F(TOCStyleDlgTest, ANewStyleNeedsAFreeValidNameAndIsSaved) {
    // One OK reply for each of the four rejected names below.
    for (int i = 0; i < 4; ++i) people.AnswerMessageBox(IDOK);
    CTOCStyleDlg dialog;
    people.AnswerDialog([&](QDialog& window) {
        EXPECT_EQ(window.windowTitle(), "Table of Contents Style");
        auto* base = dialog.GetDlgItemAs<CComboBox>(CTOCStyleDlg::IDC_BASE);
        // The base list holds "(none)" followed by each style file found in the style folder.
        EXPECT_EQ(base->GetCount(), 3);   // (none), fancy, mine
        EXPECT_EQ(base->GetCurSel(), 0);
        Press(window, IDOK);                                                  // 921
        // A slash is not allowed in a style name.
        dialog.SetDlgItemText(CTOCStyleDlg::IDC_NAME, "a/b");
        Press(window, IDOK);                                                  // 916
        // An existing style is found regardless of case, so "FANCY" clashes with fancy.
        dialog.SetDlgItemText(CTOCStyleDlg::IDC_NAME, "FANCY");
        Press(window, IDOK);                                                  // 920
        // A name with the .htt extension is refused with the same already-exists message.
        dialog.SetDlgItemText(CTOCStyleDlg::IDC_NAME, "none.htt");
        Press(window, IDOK);                                                  // 920
        // A prefix of an existing name is free; choosing mine as the base loads its levels, so
        // level 2 shows Arial.
        dialog.SetDlgItemText(CTOCStyleDlg::IDC_NAME, "fan");
        base->ChooseEntry(base->FindStringExact(-1, "mine"));
        ChooseLevel(dialog, 2);
        auto* font = dialog.GetDlgItemAs<CComboBox>(CTOCStyleDlg::IDC_FONT);
        CString shown;
        font->GetLBText(font->GetCurSel(), shown);
        EXPECT_EQ(shown, "Arial");
        auto* colour = dialog.GetDlgItemAs<CComboBox>(CTOCStyleDlg::IDC_COLOR);
        // Red's value from its choice string, 0xFF, is what lands in the saved level.
        colour->ChooseEntry(colour->FindStringExact(-1, "Red"));
        Press(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"You must supply a style name:", "You must sypply a  valid style name:",
                                                    "This style already exists", "This style already exists"}));
    EXPECT_EQ(dialog.GetStyleName(), "fan");
    CTOCStyle saved;
    ASSERT_TRUE(saved.Load((folder / "TOCStyle/fan.htt").c_str()));
    EXPECT_EQ(saved.GetLevel(2).m_fontFamily, "Arial");
    EXPECT_EQ(saved.GetLevel(2).m_bold, 1);
    EXPECT_EQ(saved.GetLevel(2).m_color, 0xFFu);
}

// A program whose style folder is missing (an installation without it, or one the user
// emptied) makes the folder for the first style it saves.
TEST_F(TOCStyleDlgTest, ANewStyleWhereTheStyleFolderIsMissingMakesTheFolder) {
    // Only the program folder is made, with no TOCStyle folder under it; saving must create that
    // folder and show no message.
    const std::filesystem::path program = folder / "program without styles";
    std::filesystem::create_directories(program);
    leaf::toc::SetProgramFolder(program.string().c_str());
    CTOCStyleDlg dialog;
    people.AnswerDialog([&](QDialog& window) {
        dialog.SetDlgItemText(CTOCStyleDlg::IDC_NAME, "Plain");
        Press(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    CTOCStyle saved;
    EXPECT_TRUE(saved.Load((program / "TOCStyle/Plain.htt").c_str()));
    // The style list now comes from the new program folder, so only the new style is in it.
    EXPECT_EQ(leaf::toc::ListStyleNames(), std::vector<CString>{"Plain"});
}

TEST_F(TOCStyleDlgTest, SpacingIsKeptToMultiplesOfSixAndIndentsWithinFiveInches) {
    people.AnswerMessageBox(IDOK);
    people.AnswerMessageBox(IDOK);
    // Editing a named style hides the name field and saves back to that style's file.
    CTOCStyleDlg dialog("mine");
    people.AnswerDialog([&](QDialog& window) {
        EXPECT_FALSE(dialog.GetDlgItem(CTOCStyleDlg::IDC_NAME)->IsWindowVisible());
        dialog.SetDlgItemText(CTOCStyleDlg::IDC_SPACE_BEFORE, "10");
        // Spacing is cut down to a multiple of six: 10 becomes 6, not 12.
        EXPECT_EQ(dialog.GetStyle().GetLevel(0).m_spaceBefore, 6);
        dialog.SetDlgItemText(CTOCStyleDlg::IDC_LEFT_INDENT, "5.5");
        // 5.5 inches is outside 0–5, so changing level is refused with a message and the dialog
        // stays on level 0.
        ChooseLevel(dialog, 1);                                               // 918
        EXPECT_EQ(dialog.GetCurrentLevel(), 0);
        Press(window, IDOK);                                                  // 918 again
        dialog.SetDlgItemText(CTOCStyleDlg::IDC_LEFT_INDENT, "1.25");
        // The indent keeps one decimal: 1.25 is stored as 1.2.
        EXPECT_DOUBLE_EQ(dialog.GetStyle().GetLevel(0).m_leftMargin, 1.2);
        Press(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"The Margin must be between 0\" -  5\" .",
                                                    "The Margin must be between 0\" -  5\" ."}));
    CTOCStyle saved;
    ASSERT_TRUE(saved.Load((folder / "TOCStyle/mine.htt").c_str()));
    EXPECT_EQ(saved.GetLevel(0).m_spaceBefore, 6);
    EXPECT_DOUBLE_EQ(saved.GetLevel(0).m_leftMargin, 1.2);
    EXPECT_EQ(saved.GetLevel(2).m_fontFamily, "Arial");   // the style's own levels were loaded
}

// Spin arrows move indents on a tenth-of-an-inch grid and spacings by whole points, and write the
// new text into the field.
TEST_F(TOCStyleDlgTest, SpinArrowsStepIndentsByTenthsAndSpacingsByPoints) {
    CTOCStyleDlg dialog("mine");
    people.AnswerDialog([&](QDialog& window) {
        dialog.SetDlgItemText(CTOCStyleDlg::IDC_LEFT_INDENT, "1.25");
        // Stepping down from 1.25 shows 1.2", and the next step up shows 1.3"; the style follows
        // the field.
        dialog.GetDlgItemAs<CSpinButtonCtrl>(CTOCStyleDlg::IDC_LEFT_SPIN)->PressArrow(-1);
        CString text;
        dialog.GetDlgItemText(CTOCStyleDlg::IDC_LEFT_INDENT, text);
        EXPECT_EQ(text, "1.2\"");
        dialog.GetDlgItemAs<CSpinButtonCtrl>(CTOCStyleDlg::IDC_LEFT_SPIN)->PressArrow(1);
        dialog.GetDlgItemText(CTOCStyleDlg::IDC_LEFT_INDENT, text);
        EXPECT_EQ(text, "1.3\"");
        EXPECT_DOUBLE_EQ(dialog.GetStyle().GetLevel(0).m_leftMargin, 1.3);

        dialog.GetDlgItemAs<CSpinButtonCtrl>(CTOCStyleDlg::IDC_AFTER_SPIN)->PressArrow(1);
        dialog.GetDlgItemText(CTOCStyleDlg::IDC_SPACE_AFTER, text);
        EXPECT_EQ(text, "1 pt");
        EXPECT_EQ(dialog.GetStyle().GetLevel(0).m_spaceAfter, 1);
        // Held for over a second, the arrow moves by seven, to the next multiple of seven.
        dialog.GetDlgItemAs<CSpinButtonCtrl>(CTOCStyleDlg::IDC_AFTER_SPIN)->PressArrow(1, 1500);
        dialog.GetDlgItemText(CTOCStyleDlg::IDC_SPACE_AFTER, text);
        EXPECT_EQ(text, "7 pt");
        EXPECT_EQ(dialog.GetStyle().GetLevel(0).m_spaceAfter, 7);
        // The indents have no acceleration.
        dialog.GetDlgItemAs<CSpinButtonCtrl>(CTOCStyleDlg::IDC_LEFT_SPIN)->PressArrow(1, 5000);
        dialog.GetDlgItemText(CTOCStyleDlg::IDC_LEFT_INDENT, text);
        EXPECT_EQ(text, "1.4\"");
        Press(window, IDCANCEL);
    });
    // Cancel ends the dialog with IDCANCEL.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// A 60-pixel preview is too short to show level 7, so choosing it must scroll.
TEST_F(TOCStyleDlgTest, SelectingLevelSevenScrollsThePreviewToIt) {
    CTOCStyleDlg dialog;
    people.AnswerDialog([&](QDialog& window) {
        QWidget* preview = dialog.GetPreview().GetWidget();
        ASSERT_NE(preview, nullptr);
        preview->setMinimumSize(100, 60);
        preview->setFixedHeight(60);
        ChooseLevel(dialog, 6);
        EXPECT_EQ(dialog.GetPreview().GetSelectedLevel(), 6);
        EXPECT_GT(dialog.GetPreview().GetScrollPosition(), 0);
        ChooseLevel(dialog, 0);
        // Choosing level 1 scrolls back to the top.
        EXPECT_EQ(dialog.GetPreview().GetScrollPosition(), 0);
        dialog.GetPreview().ScrollBy(CTOCStylePreviewWnd::kLineScroll);
        EXPECT_EQ(dialog.GetPreview().GetScrollPosition(), CTOCStylePreviewWnd::kLineScroll);
        // Scrolling up past the top stops at 0.
        dialog.GetPreview().ScrollBy(-5000);
        EXPECT_EQ(dialog.GetPreview().GetScrollPosition(), 0);
        Press(window, IDCANCEL);
    });
    dialog.DoModal();
}

TEST_F(TOCStyleDlgTest, ABaseWithABadLevelFallsBackToTheDefaults) {
    // Level 9 is outside 1–6, so loading this base fails.
    folder.WriteFile("TOCStyle/broken.htt", ".Level1 { font-size: 30; }\n.Level9 { font-size: 9; }\n");
    people.AnswerMessageBox(IDOK);
    people.AnswerMessageBox(IDOK);
    CTOCStyleDlg dialog;
    people.AnswerDialog([&](QDialog& window) {
        auto* base = dialog.GetDlgItemAs<CComboBox>(CTOCStyleDlg::IDC_BASE);
        base->ChooseEntry(base->FindStringExact(-1, "broken"));
        // After the failed load the base choice returns to "(none)" and the style to the defaults.
        EXPECT_EQ(base->GetCurSel(), 0);
        EXPECT_TRUE(dialog.GetStyle() == CTOCStyle());
        Press(window, IDCANCEL);
    });
    dialog.DoModal();
    // The level error comes first, then the general load failure.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Level value must be between 1 - 6", "Loading of file failed"}));
}
