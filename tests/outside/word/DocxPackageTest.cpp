// The readers of the document package: bookmarks with their positions, built-in
// properties, dates, and what malformed text does.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <zip.h>

#include "outside/word/DocxPackage.h"
#include "outside/word/XmlScanner.h"
#include "tests/outside/word/DocxFixture.h"
#include "tests/support/FifoWatchdog.h"
#include "tests/support/TempFolder.h"

using namespace wordstub;

namespace {

// Flattens the bookmarks to name/start pairs. EXPECT_TRUE records a failed read but still returns
// whatever was read.
std::vector<std::pair<std::string, long>> Read(std::string_view xml) {
    std::vector<DocxBookmark> bookmarks;
    EXPECT_TRUE(ReadBookmarks(xml, bookmarks));
    std::vector<std::pair<std::string, long>> result;
    for (const DocxBookmark& bookmark : bookmarks)
        result.emplace_back(bookmark.name, bookmark.start);
    return result;
}

}  // namespace

// The declaration and the comment give no tokens. A prefixed attribute is found both by its local
// name "y" and by "p:y". Decimal and hex references are decoded. The self-closing b gives a start
// at depth 2 and then an end. CDATA comes out raw, not decoded.
TEST(XmlScannerTest, ReadsElementsAttributesAndDecodedText) {
    XmlScanner scanner("<?xml version=\"1.0\"?><!-- note --><a x='1' p:y=\"&lt;&#65;&#x42;\"><b/>t&amp;u"
                       "<![CDATA[<raw>]]></a>");
    ASSERT_EQ(scanner.Next(), XmlScanner::Token::StartElement);
    EXPECT_EQ(scanner.Name(), "a");
    EXPECT_EQ(scanner.Attribute("x"), "1");
    EXPECT_EQ(scanner.Attribute("y"), "<AB");
    EXPECT_EQ(scanner.Attribute("p:y"), "<AB");
    ASSERT_EQ(scanner.Next(), XmlScanner::Token::StartElement);
    EXPECT_EQ(scanner.Depth(), 2);
    ASSERT_EQ(scanner.Next(), XmlScanner::Token::EndElement);
    ASSERT_EQ(scanner.Next(), XmlScanner::Token::Text);
    EXPECT_EQ(scanner.Text(), "t&u");
    ASSERT_EQ(scanner.Next(), XmlScanner::Token::Text);
    EXPECT_EQ(scanner.Text(), "<raw>");
    ASSERT_EQ(scanner.Next(), XmlScanner::Token::EndElement);
    EXPECT_EQ(scanner.Next(), XmlScanner::Token::End);
}

// Each input is pulled until Error or End. The guard caps it at ten calls, so a scanner that keeps
// returning other tokens cannot hang the loop and the check fails instead.
TEST(XmlScannerTest, StopsAtMalformedInput) {
    for (const char* bad : {"<a", "<a b>", "<a b=\"1>", "</a>", "<a>&bogus;</a>", "<a>&#xZZ;</a>", "<!-- open",
                            "<a>&#12345678901;</a>"}) {
        XmlScanner scanner(bad);
        XmlScanner::Token token;
        int guard = 0;
        do {
            token = scanner.Next();
        } while (token != XmlScanner::Token::Error && token != XmlScanner::Token::End && ++guard < 10);
        EXPECT_EQ(token, XmlScanner::Token::Error) << bad;
    }
}

// Positions count UTF-16 units. "Ab" counts 2, the tab 1, the two-byte character 1, the four-byte
// one 2 and the paragraph end 1, for 7. The w:tab inside w:tabs is a stop definition and adds
// nothing. The deleted text is not counted, so Second stays at 7.
TEST(DocxBookmarksTest, PositionsCountTextTabsAndParagraphEnds) {
    auto bookmarks = Read(
        "<w:document xmlns:w='x'><w:body>"
        "<w:p><w:pPr><w:tabs><w:tab w:pos='720'/></w:tabs></w:pPr><w:bookmarkStart w:id='0' w:name='First'/>"
        "<w:r><w:t>Ab</w:t><w:tab/><w:t>\xC3\xA9\xF0\x9F\x98\x80</w:t></w:r></w:p>"
        "<w:p><w:r><w:delText>gone</w:delText></w:r><w:bookmarkStart w:id='1' w:name='Second'/></w:p>"
        "</w:body></w:document>");
    // "Ab" + tab + e-acute + one character outside the basic plane (two units) + paragraph end.
    ASSERT_EQ(bookmarks.size(), 2u);
    EXPECT_EQ(bookmarks[0], (std::pair<std::string, long>{"First", 0}));
    EXPECT_EQ(bookmarks[1], (std::pair<std::string, long>{"Second", 7}));
}

