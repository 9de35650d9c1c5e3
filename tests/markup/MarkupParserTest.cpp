// The parse loop: call sequences, positions, state bits and results, in both builds
// (ASCII input reads the same in each).

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/markup/RecordingParser.h"

namespace {

using leaf::test::ParseText;
using leaf::test::TempFolder;
using Strings = std::vector<std::string>;

// Fixture for each recorder build. Parse writes the text to a file in a temporary folder and
// checks the result code. It then returns every event recorded so far, because one parser object
// serves a whole test.
template <typename Recorder>
class MarkupParse : public testing::Test {
protected:
    // Parses the text and returns the events.
    Strings Parse(const std::string& text, int expectedResult = 0) {
        EXPECT_EQ(ParseText(parser, folder, text), expectedResult) << text;
        return parser.events;
    }

    TempFolder folder;
    Recorder parser;
};
using Recorders = testing::Types<leaf::test::ByteRecorder, leaf::test::WideRecorder>;
TYPED_TEST_SUITE(MarkupParse, Recorders);

// A word's start is the offset of its first character and pos the offset just past its last, so
// "Hello" spans 0 to 5 and "world" 6 to 11.
TYPED_TEST(MarkupParse, WordsCarryPositionsLineParagraphAndNumber) {
    EXPECT_EQ(this->Parse("Hello world\n"),
              (Strings{"word Hello state=0 line=1 para=1 n=1 start=0 pos=5",
                       "word world state=0 line=1 para=1 n=2 start=6 pos=11"}));
    EXPECT_EQ(this->parser.chars, "Hello world ");  // the line feed reads as a space
    EXPECT_EQ(this->parser.wordChars, "Helloworld");
    EXPECT_EQ(this->parser.separators, "  ");
}

TYPED_TEST(MarkupParse, PositionsCountTheCarriageReturnThatTheReaderDrops) {
    EXPECT_EQ(this->Parse("ab\r\ncd \n"),
              (Strings{"word ab state=0 line=1 para=1 n=1 start=0 pos=2",
                       "word cd state=0 line=2 para=1 n=2 start=4 pos=6"}));
}

// Only a following separator delivers a word, so "two" at the end of the file is lost.
TYPED_TEST(MarkupParse, TheLastWordOfAFileWithoutLineFeedIsNotDelivered) {
    EXPECT_EQ(this->Parse("one two"), (Strings{"word one state=0 line=1 para=1 n=1 start=0 pos=3"}));
}

// The entity is reported as written after '&' ("amp;") before the word it ends, and the decoded
// '&' reaches OnChar. "b" starts at 6 because offsets count the five raw characters of the
// reference.
TYPED_TEST(MarkupParse, EntityIsReportedThenItsCharacterEndsTheWord) {
    EXPECT_EQ(this->Parse("a&amp;b\n"),
              (Strings{"entity amp;", "word a state=0 line=1 para=1 n=1 start=0 pos=1",
                       "word b state=0 line=1 para=1 n=2 start=6 pos=7"}));
    EXPECT_EQ(this->parser.chars, "a&b ");
}

// Decoded '<' and '>' are plain text, so "b" is a word starting after the four raw characters of
// the first reference, not a tag.
TYPED_TEST(MarkupParse, EscapedMarkupIsTextNeverATag) {
    EXPECT_EQ(this->Parse("&lt;b&gt; x\n"),
              (Strings{"entity lt;", "entity gt;", "word b state=0 line=1 para=1 n=1 start=4 pos=5",
                       "word x state=0 line=1 para=1 n=2 start=10 pos=11"}));
    EXPECT_EQ(this->parser.chars, "<b> x ");
}

// Attribute text is passed raw, and the word after the 19-character tag starts at 19.
TYPED_TEST(MarkupParse, EntitiesInsideTagsStayAsWritten) {
    EXPECT_EQ(this->Parse("<a title=\"x&amp;y\">z \n"),
              (Strings{"tag a [title=\"x&amp;y\"] line=1", "word z state=0 line=1 para=1 n=1 start=19 pos=20"}));
}

// The first '<' is reported as a character and the second opens the tag. The tag name's characters
// also appear in chars.
TYPED_TEST(MarkupParse, ADoubledAngleBracketIsACharacter) {
    EXPECT_EQ(this->Parse("<<b>x \n"), (Strings{"tag b [] line=1", "word x state=0 line=1 para=1 n=1 start=4 pos=5"}));
    EXPECT_EQ(this->parser.chars, "<bx  ");
}

TYPED_TEST(MarkupParse, DeclarationEndsOnlyAtDashAngleBracket) {
    EXPECT_EQ(this->Parse("<!-- a -- >b\nc -->d e\n"),
              (Strings{"word d state=0 line=2 para=1 n=1 start=18 pos=19",
                       "word e state=0 line=2 para=1 n=2 start=20 pos=21"}));
    EXPECT_EQ(this->parser.chars, "<!-- a -- >b c -->d e ");
    EXPECT_EQ(this->parser.charStates.front(), 0x0100);
    EXPECT_EQ(this->parser.charStates[17], 0x0100);  // the closing '>'
    EXPECT_EQ(this->parser.charStates[18], 0x0000);
}

// A tag name runs up to the first white space, so the trailing "?" lands in the attributes of
// ?xml.
TYPED_TEST(MarkupParse, DoctypeAndCdataAreTags) {
    EXPECT_EQ(this->Parse("<!DOCTYPE html><![CDATA[x]]><?xml version=1?>\n"),
              (Strings{"tag !DOCTYPE [html] line=1", "tag ![CDATA[x]] [] line=1", "tag ?xml [version=1?] line=1"}));
}

// A slash joined to the name stays in it, and a separate slash becomes the attributes. White space
// before '>' is dropped.
TYPED_TEST(MarkupParse, SlashesInTagNames) {
    EXPECT_EQ(this->Parse("<br/><br /></p >\n"),
              (Strings{"tag br/ [] line=1", "tag br [/] line=1", "tag /p [] line=1"}));
}

// The cut-off value leaves y as text, and its word ends at the stray quote, spanning 12 to 13.
TYPED_TEST(MarkupParse, TheFirstAngleBracketEndsATagEvenInsideQuotes) {
    EXPECT_EQ(this->Parse("<a title=\"x>y\">\n"),
              (Strings{"tag a [title=\"x] line=1", "word y state=0 line=1 para=1 n=1 start=12 pos=13"}));
}

// Inside script, "a<b" opens nothing, and the end tag matches in any letter case. Tag names and
// script text still reach OnChar without the '<', '/' and '>' of tags. "after" starts at 8 + 13 +
// 9 = 30.
TYPED_TEST(MarkupParse, RawContentEndsOnlyAtItsOwnEndTag) {
    EXPECT_EQ(this->Parse("<script>if (a<b) x();</SCRIPT>after \n"),
              (Strings{"tag script [] line=1", "tag /SCRIPT [] line=1",
                       "word after state=0 line=1 para=1 n=1 start=30 pos=35"}));
    EXPECT_EQ(this->parser.wordChars, "after");  // nothing is collected inside the script
    EXPECT_EQ(this->parser.chars, "scriptif (a<b) x();SCRIPTafter  ");
}

// Words of head and style text pass through the word-character handler but never reach OnWord.
TYPED_TEST(MarkupParse, HeadAndStyleWordsAreCollectedButNotDelivered) {
    this->Parse("<head><style>p {}</style>h</head>x \n");
    EXPECT_EQ(this->parser.words, (Strings{"x"}));
    EXPECT_EQ(this->parser.wordChars, "phx");
}

// Inside the title, "<b>" reads as the word b between two separators. Word numbers run on from the
// title into the body, and title words carry state 5 where body words carry 0.
TYPED_TEST(MarkupParse, TitleWordsCarryTheTitleBit) {
    this->Parse("<head><title>My <b>Book</title></head>Body\n");
    EXPECT_EQ(this->parser.events,
              (Strings{"tag head [] line=1", "tag title [] line=1",
                       "word My state=5 line=1 para=2 n=1 start=13 pos=15",
                       "word b state=5 line=1 para=2 n=2 start=17 pos=18",  // no tag inside the title
                       "word Book state=5 line=1 para=2 n=3 start=19 pos=23", "tag /title [] line=1",
                       "tag /head [] line=1", "word Body state=0 line=1 para=2 n=4 start=38 pos=42"}));
}

// Seven events in all: the content of del, object and comment, including the tags inside comment,
// yields no words and no events.
TYPED_TEST(MarkupParse, NothingIsCollectedInScriptObjectCommentOrDeletedText) {
    this->Parse("<del>gone</del><object>o</object><comment>c <b> d</comment>kept \n");
    EXPECT_EQ(this->parser.words, (Strings{"kept"}));
    EXPECT_EQ(this->parser.wordChars, "kept");
    EXPECT_EQ(this->parser.events.size(), 7u);  // del, /del, object, /object, comment, /comment, kept
}

// Each <p> start tag advances the paragraph, and so does <BR> in capitals. "</p>" does not, so c
// stays in paragraph 3.
TYPED_TEST(MarkupParse, BlockStartTagsRaiseTheParagraph) {
    this->Parse("<p>a <p>b </p>c <BR>d \n");
    EXPECT_EQ(this->parser.events,
              (Strings{"tag p [] line=1", "word a state=0 line=1 para=2 n=1 start=3 pos=4", "tag p [] line=1",
                       "word b state=0 line=1 para=3 n=2 start=8 pos=9", "tag /p [] line=1",
                       "word c state=0 line=1 para=3 n=3 start=14 pos=15", "tag BR [] line=1",
                       "word d state=0 line=1 para=4 n=4 start=20 pos=21"}));
}

// <br> splits ab from cd and advances the paragraph. <b> and </b> leave "e" and "f" one word,
// whose span from 12 to 18 covers both tags.
TYPED_TEST(MarkupParse, WordBreakTagsEndWordsInlineTagsDoNot) {
    EXPECT_EQ(this->Parse("ab<br>cd <b>e</b>f \n"),
              (Strings{"word ab state=0 line=1 para=1 n=1 start=0 pos=2", "tag br [] line=1",
                       "word cd state=0 line=1 para=2 n=2 start=6 pos=8", "tag b [] line=1", "tag /b [] line=1",
                       "word ef state=0 line=1 para=2 n=3 start=12 pos=18"}));
}

// What a page reads as: its tags ("<p>", "</p>") and words in order, and the characters
// of text (every OnChar character outside a tag).
struct AngleBracketCase {
    const char* page;
    const char* read;
    // Compared only when each recorded character has its own recorded state.
    const char* text;
};

// A '<' stays text when followed by a space, '=', '>', a digit or a non-ASCII letter, and so does
// a doubled '<' or one that ends the file. In the last row "2" and "3" join across the inline <b>.
// Because "</b" never closes, that word is never delivered.
const AngleBracketCase kAngleBracketCases[] = {
    {"<p>case when b<>0 then 1</p>\n", "<p> case when b 0 then 1 </p>", "case when b<>0 then 1 "},
    {"WHERE minY<=35.0 AND b<1100; and a < b holds\n", "WHERE minY 35 0 AND b 1100 and a b holds",
     "WHERE minY<=35.0 AND b<1100; and a < b holds "},
    {"a <= b\n", "a b", "a <= b "},
    {"x<3 y\n", "x 3 y", "x<3 y "},
    {"<< x\n", "x", "<< x "},
    {"< /p> x\n", "p x", "< /p> x "},
    {"a</>b</ p>c </3 \n", "a b p c 3", "a</>b</ p>c </3  "},
    {"x< \n", "x", "x<  "},
    {"end<", "end", "end<"},  // a '<' that ends the file
    {"\xC3\xA9<\xC3\xA9> x\n", "\xC3\xA9 \xC3\xA9 x", "\xC3\xA9<\xC3\xA9> x "},  // only ASCII letters name tags
    // Markup still opens at a letter, "/" and a letter, "!" and "?".
    {"a<b>c</b>d \n", "<b> </b> acd", "acd  "},
    {"<?xml version=1?><!DOCTYPE html><x-y>z \n", "<?xml> <!DOCTYPE> <x-y> z", "z  "},
    {"1<2<b>3</b \n", "1 <b>", "1<23"},  // "23" is one word, cut off by a tag never closed
};

// Each event maps to <name> for a tag or to the word's text, joined by spaces. The character text
// keeps only characters whose state has neither of the bits in 0x0C00 that tag characters carry,
// as shown in TagCharactersCarryTheTagBits.
TYPED_TEST(MarkupParse, AnAngleBracketOpensMarkupOnlyBeforeALetterSlashLetterBangOrQuestionMark) {
    for (const AngleBracketCase& row : kAngleBracketCases) {
        TypeParam parser;
        ASSERT_EQ(ParseText(parser, this->folder, row.page), 0) << row.page;
        std::string read;
        for (const std::string& event : parser.events) {
            std::string item;
            if (event.starts_with("tag ")) {
                item = "<" + event.substr(4, event.find(" [") - 4) + ">";
            } else {
                item = event.substr(5, event.find(" state=") - 5);
            }
            read += (read.empty() ? "" : " ") + item;
        }
        EXPECT_EQ(read, row.read) << row.page;
        // One state per character of text (the UTF-16 build's characters beyond ASCII are
        // recorded in several bytes each).
        if (parser.chars.size() == parser.charStates.size()) {
            std::string text;
            for (size_t i = 0; i < parser.chars.size(); ++i) {
                if (!(parser.charStates[i] & 0x0C00)) text += parser.chars[i];
            }
            EXPECT_EQ(text, row.text) << row.page;
        }
    }
}

// The name and the space after it share one state, and the attribute character has one bit more.
// The line feed after '>' has no bits set.
TYPED_TEST(MarkupParse, TagCharactersCarryTheTagBits) {
    this->Parse("<a b>\n");
    EXPECT_EQ(this->parser.chars, "a b ");
    EXPECT_EQ(this->parser.charStates, (std::vector<WORD>{0x0400, 0x0400, 0x0C00, 0}));
}

// A tag that spans lines is reported with the line where it ends, and its line feeds read as
// spaces in the attributes.
TYPED_TEST(MarkupParse, TagsAndDeclarationsSpanLines) {
    EXPECT_EQ(this->Parse("<img\nsrc=a.gif\nalt=x>\n"), (Strings{"tag img [src=a.gif alt=x] line=3"}));
}

// Leading and trailing '-', '_' and quote characters are cut from words, while an apostrophe
// inside a word stays.
TYPED_TEST(MarkupParse, WordInternalCharactersAreTrimmed) {
    this->Parse("-don't- it's_ 'x' \n");
    EXPECT_EQ(this->parser.words, (Strings{"don't", "it's", "x"}));
    EXPECT_EQ(this->parser.separators, "-  '  ");  // class-2 characters before a word, then the ends
}

// A missing file gives result 1, and an empty file gives no calls at all.
TYPED_TEST(MarkupParse, EmptyAndMissingFiles) {
    EXPECT_EQ(this->Parse(""), Strings{});
    EXPECT_TRUE(this->parser.chars.empty());
    EXPECT_EQ(this->parser.ParseFile(this->folder / "missing.htm"), 1);
}

// The embedded NUL must make the open fail with 1 rather than open page.htm, and no events are
// left behind. The same object then parses the real path.
TYPED_TEST(MarkupParse, APathWithANulIsNotOpenedAtItsPrefix) {
    const std::string page = this->folder.WriteFile("page.htm", "word \n");
    EXPECT_EQ(this->parser.ParseFile(page + std::string("\0.bak", 5)), 1);
    EXPECT_TRUE(this->parser.events.empty());
    EXPECT_EQ(this->parser.ParseFile(page), 0);
    EXPECT_EQ(this->parser.words, Strings{"word"});
}

// Each kind of refusal has its own result: word 3, tag 4, entity 5, character 6, and a throwing
// tag handler 2. A refused word stops the parse before the next character and a refused entity
// before its decoded character, while a refused character is still recorded.
TYPED_TEST(MarkupParse, AFalseFromAHandlerStopsAtOnce) {
    this->parser.refuseWord = 2;
    this->Parse("a b c d\n", 3);
    EXPECT_EQ(this->parser.words, (Strings{"a", "b"}));
    EXPECT_EQ(this->parser.chars, "a b ");

    TypeParam tags;
    tags.refuseTag = 1;
    EXPECT_EQ(ParseText(tags, this->folder, "<a><b>\n"), 4);
    EXPECT_EQ(tags.events.size(), 1u);

    TypeParam entities;
    entities.refuseEntity = 1;
    EXPECT_EQ(ParseText(entities, this->folder, "x &amp; y\n"), 5);
    EXPECT_EQ(entities.chars, "x ");

    TypeParam chars;
    chars.refuseChar = 3;
    EXPECT_EQ(ParseText(chars, this->folder, "abcdef\n"), 6);
    EXPECT_EQ(chars.chars, "abc");

    TypeParam throwing;
    throwing.throwAtTag = 1;
    EXPECT_EQ(ParseText(throwing, this->folder, "<a>\n"), 2);
}

// With no ';' and no line feed, the reference ends the file. Its last digit must still count,
// giving "A".
TYPED_TEST(MarkupParse, ARunOfDigitsAtTheVeryEndKeepsItsLastDigit) {
    EXPECT_EQ(this->Parse("x &#65"), (Strings{"word x state=0 line=1 para=1 n=1 start=0 pos=1", "entity #65"}));
    EXPECT_EQ(this->parser.chars, "x A");
}

// Each "&#x41;&amp;" is 11 raw characters and gives the word A, ended by the decoded '&'. So "end"
// is word 1001 at offset 11000, because offsets count raw text, not decoded characters.
TYPED_TEST(MarkupParse, PositionsStayTrueAfterManyEntities) {
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        text += "&#x41;&amp;";
    }
    text += "end \n";
    this->Parse(text);
    ASSERT_FALSE(this->parser.words.empty());
    EXPECT_EQ(this->parser.events.back(), "word end state=0 line=1 para=1 n=1001 start=11000 pos=11003");
}

