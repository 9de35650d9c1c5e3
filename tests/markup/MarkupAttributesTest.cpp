// Attribute splitting, path folding and base-href link resolution.

#include <gtest/gtest.h>

#include "markup/MarkupAttributes.h"
#include "tests/markup/RecordingParser.h"

namespace {

using leaf::test::ParseText;
using leaf::test::TempFolder;
using Strings = std::vector<std::string>;

// One splitter input and the tokens it must yield in order: each token is a name, '=' and the
// value with its quotes removed, or a bare piece.
struct SplitCase {
    const char* text;
    Strings tokens;
};

// Pieces joined by '=' make one token even with spaces around the '=', as "b = '2'" gives "b=2",
// and a quoted empty value leaves "c=". A backslash before the closing quote stays in an href
// value, in any letter case, so the href ends as C:\dir\. Elsewhere it escapes the quote, so the
// alt value keeps its inner quoted q. A value ending in '=' joins the next piece, as in "x=a=y=1".
// An unclosed quote runs to the end of the text, and empty or blank input gives no tokens.
const SplitCase kSplitCases[] = {
    {"a=1 b = '2' c=\"\" d", {"a=1", "b=2", "c=", "d"}},
    {"title='say \"hi\"'", {"title=say \"hi\""}},
    {"href=\"C:\\dir\\\"", {"href=C:\\dir\\"}},
    {"HREF = \"x\\\" y", {"HREF=x\\", "y"}},
    {"alt=\"a \\\"q\\\" b\"", {"alt=a \"q\" b"}},
    {"x=\"a=\" y=1", {"x=a=y=1"}},
    {"a\tb\r\nc\fd\ve", {"a", "b", "c", "d", "e"}},
    {"= \"v\"", {"=v"}},
    {"\"\" =x", {"=x"}},
    {"a \"\" b", {"a", "", "b"}},
    {"\"x\\\"", {"x\""}},  // an escaped quote before any token
    {"'\\'", {"'"}},
    {"a='unterminated b=1", {"a=unterminated b=1"}},
    {"", {}},
    {"  ", {}},
    // The escape rule asks which attribute the value belongs to: the piece before it,
    // joined or not.
    {"href= \"a\\\" b", {"href=a\\", "b"}},
    {"href \"=\" \"c\\\"", {"href=c\\"}},
    {"x=\"\" href=\"d\\\" e\"", {"x=", "href=d\\", "e"}},
    {"a=\"\" \"b\\\"\"", {"a=", "b\""}},
    {"long-name-of-many-characters='and a value of many characters too' b", {"long-name-of-many-characters=and a value of many characters too", "b"}},
};

// Each case runs through the byte and the UTF-16 builds. Wide tokens are turned back into UTF-8 so
// one expectation serves both, and the input text labels any failing case.
TEST(SplitAttributes, CutsTokensInBothBuilds) {
    for (const SplitCase& split : kSplitCases) {
        std::vector<CString> bytes;
        CMarkupParser::SplitAttributes(split.text, bytes);
        Strings got;
        for (const CString& token : bytes) got.push_back(token.str());
        EXPECT_EQ(got, split.tokens) << split.text;

        std::vector<std::u16string> units;
        CMarkupParserW::SplitAttributes(leaf::Utf8ToUtf16(split.text), units);
        Strings wide;
        for (const std::u16string& token : units) wide.push_back(leaf::Utf16ToUtf8(token));
        EXPECT_EQ(wide, split.tokens) << split.text;
    }
}

// Covers every ordered pair of cases, a case after itself included, for std::string,
// std::u16string and CString tokens. Text or elements left over from the first split would show up
// in the second.
TEST(SplitAttributes, ReusesTheCallersStringsWithoutKeepingTheirText) {
    // One vector goes from tag to tag: each split must give what a fresh vector gets.
    std::vector<std::string> bytes;
    std::vector<std::u16string> units;
    std::vector<CString> strings;
    for (const SplitCase& first : kSplitCases) {
        for (const SplitCase& split : kSplitCases) {
            leaf::markup::SplitAttributes<char>(first.text, bytes);
            leaf::markup::SplitAttributes<char>(split.text, bytes);
            EXPECT_EQ(bytes, split.tokens) << first.text << " then " << split.text;

            leaf::markup::SplitAttributes<char16_t>(leaf::Utf8ToUtf16(first.text), units);
            leaf::markup::SplitAttributes<char16_t>(leaf::Utf8ToUtf16(split.text), units);
            Strings wide;
            for (const std::u16string& token : units) wide.push_back(leaf::Utf16ToUtf8(token));
            EXPECT_EQ(wide, split.tokens) << first.text << " then " << split.text;

            CMarkupParser::SplitAttributes(first.text, strings);
            CMarkupParser::SplitAttributes(split.text, strings);
            Strings got;
            for (const CString& token : strings) got.push_back(token.str());
            EXPECT_EQ(got, split.tokens) << first.text << " then " << split.text;
        }
    }
}

// Each repetition is 9 characters, so the input is 900,000 long. Its single token keeps growing
// across the whole text, so the test only finishes in reasonable time if the cost of a join does
// not grow with that token.
TEST(SplitAttributes, IsLinearOnHugeInput) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "a=\"\\\"\" = ";
    std::vector<std::string> tokens;
    leaf::markup::SplitAttributes<char>(text, tokens);
    EXPECT_EQ(tokens.size(), 1u);  // every value ends joined to the next by '='
}