TEST(DocxBookmarksTest, HiddenBookmarksAreLeftOut) {
    // The two underscore-prefixed names are dropped, and only "Visible" is kept.
    auto bookmarks = Read(leaf::test::DocumentXml({{"One", {"_GoBack", "_Toc123", "Visible"}}}));
    ASSERT_EQ(bookmarks.size(), 1u);
    EXPECT_EQ(bookmarks[0].first, "Visible");
}

TEST(DocxBookmarksTest, MalformedDocumentIsRefused) {
    std::vector<DocxBookmark> bookmarks;
    // The input is cut off inside a tag, so the read fails.
    EXPECT_FALSE(ReadBookmarks("<w:document><w:p><w:bookmarkStart w:name='a'", bookmarks));
}

// The core and app parts fill one map keyed by Word's names. An empty subject and an unknown
// element add nothing, leaving four entries. The size check holds only because every key looked up
// with operator[] exists. Subject is checked with count, since operator[] would insert it.
TEST(DocxPropertiesTest, CoreAndAppPartsGiveWordNames) {
    std::map<std::string, DocxPropertyValue> properties;
    ReadCoreProperties("<cp:coreProperties xmlns:cp='c' xmlns:dc='d'><dc:title>A &amp; B</dc:title>"
                       "<dc:creator>Ann</dc:creator><dc:subject></dc:subject><unknown>x</unknown>"
                       "</cp:coreProperties>",
                       properties);
    ReadAppProperties("<Properties><Pages>12</Pages><Company>Tallbrook</Company></Properties>", properties);
    ASSERT_TRUE(properties.count("Title"));
    EXPECT_EQ(properties["Title"].text, "A & B");
    EXPECT_EQ(properties["Author"].text, "Ann");
    EXPECT_EQ(properties.count("Subject"), 0u) << "an empty element sets nothing";
    EXPECT_EQ(properties["Number of Pages"].kind, DocxPropertyValue::Kind::Number);
    EXPECT_EQ(properties["Number of Pages"].number, 12);
    EXPECT_EQ(properties["Company"].text, "Tallbrook");
    EXPECT_EQ(properties.size(), 4u);
}

TEST(DocxPropertiesTest, BuiltInNamesAreKnownWithoutRegardToCase) {
    // Lookup ignores case. An unknown name gives an empty result.
    EXPECT_EQ(BuiltInPropertyKind("title"), DocxPropertyValue::Kind::Text);
    EXPECT_EQ(BuiltInPropertyKind("Creation Date"), DocxPropertyValue::Kind::Date);
    EXPECT_EQ(BuiltInPropertyKind("Number of Bytes"), DocxPropertyValue::Kind::Number);
    EXPECT_FALSE(BuiltInPropertyKind("Colour"));
}

TEST(DocxPropertiesTest, DatesBecomeAutomationDates) {
    // Pinning TZ to UTC keeps the expected values the same whatever the machine's zone is.
    setenv("TZ", "UTC", 1);
    tzset();
    // 1 March 2024 is day 45352 after 30 December 1899.
    std::optional<double> date = ParseW3cDate("2024-03-01T12:00:00Z");
    ASSERT_TRUE(date);
    EXPECT_DOUBLE_EQ(*date, 45352.5);
    // +02:00 is two hours ahead of UTC, so the same wall time is 2/24 of a day earlier. A date
    // alone counts as midnight, giving .0.
    EXPECT_DOUBLE_EQ(ParseW3cDate("2024-03-01T12:00:00+02:00").value_or(0), 45352.5 - 2.0 / 24);
    EXPECT_DOUBLE_EQ(ParseW3cDate("2024-03-01").value_or(0), 45352.0);
    EXPECT_FALSE(ParseW3cDate("yesterday"));
    EXPECT_FALSE(ParseW3cDate("2024-13-01T00:00:00Z"));
}

