/*
 * Tests for the Properties view, which edits the document's metadata through one editor per kind
 * of property. SetUp puts seven definitions into the global application lists, whose order fixes
 * the lines of the property list box 1021, and attaches a host widget. Each test seeds values in
 * doc, calls Open, picks a line with Choose, then drives the shown editor by calling the view's
 * handlers directly. Dialogs, message boxes and menus are answered from queued answers on people
 * and are recorded for checks. TearDown destroys the view before detaching the host and clears the
 * global definitions.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include "platform/ui/ListBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/View.h"
#include "studio/project/ApplicationLists.h"
#include "studio/project/LCMetaData.h"
#include "studio/project/LeafcraftDoc.h"
#include "studio/project/MetaDataDefinition.h"
#include "studio/workspace/LeafcraftPropertiesView.h"
#include "tests/studio/workspace/sources/StudioTestApp.h"

using namespace leaf::test;

namespace {

// Builds a definition from its parts. The notes hold a backslash followed by n, not a newline,
// which the view must turn into a line break (checked in the first test).
std::unique_ptr<CMetaDataDefinition> Definition(const char* name, const char* label, int type,
                                                std::vector<CString> choices = {}, bool customize = false,
                                                bool sort = false) {
    auto definition = std::make_unique<CMetaDataDefinition>();
    definition->m_strName = name;
    definition->m_strLabel = label;
    definition->m_nPromptType = type;
    definition->m_choices = std::move(choices);
    definition->m_bCustomize = customize;
    definition->m_bSort = sort;
    definition->m_strNotes = "First line\\nSecond line";
    return definition;
}

class PropertiesViewTest : public testing::Test, public StudioWindowTest {
protected:
    void SetUp() override {
        // The push order sets the list lines used by Choose: 0 Title, 1 Description, 2 Language, 3
        // Subject, 4 Author, 5 Identifier, 6 Contributors.
        auto& definitions = leaf::GetApplicationLists().m_metaDataDefinitions;
        definitions.clear();
        definitions.push_back(Definition("dc:Title", "Title", 1));
        definitions.push_back(Definition("dc:Description", "Description", 2));
        definitions.push_back(Definition("dc:Language", "Language", 3, {"English", "French"}, true));
        definitions.push_back(Definition("dc:Subject", "Subject", 4, {"Art", "History", "Poetry"}, true));
        definitions.push_back(Definition("dc:Creator", "Author", 5, {}, true));
        definitions.push_back(Definition("dc:Identifier", "Identifier", 6, {}, true));
        // Same prompt type as Author, but sorted; the tests find its values in list 1101 instead
        // of 1100.
        definitions.push_back(Definition("dc:Contributor", "Contributors", 5, {}, true, true));
        hostWidget = std::make_unique<QWidget>();
        hostWidget->resize(800, 600);
        // The view is created as a child of host, so host must be attached to a widget before
        // Open.
        host.Attach(hostWidget.get());
    }
    void TearDown() override {
        // The window is destroyed only while its widget still exists. The view is then released
        // before the host is detached, undoing SetUp in reverse order.
        if (view && view->GetWidget()) view->DestroyWindow();
        view.reset();
        host.Detach();
        hostWidget.reset();
        leaf::GetApplicationLists().m_metaDataDefinitions.clear();
    }
    void Open() {
        view = std::make_unique<CLeafcraftPropertiesView>();
        CCreateContext context;
        context.m_pCurrentDoc = &doc;
        // The context carries doc, so the created view works on this fixture's document.
        ASSERT_TRUE(view->Create(&host, 59648, &context));
        view->OnInitialUpdate();
        // OnInitialUpdate posts the selection change that shows the first property's editor, and
        // sendPostedEvents delivers it before Open returns.
        QCoreApplication::sendPostedEvents();
    }
    // Sets the list box line and then calls OnPropertySelected, which shows the value editor
    // matching that property.
    void Choose(int line) {
        view->GetDlgItemAs<CListBox>(1021)->SetCurSel(line);
        view->OnPropertySelected();
    }
    CListCtrl& List(UINT id) { return *view->GetDlgItemAs<CListCtrl>(id); }
    // Returns the text of one column for every row, including the entry row such as "[new]".
    std::vector<std::string> Rows(UINT id, int column = 0) {
        std::vector<std::string> rows;
        for (int i = 0; i < List(id).GetItemCount(); ++i) rows.push_back(List(id).GetItemText(i, column).str());
        return rows;
    }
    // Selects the rows at once, as one click or drag of a person does.
    void SelectRows(UINT id, std::initializer_list<int> rows) {
        QAbstractItemView* list = List(id).View();
        QItemSelection selection;
        for (int row : rows) selection.select(list->model()->index(row, 0), list->model()->index(row, 0));
        // ClearAndSelect with Rows replaces the whole selection in one step. The current index is
        // then set with NoUpdate so that the selection is left alone. For example, {1, 3} on
        // Subject selects History and Gardening.
        list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        if (rows.size() > 0)
            list->selectionModel()->setCurrentIndex(list->model()->index(*rows.begin(), 0), QItemSelectionModel::NoUpdate);
        // The handler runs once for the whole set, so the view judges the set as a single change.
        view->OnValueSelectionChanged(nullptr, nullptr);
    }
    // isHidden reflects the widget's own hidden flag, so the check works while the host window has
    // not been shown.
    bool Visible(UINT id) { return !view->GetDlgItem(static_cast<int>(id))->GetWidget()->isHidden(); }
    CLCMetaData& Item(const char* name) { return *doc.GetMetaData(name, TRUE); }
    std::vector<std::string> Values(const char* name) {
        std::vector<std::string> values;
        for (const CString& value : Item(name).m_values) values.push_back(value.str());
        return values;
    }
    std::vector<std::string> Attributes(const char* name) {
        std::vector<std::string> values;
        for (const CString& value : Item(name).m_attributes) values.push_back(value.str());
        return values;
    }
    // m_enabled starts FALSE, so the result is true only if the view's update handler enables the
    // id through OnCmdMsg.
    bool Enabled(UINT id) {
        CCmdUI state;
        state.m_nID = id;
        state.m_enabled = FALSE;
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state);
        return state.m_enabled;
    }

    // The temporary folder holds the source files the tests write.
    TempFolder folder;
    std::unique_ptr<QWidget> hostWidget;
    CWnd host;
    CLeafcraftDoc doc;
    std::unique_ptr<CLeafcraftPropertiesView> view;
};

}  // namespace

TEST_F(PropertiesViewTest, EnteringWithAnEmptyTitleTakesTheFirstSourcesTitle) {
    doc.AddSourceFile(CString(folder.WriteFile("a.htm", "<title>A Book</title>")), 0);
    // The flag is cleared after adding the source, so the modified state checked later comes from
    // Open taking the title.
    doc.SetModifiedFlag(FALSE);
    Open();
    EXPECT_EQ(doc.GetTitle().str(), "A Book");
    EXPECT_TRUE(doc.IsModified());
    auto* properties = view->GetDlgItemAs<CListBox>(1021);
    ASSERT_EQ(properties->GetCount(), 7);
    CString label;
    properties->GetText(4, label);
    EXPECT_EQ(label.str(), "Author");
    // The first property's editor came up through the posted selection change.
    EXPECT_TRUE(Visible(1025));
    CString shown;
    view->GetDlgItemText(1025, shown);
    EXPECT_EQ(shown.str(), "A Book");
    view->GetDlgItemText(1030, shown);
    // Field 1030 shows the notes with the escaped sequence turned into a real newline.
    EXPECT_EQ(shown.str(), "First line\nSecond line");
}

TEST_F(PropertiesViewTest, WithoutSourcesTheTitleStaysEmpty) {
    Open();
    EXPECT_EQ(doc.GetTitle().str(), "");
    EXPECT_FALSE(doc.IsModified());
    // An empty title with no sources still passes validation.
    EXPECT_TRUE(view->ValidateWorkspace(TRUE));
}

TEST_F(PropertiesViewTest, EditsGoIntoTheValueAtOnce) {
    Open();
    Choose(1);
    EXPECT_TRUE(Visible(1022));
    EXPECT_FALSE(Visible(1025));
    view->SetDlgItemText(1022, "About this book");
    EXPECT_EQ(Item("dc:Description").m_strValue.str(), "About this book");
    EXPECT_TRUE(doc.IsModified());
    doc.SetModifiedFlag(FALSE);
    // Writing the same text again leaves the document unmodified.
    view->SetDlgItemText(1022, "About this book");
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(PropertiesViewTest, SingleChoiceSetsTheValueAndTheEntryRowClearsIt) {
    Item("dc:Language").AddValue("French");
    Open();
    Choose(2);
    EXPECT_TRUE(Visible(1100));
    // The entry row "[new]" follows the choices, and the stored French is preselected at row 1.
    EXPECT_EQ(Rows(1100), (std::vector<std::string>{"English", "French", "[new]"}));
    EXPECT_EQ(List(1100).GetNextItem(-1, LVNI_SELECTED), 1);
    doc.SetModifiedFlag(FALSE);
    SelectRows(1100, {1});   // the chosen text again: nothing changes
    EXPECT_FALSE(doc.IsModified());
    SelectRows(1100, {0});
    EXPECT_EQ(Values("dc:Language"), (std::vector<std::string>{"English"}));
    EXPECT_TRUE(doc.IsModified());
    // Selecting the entry row, row 2, empties the values.
    SelectRows(1100, {2});
    EXPECT_TRUE(Values("dc:Language").empty());
}

TEST_F(PropertiesViewTest, MultipleChoiceTakesTheSelectedSetOnlyWhenItChanges) {
    Item("dc:Subject").AddValue("History");
    Item("dc:Subject").AddValue("Gardening");   // a value that is no choice gets its own row
    Open();
    Choose(3);
    EXPECT_TRUE(Visible(1102));
    EXPECT_EQ(Rows(1102), (std::vector<std::string>{"Art", "History", "Poetry", "Gardening", "[new]"}));
    doc.SetModifiedFlag(FALSE);
    // Rows 1 and 3 are History and Gardening, exactly the stored set, so nothing is marked
    // modified.
    SelectRows(1102, {1, 3});
    EXPECT_FALSE(doc.IsModified());
    // Row 4 is the entry row and is not taken as a value. The new set is Art and Poetry, each with
    // an empty attribute.
    SelectRows(1102, {0, 2, 4});
    EXPECT_EQ(Values("dc:Subject"), (std::vector<std::string>{"Art", "Poetry"}));
    EXPECT_EQ(Attributes("dc:Subject"), (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(PropertiesViewTest, ANewValueThroughTheEntryRowReplacesTheSelection) {
    Item("dc:Subject").AddValue("Art");
    Open();
    Choose(3);
    // Row 3 is the entry row, after Art, History and Poetry. Double-clicking it opens the New
    // Value dialog, titled with the label.
    SelectRows(1102, {3});
    people.AnswerDialog([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Subject - New Value");
        SetControlText(dialog, 1031, "Travel");
        PressButton(dialog, IDOK);
    });
    view->OnValueDblClk(nullptr, nullptr);
    // The typed value replaces the selected Art. It gets its own row before "[new]", that row is
    // selected, and the definition records one added value.
    EXPECT_EQ(Values("dc:Subject"), (std::vector<std::string>{"Travel"}));
    EXPECT_EQ(Rows(1102), (std::vector<std::string>{"Art", "History", "Poetry", "Travel", "[new]"}));
    EXPECT_EQ(List(1102).GetNextItem(-1, LVNI_SELECTED), 3);
    auto* subject = leaf::GetApplicationLists().FindMetaDataDefinition("dc:Subject");
    ASSERT_EQ(subject->m_addedValues.size(), 1u);
}

// The shipped definition file gives the book's language an entry row: any language is
// entered as its tag, checked as one (a wrong one is refused and the dialog stays), and
// goes out as it was entered.
TEST_F(PropertiesViewTest, TheShippedLanguageTakesAnyLanguageTagThroughItsEntryRow) {
    auto& definitions = leaf::GetApplicationLists().m_metaDataDefinitions;
    // The shipped file is loaded into the same global vector that TearDown clears.
    ASSERT_TRUE(leaf::LoadMetaDataDefinitions(LEAF_SOURCE_DIR "/studio/workspace/leafstudio.dat", definitions));
    int line = -1;
    // If more than one definition is named dc:Language, the loop keeps the index of the last one.
    for (size_t i = 0; i < definitions.size(); ++i)
        if (definitions[i]->m_strName == "dc:Language") line = static_cast<int>(i);
    ASSERT_GE(line, 0);
    Open();
    Choose(line);
    const std::vector<std::string> rows = Rows(1100);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), "[new language]");
    const struct {
        const char* typed;
        bool accepted;
    } cases[] = {{"Dutch language", false}, {"nl_NL", false}, {"nl", true}, {"zh-Hant-TW", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const size_t asked = people.Asked("message").size();
        // For a refused tag, the error box is answered with OK. The dialog callback presses OK,
        // which leaves the dialog open, and then Cancel to close it.
        if (!c.accepted) people.AnswerMessageBox(IDOK);
        people.AnswerDialog([&](QDialog& dialog) {
            SetControlText(dialog, 1031, c.typed);
            PressButton(dialog, IDOK);
            if (!c.accepted) PressButton(dialog, IDCANCEL);
        });
        // The last row is always the entry row, since accepted values add their rows before it.
        SelectRows(1100, {List(1100).GetItemCount() - 1});
        view->OnValueDblClk(nullptr, nullptr);
        const auto messages = people.Asked("message");
        if (c.accepted) {
            EXPECT_EQ(messages.size(), asked);
            EXPECT_EQ(Values("dc:Language"), std::vector<std::string>{c.typed});
            // The definition stores the accepted tag unchanged.
            EXPECT_EQ(definitions[static_cast<size_t>(line)]->GetStoredValue(c.typed), c.typed);
        } else {
            // Each refused tag adds exactly one message, and that message quotes the typed text.
            ASSERT_EQ(messages.size(), asked + 1);
            EXPECT_NE(messages.back().text.find(std::string("\"") + c.typed + "\" is not a language tag"), std::string::npos);
            EXPECT_TRUE(Values("dc:Language").empty() || Values("dc:Language")[0] != c.typed);
        }
    }
}

TEST_F(PropertiesViewTest, CreatorsShowRoleAndFileAsAndTheEntryRowAddsAnAuthor) {
    // The attributes give the role and file-as. The list shows the role "ill" as Illustrator in
    // column 1 and the file-as in column 2.
    Item("dc:Creator").AddValue("Jane Doe", "role=\"ill\" file-as=\"Doe, Jane\"");
    Open();
    Choose(4);
    EXPECT_EQ(List(1100).GetColumnHeading(0).str(), "Author");
    EXPECT_EQ(List(1100).GetColumnHeading(2).str(), "file-as");
    EXPECT_EQ(Rows(1100), (std::vector<std::string>{"Jane Doe", "[new]"}));
    EXPECT_EQ(Rows(1100, 1), (std::vector<std::string>{"Illustrator", ""}));
    EXPECT_EQ(Rows(1100, 2), (std::vector<std::string>{"Doe, Jane", ""}));

    SelectRows(1100, {1});
    people.AnswerDialog([](QDialog& dialog) {
        // The role choice starts at Author, and the new value is stored with role="aut".
        auto* roles = qobject_cast<QComboBox*>(leaf::ui::FindControl(&dialog, 1066));
        EXPECT_EQ(roles->currentText(), "Author");
        SetControlText(dialog, 1070, "Sam Roe");
        PressButton(dialog, IDOK);
    });
    view->OnValueDblClk(nullptr, nullptr);
    EXPECT_EQ(Values("dc:Creator"), (std::vector<std::string>{"Jane Doe", "Sam Roe"}));
    EXPECT_EQ(Attributes("dc:Creator")[1], "role=\"aut\"");
    EXPECT_EQ(Rows(1100), (std::vector<std::string>{"Jane Doe", "Sam Roe", "[new]"}));
    EXPECT_TRUE(doc.IsModified());

    // Editing a value row changes it in place.
    SelectRows(1100, {0});
    people.AnswerDialog([](QDialog& dialog) {
        EXPECT_EQ(ControlText(dialog, 1070), "Jane Doe");
        SetControlText(dialog, 1070, "Jane Q. Doe");
        PressButton(dialog, IDOK);
    });
    view->OnValueDblClk(nullptr, nullptr);
    EXPECT_EQ(Values("dc:Creator"), (std::vector<std::string>{"Jane Q. Doe", "Sam Roe"}));
    // Editing the value text leaves the row's attributes as they were.
    EXPECT_EQ(Attributes("dc:Creator")[0], "role=\"ill\" file-as=\"Doe, Jane\"");
}

TEST_F(PropertiesViewTest, ValueRowsMoveAndDeleteButTheEntryRowNeverMoves) {
    Item("dc:Identifier").AddValue("1-23", "scheme=\"ISBN\"");
    Item("dc:Identifier").AddValue("10.1/x", "scheme=\"DOI\"");
    Open();
    Choose(5);
    // Column 1 shows each identifier's scheme; the entry row's cell is empty.
    EXPECT_EQ(Rows(1100, 1), (std::vector<std::string>{"ISBN", "DOI", ""}));
    SelectRows(1100, {0});
    EXPECT_FALSE(Enabled(41001));
    EXPECT_TRUE(Enabled(41002));
    // Values and attributes move together, and the selection follows the moved value to row 1.
    view->OnMoveValueDown();
    EXPECT_EQ(Values("dc:Identifier"), (std::vector<std::string>{"10.1/x", "1-23"}));
    EXPECT_EQ(Attributes("dc:Identifier"), (std::vector<std::string>{"scheme=\"DOI\"", "scheme=\"ISBN\""}));
    EXPECT_EQ(Rows(1100), (std::vector<std::string>{"10.1/x", "1-23", "[new]"}));
    EXPECT_EQ(List(1100).GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_FALSE(Enabled(41002));   // the last value row: the entry row does not move
    EXPECT_TRUE(Enabled(41001));

    SelectRows(1100, {2});
    // With the entry row selected, 41003 is disabled.
    EXPECT_FALSE(Enabled(41003));
    SelectRows(1100, {0});
    // The IDNO answer keeps both values; the IDYES queued next lets the delete remove the selected
    // first value.
    people.AnswerMessageBox(IDNO);
    view->OnDeleteValue();
    EXPECT_EQ(Values("dc:Identifier").size(), 2u);
    people.AnswerMessageBox(IDYES);
    view->OnDeleteValue();
    EXPECT_EQ(Values("dc:Identifier"), (std::vector<std::string>{"1-23"}));
    EXPECT_EQ(Rows(1100), (std::vector<std::string>{"1-23", "[new]"}));
    // Both delete attempts asked, and the first question's text is checked.
    ASSERT_EQ(people.Asked("message").size(), 2u);
    EXPECT_EQ(people.Asked("message")[0].text, "Are you sure you want to delete the selected item?");
}

TEST_F(PropertiesViewTest, ASortedCreatorListKeepsRowsTiedToTheirValues) {
    Item("dc:Contributor").AddValue("Zed", "role=\"edt\"");
    Item("dc:Contributor").AddValue("Abe", "role=\"trl\"");
    Open();
    Choose(6);
    EXPECT_TRUE(Visible(1101));
    // Every row takes its place in the order, the entry row too.
    EXPECT_EQ(Rows(1101), (std::vector<std::string>{"[new]", "Abe", "Zed"}));
    EXPECT_EQ(Rows(1101, 1), (std::vector<std::string>{"", "Translator", "Editor"}));
    SelectRows(1101, {1});
    EXPECT_FALSE(Enabled(41001));   // sorted lists leave the state alone
    people.AnswerMessageBox(IDYES);
    // Deleting row 1, Abe, leaves Zed together with its own role, role="edt".
    view->OnDeleteValue();
    EXPECT_EQ(Values("dc:Contributor"), (std::vector<std::string>{"Zed"}));
    EXPECT_EQ(Attributes("dc:Contributor"), (std::vector<std::string>{"role=\"edt\""}));
}

TEST_F(PropertiesViewTest, TheValueMenuOffersMoveAndDeleteForValueRowsOnly) {
    Item("dc:Creator").AddValue("Ann", "role=\"aut\"");
    Item("dc:Creator").AddValue("Bob", "role=\"edt\"");
    Open();
    Choose(4);
    SelectRows(1100, {1});
    people.AnswerMenu(CLeafcraftPropertiesView::ID_MOVE_VALUE_UP);
    // POINT{-1, -1} requests the menu as if from the keyboard. The menu is answered with move-up,
    // so Bob goes above Ann and the roles follow.
    view->OnContextMenu(view.get(), POINT{-1, -1});
    ASSERT_EQ(people.Asked("menu").size(), 1u);
    EXPECT_EQ(Values("dc:Creator"), (std::vector<std::string>{"Bob", "Ann"}));
    EXPECT_EQ(Rows(1100, 1), (std::vector<std::string>{"Editor", "Author", ""}));

    SelectRows(1100, {2});   // the entry row: no menu
    view->OnContextMenu(view.get(), POINT{-1, -1});
    // The count stays at 1, so no second menu was shown.
    EXPECT_EQ(people.Asked("menu").size(), 1u);

    // Ctrl+Down in the list moves the selected value down.
    SelectRows(1100, {0});
    // Ctrl is noted before the LVN_KEYDOWN notification and cleared after it, so no later key sees
    // it. A non-zero result means the view handled the key.
    leaf::ui::NoteKeyModifiers(Qt::ControlModifier);
    NMLVKEYDOWN down;
    down.wVKey = VK_DOWN;
    EXPECT_NE(leaf::ui::NotifyParent(List(1100).GetWidget(), &down.hdr, LVN_KEYDOWN), 0);
    leaf::ui::NoteKeyModifiers(Qt::NoModifier);
    EXPECT_EQ(Values("dc:Creator"), (std::vector<std::string>{"Ann", "Bob"}));
}

TEST_F(PropertiesViewTest, AMenuAskedForFromTheKeyboardActsOnTheCurrentRow) {
    Item("dc:Identifier").AddValue("1-23", "scheme=\"ISBN\"");
    Item("dc:Identifier").AddValue("10.1/x", "scheme=\"DOI\"");
    Open();
    Choose(5);
    SelectRows(1100, {1});
    // The pointer is nowhere near the list: the menu is for the current row.
    QCursor::setPos(-5000, -5000);
    people.AnswerMenu(CLeafcraftPropertiesView::ID_MOVE_VALUE_UP);
    NMLISTVIEW click;
    click.iItem = 1;
    click.iSubItem = 0;
    // The right-click notification names row 1, and the menu's move-up swaps the two identifiers.
    leaf::ui::NotifyParent(List(1100).GetWidget(), &click.hdr, NM_RCLICK);
    ASSERT_EQ(people.Asked("menu").size(), 1u);
    EXPECT_EQ(Values("dc:Identifier"), (std::vector<std::string>{"10.1/x", "1-23"}));

    // Over the entry row there is no menu.
    SelectRows(1100, {2});
    click.iItem = 2;
    leaf::ui::NotifyParent(List(1100).GetWidget(), &click.hdr, NM_RCLICK);
    EXPECT_EQ(people.Asked("menu").size(), 1u);
}

TEST_F(PropertiesViewTest, ValueListColumnsTakeTheListsWidthForEachProperty) {
    Open();
    // The host is shown so that isVisible can be true for the value lists measured below.
    hostWidget->show();
    view->GetWidget()->resize(hostWidget->size());
    // A list fills its width when the sum of its column widths equals its viewport width.
    const auto fills = [&](UINT id) {
        auto* tree = qobject_cast<QTreeView*>(List(id).View());
        int span = 0;
        for (int column = 0; column < List(id).GetColumnCount(); ++column) span += List(id).GetColumnWidth(column);
        return tree && tree->isVisible() && span == tree->viewport()->width();
    };
    // A one-column list, the creators' three columns, and the same lists after the view grew.
    for (QSize size : {QSize(800, 600), QSize(1100, 760)}) {
        view->GetWidget()->resize(size);
        for (const auto& [line, id] : {std::pair{2, 1100u}, std::pair{4, 1100u}, std::pair{3, 1102u}}) {
            Choose(line);
            // Posted events are delivered and processed so that layout and column widths settle
            // before they are measured.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            EXPECT_TRUE(fills(id)) << "property " << line << " at " << size.width();
        }
    }
}
