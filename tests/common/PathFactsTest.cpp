// What a preparation learns about a path on disk: the spelling found there, what it is
// (symbolic links followed, so a link to nothing is nothing), where it really lies, and
// its key; each path read once, each folder listed once, each extension's content type
// read from the registry once.

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/ContentType.h"
#include "common/PathFacts.h"
#include "platform/base/CString.h"
#include "platform/base/TextEncoding.h"
#include "platform/registry/Registry.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Kind = CPathFact::Kind;

struct FactCase {
    const char* name;
    const char* looked;  // relative to the folder; "@" + text for a path that is not absolute
    const char* onDisk;  // relative; "" for nothing
    Kind kind;
    const char* realPath;  // relative; "" for none
    bool htmlPage;
};

class PathFactsTest : public ::testing::TestWithParam<FactCase> {
protected:
    void SetUp() override {
        folder.WriteFile("Book/Page.html", "<p>x</p>");
        folder.WriteFile("Book/pic.gif", "GIF89a");
        folder.WriteFile("Elsewhere/real.gif", "GIF89a");
        fs::create_symlink(folder / "Elsewhere/real.gif", folder / "Book/link.gif");
        fs::create_symlink(folder / "Elsewhere/gone.gif", folder / "Book/dangling.gif");
        fs::create_symlink(folder / "Elsewhere", folder / "Book/away");
    }
    std::string Absolute(const std::string& relative) const {
        return relative.empty() ? std::string() : (folder.Path() / relative).string();
    }
    leaf::test::TempFolder folder;
    CPathFacts facts;
};

TEST_P(PathFactsTest, LearnsWhatIsThere) {
    const FactCase& test = GetParam();
    const std::string looked = test.looked[0] == '@' ? std::string(test.looked + 1) : Absolute(test.looked);
    // Looked up through a copy that is gone by the time the fact is asked for again: the facts
    // keep the path themselves.
    const CPathFact& fact = facts.Look(std::string(looked));
    EXPECT_EQ(looked, fact.path);
    EXPECT_EQ(test.looked[0] == '@' ? std::string() : Absolute(test.onDisk), fact.OnDisk());
    EXPECT_EQ(test.kind, fact.kind);
    // The real path of a file below the folder lies below the folder's real path.
    const std::string realFolder = fs::canonical(folder.Path()).string();
    EXPECT_EQ(*test.realPath == '\0' ? std::string() : realFolder + "/" + test.realPath, fact.RealPath());
    EXPECT_EQ(fact.OnDisk().empty() ? leaf::ToLowerAscii(looked) : fact.OnDisk(), fact.Key());
    EXPECT_EQ(test.htmlPage, fact.htmlPage);
    EXPECT_EQ(leaf::Utf8ToUtf16(fact.Entered()), fact.EnteredWide());
    // The key's spelling looked up has the same key and so the same number; another file
    // another number.
    const CPathFact& byKey = facts.Look(fact.Key());
    EXPECT_EQ(fact.Key(), byKey.Key());
    EXPECT_EQ(fact.keyNumber, byKey.keyNumber);
    EXPECT_NE(fact.keyNumber, facts.Look(Absolute("Book/other.gif")).keyNumber);
    // A second look is answered from what was learnt.
    const size_t reads = facts.GetStatusReads();
    EXPECT_EQ(&fact, &facts.Look(looked));
    EXPECT_EQ(reads, facts.GetStatusReads());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathFactsTest,
    ::testing::Values(
        FactCase{"ExactName", "Book/Page.html", "Book/Page.html", Kind::File, "Book/Page.html", true},
        FactCase{"OtherLetterCase", "book/PAGE.HTML", "Book/Page.html", Kind::File, "Book/Page.html", true},
        FactCase{"Folder", "Book", "Book", Kind::Folder, "Book", false},
        FactCase{"FolderWithSlash", "Book/", "Book/", Kind::Folder, "Book", false},
        FactCase{"FileWithSlash", "Book/pic.gif/", "", Kind::None, "", false},
        FactCase{"Missing", "Book/none.gif", "", Kind::None, "", false},
        FactCase{"MissingInCapitals", "Book/NONE.GIF", "", Kind::None, "", false},
        FactCase{"MissingFolder", "None/pic.gif", "", Kind::None, "", false},
        FactCase{"LinkToAFile", "Book/link.gif", "Book/link.gif", Kind::File, "Elsewhere/real.gif", false},
        FactCase{"LinkToNothing", "Book/dangling.gif", "Book/dangling.gif", Kind::None, "", false},
        FactCase{"ThroughALinkedFolder", "Book/away/real.gif", "Book/away/real.gif", Kind::File,
                 "Elsewhere/real.gif", false},
        FactCase{"WebAddress", "@HTTP://Example.org/A.html", "", Kind::None, "", true}),
    [](const ::testing::TestParamInfo<FactCase>& info) { return std::string(info.param.name); });

