/*
 * Tests for how CPackageFile::Read fills the package model from package XML text. The fixture
 * writes each text to in.opf in a temporary folder and reads it into one package, which every read
 * clears first, even one whose file cannot be opened. The tests cover which sections hold which
 * records, how element text is normalized and unescaped, and how spine references resolve against
 * the items read so far. They also check that truncated, malformed or deeply nested input still
 * returns S_OK with whatever could be read. One test checks UnescapeXml on its own.
 */
#include "sdk/package/PackageReader.h"

#include <gtest/gtest.h>

#include "platform/base/File.h"
#include "sdk/package/PackageFile.h"
#include "sdk/package/XmlReferences.h"
#include "tests/support/TempFolder.h"

namespace {

class PackageReaderTest : public ::testing::Test {
protected:
    // Reads a package file made of the given text.
    HRESULT ReadText(const std::string& text)
    {
        const std::string path = m_folder.WriteFile("in.opf", text);
        // Returns Read's HRESULT, which the tests compare with S_OK or an error code.
        return m_package.Read(path.c_str());
    }

    // Joins the ids of the spine's items, each followed by a semicolon, as in b;a;; an empty spine
    // gives an empty string.
    std::string Spine() const
    {
        std::string ids;
        for (int i = 0; i < m_package.GetSpineCount(); ++i)
            ids += m_package.GetManifestItem(m_package.GetSpineItem(i))->m_strId.str() + ";";
        return ids;
    }

