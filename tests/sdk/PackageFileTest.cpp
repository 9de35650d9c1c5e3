/*
 * Unit tests for the CPackageFile model: manifest items, a spine of manifest indexes giving the
 * reading order, Dublin Core and extra metadata, tours with their sites, and guide references,
 * plus the relative-path helpers. Each test builds a package in memory through the Add methods and
 * checks the indexes returned and the refusals (-1, FALSE or nullptr). The removal and merge tests
 * focus on how spine entries are renumbered or dropped when manifest items go. MergeManifestItems
 * is compared against the same merge done by single removals, and RemoveManifestItems against
 * explicit renumbering tables.
 */
#include "sdk/package/PackageFile.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sdk/package/RelativePath.h"

namespace {

// Makes an HTML manifest item from a path and an id; the tests pass the same letter for both.
std::unique_ptr<CManifestItem> Item(const char* path, const char* id)
{
    return std::make_unique<CManifestItem>(path, id, "text/html");
}

// Copies the spine into a vector of manifest indexes so whole reading orders compare in one
// expectation.
std::vector<int> Spine(const CPackageFile& package)
{
    std::vector<int> spine;
    for (int i = 0; i < package.GetSpineCount(); ++i) spine.push_back(package.GetSpineItem(i));
    return spine;
}

TEST(PackageModel, LookupsOutOfRangeGiveNothing)
{
    // On a fresh package every getter given an index out of range returns its empty marker, and
    // GetLastReadResult is E_UNEXPECTED before any Read.
    CPackageFile package;
    EXPECT_EQ(package.GetManifestItem(0), nullptr);
    EXPECT_EQ(package.GetManifestItem(-1), nullptr);
    EXPECT_EQ(package.GetSpineItem(0), -1);
    EXPECT_EQ(package.GetXMetaItem(0), nullptr);
    EXPECT_EQ(package.GetDCMetaItem(0), nullptr);
    EXPECT_EQ(package.GetTour(0), nullptr);
    // The site count of a tour that does not exist is -1, not 0, which tells it apart from an
    // empty tour.
    EXPECT_EQ(package.GetTourSiteCount(0), -1);
    EXPECT_EQ(package.GetTourSite(0, 0), nullptr);
    EXPECT_EQ(package.GetGuideItem(0), nullptr);
    EXPECT_EQ(package.GetLastReadResult(), E_UNEXPECTED);
}

TEST(PackageModel, NullRecordsAreRefused)
{
    CPackageFile package;
    EXPECT_EQ(package.AddDCMetaData(nullptr), -1);
    EXPECT_EQ(package.AddXMetaData(nullptr), -1);
    EXPECT_EQ(package.AddManifestItem(nullptr, TRUE), -1);
    EXPECT_EQ(package.AddTour(nullptr), -1);
    EXPECT_EQ(package.AddGuideItem(nullptr), -1);
    // None of the refused adds, including the manifest item with the TRUE flag, leaves a spine
    // entry.
    EXPECT_EQ(package.GetSpineCount(), 0);
}

TEST(PackageModel, SpineInsertionAndAppending)
{
    CPackageFile package;
    // Items a, b, c sit at manifest indexes 0, 1, 2.
    for (const char* id : {"a", "b", "c"}) package.AddManifestItem(Item(id, id), FALSE);
    EXPECT_EQ(package.AddSpineItem(0, 0), 0);  // position 0 is not within an empty spine
    // A position of -1 appends: the spine goes from 0 to 0,1 and position 1 is returned.
    EXPECT_EQ(package.AddSpineItem(1, -1), 1);
    EXPECT_EQ(package.AddSpineItem(2, 0), 0);
    EXPECT_EQ(Spine(package), (std::vector<int>{2, 0, 1}));
    // Manifest index 3 is past the three items and -1 is negative; both are refused and the spine
    // stays 2,0,1.
    EXPECT_EQ(package.AddSpineItem(3, 0), -1);
    EXPECT_EQ(package.AddSpineItem(-1, 0), -1);
    // A position past the end (99) appends and returns the new last position: the spine becomes
    // 2,0,1,1.
    EXPECT_EQ(package.AddSpineItem(1, 99), 3);
    package.AddSpineItemById("c", 1);
    package.AddSpineItemById("C", 1);  // ids are case-sensitive
    // c resolves to index 2 and goes in at position 1; C names no item and adds nothing.
    EXPECT_EQ(Spine(package), (std::vector<int>{2, 2, 0, 1, 1}));
}

TEST(PackageModel, RemovingAManifestItemRenumbersTheSpine)
{
    CPackageFile package;
    for (const char* id : {"a", "b", "c"}) package.AddManifestItem(Item(id, id), FALSE);
    for (int index : {2, 1, 0, 1}) package.AddSpineItem(index, -1);
    EXPECT_TRUE(package.RemoveManifestItem(1));
    // Removing b drops both spine entries naming 1 and shifts c down from 2 to 1, so the spine
    // 2,1,0,1 becomes 1,0.
    EXPECT_EQ(Spine(package), (std::vector<int>{1, 0}));
    EXPECT_EQ(package.GetManifestItem(1)->m_strId, "c");
    // Only a and c remain, so index 2 is now out of range.
    EXPECT_FALSE(package.RemoveManifestItem(2));
    EXPECT_TRUE(package.RemoveSpineItem(0));
    // After position 0 goes, the spine holds one entry, so position 1 does not exist.
    EXPECT_FALSE(package.RemoveSpineItem(1));
    EXPECT_EQ(Spine(package), (std::vector<int>{0}));
}

// Merging items into earlier ones at once gives what removing them one by one does, each
// after pointing its spine entries at its earlier item; an entry that names no earlier
// item that stays is refused and nothing changes.
TEST(PackageModel, MergingItemsIntoEarlierOnesKeepsTheReadingOrder)
{
    // spine holds manifest indexes; into gives, for each item, the index of the earlier item it
    // merges into, or -1 to keep it; merged is the expected result.
    struct Case {
        std::vector<int> spine;  // over the items a, b, c, d, e
        std::vector<int> into;
        bool merged;
    };
    const Case cases[] = {
        {{1, 3, 0, 4, 2}, {-1, 0, -1, 0, 2}, true},
        {{4, 4, 3, 1}, {-1, -1, -1, 1, 3}, false},  // e into d, which is merged itself
        {{4, 4, 3, 1}, {-1, -1, 1, -1, 3}, true},
        {{0, 1, 2}, {-1, 2}, false},                 // b into a later item
        {{0, 1, 2}, {-1, -1, -7}, false},
        {{4, 3, 2, 1, 0}, {-1, -1, 1, 1}, true},     // a short list leaves the rest
        {{}, {-1, 0, 0, 0, 0}, true},
        {{2, 0}, {}, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE("case " + std::to_string(&test - cases));
        CPackageFile package;
        CPackageFile oneByOne;
        for (const char* id : {"a", "b", "c", "d", "e"}) {
            package.AddManifestItem(Item(id, id), FALSE);
            oneByOne.AddManifestItem(Item(id, id), FALSE);
        }
        for (int index : test.spine) {
            package.AddSpineItem(index, -1);
            oneByOne.AddSpineItem(index, -1);
        }
        // The same merge, one item at a time from the front, renumbering as it goes.
        std::vector<int> current = {0, 1, 2, 3, 4};
        // current maps each original item index to where that item sits after the removals so far.
        // Only a merge expected to succeed builds the reference, since a refused merge must leave
        // the package as it was added. In the first case b and d go into a and e into c, so the
        // spine b,d,a,e,c ends as 0,0,0,1,1 over a,c.
        for (size_t index = 0; test.merged && index < test.into.size(); ++index) {
            if (test.into[index] < 0) continue;
            const int item = current[index];
            const int earlier = current[static_cast<size_t>(test.into[index])];
            // Each spine entry naming the item is replaced in place by the earlier item, so the
            // reading position is kept.
            for (int position = 0; position < oneByOne.GetSpineCount(); ++position)
                if (oneByOne.GetSpineItem(position) == item) {
                    oneByOne.RemoveSpineItem(position);
                    oneByOne.AddSpineItem(earlier, position);
                }
            oneByOne.RemoveManifestItem(item);
            // Items after the removed one move down by one.
            for (int& later : current)
                if (later > item) --later;
        }
        // When the call returns FALSE the reference is unmerged too, so comparing ids and spine
        // also checks that nothing changed.
        EXPECT_EQ(package.MergeManifestItems(test.into), test.merged ? TRUE : FALSE);
        std::vector<CString> ids;
        std::vector<CString> expectedIds;
        for (int i = 0; i < package.GetManifestCount(); ++i) ids.push_back(package.GetManifestItem(i)->m_strId);
        for (int i = 0; i < oneByOne.GetManifestCount(); ++i) expectedIds.push_back(oneByOne.GetManifestItem(i)->m_strId);
        EXPECT_EQ(ids, expectedIds);
        EXPECT_EQ(Spine(package), Spine(oneByOne));
    }
}

TEST(PackageModel, RemovingManyManifestItemsAtOnceRenumbersTheSpine)
{
    // remove flags items by original index, missing flags keep the item; renumbered is the new
    // index of each original item, -1 for one removed.
    struct Case {
        std::vector<bool> remove;
        std::vector<std::string> kept;
        std::vector<int> spine;
        std::vector<int> renumbered;
    };
    // Manifest a b c d e; spine reads e c a c.
    const Case cases[] = {
        {{}, {"a", "b", "c", "d", "e"}, {4, 2, 0, 2}, {0, 1, 2, 3, 4}},
        {{false, true, false, true}, {"a", "c", "e"}, {2, 1, 0, 1}, {0, -1, 1, -1, 2}},
        {{false, false, true}, {"a", "b", "d", "e"}, {3, 0}, {0, 1, -1, 2, 3}},
        {{true, true, true, true, true, true}, {}, {}, {-1, -1, -1, -1, -1}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE("case " + std::to_string(&test - cases));
        CPackageFile package;
        for (const char* id : {"a", "b", "c", "d", "e"}) package.AddManifestItem(Item(id, id), FALSE);
        for (int index : {4, 2, 0, 2}) package.AddSpineItem(index, -1);
        // Removing b and d maps a,c,e to 0,1,2, so the spine e c a c reads 2,1,0,1; the sixth flag
        // of the last case names no item and changes nothing.
        EXPECT_EQ(package.RemoveManifestItems(test.remove), test.renumbered);
        std::vector<std::string> kept;
        for (int i = 0; i < package.GetManifestCount(); ++i) kept.push_back(package.GetManifestItem(i)->m_strId.str());
        EXPECT_EQ(kept, test.kept);
        EXPECT_EQ(Spine(package), test.spine);
    }
}

TEST(PackageModel, OneTitleOnly)
{
    CPackageFile package;
    EXPECT_EQ(package.AddDCMetaData(std::make_unique<CDCMetaItem>("dc:Title", "First")), 0);
    // The title check ignores the case of the name, so the second and third titles are refused
    // with -1, while Creator may repeat and takes the next index.
    EXPECT_EQ(package.AddDCMetaData(std::make_unique<CDCMetaItem>("dc:title", "Second")), -1);
    EXPECT_EQ(package.AddDCMetaData(std::make_unique<CDCMetaItem>("DC:TITLE", "Third")), -1);
    EXPECT_EQ(package.AddDCMetaData(std::make_unique<CDCMetaItem>("dc:Creator", "A")), 1);
    EXPECT_EQ(package.AddDCMetaData(std::make_unique<CDCMetaItem>("dc:Creator", "B")), 2);
    EXPECT_EQ(package.GetDCMetaItem(0)->m_strValue, "First");
    // The name matches whatever its case, and the empty value still finds a record whose value is
    // A.
    EXPECT_TRUE(package.HasDCMetaItem(CDCMetaItem("DC:CREATOR", "")));
    EXPECT_FALSE(package.HasDCMetaItem(CDCMetaItem("dc:Subject", "")));
}

TEST(PackageModel, UniqueIdentifierMustNameAnIdentifierRecord)
{
    CPackageFile package;
    // With no records, no id can be chosen.
    EXPECT_FALSE(package.SetUniqueIdentifier("x"));
    package.AddDCMetaData(std::make_unique<CDCMetaItem>("dc:Creator", "A", "id=\"x\""));
    // An id attribute on a Creator record does not count; it must sit on an identifier record.
    EXPECT_FALSE(package.SetUniqueIdentifier("x"));
    package.AddDCMetaData(std::make_unique<CDCMetaItem>("dc:identifier", "1-2", "scheme=ISBN id='x'"));
    // The identifier record's id='x' is found among other attributes and in single quotes, but the
    // id is compared with its case.
    EXPECT_FALSE(package.SetUniqueIdentifier("X"));
    EXPECT_TRUE(package.SetUniqueIdentifier("x"));
    EXPECT_EQ(package.GetUniqueIdentifier(), "x");
}

TEST(PackageModel, ToursOwnTheirSites)
{
    CPackageFile package;
    // A site for tour 0 is refused while no tour exists.
    EXPECT_EQ(package.AddTourSite(0, std::make_unique<CTourSite>("s", "s.htm")), -1);
    EXPECT_EQ(package.AddTour(std::make_unique<CTourRecord>("Tour", "t1")), 0);
    EXPECT_EQ(package.AddTourSite(0, std::make_unique<CTourSite>("one", "1.htm")), 0);
    EXPECT_EQ(package.AddTourSite(0, std::make_unique<CTourSite>("two", "2.htm")), 1);
    EXPECT_EQ(package.AddTourSite(0, nullptr), -1);
    EXPECT_EQ(package.GetTourSiteCount(0), 2);
    EXPECT_EQ(package.GetTourSite(0, 1)->m_strHref, "2.htm");
    EXPECT_TRUE(package.RemoveTourSite(0, 0));
    // Removing site 0 moved two to position 0, so position 1 no longer exists.
    EXPECT_FALSE(package.RemoveTourSite(0, 1));
    EXPECT_EQ(package.GetTourSite(0, 0)->m_strTitle, "two");
    EXPECT_TRUE(package.RemoveTour(0));
    EXPECT_FALSE(package.RemoveTour(0));
}

TEST(PackageModel, ClearEmptiesEverything)
{
    CPackageFile package;
    package.AddDCMetaData(std::make_unique<CDCMetaItem>("dc:Identifier", "1", "id=\"u\""));
    package.SetUniqueIdentifier("u");
    package.AddXMetaData(std::make_unique<CDCMetaItem>("m", "v"));
    package.AddManifestItem(Item("a.htm", "a"), TRUE);
    package.AddTour(std::make_unique<CTourRecord>("t", ""));
    package.AddGuideItem(std::make_unique<CGuideReference>("Contents", "toc", "a.htm"));
    EXPECT_TRUE(package.RemoveXMetaItem(0));
    // The only extra metadata record is gone, so index 0 is now out of range.
    EXPECT_FALSE(package.RemoveXMetaItem(0));
    package.Clear();
    // Clear empties all six collections and the unique identifier.
    EXPECT_EQ(package.GetDCMetaCount() + package.GetXMetaCount() + package.GetManifestCount() +
                  package.GetSpineCount() + package.GetTourCount() + package.GetGuideCount(),
              0);
    EXPECT_TRUE(package.GetUniqueIdentifier().IsEmpty());
}

TEST(RelativePath, CommonFolderAndRelativePaths)
{
    struct Case { const char* from; const char* to; BOOL ok; const char* relative; };
    for (const Case c : {Case{"/a/b/x.htm", "/a/c/y.css", TRUE, "../c/y.css"},
                         Case{"/a/x.htm", "/A/y.css", TRUE, "y.css"},
                         Case{"C:\\a\\b\\x.htm", "C:\\a\\c\\y.css", TRUE, "../c\\y.css"},
                         Case{"a/x.htm", "b/y.css", FALSE, ""},
                         Case{"/book/x.htm", "/booklet/y.css", TRUE, "../booklet/y.css"},
                         Case{"/a/b/c/x.htm", "/a/y.css", TRUE, "../../y.css"}}) {
        // out starts non-empty to show that a failed call leaves it empty rather than stale.
        CString out = "stale";
        // Folder names compare without case (/a and /A), by whole names (book is not a prefix of
        // booklet), and each level climbed adds ../; with backslash paths the climb uses / while
        // the remainder keeps its own separator.
        EXPECT_EQ(MakeRelativePath(c.from, c.to, out), c.ok) << c.from;
        EXPECT_EQ(out.str(), c.relative) << c.from;
    }
    CString prefix;
    EXPECT_TRUE(CommonFolderPrefix("/Books/One/a.htm", "/books/one/b.htm", prefix));
    // The prefix keeps the first path's spelling and ends with the separator.
    EXPECT_EQ(prefix, "/Books/One/");
    EXPECT_FALSE(CommonFolderPrefix("x.htm", "x.htm", prefix));
    // Two bare file names share no folder, so the call fails and empties prefix.
    EXPECT_TRUE(prefix.IsEmpty());
}

}  // namespace
