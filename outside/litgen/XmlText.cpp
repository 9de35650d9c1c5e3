/*
 * Text and link helpers for writing XHTML: they escape text and attribute values through the
 * shared XML escaper, decode character references and percent escapes in source values, and
 * collapse white space. ResolveLink turns a source href into a normalized publication path
 * relative to the document's folder. RelativeHref goes the other way, building a percent-encoded
 * href from one publication path to another. Both path helpers use FolderOf, and RelativeHref
 * encodes through EncodeHrefPath, which keeps only the bytes IsUrlSafe accepts.
 */
#include "outside/litgen/XmlText.h"

#include <array>
#include <cstdlib>
#include <vector>

#include "common/XmlEscape.h"
#include "markup/MarkupTables.h"
#include "platform/base/CString.h"
#include "platform/base/HexDigit.h"
#include "platform/base/TextEncoding.h"

namespace litgen {

namespace {

// Every other byte is percent-escaped by EncodeHrefPath, including each byte of a multi-byte UTF-8
// character.
bool IsUrlSafe(unsigned char ch) {
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))
        return true;
    return std::string_view("-._~/!$&'()*+,;=:@").find(static_cast<char>(ch)) != std::string_view::npos;
}

// The folder part of a publication path, with its '/' ("" for the root).
std::string_view FolderOf(std::string_view path) {
    // For example, "text/ch1.xhtml" gives "text/" and "ch1.xhtml" gives "".
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

}  // namespace

bool IsXmlCharacter(char32_t ch) {
    // The Char production of XML 1.0: surrogates, 0xFFFE, 0xFFFF and the other control characters
    // are excluded.
    return ch == 0x9 || ch == 0xA || ch == 0xD || (ch >= 0x20 && ch <= 0xD7FF) || (ch >= 0xE000 && ch <= 0xFFFD) ||
           (ch >= 0x10000 && ch <= 0x10FFFF);
}

std::string EscapeXmlText(std::string_view text, size_t* replaced) {
    return leaf::XmlEscaped(text, leaf::kXmlCharactersOnly, replaced);
}

std::string EscapeXmlAttribute(std::string_view text, size_t* replaced) {
    // Attribute values also escape quotes and line breaks, so a value's newlines survive XML
    // attribute-value normalization.
    return leaf::XmlEscaped(text, leaf::kXmlQuote | leaf::kXmlLineBreaks | leaf::kXmlCharactersOnly, replaced);
}

void AppendEscapedXmlText(std::string& out, std::string_view text, size_t* replaced) {
    leaf::AppendXmlEscaped(out, text, leaf::kXmlCharactersOnly, replaced);
}

void AppendEscapedXmlAttribute(std::string& out, std::string_view text, size_t* replaced) {
    leaf::AppendXmlEscaped(out, text, leaf::kXmlQuote | leaf::kXmlLineBreaks | leaf::kXmlCharactersOnly, replaced);
}

std::string DecodeCharacterReferences(std::string_view value) {
    if (value.find('&') == std::string_view::npos)
        return std::string(value);  // no reference in it
    std::string text;
    text.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // Only a '&' with a ';' at most 12 characters on starts a reference. A lone '&', as in "a
        // & b", is copied as it stands.
        const size_t end = value[i] == '&' ? value.find(';', i) : std::string_view::npos;
        if (end == std::string_view::npos || end - i > 12) {
            text += value[i];
            continue;
        }
        const std::string name(value.substr(i + 1, end - i - 1));
        char32_t code = 0;
        // For "&#x41;" the name is "#x41", the digits are "41" read as hex, and the code is 0x41.
        if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits = name.substr(hex ? 2 : 1);
            char* stop = nullptr;
            const unsigned long number = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
            // strtoul would accept leading space and a sign, so those are rejected here. The
            // digits must also be fully consumed, and zero or any value above 0x10FFFF is refused.
            if (!digits.empty() && stop && *stop == 0 && digits.find_first_of("+- ") == std::string::npos &&
                number > 0 && number <= 0x10FFFF)
                code = static_cast<char32_t>(number);
        } else if (name == "apos") {
            code = '\'';
        } else if (!name.empty()) {
            code = leaf::markup::LookupEntity(std::string_view(name));
        }
        // An unknown reference leaves code 0. Only the '&' is copied and scanning goes on after
        // it, so the rest is kept literally.
        if (code == 0) {
            text += value[i];
            continue;
        }
        leaf::AppendUtf8(text, code);
        // Together with the loop's ++i, this resumes just past the ';'.
        i = end;
    }
    return text;
}

