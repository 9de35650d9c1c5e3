/*
 * Recognises and decodes XML references. BeginsCompleteReference checks whether the text at an '&'
 * holds a whole numeric reference to an XML 1.0 character, or a named one that is "apos" or known
 * to the markup tables. UnescapeXml decodes only &lt;, &gt; and &amp;, and uses that check to keep
 * an escaped ampersand that would otherwise form a reference.
 */
#include "sdk/package/XmlReferences.h"

#include <string>

#include "markup/MarkupTables.h"
#include "platform/base/HexDigit.h"

namespace leaf::package {

namespace {

bool IsAsciiDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool IsAsciiLetter(char ch) { return (ch | 0x20) >= 'a' && (ch | 0x20) <= 'z'; }

// A code point that an XML 1.0 document may carry.
bool IsXmlCharacter(unsigned long value)
{
    return value == 0x9 || value == 0xA || value == 0xD || (value >= 0x20 && value <= 0xD7FF) ||
           (value >= 0xE000 && value <= 0xFFFD) || (value >= 0x10000 && value <= 0x10FFFF);
}

}  // namespace

// at must index the '&'. Only a lowercase x marks hex, so "&#X41;" finds no digits and fails.
bool BeginsCompleteReference(std::string_view text, size_t at)
{
    size_t i = at + 1;
    if (i < text.size() && text[i] == '#') {
        ++i;
        const bool hex = i < text.size() && text[i] == 'x';
        if (hex) ++i;
        const size_t digitsStart = i;
        unsigned long value = 0;
        while (i < text.size() && (hex ? leaf::IsHexDigit(text[i]) : IsAsciiDigit(text[i]))) {
            // A ninth digit ends the check. The highest character, 0x10FFFF, needs six hex or
            // seven decimal digits, and eight hex digits still fit an unsigned long.
            if (i - digitsStart >= 8) return false;  // beyond every character
            value = value * (hex ? 16 : 10) + static_cast<unsigned long>(leaf::HexDigitValue(text[i]));
            ++i;
        }
        return i > digitsStart && i < text.size() && text[i] == ';' && IsXmlCharacter(value);
    }
    const size_t nameStart = i;
    while (i < text.size() && (IsAsciiLetter(text[i]) || IsAsciiDigit(text[i]))) ++i;
    if (i == nameStart || i >= text.size() || text[i] != ';') return false;
    const std::string_view name = text.substr(nameStart, i - nameStart);
    return name == "apos" || leaf::markup::LookupEntity(name) != 0;
}

CString UnescapeXml(const CString& text)
{
    const std::string& in = text.str();
    std::string out;
    out.reserve(in.size());
    // This is a single pass, and other references such as &quot; are copied as they stand.
    for (size_t i = 0; i < in.size();) {
        const std::string_view rest = std::string_view(in).substr(i);
        if (rest.starts_with("&lt;")) {
            out += '<';
            i += 4;
        } else if (rest.starts_with("&gt;")) {
            out += '>';
            i += 4;
        } else if (rest.starts_with("&amp;")) {
            // "&amp;" + "copy;" is the text "&copy;", which the model keeps escaped.
            const std::string candidate = "&" + std::string(rest.substr(5, 12));
            // For "&amp;#65;" the candidate is "&#65;", which is complete, so "&amp;" stays. For
            // "&amp; b" it is "& b", and a bare '&' is written. The candidate holds at most twelve
            // characters after "&amp;".
            if (BeginsCompleteReference(candidate, 0)) {
                out.append("&amp;");
            } else {
                out += '&';
            }
            i += 5;
        } else {
            out += in[i];
            ++i;
        }
    }
    return CString(std::move(out));
}

}  // namespace leaf::package
