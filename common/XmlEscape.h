#pragma once

// Text written into markup (pages, package files, reports): every '&', '<' and '>' as a
// character reference, and as the place asks, quotation marks, apostrophes and line
// breaks too; where the text is to be XML, the characters XML does not allow replaced.
// The one escaper of the system: whatever writes text into markup uses it.

#include <cstddef>
#include <string>
#include <string_view>

namespace leaf {

// What is written as references besides '&', '<' and '>' (options combine).
enum XmlEscapeOption : unsigned {
    kXmlText = 0,
    kXmlQuote = 1u << 0,         // '"' ("&quot;"): a double-quoted attribute value
    kXmlApostrophe = 1u << 1,    // '\'' ("&#39;"): a value in either kind of quotes
    kXmlLineBreaks = 1u << 2,    // tab, line feed, carriage return ("&#9;", ...): an attribute
                                 // value that reads back as itself, not as spaces
    kXmlCharactersOnly = 1u << 3,  // the characters XML does not allow (controls, U+FFFE,
                                   // U+FFFF) become U+FFFD; the text must be valid UTF-8
};

// The text with the references written; `replaced`, when given, counts the characters
// replaced by U+FFFD (kXmlCharactersOnly).
std::string XmlEscaped(std::string_view text, unsigned options = kXmlText, size_t* replaced = nullptr);
// XmlEscaped appended to `out`.
void AppendXmlEscaped(std::string& out, std::string_view text, unsigned options = kXmlText,
                      size_t* replaced = nullptr);
// The reference one character is written as under the options; empty when it stands as it
// is (for writers that go character by character).
std::string_view XmlReference(char ch, unsigned options = kXmlText);

}  // namespace leaf
