// The walk learns what it needs of a path once per preparation: a page met again reports
// the same targets, a preparation that follows sees what changed on disk, pages outside
// the book's folder are reported without being read, and the facts a host shares count
// what they cost on disk.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/PathFacts.h"
#include "tests/filters/html/HtmlFilterTestSupport.h"

namespace htmltest {
namespace {

using ::testing::ElementsAre;

class LinkTargetCacheWalkTest : public HtmlFilterTest {
protected:
    void ForgetReports() {
        host.dependencies.clear();
        host.progress = 0;
        host.progressCalls = 0;
    }
};

TEST_F(LinkTargetCacheWalkTest, APageMetAgainReportsTheSameTargets) {
    std::string a = Page("a.htm", "<a href=b.htm>b</a>\n");
    std::string c = Page("c.htm", "<a href=b.htm>b</a><img src=c.gif>\n");
    Page("b.htm", "<img src=b1.gif><a href='d.htm#top'>d</a><img src=b1.gif>\n");
    ASSERT_EQ(S_OK, Prepare(a, 3));
    EXPECT_THAT(Reported(), ElementsAre("b.htm", "b1.gif", "d.htm"));
    ForgetReports();
    ASSERT_EQ(S_OK, Prepare(c, 3));
    EXPECT_THAT(Reported(), ElementsAre("b.htm", "c.gif", "b1.gif", "d.htm"));
}

TEST_F(LinkTargetCacheWalkTest, ALinkedPageThatChangedIsReadAgain) {
    std::string a = Page("a.htm", "<a href=b.htm>b</a>\n");
    Page("b.htm", "<img src=old.gif>\n");
    ASSERT_EQ(S_OK, Prepare(a, 3));
    EXPECT_THAT(Reported(), ElementsAre("b.htm", "old.gif"));

    Page("b.htm", "<img src=new-picture.gif>\n");
    ForgetReports();
    ASSERT_EQ(S_OK, Prepare(a, 3));
    EXPECT_THAT(Reported(), ElementsAre("b.htm", "new-picture.gif"));
}

TEST_F(LinkTargetCacheWalkTest, ALinkedPageThatVanishedGivesNoTargets) {
    std::string a = Page("a.htm", "<a href=b.htm>b</a>\n");
    std::string b = Page("b.htm", "<img src=b.gif>\n");
    ASSERT_EQ(S_OK, Prepare(a, 3));
    ASSERT_EQ(0, std::remove(b.c_str()));
    ForgetReports();
    ASSERT_EQ(S_OK, Prepare(a, 3));
    EXPECT_THAT(Reported(), ElementsAre("b.htm"));
}

TEST_F(LinkTargetCacheWalkTest, APageReadAsALinkStillReportsItsProgressAsASource) {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "some words of body text in a line\n";
    std::string a = Page("a.htm", "<a href=b.htm>b</a>\n");
    std::string b = Page("b.htm", text + "<img src=b.gif>\n");
    ASSERT_EQ(S_OK, Prepare(a, 3));
    ForgetReports();
    ASSERT_EQ(S_OK, Prepare(b, 3));
    EXPECT_EQ(static_cast<long long>(text.size() + 16), host.progress);
    EXPECT_GT(host.progressCalls, 10);
    EXPECT_THAT(Reported(), ElementsAre("b.gif"));
}

// A host that shares one preparation's facts, as the build control's host does.
class SharedFactsWalkTest : public LinkTargetCacheWalkTest {
protected:
    SharedFactsWalkTest() { host.facts = &facts; }
    CPathFacts facts;
};

TEST_F(SharedFactsWalkTest, ASourceWhoseLinksAreKnownReportsTheSameProgressAndFiles) {
    // The second preparation of the page finds its links kept and reads it for its
    // progress alone: what it reports must not change.
    std::string text = "<style>p { background: url(paper.gif) }</style><a href=b.htm>b</a>\n";
    for (int i = 0; i < 200; ++i)
        text += "some words of <em class=x>body</em> text in a <a href=c.htm>line</a>\n";
    const std::string a = Page("a.htm", text);
    Page("b.htm", "<img src=b.gif>\n");
    ASSERT_EQ(S_OK, Prepare(a, 3));
    const std::vector<std::string> reported = Reported();
    const long long progress = host.progress;
    const int calls = host.progressCalls;
    EXPECT_THAT(reported, ElementsAre("paper.gif", "b.htm", "c.htm", "b.gif"));
    EXPECT_EQ(static_cast<long long>(text.size()), progress);

    ForgetReports();
    ASSERT_EQ(S_OK, Prepare(a, 3));
    EXPECT_EQ(reported, Reported());
    EXPECT_EQ(progress, host.progress);
    EXPECT_EQ(calls, host.progressCalls);
}

TEST_F(SharedFactsWalkTest, APreparationLooksEachPathUpOnceAndListsAFolderOnce) {
    std::string links;
    const int missing = 1000;
    for (int i = 0; i < missing; ++i)
        links += "<a href=gone" + std::to_string(i) + ".htm>x</a><img src=GONE" + std::to_string(i) + ".gif>\n";
    Page("b.htm", links + "<img src=b.gif>\n");
    Page("b.gif", "GIF89a");
    std::string a = Page("a.htm", "<a href=b.htm>b</a>\n");
    std::string c = Page("c.htm", "<a href=b.htm>b</a><img src=B.GIF>\n");

    ASSERT_EQ(S_OK, Prepare(a, 3));
    EXPECT_EQ(2u * missing + 2, host.dependencies.size());
    // Every missing name is looked up once as written and matched in the folder's one
    // listing; the folders above are looked up once each.
    const size_t reads = facts.GetStatusReads();
    EXPECT_LE(reads, 2u * missing + 3 + static_cast<size_t>(std::count(a.begin(), a.end(), '/')));
    EXPECT_EQ(1u, facts.GetFolderListings());

    // Another page of the same preparation that reaches the same files reads only what
    // is new: itself, and the other spelling of the picture (looked up as written, then
    // as the folder's listing spells it).
    ForgetReports();
    ASSERT_EQ(S_OK, Prepare(c, 3));
    EXPECT_EQ(reads + 3, facts.GetStatusReads());
    EXPECT_EQ(1u, facts.GetFolderListings());
    const std::vector<std::string> reported = Reported();
    ASSERT_EQ(2u * missing + 2, reported.size());
    EXPECT_EQ("b.htm", reported[0]);
    EXPECT_EQ("b.gif", reported[1]);  // the spelling on disk
}

// Walks that share one preparation's facts at once, as the control's workers do, report
// what each reports alone: the same files under the same spellings in the same order, and
// the same progress; and each page is read once between them.
TEST(SharedFactsThreadsTest, WalksAtOnceReportWhatEachReportsAlone) {
    leaf::test::TempFolder folder;
    const int pages = 24;
    std::string body;
    for (int line = 0; line < 30; ++line)
        body += "some words of body text in a line\n";
    std::vector<std::string> sources;
    for (int i = 0; i < pages; ++i) {
        std::string text = body;
        for (int next = 1; next <= 3; ++next)
            text += "<a href=p" + std::to_string((i + next) % pages) + ".htm>n</a>";
        // Other spellings of one page and one picture, and a page that is missing.
        text += "<a href=P0.HTM>first</a><img src=" + std::string(i % 2 ? "PIC.GIF" : "Pic.gif") +
                "><a href=gone.htm>g</a><img src=p" + std::to_string(i) + ".gif>\n";
        sources.push_back(folder.WriteFile("p" + std::to_string(i) + ".htm", text));
    }
    folder.WriteFile("pic.gif", "GIF89a");

    struct Walk {
        RecordingHost host;
        HRESULT result = E_FAIL;
    };
    const auto prepare = [&](const std::string& source, Walk& walk) {
        CHtmlFilter* filter = new CHtmlFilter;
        filter->AddRef();
        filter->SetWalkLinkLevel(3);
        walk.result = filter->Prepare(leaf::Utf8ToUtf16(source).c_str(), nullptr, &walk.host);
        filter->Release();
    };
    std::vector<Walk> alone(pages);
    for (int i = 0; i < pages; ++i)
        prepare(sources[i], alone[i]);

    CPathFacts facts;
    std::vector<Walk> together(pages);
    std::atomic<int> next{0};
    std::latch start(8);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 8; ++thread)
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int i = next++; i < pages; i = next++) {
                together[i].host.facts = &facts;
                prepare(sources[i], together[i]);
            }
        });
    for (std::thread& thread : threads)
        thread.join();

    for (int i = 0; i < pages; ++i) {
        ASSERT_EQ(S_OK, alone[i].result);
        EXPECT_EQ(S_OK, together[i].result);
        EXPECT_EQ(alone[i].host.dependencies, together[i].host.dependencies) << sources[i];
        EXPECT_EQ(alone[i].host.progress, together[i].host.progress) << sources[i];
        EXPECT_EQ(alone[i].host.progressCalls, together[i].host.progressCalls) << sources[i];
    }
    // The picture's spellings are one file, reported under its name on disk.
    for (const Walk& walk : together) {
        const std::vector<std::string> paths = walk.host.Paths();
        EXPECT_EQ(1, std::count(paths.begin(), paths.end(), folder / "pic.gif"));
        EXPECT_EQ(paths.end(), std::find_if(paths.begin(), paths.end(), [](const std::string& path) {
                      return path.ends_with("PIC.GIF") || path.ends_with("Pic.gif");
                  }));
    }
    EXPECT_EQ(static_cast<size_t>(pages) + 1, facts.GetPageReadings());  // the pages and the missing one
}