// Backslashes become '/', "." components drop out and "name/.." pairs fold, as
// "C:/a/b/../c/./d.htm" gives "C:/a/c/d.htm". A ".." folds a component only when a '/' comes
// before that component, so "x/y/../../z" keeps x and a leading ".." stays. A "." directly before
// ".." is what that ".." cancels, so "a/b/./../c" gives "a/b/c". A final ".." with no slash after
// it is left as written.
TEST(FoldPath, FoldsDotDotAndDotComponents) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:/a/b/../c/./d.htm", "C:/a/c/d.htm"},
        {"C:\\a\\b\\..\\c\\.\\d.htm", "C:/a/c/d.htm"},
        {"..\\x", "../x"},
        {"a\\..\\b", "a/../b"},
        {"/a/../../b", "/../b"},
        {"x/y/../../z", "x/../z"},
        {"a//../b", "a/b"},
        {"a/b/./../c", "a/b/c"},
        {"/./x", "/x"},
        {"a/././b", "a/b"},
        {"a/./", "a/"},
        {"a/b/..", "a/b/.."},
        {"/book/pics/../x.gif", "/book/x.gif"},
        {"", ""},
        {"plain", "plain"},
    };
    // Both builds must fold each path in place to the same result.
    for (const auto& [in, out] : cases) {
        CString bytes(in);
        CMarkupParser::FoldPath(bytes);
        EXPECT_EQ(bytes.str(), out) << in;
        std::u16string units = leaf::Utf8ToUtf16(in);
        CMarkupParserW::FoldPath(units);
        EXPECT_EQ(leaf::Utf16ToUtf8(units), out) << in;
    }
}

// Runs each base-href test with the byte and the wide recorder. Folder gives the temporary
// folder's path, which pages write into their base href.
template <typename Recorder>
class BaseHref : public testing::Test {
protected:
    std::string Folder() const { return folder.Path().string(); }
    TempFolder folder;
};
using Recorders = testing::Types<leaf::test::ByteRecorder, leaf::test::WideRecorder>;
TYPED_TEST_SUITE(BaseHref, Recorders);