TEST(PathFactsCostTest, ManyMissingNamesInAFolderListItOnce) {
    leaf::test::TempFolder folder;
    folder.WriteFile("book/page.html", "x");
    CPathFacts facts;
    const CPathFact& book = facts.Look(folder / "book");
    const size_t before = facts.GetStatusReads();
    const size_t names = 5000;
    for (size_t i = 0; i < names; ++i)
        EXPECT_EQ(Kind::None, facts.Look(folder / ("book/Missing" + std::to_string(i) + ".html")).kind);
    EXPECT_EQ(before + names, facts.GetStatusReads());
    EXPECT_EQ(1u, facts.GetFolderListings());
    EXPECT_EQ(Kind::Folder, book.kind);
}

// Threads that ask for one page's reading at once share one reading of it, kept with the
// page's fact.
TEST(PathFactsCostTest, APageIsReadOnceHoweverManyThreadsAskAtOnce) {
    CPathFacts facts;
    const CPathFact& page = facts.Look("/book/a.html");
    const CPathFact& target = facts.Look("mailto:someone");
    EXPECT_EQ(nullptr, page.Reading());
    std::atomic<int> readings{0};
    const auto read = [&] {
        ++readings;
        // Long enough for the other threads to ask while it reads.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        CPageReading reading;
        reading.links = {&target};
        for (const LONG units : {100, 7, 0, 128, 0x7FFFFFFF})
            reading.progress.Add(units);
        return reading;
    };
    std::latch start(8);
    std::vector<const CPageReading*> got(8);
    std::vector<std::thread> threads;
    for (size_t thread = 0; thread < got.size(); ++thread)
        threads.emplace_back([&, thread] {
            start.arrive_and_wait();
            got[thread] = &facts.ReadPage(page, read);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(1, readings.load());
    EXPECT_EQ(1u, facts.GetPageReadings());
    for (const CPageReading* reading : got)
        EXPECT_EQ(page.Reading(), reading);
    ASSERT_NE(nullptr, page.Reading());
    EXPECT_EQ(CPageLinks{&target}, page.Reading()->links);
    // The progress steps come back as they were kept, whatever their size.
    EXPECT_EQ((std::vector<LONG>{100, 7, 0, 128, 0x7FFFFFFF}), page.Reading()->progress.Steps());
    EXPECT_EQ(std::vector<uint32_t>{target.keyNumber}, page.Reading()->linkKeys);
    // Another spelling of the page is another path, read on its own; reading it ahead reads
    // it, and a page read before is not read ahead again.
    const CPathFact& other = facts.Look("/book/A.html");
    EXPECT_EQ(nullptr, other.Reading());
    facts.ReadPageAhead(other, read);
    facts.ReadPageAhead(page, read);
    EXPECT_EQ(2, readings.load());
    ASSERT_NE(nullptr, other.Reading());
    EXPECT_EQ(other.Reading(), &facts.ReadPage(other, read));
    EXPECT_EQ(2u, facts.GetPageReadings());
}

// Spellings that name one file (or one missing name, or one web address) share one key
// and so one key number, also when threads meet them at once; other files have others.
TEST(PathFactsCostTest, SpellingsOfOneFileMetByThreadsAtOnceShareOneKeyNumber) {
    leaf::test::TempFolder folder;
    folder.WriteFile("Book/Page.html", "x");
    folder.WriteFile("Book/page2.html", "x");
    folder.WriteFile("Book/FAQ.html", "x");
    folder.WriteFile("Book/faq.html", "x");
    const std::vector<std::vector<std::string>> groups = {
        {"Book/Page.html", "book/PAGE.HTML", "Book/page.html", "BOOK/Page.html"},
        {"Book/page2.html", "Book/PAGE2.html"},
        // An exact name wins; another spelling takes the first name in sorted order.
        {"Book/FAQ.html", "Book/Faq.html"},
        {"Book/faq.html"},
        {"Book/Gone.html", "book/gone.HTML", "BOOK/GONE.HTML"},
        {"@HTTP://Example.org/A.html", "@http://example.org/a.html"},
    };
    std::vector<std::string> paths;
    std::vector<size_t> groupOf;
    for (size_t group = 0; group < groups.size(); ++group)
        for (const std::string& spelling : groups[group]) {
            paths.push_back(spelling[0] == '@' ? spelling.substr(1) : folder / spelling);
            groupOf.push_back(group);
        }
    CPathFacts facts;
    std::latch start(8);
    std::vector<std::thread> threads;
    for (size_t thread = 0; thread < 8; ++thread)
        threads.emplace_back([&, thread] {
            start.arrive_and_wait();
            // Each thread meets the spellings in another order.
            for (size_t i = 0; i < paths.size(); ++i)
                facts.Look(paths[(i + thread * 3) % paths.size()]);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (size_t i = 0; i < paths.size(); ++i)
        for (size_t j = 0; j < paths.size(); ++j)
            EXPECT_EQ(groupOf[i] == groupOf[j], facts.Look(paths[i]).keyNumber == facts.Look(paths[j]).keyNumber)
                << paths[i] << " and " << paths[j];
}

// Threads that ask for the same paths at once share one reading of each: as many reads
// and listings as one thread alone makes.
TEST(PathFactsCostTest, ThreadsAskingAtOnceReadEachPathOnce) {
    leaf::test::TempFolder folder;
    std::vector<std::string> paths;
    for (int i = 0; i < 100; ++i) {
        paths.push_back(folder.WriteFile("book/page" + std::to_string(i) + ".html", "x"));
        paths.push_back(folder / ("book/Missing" + std::to_string(i) + ".html"));
    }
    CPathFacts alone;
    for (const std::string& path : paths)
        alone.Look(path);
    CPathFacts shared;
    std::latch start(8);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 8; ++thread)
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (const std::string& path : paths)
                shared.Look(path);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(alone.GetStatusReads(), shared.GetStatusReads());
    EXPECT_EQ(alone.GetFolderListings(), shared.GetFolderListings());
}

void RegisterContentType(const char* extension, const char* type) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKey(HKEY_CLASSES_ROOT, extension, &key));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key, "Content Type", 0, REG_SZ, reinterpret_cast<const BYTE*>(type),
                                           static_cast<DWORD>(strlen(type) + 1)));
    RegCloseKey(key);
}