// Which linked pages the walk opens when the host names the book's folder.
struct BookFolderCase {
    const char* name;
    const char* bookFolder;  // relative to the test's folder ("." for itself); "" for a host that names none
    std::vector<std::string> reported;
};

class BookFolderWalkTest : public LinkTargetCacheWalkTest, public ::testing::WithParamInterface<BookFolderCase> {};

TEST_P(BookFolderWalkTest, OpensTheBooksPagesOnly) {
    const BookFolderCase& test = GetParam();
    if (std::string(test.bookFolder) == ".")
        host.sourceFolder = folder.Path().string();
    else if (*test.bookFolder != '\0')
        host.sourceFolder = PathOf(test.bookFolder);
    std::string a = Page("book/a.htm", "<a href=b.htm>b</a><a href=../outside.htm>o</a><a href=link.htm>l</a>\n");
    Page("book/b.htm", "<img src=b.gif>\n");
    Page("outside.htm", "<img src=o.gif><a href=book/only-from-outside.htm>x</a>\n");
    Page("elsewhere/page.htm", "<img src=e.gif>\n");
    std::filesystem::create_symlink(PathOf("elsewhere/page.htm"), PathOf("book/link.htm"));
    ASSERT_EQ(S_OK, Prepare(a, 3));
    EXPECT_EQ(test.reported, Reported());
}

