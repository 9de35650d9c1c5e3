#include "common/XmlEscape.h"

#include <array>

namespace leaf {

namespace {

// What each byte needs a look for: the bits are the options (kXmlText's bit is kMarkup),
// so a byte needs a look where its bits meet the options'.
constexpr unsigned kMarkup = 1u << 4;
constexpr unsigned kEfLead = kXmlCharactersOnly;  // the first byte of U+FFFE and U+FFFF
constexpr std::array<unsigned char, 256> kLooks = [] {
    std::array<unsigned char, 256> table{};
    for (int byte = 0; byte < 0x20; ++byte)
        table[byte] = kXmlCharactersOnly;
    for (unsigned char byte : {'\t', '\n', '\r'})
        table[byte] = kXmlLineBreaks;
    for (unsigned char byte : {'&', '<', '>'})
        table[byte] = kMarkup;
    table['"'] = kXmlQuote;
    table['\''] = kXmlApostrophe;
    table[0xEF] = kEfLead;
    return table;
}();

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::string_view XmlReference(char ch, unsigned options) {
    switch (ch) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return (options & kXmlQuote) ? "&quot;" : "";
    case '\'': return (options & kXmlApostrophe) ? "&#39;" : "";
    case '\t': return (options & kXmlLineBreaks) ? "&#9;" : "";
    case '\n': return (options & kXmlLineBreaks) ? "&#10;" : "";
    case '\r': return (options & kXmlLineBreaks) ? "&#13;" : "";
    default:
        return (options & kXmlCharactersOnly) && static_cast<unsigned char>(ch) < 0x20 ? kReplacement : "";
    }
}

void AppendXmlEscaped(std::string& out, std::string_view text, unsigned options, size_t* replaced) {
    const unsigned look = kMarkup | options;
    size_t run = 0;  // the start of the bytes not yet written
    for (size_t at = 0; at < text.size(); ++at) {
        // Most bytes need nothing: they are passed over in a tight loop.
        while (at < text.size() && (kLooks[static_cast<unsigned char>(text[at])] & look) == 0)
            ++at;
        if (at == text.size())
            break;
        std::string_view reference = XmlReference(text[at], options);
        size_t length = 1;
        // The only characters above U+007F that XML does not allow are U+FFFE and U+FFFF
        // (EF BF BE, EF BF BF): surrogates cannot occur in valid UTF-8.
        if (static_cast<unsigned char>(text[at]) == 0xEF) {
            if (at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0xBF &&
                (static_cast<unsigned char>(text[at + 2]) & 0xFE) == 0xBE) {
                reference = kReplacement;
                length = 3;
            }
        }
        if (reference.empty())
            continue;
        if (reference == kReplacement && replaced)
            ++*replaced;
        out.append(text.data() + run, at - run);
        out += reference;
        at += length - 1;
        run = at + 1;
    }
    out.append(text.data() + run, text.size() - run);
}

std::string XmlEscaped(std::string_view text, unsigned options, size_t* replaced) {
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 8);
    AppendXmlEscaped(out, text, options, replaced);
    return out;
}

}  // namespace leaf
