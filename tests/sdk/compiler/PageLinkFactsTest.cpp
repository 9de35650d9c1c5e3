// The compile step's link mapping asks the build's path facts instead of the disk: the
// answers are those the disk gives (the exact name first, a name matched without regard
// to case only where nothing is there as written, a symbolic link to nothing is nothing),
// and each path is looked up once per build, however many pages and threads name it.

#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "common/PathFacts.h"
#include "sdk/compiler/PageEncoding.h"
#include "sdk/compiler/PageLinkMapper.h"
#include "sdk/compiler/PagesEncodedAhead.h"
#include "tests/sdk/compiler/RecordingStreams.h"
#include "tests/support/TempFolder.h"

namespace compilertest {
namespace {

struct LinkCase {
    const char* name;
    const char* link;  // as a page in the work folder's "ch" names it
    CPageLinkMapper::Kind kind;
    const char* mapped;
};

void PrintTo(const LinkCase& test, std::ostream* out) { *out << test.name; }

using enum CPageLinkMapper::Kind;

// A book whose sources lie in "src", with a page in "src/ch", and the places the build
// gave its items in "work" (see the control's maps of outside and converted items).
class PageLinkFactsTest : public ::testing::TestWithParam<std::tuple<LinkCase, bool>> {
protected:
    PageLinkFactsTest() {
        folder.WriteFile("src/ch/pics/a.gif", "GIF89a");
        folder.WriteFile("src/ch/pics/A.gif", "GIF89a");
        folder.WriteFile("src/ch/Only.gif", "GIF89a");
        folder.WriteFile("src/ch/Folder/x.gif", "GIF89a");
        folder.WriteFile("art/Logo.gif", "GIF89a");
        std::filesystem::create_symlink(folder / "nowhere.gif", folder / "src/ch/Shot.gif");
        // Renamed pictures (their names differed from another's only in case), entered
        // under their exact names and, where no file has that name, lower-cased too.
        converted[source + "/ch/pics/A.gif"] = work + "/ch/pics/A1.gif";
        converted[source + "/ch/Only.gif"] = work + "/ch/Only1.gif";
        converted[source + "/ch/only.gif"] = work + "/ch/Only1.gif";
        converted[source + "/ch/Folder/x.gif"] = work + "/ch/Folder/x1.gif";
        converted[source + "/ch/shot.gif"] = work + "/ch/shot1.gif";
        converted[source + "/ch/notes.txt"] = work + "/ch/notes.htm";
        outside[folder / "art/Logo.gif"] = "external/Logo.gif";
    }

    leaf::test::TempFolder folder;
    const std::string source = folder / "src";
    const std::string work = folder / "work";
    CPageLinkMapper::WorkPathMap outside;
    CPageLinkMapper::WorkPathMap converted;
};

TEST_P(PageLinkFactsTest, MapsAsTheDiskAnswers) {
    const auto& [test, withFacts] = GetParam();
    CPathFacts facts;
    CPageLinkMapper mapper(&outside, &converted, source, work, withFacts ? &facts : nullptr);
    mapper.SetPage(work + "/ch/page.htm");
    EXPECT_EQ(test.mapped, mapper.Map(test.link, test.kind));
    if (!withFacts)
        return;
    // A link met again is answered from what the build learnt.
    const size_t reads = facts.GetStatusReads();
    const size_t listings = facts.GetFolderListings();
    EXPECT_EQ(test.mapped, mapper.Map(test.link, test.kind));
    EXPECT_EQ(reads, facts.GetStatusReads());
    EXPECT_EQ(listings, facts.GetFolderListings());
}

INSTANTIATE_TEST_SUITE_P(
    Links, PageLinkFactsTest,
    ::testing::Combine(
        ::testing::Values(
            // A file of exactly the name keeps it, though a file whose name differs in
            // case took another.
            LinkCase{"ExactNameOnDisk", "pics/a.gif", Resource, "pics/a.gif"},
            LinkCase{"ExactNameRenamed", "pics/A.gif", Resource, "pics/A1.gif"},
            // Nothing there as written: the file the name matches without regard to case.
            LinkCase{"OtherCaseOnDisk", "ONLY.GIF", Resource, "Only1.gif"},
            LinkCase{"OtherCaseFolder", "folder/X.GIF#top", Hyperlink, "Folder/x1.gif#top"},
            LinkCase{"OtherCaseOutside", "../../art/LOGO.GIF", Resource, "../external/Logo.gif"},
            // A symbolic link to nothing is nothing there: the lower-cased names answer.
            LinkCase{"LinkToNothing", "Shot.gif", Resource, "shot1.gif"},
            LinkCase{"NothingOnDisk", "Notes.TXT#s", Hyperlink, "notes.htm#s"},
            LinkCase{"NothingAnywhere", "gone.gif", Resource, "gone.gif"},
            LinkCase{"FolderOnDisk", "Folder/", Hyperlink, "Folder/"}),
        ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "FromFacts" : "FromDisk");
    });

// What the compile step needs of the control, for pages encoded ahead on workers.
class EncodingSite final : public ICompileSite {
public:
    IFilterHost* GetHost() override { return nullptr; }
    CCompilerCallback& GetCompilerCallback() override { return callback; }
    LONG* GetCurrentLine() override { return nullptr; }
    BOOL IsAbortRequested() const override { return FALSE; }
    void SetError(LONG) override {}
    void SetError(LONG, const CString&) override {}
    const CString& GetErrorDetails() const override { return details; }
    void ResetProgress(LONG) override {}
    void SetProgressTotal(LONGLONG) override {}
    void SetProgressDetail(const CString&) override {}
    void FireUpdateProgress(LONG, LONG, const CString&) override {}
    LONG GetForceOEBFlag() override { return 0; }
    std::vector<CString> GetManifestFilePaths() const override { return {}; }
    const std::map<std::string, std::string>& GetOutsideWorkPaths() const override { return outside; }
    const std::map<std::string, std::string>& GetConvertedWorkPaths() const override { return converted; }
    CString GetSourceFolder() const override { return sourceFolder; }
    CString GetWorkFolder() const override { return workFolder; }
    CString GetStyleSheetToLink() const override { return CString(); }
    IPathFacts* GetPathFacts() const override { return facts; }