    leaf::test::TempFolder m_folder;
    CPackageFile m_package;
};

// Item a is self-closing and b closed by an end tag; they land at indexes 0 and 1.
constexpr const char* kManifestAB =
    "<manifest><item id=\"a\" href=\"a.htm\" media-type=\"text/html\"/>"
    "<item id=\"b\" href=\"b.htm\" media-type=\"text/html\"></item></manifest>\n";

TEST_F(PackageReaderTest, ItemsSelfClosingOrClosedByEndTag)
{
    ASSERT_EQ(ReadText(kManifestAB), S_OK);
    ASSERT_EQ(m_package.GetManifestCount(), 2);
    const CManifestItem* a = m_package.GetManifestItem(0);
    EXPECT_EQ(a->m_strPath, "a.htm");
    EXPECT_EQ(a->m_strId, "a");
    EXPECT_EQ(a->m_strMediaType, "text/html");
    EXPECT_EQ(m_package.GetManifestItem(1)->m_strId, "b");
    // A manifest alone adds no spine entries.
    EXPECT_EQ(m_package.GetSpineCount(), 0);
    EXPECT_EQ(m_package.GetLastReadResult(), S_OK);
}

TEST_F(PackageReaderTest, SpineFollowsTheManifest)
{
    // The itemref with a repeated idref uses the first value, a; the unknown zz and the itemref
    // without idref add nothing.
    ASSERT_EQ(ReadText(std::string(kManifestAB) +
                       "<spine><itemref idref=\"b\"/><itemref idref=\"a\" idref=\"b\"/><itemref idref=\"zz\"/>"
                       "<itemref/></spine>"),
              S_OK);
    EXPECT_EQ(Spine(), "b;a;");

    // Here the spine comes before the manifest, so no id is known when each itemref is read and
    // all are dropped.
    ASSERT_EQ(ReadText(std::string("<spine><itemref idref=\"b\"/><itemref idref=\"a\"/></spine>") + kManifestAB), S_OK);
    EXPECT_EQ(m_package.GetSpineCount(), 0);
}

TEST_F(PackageReaderTest, MetadataNeedsItsEnclosingSection)
{
    ASSERT_EQ(ReadText("<package version=\"1.0\" unique-identifier=\"x\">\n"
                       "<metadata><dc-metadata>\n"
                       "<dc:Title>  My\n   Book </dc:Title>\n"
                       "<dc:title>Second</dc:title>\n"
                       "<dc:Creator role='aut' file-as=\"Doe, J\">J &amp;amp;lt; Doe</dc:Creator>\n"
                       "<!-- a comment -->"
                       "<dc:Identifier id=x scheme>1</dc:Identifier>\n"
                       "</dc-metadata><x-metadata>"
                       "<meta name=\"n1\" content=\"c1\"/><other>text</other></x-metadata></metadata>\n"
                       "<dc-metadata><dc:Subject>outside</dc:Subject></dc-metadata></package>"),
              S_OK);
    // The package element's first attribute is version, so unique-identifier is not taken.
    EXPECT_TRUE(m_package.GetUniqueIdentifier().IsEmpty());  // not the first attribute
    // Three records: the second title is refused by the model's one-title rule, and the dc:Subject
    // sits in a dc-metadata outside metadata, so it is not read.
    ASSERT_EQ(m_package.GetDCMetaCount(), 3);
    EXPECT_EQ(m_package.GetDCMetaItem(0)->m_strName, "dc:Title");
    // Each whitespace run, line breaks included, becomes one space and the ends are not trimmed: "
    // My\n   Book " gives " My Book ".
    EXPECT_EQ(m_package.GetDCMetaItem(0)->m_strValue, " My Book ");
    // Undoing this &amp; would spell a new reference, so the text keeps it as written.
    EXPECT_EQ(m_package.GetDCMetaItem(1)->m_strValue, "J &amp;amp;lt; Doe");
    // Attributes are written back in their order with double quotes, the single-quoted role
    // included.
    EXPECT_EQ(m_package.GetDCMetaItem(1)->m_strAttributes, "role=\"aut\" file-as=\"Doe, J\"");
    // The unquoted id=x gains quotes and the bare scheme gets an empty value.
    EXPECT_EQ(m_package.GetDCMetaItem(2)->m_strAttributes, "id=\"x\" scheme=\"\"");
    ASSERT_EQ(m_package.GetXMetaCount(), 2);
    // In x-metadata a meta element gives its name and content; any other element gives its tag
    // name and text.
    EXPECT_EQ(m_package.GetXMetaItem(0)->m_strName, "n1");
    EXPECT_EQ(m_package.GetXMetaItem(0)->m_strValue, "c1");
    EXPECT_EQ(m_package.GetXMetaItem(1)->m_strName, "other");
    EXPECT_EQ(m_package.GetXMetaItem(1)->m_strValue, "text");
}

TEST_F(PackageReaderTest, UniqueIdentifierFromTheFirstAttribute)
{
    // Here unique-identifier is the first attribute, so it is taken; the XML declaration before
    // the package element is skipped.
    ASSERT_EQ(ReadText("<?xml version=\"1.0\"?><package unique-identifier=\"uid\" version=\"1\"></package>"), S_OK);
    EXPECT_EQ(m_package.GetUniqueIdentifier(), "uid");
}

TEST_F(PackageReaderTest, ToursAndGuide)
{
    ASSERT_EQ(ReadText("<tours><site title=\"early\" href=\"e.htm\"/>"
                       "<tour id=\"t\" title=\"Walk\"><site title=\"One\" href=\"1.htm\"/>"
                       "<stop title=\"Two\" href=\"2.htm\"></stop></tour>"
                       "<TOUR title=\"Second\"/></tours>"
                       "<guide><reference type=\"toc\" title=\"Contents\" href=\"toc.htm\"/></guide>"),
              S_OK);
    // The site before any tour is dropped, site and stop inside a tour both add sites, and the
    // capitalized TOUR opens a second tour with no sites.
    ASSERT_EQ(m_package.GetTourCount(), 2);
    EXPECT_EQ(m_package.GetTour(0)->m_strId, "t");
    EXPECT_EQ(m_package.GetTour(0)->m_strTitle, "Walk");
    ASSERT_EQ(m_package.GetTourSiteCount(0), 2);
    EXPECT_EQ(m_package.GetTourSite(0, 1)->m_strHref, "2.htm");
    EXPECT_EQ(m_package.GetTourSiteCount(1), 0);
    ASSERT_EQ(m_package.GetGuideCount(), 1);
    EXPECT_EQ(m_package.GetGuideItem(0)->m_strType, "toc");
    EXPECT_EQ(m_package.GetGuideItem(0)->m_strTitle, "Contents");
    EXPECT_EQ(m_package.GetGuideItem(0)->m_strHref, "toc.htm");
}

TEST_F(PackageReaderTest, HtmlElementNamesChangeNothing)
{
    // In an HTML page these would hide the rest of the file as script or title text.
    ASSERT_EQ(ReadText("<metadata><dc-metadata><script/><title>T</title><del>d</del>"
                       "<dc:Title>After</dc:Title></dc-metadata></metadata>"),
              S_OK);
    // Four records: the script, title and del elements are read as ordinary metadata, the empty
    // script giving record 0, and nothing after them is hidden.
    ASSERT_EQ(m_package.GetDCMetaCount(), 4);
    EXPECT_EQ(m_package.GetDCMetaItem(1)->m_strValue, "T");
    EXPECT_EQ(m_package.GetDCMetaItem(2)->m_strValue, "d");
    EXPECT_EQ(m_package.GetDCMetaItem(3)->m_strValue, "After");
}

TEST_F(PackageReaderTest, EmptySectionElementsOpenNothing)
{
    // The self-closing tours and spine elements open no section, so the guide after them reads
    // normally.
    ASSERT_EQ(ReadText("<tours/><spine /><guide><reference type=\"toc\" href=\"t.htm\"/></guide>"), S_OK);
    EXPECT_EQ(m_package.GetGuideCount(), 1);
}

TEST_F(PackageReaderTest, WindowsLineEndsRead)
{
    ASSERT_EQ(ReadText("<metadata>\r\n<dc-metadata>\r\n<dc:Title>A\r\nB</dc:Title>\r\n</dc-metadata>\r\n</metadata>\r\n"),
              S_OK);
    ASSERT_EQ(m_package.GetDCMetaCount(), 1);
    // A CR LF inside element text collapses to one space like any whitespace run.
    EXPECT_EQ(m_package.GetDCMetaItem(0)->m_strValue, "A B");
}

TEST_F(PackageReaderTest, MissingFileAndReadingClearsFirst)
{
    m_package.AddXMetaData(std::make_unique<CDCMetaItem>("old", "x"));
    // The open fails and yet the record added before is gone; the failure is also remembered by
    // GetLastReadResult.
    EXPECT_EQ(m_package.Read((m_folder / "nothing.opf").c_str()), PKG_E_OPENFILE);
    EXPECT_EQ(m_package.GetLastReadResult(), PKG_E_OPENFILE);
    EXPECT_EQ(m_package.GetXMetaCount(), 0);
}

TEST_F(PackageReaderTest, BadInputReadsWhatItCan)
{
    // Truncated in the middle of a tag.
    ASSERT_EQ(ReadText(std::string(kManifestAB) + "<spine><itemref idref=\"a\"/><itemref idr"), S_OK);
    // The complete itemref is kept and the cut tag is dropped.
    EXPECT_EQ(Spine(), "a;");

    // Not XML at all.
    ASSERT_EQ(ReadText(std::string("\x00\xFF\xFE<<<>>>&&&;\"'\n", 16) + "=<!-- -- >"), S_OK);
    EXPECT_EQ(m_package.GetManifestCount(), 0);

    // Deeply nested unknown elements around a real item.
    std::string nested = "<manifest>";
    for (int i = 0; i < 20000; ++i) nested += "<x>";
    nested += "<item id=\"deep\" href=\"d.htm\"/>";
    for (int i = 0; i < 20000; ++i) nested += "</x>";
    // 20000 levels of unknown elements neither stop the read nor hide the item inside them.
    ASSERT_EQ(ReadText(nested + "</manifest>"), S_OK);
    ASSERT_GE(m_package.GetManifestCount(), 1);
    EXPECT_EQ(m_package.GetManifestItem(0)->m_strId, "deep");

    // One enormous element text is capped.
    ASSERT_EQ(ReadText("<metadata><dc-metadata><dc:Description>" + std::string(3 << 20, 'w') +
                       "</dc:Description></dc-metadata></metadata>"),
              S_OK);
    ASSERT_EQ(m_package.GetDCMetaCount(), 1);
    EXPECT_EQ(m_package.GetDCMetaItem(0)->m_strValue.GetLength(), static_cast<int>(CPackageReader::kMaxElementText));
}

TEST(PackageReaderUnescape, UndoesOnlyTheWritersEscapes)
{
    struct Case { const char* in; const char* out; };
    // Only the three escapes &lt;, &gt; and &amp; are undone; a lone & stays. An &amp; stays when
    // undoing it would spell a reference such as &lt; or &#233;, but goes when the result is not
    // one (&nosuch;, &#0;, &#XE9;). &quot;, &copy; and a text without its semicolon pass
    // unchanged.
    for (const Case c : {Case{"&lt;a&gt; AT&amp;T &amp; &", "<a> AT&T & &"},
                         Case{"&amp;lt; &amp;copy; &amp;#233; &amp;#xE9;", "&amp;lt; &amp;copy; &amp;#233; &amp;#xE9;"},
                         Case{"&amp;nosuch; &amp;#0; &amp;#XE9;", "&nosuch; &#0; &#XE9;"},
                         Case{"&quot; &copy; &#233;", "&quot; &copy; &#233;"},
                         Case{"&amp;amp;", "&amp;amp;"}, Case{"&amp", "&amp"}}) {
        EXPECT_EQ(leaf::package::UnescapeXml(c.in).str(), c.out) << c.in;
    }
}

TEST_F(PackageReaderTest, ReferencesInElementTextAreKept)
{
    ASSERT_EQ(ReadText("<metadata><dc-metadata><dc:Rights>&copy; 2001 &#233; AT&amp;T &lt;x&gt;</dc:Rights>"
                       "</dc-metadata></metadata>"),
              S_OK);
    ASSERT_EQ(m_package.GetDCMetaCount(), 1);
    // &copy; and &#233; pass through while &amp;, &lt; and &gt; are undone, as UnescapeXml does.
    EXPECT_EQ(m_package.GetDCMetaItem(0)->m_strValue, "&copy; 2001 &#233; AT&T <x>");
}

TEST_F(PackageReaderTest, DeclarationsAndCDataInsideAnElementKeepIt)
{
    ASSERT_EQ(ReadText("<metadata><dc-metadata>"
                       "<dc:Title>A <?pi x?>B</dc:Title>"
                       "<dc:Creator>C <![CDATA[x<y & &lt;  z]]> D</dc:Creator>"
                       "<!DOCTYPE stray><dc:Subject><![CDATA[]]></dc:Subject>"
                       "</dc-metadata></metadata>"),
              S_OK);
    // The DOCTYPE between records is skipped and adds no record.
    ASSERT_EQ(m_package.GetDCMetaCount(), 3);
    EXPECT_EQ(m_package.GetDCMetaItem(0)->m_strName, "dc:Title");
    // The processing instruction is dropped and the spaces around it collapse: "A <?pi x?>B" gives
    // "A B".
    EXPECT_EQ(m_package.GetDCMetaItem(0)->m_strValue, "A B");
    // CDATA text joins the element text as written, its double space collapsing like any other.
    EXPECT_EQ(m_package.GetDCMetaItem(1)->m_strName, "dc:Creator");
    // The section's "&lt;" is text, kept as the model's XML text for it.
    EXPECT_EQ(m_package.GetDCMetaItem(1)->m_strValue, "C x<y & &amp;lt; z D");
    EXPECT_EQ(m_package.GetDCMetaItem(2)->m_strName, "dc:Subject");
    // An empty CDATA section leaves an empty value, and the record is still added.
    EXPECT_TRUE(m_package.GetDCMetaItem(2)->m_strValue.IsEmpty());
}

// Each spine reference names the first item read so far with its id (ids are
// case-sensitive); what the manifest has not named yet is dropped.
TEST_F(PackageReaderTest, SpineReferencesNameTheFirstItemOfTheirId)
{
    struct Case {
        const char* text;
        // Manifest indexes expected in spine order.
        std::vector<int> spine;  // manifest indexes
    };
    // A duplicate id resolves to its first item, a and A are distinct ids, an item without an id
    // still takes manifest index 0, and a second spine sees items from a later manifest.
    const Case cases[] = {
        {"<manifest><item id=\"a\" href=\"1\"/><item id=\"a\" href=\"2\"/><item id=\"b\" href=\"3\"/></manifest>"
         "<spine><itemref idref=\"a\"/><itemref idref=\"b\"/><itemref idref=\"a\"/></spine>",
         {0, 2, 0}},
        {"<manifest><item id=\"a\" href=\"1\"/><item id=\"A\" href=\"2\"/></manifest>"
         "<spine><itemref idref=\"A\"/><itemref idref=\"a\"/><itemref idref=\"x\"/></spine>",
         {1, 0}},
        {"<manifest><item href=\"1\"/><item id=\"b\" href=\"2\"/></manifest><spine><itemref idref=\"b\"/></spine>", {1}},
        // A second manifest and spine: references see every item read before them.
        {"<manifest><item id=\"a\" href=\"1\"/></manifest><spine><itemref idref=\"b\"/><itemref idref=\"a\"/></spine>"
         "<manifest><item id=\"b\" href=\"2\"/><item id=\"a\" href=\"3\"/></manifest>"
         "<spine><itemref idref=\"b\"/><itemref idref=\"a\"/></spine>",
         {0, 1, 0}},
    };
    for (const Case& test : cases) {
        // The same fixture package is read for every case; Read clears it first, so each case
        // starts empty.
        ASSERT_EQ(ReadText(test.text), S_OK);
        std::vector<int> spine;
        for (int i = 0; i < m_package.GetSpineCount(); ++i) spine.push_back(m_package.GetSpineItem(i));
        EXPECT_EQ(spine, test.spine) << test.text;
    }
}

}  // namespace