TEST(PathFactsCostTest, ContentTypesAreReadOncePerExtension) {
    leaf::test::ScopedRegistryRoot registry;
    RegisterContentType(".xyz", "application/x-first");
    CPathFacts facts;
    struct TypeCase {
        const char* name;
        const char* type;
    };
    for (const TypeCase test : {TypeCase{"/book/a.xyz", "application/x-first"},
                                TypeCase{"/book/B.XYZ", "application/x-first"}, TypeCase{"/book/page.HTML", "text/html"},
                                TypeCase{"/book/v1.2/readme", ""}, TypeCase{"C:\\v1.2\\readme", ""},
                                TypeCase{"/book/none.qqq", ""}, TypeCase{"/book/none.QQQ", ""}}) {
        EXPECT_EQ(GetContentType(test.name), test.type) << test.name;
        EXPECT_EQ(test.type, facts.ContentTypeOf(test.name).str()) << test.name;
    }
    // What the registry says later reaches the facts of the next run, not these.
    RegisterContentType(".xyz", "application/x-second");
    EXPECT_EQ("application/x-first", facts.ContentTypeOf("/other/c.xyz").str());
    EXPECT_EQ("application/x-second", CPathFacts().ContentTypeOf("/other/c.xyz").str());
}

}  // namespace
