// The one XML escaper: what each place of markup writes as references, and the characters
// XML does not allow where the text is to be XML.

#include <gtest/gtest.h>

#include "common/XmlEscape.h"

namespace {

// One escaping case: the text, the option bits for the place it is written, the output expected,
// and the count of characters the call must report as replaced.
struct EscapeCase {
    const char* name;
    std::string text;
    unsigned options;
    std::string escaped;
    size_t replaced;
};

class XmlEscapeCase : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(XmlEscapeCase, WritesTheReferencesThePlaceNeeds) {
    const EscapeCase& test = GetParam();
    size_t replaced = 0;
    // replaced starts at zero, so a call that replaces nothing must leave it or set it at zero to
    // pass.
    EXPECT_EQ(test.escaped, leaf::XmlEscaped(test.text, test.options, &replaced));
    EXPECT_EQ(test.replaced, replaced);
    // Appending, and going character by character where every character is ASCII, agree.
    std::string appended = "<p>";
    // Appending must keep what the string already held, here "<p>", and add exactly what
    // XmlEscaped returns.
    leaf::AppendXmlEscaped(appended, test.text, test.options);
    EXPECT_EQ("<p>" + test.escaped, appended);
    // XmlReference sees one char at a time, so this check runs only when nothing was replaced and
    // no 0xEF byte is present; an empty reference means the char is written as it stands, and the
    // joined result must equal XmlEscaped's.
    if (test.replaced == 0 && test.text.find('\xEF') == std::string::npos) {
        std::string byCharacter;
        for (char ch : test.text) {
            const std::string_view reference = leaf::XmlReference(ch, test.options);
            byCharacter += reference.empty() ? std::string(1, ch) : std::string(reference);
        }
        EXPECT_EQ(test.escaped, byCharacter);
    }
}

using leaf::kXmlApostrophe;
using leaf::kXmlCharactersOnly;
using leaf::kXmlLineBreaks;
using leaf::kXmlQuote;
using leaf::kXmlText;

// Each case's name becomes its test name. Quotes get &quot; only with kXmlQuote and apostrophes
// &#39; only with kXmlApostrophe, kXmlLineBreaks writes tab, line feed and carriage return as
// numeric references, and existing references are escaped again.
INSTANTIATE_TEST_SUITE_P(
    Places, XmlEscapeCase,
    ::testing::Values(
        EscapeCase{"TextKeepsQuotesAndLineBreaks", "a & b < c > d \"e\" 'f'\n", kXmlText,
                   "a &amp; b &lt; c &gt; d \"e\" 'f'\n", 0},
        EscapeCase{"ReferencesAreWrittenAgain", "&amp;", kXmlText, "&amp;amp;", 0},
        EscapeCase{"DoubleQuotedValue", "n&m.htm?a=\"1\"<>'", kXmlQuote, "n&amp;m.htm?a=&quot;1&quot;&lt;&gt;'", 0},
        EscapeCase{"ValueInEitherQuotes", "it's \"x\"", kXmlQuote | kXmlApostrophe, "it&#39;s &quot;x&quot;", 0},
        EscapeCase{"ValueThatReadsBackItsLineBreaks", "a\tb\nc\rd", kXmlQuote | kXmlLineBreaks, "a&#9;b&#10;c&#13;d", 0},
        EscapeCase{"ControlsStayUnlessTheTextIsXml", "a\x01" "b", kXmlText, "a\x01" "b", 0},
        EscapeCase{"ControlsAndNonCharactersOfXmlReplaced", "a\x01\x1F\t\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD\xEF\xBB\xBF",
                   kXmlCharactersOnly, "a\xEF\xBF\xBD\xEF\xBF\xBD\t\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBB\xBF", 4},
        EscapeCase{"Utf8Stays", "caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x98\x80", kXmlQuote | kXmlCharactersOnly,
                   "caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x98\x80", 0},
        EscapeCase{"Empty", "", kXmlQuote, "", 0}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

}  // namespace