// A 1 MiB attribute value and a 1 MiB word must both arrive whole.
TYPED_TEST(MarkupParse, HugeTokensAndLinesSurviveIntact) {
    const std::string value(1 << 20, 'v');
    const std::string word(1 << 20, 'w');
    this->Parse("<img alt=\"" + value + "\">" + word + " tail \n");
    ASSERT_EQ(this->parser.events.size(), 3u);
    EXPECT_EQ(this->parser.events[0], "tag img [alt=\"" + value + "\"] line=1");
    EXPECT_EQ(this->parser.words[0], word);
    EXPECT_EQ(this->parser.words[1], "tail");
}

// In text the NUL separates "a" from "b"; inside a tag it stays in the attribute value.
TYPED_TEST(MarkupParse, NulIsAnOrdinaryCharacter) {
    using namespace std::string_literals;
    this->Parse("a\0b <x t=\"1\0\">\n"s);
    EXPECT_EQ(this->parser.words, (Strings{"a", "b"}));
    EXPECT_EQ(this->parser.events.back(), "tag x [t=\"1\0\"] line=1"s);
}

// The outer object's OnTag runs a full parse of a separate file on another object. The outer parse
// then resumes, and its own words and tag are unaffected.
TYPED_TEST(MarkupParse, ObjectsCanParseFromInsideEachOthersCallBacks) {
    struct Nesting : TypeParam {
        TempFolder* folder = nullptr;
        TypeParam inner;
        BOOL OnTag(typename TypeParam::StringView name, typename TypeParam::StringView attributes, BOOL endTag,
                   int line) override {
            ParseText(inner, *folder, "<inner>word \n", "inner.htm");
            return TypeParam::OnTag(name, attributes, endTag, line);
        }
    } outer;
    outer.folder = &this->folder;
    EXPECT_EQ(ParseText(outer, this->folder, "before <outer x=1> after \n"), 0);
    EXPECT_EQ(outer.words, (Strings{"before", "after"}));
    EXPECT_EQ(outer.events[1], "tag outer [x=1] line=1");
    EXPECT_EQ(outer.inner.words, (Strings{"word"}));
}