// The base inside the head is absorbed: only head and /head are reported. Relative src and href
// values are rewritten against the parsed file's folder and quoted, with backslashes turned to '/'
// and ".." folded, so "../up.gif" becomes "up.gif". Drive, UNC, rooted, URL and empty values stay
// as written, and so does the anchor's src. Other attributes are requoted with inner double quotes
// escaped, and an empty alt shows bare.
TYPED_TEST(BaseHref, LinksResolveAgainstTheBaseRelativeToTheParsedFile) {
    TypeParam parser;
    const std::string page =
        "<head><base href=\"" + this->Folder() + "/pics/\"></base></head>\n"
        "<img src=a.gif alt=\"\">\n"
        "<a href=\"c:\\other\\b.htm\"><img src=\"\\\\server\\a.gif\"><a href=\"/abs/x.htm\">"
        "<a href=\"http://x.org/y\"><a href=\"\">\n"
        "<a name=\"n\" href=\"b.htm\" src=\"c.gif\">\n"
        "<img src=\"../up.gif\" title='say \"hi\"'><IMG SRC=sub\\d.gif>"
        "<img src=\"\u00E9.gif\" alt=\"Gr\u00FC\u00DFe\">\n"
        "</a>\n";
    ASSERT_EQ(ParseText(parser, this->folder, page), 0);
    EXPECT_EQ(parser.events, (Strings{
                                 "tag head [] line=1",
                                 "tag /head [] line=1",
                                 "tag img [src=\"pics/a.gif\" alt] line=2",
                                 "tag a [href=\"c:\\other\\b.htm\"] line=3",
                                 "tag img [src=\"\\\\server\\a.gif\"] line=3",
                                 "tag a [href=\"/abs/x.htm\"] line=3",
                                 "tag a [href=\"http://x.org/y\"] line=3",
                                 "tag a [href=\"\"] line=3",
                                 "tag a [name=\"n\" href=\"pics/b.htm\" src=\"c.gif\"] line=4",
                                 "tag img [src=\"up.gif\" title=\"say \\\"hi\\\"\"] line=5",
                                 "tag IMG [SRC=\"pics/sub/d.gif\"] line=5",
                                 "tag img [src=\"pics/\u00E9.gif\" alt=\"Gr\u00FC\u00DFe\"] line=5",
                                 "tag /a [] line=6",
                             }));
    // The stored base is the full folder without its trailing slash.
    EXPECT_EQ(leaf::test::ToUtf8(parser.GetBaseFolder()), this->Folder() + "/pics");

    // The base folder outlives the parse.
    parser.events.clear();
    // A second file in the same folder, parsed with no base of its own, still resolves against the
    // stored base.
    ParseText(parser, this->folder, "<img src=b.gif>\n", "other.htm");
    EXPECT_EQ(parser.events, (Strings{"tag img [src=\"pics/b.gif\"] line=1"}));
}

// Outside a head the base tag is reported like any tag and sets no base.
TYPED_TEST(BaseHref, ABaseOutsideTheHeadIsAnOrdinaryTag) {
    TypeParam parser;
    ParseText(parser, this->folder, "<base href=\"/x/\"><img src=a.gif>\n");
    EXPECT_EQ(parser.events, (Strings{"tag base [href=\"/x/\"] line=1", "tag img [src=a.gif] line=1"}));
    EXPECT_TRUE(parser.GetBaseFolder().empty());
}

// With base href off, the base tag is reported and links keep their written form.
TYPED_TEST(BaseHref, CanBeSwitchedOffByUsersThatWriteTheFileBack) {
    TypeParam parser;
    parser.EnableBaseHref(FALSE);
    ParseText(parser, this->folder, "<head><base href=\"/x/\"></head><img src=a.gif>\n");
    EXPECT_EQ(parser.events, (Strings{"tag head [] line=1", "tag base [href=\"/x/\"] line=1", "tag /head [] line=1",
                                      "tag img [src=a.gif] line=1"}));
}

// Base state belongs to each object: the second object never sees the first one's base. A rooted
// base without a trailing slash still gives rooted links, as in "/one/a.gif".
TYPED_TEST(BaseHref, EachScannerObjectHasItsOwnBase) {
    TypeParam first, second;
    ParseText(first, this->folder, "<head><base href=\"/one\"></head>\n");
    ParseText(second, this->folder, "<img src=a.gif>\n");
    EXPECT_EQ(second.events, (Strings{"tag img [src=a.gif] line=1"}));
    ParseText(first, this->folder, "<img src=a.gif>\n");
    EXPECT_EQ(first.events.back(), "tag img [src=\"/one/a.gif\"] line=1");
}

}  // namespace
