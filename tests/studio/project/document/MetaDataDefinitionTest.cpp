/*
 * Checks how meta-data item definitions are read from a profile-style text file, how custom list
 * values reach the application profile, how guide-type rows are parsed from resources, and how the
 * shared application lists find items by name. The fixture writes text to a temporary file and
 * loads it into a list it owns. A scoped registry root and an application object with a registry
 * key catch profile writes, and scripted people record every message box. The last two tests drive
 * the profile parser directly: section and key matching, which of repeated names wins, quoting and
 * integer reading.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ScriptedPeople.h"
#include "platform/ui/WinApp.h"
#include "studio/project/ApplicationLists.h"
#include "studio/project/GuideTypeDefinition.h"
#include "studio/project/MetaDataDefinition.h"
#include "studio/project/PrivateProfile.h"
#include "tests/support/TempFolder.h"

namespace {

// Members are built in declaration order, so the scoped registry root exists before the
// application object, and both exist before the constructor body sets the registry key; the list,
// declared last, is destroyed first.
class MetaDataDefinitionTest : public testing::Test {
protected:
    MetaDataDefinitionTest() { app.SetRegistryKey("Tallbrook Systems, Inc."); }

    // Every call writes the same file name, so a second load in one test replaces the first file;
    // as the repeated load below and the failing load show, the list then holds only that file's
    // items.
    BOOL LoadText(const std::string& text)
    {
        std::string path = folder.WriteFile("leafstudio.dat", text);
        return leaf::LoadMetaDataDefinitions(CString(path), list);
    }

    leaf::test::ScopedRegistryRoot registry;
    CWinApp app{"Leafcraft"};
    leaf::ui::ScriptedPeople people;
    leaf::test::TempFolder folder;
    std::vector<std::unique_ptr<CMetaDataDefinition>> list;
};

// The first section sets nothing but name, type, length and notes, so it shows the defaults; the
// second shows how choices are read.
TEST_F(MetaDataDefinitionTest, ReadsEachSectionInFileOrder)
{
    ASSERT_TRUE(LoadText("[Meta-data Info #1]\n"
                         "Name=dc:Title\n"
                         "Prompt Type=Edit\n"
                         "Max Length=200\n"
                         "Notes=The title\n"
                         "\n"
                         "[Meta-data Info #2]\n"
                         "Name=dc:Creator\n"
                         "Label=Author\n"
                         "Prompt Type=List-Creator\n"
                         "Sort=1\n"
                         "Customize=1\n"
                         "Choice #1=aut|Author\n"
                         "Choice #2=|Editor\n"
                         "Choice #3=ill|\n"
                         "Choice #4=Plain\n"
                         "Choice #6=Never read\n"
                         "Default Choice=Author\\nPlain\n"));
    ASSERT_EQ(list.size(), 2u);
    const CMetaDataDefinition& title = *list[0];
    EXPECT_EQ(title.m_strName, "dc:Title");
    // With no Label key the label falls back to the name.
    EXPECT_EQ(title.m_strLabel, "dc:Title");
    EXPECT_EQ(title.m_nPromptType, CMetaDataDefinition::promptEdit);
    EXPECT_EQ(title.m_nMaxLength, 200);
    EXPECT_EQ(title.m_strNotes, "The title");

    const CMetaDataDefinition& creator = *list[1];
    EXPECT_EQ(creator.m_strLabel, "Author");
    EXPECT_EQ(creator.m_nPromptType, CMetaDataDefinition::promptListCreator);
    // No Max Length key gives the largest 32-bit int as the limit.
    EXPECT_EQ(creator.m_nMaxLength, 0x7FFFFFFF);
    EXPECT_TRUE(creator.m_bSort);
    EXPECT_TRUE(creator.m_bCustomize);
    EXPECT_FALSE(creator.m_bSaveCustom);
    // Without a key of its own, the custom-entry text defaults to "[new]".
    EXPECT_EQ(creator.m_strCustomText, "[new]");
    // Each choice is "stored|shown" or a plain shown text: "aut|Author" gives Author, "|Editor"
    // gives Editor, "ill|" has no shown text and is dropped, "Plain" stands alone; there is no
    // Choice #5, so reading stops there and #6 is never read.
    EXPECT_EQ(creator.m_choices, (std::vector<CString>{"Author", "Editor", "Plain"}));
    // Only "aut|Author" has both a stored value and a shown text, so it is the only map entry; a
    // choice without one, such as Editor, stores its shown text.
    EXPECT_EQ(creator.m_valueMap.size(), 1u);
    EXPECT_EQ(creator.GetStoredValue("Author"), "aut");
    EXPECT_EQ(creator.GetStoredValue("Editor"), "Editor");
    // The two-character backslash-n stays as written; loading does not turn it into a newline.
    EXPECT_EQ(creator.m_strDefaultChoice, "Author\\nPlain");
    EXPECT_TRUE(people.Asked("message").empty());
}

// Prompt types match case-sensitively: "edit" is refused while "Edit-Multiline" is taken, and a
// refused item is skipped with one warning while loading goes on.
TEST_F(MetaDataDefinitionTest, UnknownPromptTypeIsSkippedWithAWarning)
{
    ASSERT_TRUE(LoadText("[Meta-data Info #1]\nName=dc:Subject\nPrompt Type=edit\n"
                         "[Meta-data Info #2]\nName=dc:Title\nPrompt Type=Edit-Multiline\n"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->m_strName, "dc:Title");
    auto messages = people.Asked("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Warning - Invalid prompt type \"edit\" specified for meta-data item \"dc:Subject\" - skipping.");
}

TEST_F(MetaDataDefinitionTest, MissingOrEmptyFilesFail)
{
    bool hidden = false;
    std::string missing = folder / "none.dat";
    // The optional third argument is a callback that the loader runs on this failure path, before
    // the message is shown.
    EXPECT_FALSE(leaf::LoadMetaDataDefinitions(CString(missing), list, [&] { hidden = true; }));
    EXPECT_TRUE(hidden);
    ASSERT_EQ(people.Asked("message").size(), 1u);
    EXPECT_EQ(people.Asked("message")[0].text, "Unable to find the meta-data file - \"" + missing + "\".");

    // Unlike a bad prompt type, a section with no Name fails the whole load, so the valid second
    // section is not kept either and the list ends empty.
    EXPECT_FALSE(LoadText("[Meta-data Info #1]\nLabel=No name\nPrompt Type=Edit\n"
                          "[Meta-data Info #2]\nName=dc:Title\nPrompt Type=Edit\n"));
    EXPECT_TRUE(list.empty());
    ASSERT_EQ(people.Asked("message").size(), 2u);
    EXPECT_NE(people.Asked("message")[1].text.find("Unable to load meta-data items"), std::string::npos);
}

// Only the first item has Save Custom=1, so only its values reach the profile; a null definition
// and empty values must change nothing.
TEST_F(MetaDataDefinitionTest, CustomValuesAreSavedInTheProfileOnlyWhenAsked)
{
    const std::string file = "[Meta-data Info #1]\nName=dc:Subject\nPrompt Type=List\nCustomize=1\nSave Custom=1\n"
                             "Choice #1=Fiction\n"
                             "[Meta-data Info #2]\nName=dc:Type\nPrompt Type=List\nCustomize=1\n";
    ASSERT_TRUE(LoadText(file));
    leaf::SaveCustomValue(list[0].get(), "Poetry");
    leaf::SaveCustomValue(list[0].get(), "Drama");
    leaf::SaveCustomValue(list[1].get(), "Memo");
    leaf::SaveCustomValue(nullptr, "Nothing");
    leaf::SaveCustomValue(list[0].get(), "");
    leaf::SaveCustomValue(list[1].get(), "");
    EXPECT_EQ(list[0]->m_choices, (std::vector<CString>{"Fiction", "Poetry", "Drama"}));
    // Without Save Custom the value is still recorded on the item, but in m_addedValues, and
    // nothing is written to the profile.
    EXPECT_EQ(list[1]->m_addedValues, std::vector<CString>{"Memo"});
    // Saved values are joined with newlines under the item's name, in the order they were added.
    EXPECT_EQ(app.GetProfileString("Custom List Values", "dc:Subject"), "Poetry\nDrama");
    EXPECT_EQ(app.GetProfileString("Custom List Values", "dc:Type"), "");

    // The next start reads them back after the file's own choices.
    ASSERT_TRUE(LoadText(file));
    EXPECT_EQ(list[0]->m_choices, (std::vector<CString>{"Fiction", "Poetry", "Drama"}));
    // The unsaved value did not survive the reload, so the second item is back to no choices.
    EXPECT_TRUE(list[1]->m_choices.empty());
}

// Reads the eight built-in guide-type rows from resources and then feeds Parse hand-made rows.
TEST(GuideTypeDefinitionTest, ResourceRowsParse)
{
    std::vector<std::unique_ptr<CGuideTypeDefinition>> types;
    ASSERT_TRUE(leaf::LoadGuideTypes(types));
    ASSERT_EQ(types.size(), 8u);
    const CGuideTypeDefinition& library = *types[0];
    EXPECT_EQ(library.m_strType, "other.ms-thumbimage-standard");
    EXPECT_EQ(library.m_strTitle, "Library image");
    EXPECT_EQ(library.m_nKind, CGuideTypeDefinition::kindImage);
    EXPECT_TRUE(library.m_bHasDefault);
    EXPECT_EQ(library.m_nWidth, 99);
    EXPECT_EQ(library.m_nHeight, 132);
    EXPECT_EQ(library.m_nBitmap, 2101u);
    // The display description turns each two-character backslash-n into a real newline, so the
    // first newline in one string sits at the same index as the first escape in the other.
    EXPECT_EQ(library.GetDisplayDescription().Find('\n'), library.m_strDescription.Find("\\n"));

    const CGuideTypeDefinition& firstPage = *types[5];
    EXPECT_EQ(firstPage.m_strType, "other.ms-firstpage");
    EXPECT_EQ(firstPage.m_nKind, CGuideTypeDefinition::kindLink);
    EXPECT_FALSE(firstPage.m_bHasDefault);
    EXPECT_EQ(firstPage.m_strFilter, "<dynamic>");
    EXPECT_EQ(firstPage.m_nWidth, 0);
    EXPECT_EQ(firstPage.m_nBitmap, 2100u);
    EXPECT_TRUE(types[7]->m_bHasDefault);

    // Three fields are too few for a row, so Parse gives null instead of a partial definition.
    EXPECT_EQ(CGuideTypeDefinition::Parse("a\nb\nc"), nullptr);
    // Fields are trimmed of spaces, and the last field "20x" gives width 20 and, with nothing
    // after the x, height 0.
    auto partial = CGuideTypeDefinition::Parse("  type \n title\n3\n desc \n1\n\n20x");
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->m_strType, "type");
    EXPECT_EQ(partial->m_strDescription, "desc");
    EXPECT_EQ(partial->m_nWidth, 20);
    EXPECT_EQ(partial->m_nHeight, 0);
}

// The lists are one shared object, so whatever this test adds it must clear at the end or later
// tests would see it.
TEST(ApplicationListsTest, LookupsWithoutTheProgramsApplicationObject)
{
    leaf::ApplicationLists& lists = leaf::GetApplicationLists();
    auto definition = std::make_unique<CMetaDataDefinition>();
    definition->m_strName = "dc:Title";
    lists.m_metaDataDefinitions.push_back(std::move(definition));
    leaf::LoadGuideTypes(lists.m_guideTypes);
    EXPECT_NE(lists.FindMetaDataDefinition("dc:Title"), nullptr);
    // Meta-data names match case-sensitively, while the guide-type lookup below finds an
    // upper-case name.
    EXPECT_EQ(lists.FindMetaDataDefinition("DC:TITLE"), nullptr);
    ASSERT_NE(lists.FindGuideType("COPYRIGHT-PAGE"), nullptr);
    EXPECT_EQ(lists.FindGuideType("toc"), nullptr);
    lists.m_metaDataDefinitions.clear();
    lists.m_guideTypes.clear();
}

}  // namespace

namespace {

// Comments and keys before any section are ignored; section and key names are trimmed and compared
// without case; unquoted values are trimmed, while quotes are stripped and the spaces inside them
// kept.
TEST(PrivateProfileTest, ReadsTheWayThePlatformsProfileFunctionsDo)
{
    leaf::PrivateProfile file;
    file.Parse("; comment\r\n"
               "orphan=ignored\r\n"
               "[ Meta-data Info #1 ]\r\n"
               "  NAME  =  dc:Title  \r\n"
               "Label=\"  Quoted  \"\r\n"
               "name=second wins? no\r\n"
               "Max Length=-12abc\r\n"
               "Empty=\r\n"
               "[meta-data info #1]\r\n"
               "Notes=from a repeated section\r\n");
    // Of the two Name keys the first wins, so "second wins? no" is never returned.
    EXPECT_EQ(file.GetString("meta-data info #1", "Name"), "dc:Title");
    EXPECT_EQ(file.GetString("Meta-data Info #1", "Label"), "  Quoted  ");
    // GetInt reads the leading integer, so "-12abc" gives -12.
    EXPECT_EQ(file.GetInt("Meta-data Info #1", "Max Length", 5), -12);
    EXPECT_EQ(file.GetInt("Meta-data Info #1", "Missing", 5), 5);
    // A key present with an empty value returns the empty string, not the default.
    EXPECT_EQ(file.GetString("Meta-data Info #1", "Empty", "default"), "");
    // The key exists only in a repeat of its section, and such repeats are not searched.
    EXPECT_EQ(file.GetString("Meta-data Info #1", "Notes", "default"), "default");
    // A key before any section is not in the nameless section.
    EXPECT_EQ(file.GetString("", "orphan", "none"), "none");
}

// Lookups in a file of many sections and keys: the first of repeated names wins, names
// compare without regard to ASCII case, a key only in a later repeat of its section is
// not found, and comments and lines outside sections are no keys.
TEST(PrivateProfileTest, LookupsFindTheFirstOfRepeatedNames)
{
    // "k=outside" comes before any section and "[Tail]" has no keys, so Tail/k must not be found.
    std::string text = "k=outside\n[Tail]\n";
    for (int section = 1; section <= 300; ++section) {
        text += "[Section " + std::to_string(section) + "]\n";
        for (int key = 1; key <= 30; ++key)
            text += "Key " + std::to_string(key) + "=" + std::to_string(section) + "." + std::to_string(key) + "\n";
        // Each section ends with a commented-out Key 31 and a repeat of Key 1 in other case; the
        // first Key 1 must still win.
        text += ";Key 31=a comment\nKEY 1=repeated\n";
    }
    // The repeat of section 7 brings a later Key 1 and a key of its own, neither of which may be
    // found; "[]" is a nameless section, and Ä and ä stay apart because case is folded for ASCII
    // only.
    text += "[section 7]\nKey 1=repeated section\nOnly Here=later\n[]\nnameless=yes\n[Ä]\nx=upper\n[ä]\nx=lower\n";
    leaf::PrivateProfile file;
    file.Parse(text);
    struct Lookup {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Lookup lookups[] = {
        {"Section 1", "Key 1", "1.1"},       {"SECTION 300", "key 30", "300.30"}, {"section 7", "KEY 1", "7.1"},
        {"Section 7", "Only Here", "none"},  {"Section 7", "Key 31", "none"},     {"Section 301", "Key 1", "none"},
        {"Tail", "k", "none"},               {"", "nameless", "yes"},             {"Ä", "x", "upper"},
        {"ä", "x", "lower"},
    };
    for (const Lookup& lookup : lookups)
        EXPECT_EQ(file.GetString(lookup.section, lookup.key, "none"), lookup.expected)
            << lookup.section << "/" << lookup.key;
    // Samples sections 1, 38, … 297 and keys 1, 8, 15, 22, 29, using lower-case names against the
    // capitalised ones in the file.
    for (int section = 1; section <= 300; section += 37)
        for (int key = 1; key <= 30; key += 7)
            EXPECT_EQ(file.GetString("section " + std::to_string(section), "key " + std::to_string(key)),
                      std::to_string(section) + "." + std::to_string(key));
}

}  // namespace