// Calling ParseFile on the object from its own callback returns 1 at once and leaves the running
// parse undisturbed.
TYPED_TEST(MarkupParse, AParseStartedFromItsOwnCallBackIsRefused) {
    struct Reentering : TypeParam {
        std::string otherPage;
        std::vector<int> nestedResults;
        BOOL OnTag(typename TypeParam::StringView name, typename TypeParam::StringView attributes, BOOL endTag,
                   int line) override {
            nestedResults.push_back(this->ParseFile(otherPage));
            return TypeParam::OnTag(name, attributes, endTag, line);
        }
    } parser;
    parser.otherPage = this->folder.WriteFile("other.htm", "x\n");
    EXPECT_EQ(ParseText(parser, this->folder, "first <b> second third \n"), 0);
    EXPECT_EQ(parser.words, (Strings{"first", "second", "third"}));
    EXPECT_EQ(parser.nestedResults, std::vector<int>{1});
    // Once the parse is over the object parses again.
    EXPECT_EQ(parser.ParseFile(parser.otherPage), 0);
}

// A subclass of the kind that keeps line feeds and tabs and takes everything but a space
// for a word character.
template <typename Base>
struct RawTextRecorder : Base {
    using Ch = typename Base::Char;
    // Returns each character unchanged, so tabs and line feeds reach the classifier as themselves.
    Ch TranslateChar(Ch ch) override { return ch; }
    // Only the space separates; tabs, carriage returns and line feeds count as word characters.
    int GetCharClass(Ch ch) override { return ch == ' ' ? leaf::markup::kSeparator : leaf::markup::kWordChar; }
};