std::string DecodePercent(std::string_view value) {
    std::string text;
    text.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // A '%' needs two following characters. If either is not a hex digit, the '%' is copied
        // unchanged.
        if (value[i] == '%' && i + 2 < value.size()) {
            const int high = leaf::HexDigitValue(value[i + 1]);
            const int low = leaf::HexDigitValue(value[i + 2]);
            if (high >= 0 && low >= 0) {
                text += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        text += value[i];
    }
    return text;
}

std::string EncodeHrefPath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (char ch : path) {
        const auto byte = static_cast<unsigned char>(ch);
        if (IsUrlSafe(byte)) {
            out += ch;
        } else {
            leaf::AppendPercentEscape(out, byte);
        }
    }
    return out;
}

LinkTarget ResolveLink(std::string_view href, std::string_view documentPath) {
    LinkTarget target;
    std::string_view reference = href;
    // Leading and trailing white space is not part of a URL.
    while (!reference.empty() && (reference.front() == ' ' || reference.front() == '\t' || reference.front() == '\n' ||
                                  reference.front() == '\r'))
        reference.remove_prefix(1);
    while (!reference.empty() && (reference.back() == ' ' || reference.back() == '\t' || reference.back() == '\n' ||
                                  reference.back() == '\r'))
        reference.remove_suffix(1);
    // The fragment is split off first, then any query is dropped and never resolved.
    const size_t hash = reference.find('#');
    if (hash != std::string_view::npos) {
        target.hasFragment = true;
        target.fragment = DecodePercent(reference.substr(hash + 1));
        reference = reference.substr(0, hash);
    }
    const size_t query = reference.find('?');
    if (query != std::string_view::npos)
        reference = reference.substr(0, query);
    // A scheme ("http:", "mailto:") or an authority ("//host") or a path from the root:
    // not a place in the publication.
    const size_t colon = reference.find(':');
    const size_t slash = reference.find('/');
    // A colon before the first slash is a scheme, but "a/b:c" stays a relative path. Backslashes
    // are refused. The target returned is not local and has no path.
    if ((colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) ||
        reference.starts_with("/") || reference.find('\\') != std::string_view::npos)
        return target;
    // An href with no path, such as "#note", refers to the current document.
    if (reference.empty()) {
        target.local = true;
        return target;
    }
    // Example: document "text/ch1.xhtml" with href "../images/a%20b.png" joins to
    // "text/../images/a b.png" and resolves to "images/a b.png".
    std::string joined = std::string(FolderOf(documentPath)) + DecodePercent(reference);
    std::vector<std::string> parts;
    size_t start = 0;
    // Empty and "." segments are dropped, so "a//b" becomes "a/b". A ".." that goes past the root
    // gives up with a non-local target.
    while (start <= joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos)
            end = joined.size();
        const std::string part = joined.substr(start, end - start);
        if (part == "..") {
            if (parts.empty())
                return target;  // above the root
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    for (const std::string& part : parts) {
        if (!target.path.empty())
            target.path += '/';
        target.path += part;
    }
    // A reference that normalizes to nothing, like "./" from a root document, is not local.
    target.local = !target.path.empty();
    return target;
}

std::string RelativeHref(std::string_view fromPath, std::string_view toPath) {
    const std::string_view fromFolder = FolderOf(fromPath);
    size_t common = 0;
    // common ends after the last shared '/', so "text/" against "textual/x" shares nothing.
    for (size_t i = 0; i < fromFolder.size() && i < toPath.size() && fromFolder[i] == toPath[i]; ++i)
        if (fromFolder[i] == '/')
            common = i + 1;
    std::string href;
    for (size_t i = common; i < fromFolder.size(); ++i)
        if (fromFolder[i] == '/')
            href += "../";
    // From "text/ch1.xhtml" to "images/a b.png": one "../", then "images/a%20b.png".
    return href + EncodeHrefPath(toPath.substr(common));
}

std::string CollapseWhiteSpace(std::string_view text) {
    std::string collapsed;
    bool space = false;
    for (char ch : text) {
        if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f') {
            // Runs of white space become one space, emitted only before the next other character.
            // Leading and trailing runs are therefore dropped: "  a \n b " gives "a b".
            space = !collapsed.empty();
            continue;
        }
        if (space)
            collapsed += ' ';
        space = false;
        collapsed += ch;
    }
    return collapsed;
}

}  // namespace litgen