    CString currentFile;
    LONG currentLine = 0;
    CString errorText;
    CCompilerCallback callback{currentFile, currentLine, errorText, [](LONG, LONG, const CString&, const CString&, LONG) {}};
    CString details;
    std::map<std::string, std::string> outside;
    std::map<std::string, std::string> converted;
    CString sourceFolder;
    CString workFolder;
    IPathFacts* facts = nullptr;
};

// Pages that all name the same outside picture many times, a page of the book, a missing
// page and another spelling of a page, encoded on four workers: the build looks each
// path up on disk once, whatever the number of pages and links, and every page comes out
// with its links mapped.
TEST(PageLinkFactsCostTest, EveryPageAndWorkerSharesTheBuildsFacts) {
    leaf::test::TempFolder folder;
    folder.WriteFile("art/logo.gif", "GIF89a");
    folder.WriteFile("src/index.htm", "<p>contents</p>");
    std::string page = "<p>";
    std::string expected = "<p>";
    for (int i = 0; i < 25; ++i) {
        const std::string fragment = "#s" + std::to_string(i);
        page += "<img src=\"../art/logo.gif\"><a href=\"index.htm" + fragment +
                "\">i</a><a href=\"gone.htm\">g</a><a href=\"INDEX.HTM\">I</a>";
        expected += "<img src=external/logo.gif/><a href=index.htm" + fragment + ">i</><a href=gone.htm>g</><a href=INDEX.HTM>I</>";
    }
    page += "</p>";
    expected += "</>";

    // The reads of a book of `pages` such pages.
    auto encode = [&](int pages) {
        CPathFacts facts;
        EncodingSite site;
        site.sourceFolder = CString(folder / "src");
        site.workFolder = CString(folder / "work");
        site.outside[folder / "art/logo.gif"] = "external/logo.gif";
        site.facts = &facts;
        std::vector<CString> paths;
        for (int i = 0; i < pages; ++i)
            paths.emplace_back(folder.WriteFile("work/page" + std::to_string(i) + ".htm", page));
        auto encoding = std::make_shared<const CPageEncoding>(site);
        CPagesEncodedAhead ahead(encoding, paths, 4, 8);
        for (const CString& path : paths) {
            std::unique_ptr<CPagesEncodedAhead::Page> encoded = ahead.Take(path);
            EXPECT_NE(nullptr, encoded);
            if (!encoded)
                continue;
            RecordingHost host;
            leaf::ComPtr<RecordingMarkupStream> stream(new RecordingMarkupStream());
            LONG line = 0;
            EXPECT_TRUE(encoded->recording->Replay(*stream, host, &line, encoded->result,
                                                   [](IMarkupStream&, IFilterHost&, LONG*) { return FALSE; }));
            EXPECT_EQ(expected, stream->out) << path.str();
        }
        return std::make_pair(facts.GetStatusReads(), facts.GetFolderListings());
    };
    const auto [fewReads, fewListings] = encode(2);
    const auto [manyReads, manyListings] = encode(40);
    EXPECT_GT(fewReads, 0u);  // the facts were asked
    EXPECT_EQ(fewReads, manyReads);
    EXPECT_EQ(1u, fewListings);  // the source folder, for the names not found as written
    EXPECT_EQ(1u, manyListings);
}

}  // namespace
}  // namespace compilertest