// Which files the stand-in opens as Word documents: the forms Word reads, and not random
// bytes, a package without a document, or one that inflates beyond the bound.
TEST(DocxPackageTest, TellsWordDocumentsFromOtherFilesAndBombs) {
    leaf::test::TempFolder folder;
    std::string noise;
    // A fixed arithmetic byte pattern, reduced modulo 251, that is neither a package nor text.
    for (int i = 0; i < 4096; ++i)
        noise += static_cast<char>((i * 7919 + 13) % 251);
    struct Case {
        std::string name;
        std::string bytes;  // empty: a package written by the fixture
        std::string reason; // in the answer; empty: a document
    };
    // Cases with bytes are written as they stand. The others are built: other.zip by hand with
    // libzip, and the rest by the fixture. "compound.doc" is an eight-byte signature padded with
    // zeros to 512 bytes.
    const std::vector<Case> cases = {
        {"compound.doc", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'), ""},
        {"rich.doc", "{\\rtf1\\ansi Hello}", ""},
        {"saved.doc", "\xEF\xBB\xBF  <html><body><p>Word saved me as a page</p></body></html>", ""},
        {"package.docx", "", ""},
        {"noise.docx", noise, "it is not a Word document"},
        {"text.doc", "just some words\n", "it is not a Word document"},
        {"other.zip", "", "without the main part of a Word document"},
        {"bomb.docx", "", "its part \"docProps/core.xml\" inflates to more than 128 MB"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = folder / test.name;
        if (!test.bytes.empty()) {
            folder.WriteFile(test.name, test.bytes);
        } else if (test.name == "other.zip") {
            int error = 0;
            zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
            ASSERT_NE(archive, nullptr);
            static const char kText[] = "not a document";
            // freep is 0 because kText is static and must not be freed. The length leaves out the
            // terminating NUL.
            zip_source_t* source = zip_source_buffer(archive, kText, sizeof kText - 1, 0);
            ASSERT_GE(zip_file_add(archive, "notes.txt", source, 0), 0);
            ASSERT_EQ(zip_close(archive), 0);
        } else {
            leaf::test::DocxFixture fixture;
            fixture.paragraphs = {{"Text", {}}};
            if (test.name == "bomb.docx")
                fixture.inflatingDescription = static_cast<std::size_t>(kLargestPackagePart) + 1;
            ASSERT_TRUE(fixture.Write(path));
            if (test.name == "bomb.docx") {
                // Shows that the file really is small on disk, so the refusal comes from the
                // inflated size and not from the file's size.
                EXPECT_LT(std::filesystem::file_size(path), 1024u * 1024u) << "a small file that inflates";
            }
        }
        // An empty answer means a Word document. Otherwise the answer must contain the expected
        // reason.
        const std::string why = WhyNotAWordDocument(path);
        if (test.reason.empty()) {
            EXPECT_EQ("", why);
        } else {
            EXPECT_NE(std::string::npos, why.find(test.reason)) << why;
        }
    }
}

TEST(DocxPackageTest, ReadsAWrittenPackageAndRefusesOtherFiles) {
    leaf::test::TempFolder folder;
    leaf::test::DocxFixture fixture;
    fixture.paragraphs = {{"Hello", {"Start"}}, {"World", {"Zeta", "alpha"}}};
    fixture.title = "Fixture Title";
    ASSERT_TRUE(fixture.Write(folder / "a.docx"));
    ASSERT_TRUE(LooksLikePackage(folder / "a.docx"));
    std::optional<DocxContent> content = ReadDocxPackage(folder / "a.docx");
    ASSERT_TRUE(content);
    // Three bookmarks in document order. "Zeta" starts after the 5 letters of "Hello" and its
    // paragraph end, at 6.
    ASSERT_EQ(content->bookmarks.size(), 3u);
    EXPECT_EQ(content->bookmarks[0].name, "Start");
    EXPECT_EQ(content->bookmarks[1].start, 6);  // "Hello" and its paragraph end
    EXPECT_EQ(content->properties["Title"].text, "Fixture Title");

    // WriteFile returns the path of the file it wrote.
    std::string text = folder.WriteFile("plain.doc", "not a package");
    EXPECT_FALSE(LooksLikePackage(text));
    EXPECT_FALSE(ReadDocxPackage(text));
    EXPECT_FALSE(ReadDocxPackage(folder / "missing.docx"));

    // A FIFO under a package's name is none, and is never waited on.
    const std::string fifo = folder / "pipe.docx";
    // Opening a FIFO for reading blocks until a writer appears, so the check must refuse it
    // without opening it. The watchdog is asked afterwards whether an open happened.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    leaf::test::FifoWatchdog watchdog(fifo);
    EXPECT_FALSE(LooksLikePackage(fifo));
    EXPECT_FALSE(watchdog.Fired()) << "the FIFO was opened";
}
