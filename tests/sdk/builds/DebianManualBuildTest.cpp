// Manuals that Debian packages ship as HTML, each made by another generator, built with
// build-book as an author builds them and read back by readers nobody here wrote: the
// e-book passes epubcheck, every page keeps every visible word of its source page, no
// empty list or definition is made up, inline pictures (svg) and formulas (math) are kept
// with everything inside them, and calibre reads the book where it is installed.
// make test installs the packages.

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/EBookArchive.h"
#include "tests/support/EpubCheck.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VisibleText.h"

namespace buildstest {
namespace {

namespace fs = std::filesystem;

struct Manual {
    const char* name;
    const char* package;  // the Debian package that ships it
    const char* folder;   // where the package puts it
    const char* start;    // the page build-book is given; the pages it links to follow
};

const Manual kManuals[] = {
    // gtk-doc: an API reference whose code samples are full of "<" and "&", and indexes
    // written as definition lists with terms of their own.
    {"GtkDocLibtasn1", "libtasn1-doc", "/usr/share/gtk-doc/html/libtasn1", "index.html"},
    // Sphinx: a template language's manual, its code samples full of markup, with nested
    // lists, field lists and a generated index.
    {"SphinxJinja", "python-jinja2-doc", "/usr/share/doc/python-jinja2-doc/html", "index.html"},
    // DocBook: contents pages of nested definition lists, variable lists and examples.
    {"DocBookPam", "libpam-doc", "/usr/share/doc/libpam-doc/html", "Linux-PAM_MWG.html"},
    // MkDocs with a modern theme: inline SVG icons, nested navigation lists, a search form
    // and labels for its controls.
    {"MkDocsLiterateNav", "mkdocs-literate-nav-doc", "/usr/share/doc/mkdocs-literate-nav-doc/html", "index.html"},
};

class DebianManualBuild : public ::testing::TestWithParam<Manual> {
protected:
    leaf::test::ScopedRegistryRoot registry;  // build-book and regsvr inherit these
    leaf::test::ScopedTempRoot temp;
    leaf::test::ScopedFolderVariable home{"HOME"};
    leaf::test::TempFolder folder;
};

// The source page a page of the e-book was made from: its name in the book without
// ".xhtml", with the extension the manual gives its pages.
std::string SourceOf(const std::string& manualFolder, const std::string& pageName) {
    const std::string stem = pageName.substr(0, pageName.size() - std::string(".xhtml").size());
    for (const char* extension : {".html", ".htm", ""})
        if (fs::is_regular_file(manualFolder + "/" + stem + extension))
            return manualFolder + "/" + stem + extension;
    return {};
}

TEST_P(DebianManualBuild, IsAValidEpubThatKeepsWhatEveryPageShows) {
    const Manual& manual = GetParam();
    const std::string start = std::string(manual.folder) + "/" + manual.start;
    if (!fs::exists(start))
        GTEST_SKIP() << start << " is missing (Debian package " << manual.package << ", which make test installs)";
    for (const char* module : {"leafsdk.so", "markupintake.so", "pictureintake.so", "plainintake.so"})
        ASSERT_TRUE(leaf::test::RegisterModule(module)) << module;
    const std::string eBook = folder / (std::string(manual.name) + ".epub");
    const std::string title = std::string("The manual of ") + manual.package;
    const leaf::test::ChildResult built = leaf::test::RunChild(
        leaf::test::BinDir() + "/build-book", {"--title", title, "--author", "Debian", eBook, start});
    ASSERT_EQ(0, built.exitStatus) << built.out << built.err;
    EXPECT_TRUE(leaf::test::PassesEpubCheck(eBook));

    // Each page of the book beside the page it was made from.
    std::vector<std::string> pages;
    std::vector<std::string> names;
    for (const auto& [name, bytes] : leaf::test::UnpackEBook(eBook)) {
        if (!name.ends_with(".xhtml") || name.starts_with("nav"))
            continue;
        const std::string source = SourceOf(manual.folder, name);
        EXPECT_FALSE(source.empty()) << name << " has no source page in " << manual.folder;
        if (source.empty())
            continue;
        names.push_back(name);
        pages.push_back(source);
        pages.push_back(folder.WriteFile("book/" + name, bytes));
    }
    EXPECT_GE(names.size(), 2u) << "the pages the start page links to are in the book";
    const std::vector<leaf::test::PageFacts> facts = leaf::test::ReadPageFacts(pages);
    for (size_t page = 0; page < names.size(); ++page) {
        const leaf::test::PageFacts& source = facts[2 * page];
        const leaf::test::PageFacts& copy = facts[2 * page + 1];
        SCOPED_TRACE(names[page]);
        ASSERT_TRUE(source.read && copy.read);
        std::string missing;
        for (const std::string& word : leaf::test::MissingWords(source, copy))
            missing += " " + word;
        EXPECT_EQ("", missing) << "words the page lost";
        EXPECT_LE(copy.emptyLists, source.emptyLists) << "empty lists or items made up";
        // A group of terms without a definition gets an empty one, which a valid page needs.
        EXPECT_LE(copy.emptyDefinitions, source.emptyDefinitions + source.incompleteGroups)
            << "empty terms or definitions made up";
        EXPECT_GE(copy.svgElements, source.svgElements) << "inline pictures lost";
        EXPECT_GE(copy.mathElements, source.mathElements) << "formulas lost";
    }
    leaf::test::ExpectCalibreReads(eBook, title, "Debian");
}

INSTANTIATE_TEST_SUITE_P(Manuals, DebianManualBuild, ::testing::ValuesIn(kManuals),
                         [](const ::testing::TestParamInfo<Manual>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace buildstest