INSTANTIATE_TEST_SUITE_P(
    Walks, BookFolderWalkTest,
    ::testing::Values(
        // A page outside the folder, and one that a symbolic link in it leads out to, are
        // reported (the control lists them as outside files) but not read.
        BookFolderCase{"BookFolderNamed", "book", {"book/b.htm", "outside.htm", "book/link.htm", "book/b.gif"}},
        BookFolderCase{"HigherFolderNamed", ".", {"book/b.htm", "outside.htm", "book/link.htm", "book/b.gif", "o.gif",
                                                 "book/only-from-outside.htm", "book/e.gif"}},
        BookFolderCase{"NoFolderNamed", "", {"book/b.htm", "outside.htm", "book/link.htm", "book/b.gif", "o.gif",
                                             "book/only-from-outside.htm", "book/e.gif"}}),
    [](const ::testing::TestParamInfo<BookFolderCase>& info) { return std::string(info.param.name); });

TEST_F(SharedFactsWalkTest, PagesOfTheMappingFolderStandForTheBooksPages) {
    // The Word filter's intermediate page lies in a folder of its own, mapped onto the
    // document's folder inside the book: its linked pages are the book's.
    host.sourceFolder = PathOf("book");
    std::string page = Page("scratch/doc.htm", "<a href=doc_files/part.htm>p</a>\n");
    Page("scratch/doc_files/part.htm", "<img src=picture.gif>\n");
    ASSERT_EQ(S_OK, Prepare(page, 3, PathOf("book")));
    EXPECT_THAT(Reported(), ElementsAre("scratch/doc_files/part.htm", "scratch/doc_files/picture.gif"));
}

}  // namespace
}  // namespace htmltest