TYPED_TEST(MarkupParse, WhiteSpaceEndsTheTagNameWhateverTheCharacterClasses) {
    RawTextRecorder<TypeParam> parser;
    EXPECT_EQ(ParseText(parser, this->folder, "<a\thref=x><b\r\nc=1>\n"), 0);
    EXPECT_EQ(parser.events, (Strings{"tag a [href=x] line=1", "tag b [c=1] line=2"}));
}

// DecodeEntity receives the text after '&'. This override accepts only "x;" and returns a
// nine-character replacement, longer than the four-character reference. The space in that
// replacement then splits the surrounding text into two words.
TYPED_TEST(MarkupParse, ASubclassReplacementLongerThanItsReferenceIsSplicedIn) {
    struct Expanding : TypeParam {
        BOOL DecodeEntity(typename TypeParam::StringView text, typename TypeParam::String& entityText,
                          typename TypeParam::String& replacement) override {
            if (text.substr(0, 2) != typename TypeParam::StringView(typename TypeParam::String{'x', ';'})) {
                return FALSE;
            }
            entityText = {'x', ';'};
            replacement = {'L', 'O', 'N', 'G', ' ', 'T', 'E', 'X', 'T'};
            return TRUE;
        }
    } parser;
    EXPECT_EQ(ParseText(parser, this->folder, "a&x;b \n"), 0);
    EXPECT_EQ(parser.chars, "aLONG TEXTb  ");
    EXPECT_EQ(parser.words, (Strings{"aLONG", "TEXTb"}));
}

}  // namespace
