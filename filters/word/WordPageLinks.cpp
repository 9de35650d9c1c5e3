/*
 * Rewrites the src and href links of an HTML page saved by a word processor so that they point to
 * where those files sit beside the source document. RewriteWordPageLinks runs one PageRewriter.
 * PageRewriter copies the page through and scans each start tag for attributes. It decodes the
 * character references of each src or href value and passes it to MapWordPageLink. A value that
 * maps is written back double-quoted and XML-escaped; any other stays exactly as written.
 * MapWordPageLink splits off the query and fragment, decodes percent escapes and file URLs,
 * resolves the path against the page's folder, moves what lay in or beside the page to the
 * document's place, and makes it relative when it falls within the book's folder.
 */
#include "filters/word/WordPageLinks.h"
#include "platform/base/AsciiSpace.h"

#include <cctype>
#include <vector>

#include "common/LinkEscape.h"
#include "common/XmlEscape.h"
#include "platform/base/HexDigit.h"
#include "platform/base/Path.h"

namespace {

using leaf::IsAsciiSpace;

// std::tolower takes values of unsigned char, so the cast keeps bytes above 0x7F from reaching it
// as negative numbers.
char Lower(char ch) { return static_cast<char>(std::tolower(static_cast<unsigned char>(ch))); }

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// A URL scheme: a letter, then letters, digits, '+', '-' or '.', then ':'.
bool HasScheme(std::string_view link) {
    if (link.empty() || !std::isalpha(static_cast<unsigned char>(link[0])))
        return false;
    for (char ch : link) {
        if (ch == ':')
            return true;
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '+' && ch != '-' && ch != '.')
            return false;
    }
    return false;
}

// Works byte by byte, so "%C3%A9" rebuilds the two UTF-8 bytes. A '%' not followed by two hex
// digits, as in "%g1" or a trailing "%4", is kept literally.
std::string DecodeEscapes(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The bound makes sure both digits exist: "%41" of length 3 decodes at i = 0.
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = leaf::HexDigitValue(text[i + 1]);
            int low = leaf::HexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        decoded += text[i];
    }
    return decoded;
}

// Empty components from leading, doubled or trailing slashes are dropped: "/a//b/" gives {a, b}.
std::vector<std::string_view> Components(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The path of `target` as seen from `folder` (both absolute and normal).
std::string RelativePath(std::string_view folder, std::string_view target) {
    std::vector<std::string_view> from = Components(folder);
    std::vector<std::string_view> to = Components(target);
    // Example: folder /book/ch1 and target /book/img/a.png share one component, so one "../" is
    // written, then "img/a.png", giving "../img/a.png". Equal paths give ".".
    std::size_t common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common])
        ++common;
    std::string relative;
    for (std::size_t i = common; i < from.size(); ++i)
        relative += "../";
    for (std::size_t i = common; i < to.size(); ++i) {
        relative += to[i];
        if (i + 1 < to.size())
            relative += '/';
    }
    if (relative.empty())
        return ".";
    // Only when the target adds nothing, so "../../" ends as "../..".
    if (relative.back() == '/')
        relative.pop_back();
    return relative;
}

// The path a "file:" URL names; nullopt for one on another machine.
std::optional<std::string> FileUrlPath(std::string_view url) {
    // Expects a url that begins with the five characters "file:", as MapWordPageLink checks before
    // calling.
    std::string_view rest = url.substr(5);
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        std::size_t slash = rest.find('/');
        std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !EqualsNoCase(host, "localhost"))
            return std::nullopt;
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    while (!rest.empty() && rest.front() == '/')
        rest.remove_prefix(1);
    return "/" + std::string(rest);
}

// Reads the character references of an attribute value.
std::string DecodeReferences(std::string_view value) {
    std::string decoded;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '&') {
            decoded += value[i];
            continue;
        }
        std::size_t semicolon = value.find(';', i);
        // An '&' with no ';' after it, or with the ';' more than ten characters away, is copied
        // alone and scanning goes on at the next character.
        if (semicolon == std::string_view::npos || semicolon - i > 10) {
            decoded += value[i];
            continue;
        }
        std::string_view name = value.substr(i + 1, semicolon - i - 1);
        // -1 marks a name not recognised; such a reference stays literal.
        long code = -1;
        if (name == "amp")
            code = '&';
        else if (name == "lt")
            code = '<';
        else if (name == "gt")
            code = '>';
        else if (name == "quot")
            code = '"';
        else if (name == "apos")
            code = '\'';
        else if (name.size() > 1 && name[0] == '#') {
            bool hex = name[1] == 'x' || name[1] == 'X';
            std::string_view digits = name.substr(hex ? 2 : 1);
            code = digits.empty() ? -1 : 0;
            for (char ch : digits) {
                int digit = hex ? leaf::HexDigitValue(ch) : (ch >= '0' && ch <= '9' ? ch - '0' : -1);
                // Checking the bound before each multiply keeps code from growing past U+10FFFF
                // plus one digit. "&#x41;" gives 4*16+1 = 65, 'A'.
                if (digit < 0 || code > 0x10FFFF) {
                    code = -1;
                    break;
                }
                code = code * (hex ? 16 : 10) + digit;
            }
        }
        // Zero, values beyond U+10FFFF and surrogate code points are no characters, so the '&' is
        // kept and the rest follows literally.
        if (code <= 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            decoded += value[i];
            continue;
        }
        // As UTF-8.
        unsigned long c = static_cast<unsigned long>(code);
        // Example: U+00E9 takes two bytes, 0xC0|(0xE9>>6) = 0xC3 and 0x80|(0xE9&0x3F) = 0xA9.
        if (c < 0x80) {
            decoded += static_cast<char>(c);
        } else if (c < 0x800) {
            decoded += static_cast<char>(0xC0 | (c >> 6));
            decoded += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            decoded += static_cast<char>(0xE0 | (c >> 12));
            decoded += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            decoded += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            decoded += static_cast<char>(0xF0 | (c >> 18));
            decoded += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            decoded += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            decoded += static_cast<char>(0x80 | (c & 0x3F));
        }
        // Jumps to the ';' so the loop's ++i resumes after the reference.
        i = semicolon;
    }
    return decoded;
}

bool IsNameChar(char ch) {
    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_' || ch == ':' || ch == '.';
}

// Copies the page, rewriting the link attributes of its tags.
class PageRewriter {
public:
    // Keeps a view of the page and a reference to the places, so both must outlive the rewriter.
    PageRewriter(std::string_view html, const CWordPagePlaces& places) : m_html(html), m_places(places) {}

    // m_at marks how far the page has been copied: everything before it is already in m_out. A '<'
    // not followed by a letter, '!', '?' or '/' is copied as a single character.
    std::string Run() {
        while (m_at < m_html.size()) {
            std::size_t open = m_html.find('<', m_at);
            if (open == std::string_view::npos) {
                Copy(m_html.size());
                break;
            }
            Copy(open);
            std::string_view rest = m_html.substr(open);
            // The search for "-->" begins after "<!--", so the opening's own dashes cannot close
            // it.
            if (rest.substr(0, 4) == "<!--")
                CopyThrough("-->", open + 4);
            else if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?'))
                CopyThrough(">", open + 2);
            else if (rest.size() > 1 && rest[1] == '/')
                CopyThrough(">", open + 2);
            else if (rest.size() > 1 && std::isalpha(static_cast<unsigned char>(rest[1])))
                StartTag();
            else
                Copy(open + 1);
        }
        // m_out is moved out, so Run gives its result once.
        return std::move(m_out);
    }

private:
    // Requires to >= m_at.
    void Copy(std::size_t to) {
        m_out.append(m_html.substr(m_at, to - m_at));
        m_at = to;
    }

    // Copies up to and including `end` (searched from `from`), or everything when it is missing.
    void CopyThrough(std::string_view end, std::size_t from) {
        std::size_t found = m_html.find(end, from);
        Copy(found == std::string_view::npos ? m_html.size() : found + end.size());
    }

    void SkipSpace(std::size_t& at) const {
        while (at < m_html.size() && IsAsciiSpace(m_html[at]))
            ++at;
    }

    // `at` scans ahead while m_at stays put, so attributes that are not rewritten, and stray
    // characters, remain in the uncopied span and a later Copy carries them over unchanged.
    void StartTag() {
        std::size_t at = m_at + 1;
        std::size_t nameStart = at;
        while (at < m_html.size() && IsNameChar(m_html[at]))
            ++at;
        std::string_view tagName = m_html.substr(nameStart, at - nameStart);
        for (;;) {
            SkipSpace(at);
            if (at >= m_html.size()) {
                Copy(m_html.size());
                return;
            }
            char ch = m_html[at];
            if (ch == '>') {
                Copy(at + 1);
                break;
            }
            if (ch == '/' || ch == '"' || ch == '\'' || ch == '=' || ch == '<') {
                // Stray characters between attributes are kept as they are.
                ++at;
                continue;
            }
            std::size_t attributeStart = at;
            while (at < m_html.size() && !IsAsciiSpace(m_html[at]) && m_html[at] != '=' && m_html[at] != '>' &&
                   m_html[at] != '/' && m_html[at] != '<')
                ++at;
            std::string_view attribute = m_html.substr(attributeStart, at - attributeStart);
            std::size_t afterName = at;
            SkipSpace(at);
            // A name with no '=' is an attribute without value: scanning resumes right after its
            // name.
            if (at >= m_html.size() || m_html[at] != '=') {
                at = afterName;
                continue;
            }
            ++at;
            SkipSpace(at);
            std::size_t valueStart = at;
            std::string_view value;
            if (at < m_html.size() && (m_html[at] == '"' || m_html[at] == '\'')) {
                char quote = m_html[at];
                std::size_t close = m_html.find(quote, at + 1);
                // With no closing quote the rest of the page is copied as it is and this attribute
                // is not rewritten.
                if (close == std::string_view::npos) {
                    Copy(m_html.size());
                    return;
                }
                value = m_html.substr(at + 1, close - at - 1);
                at = close + 1;
            } else {
                while (at < m_html.size() && !IsAsciiSpace(m_html[at]) && m_html[at] != '>')
                    ++at;
                value = m_html.substr(valueStart, at - valueStart);
            }
            if (EqualsNoCase(attribute, "src") || EqualsNoCase(attribute, "href")) {
                // A value whose mapping is nullopt is left untouched in the uncopied span.
                if (std::optional<std::string> mapped = MapWordPageLink(DecodeReferences(value), m_places)) {
                    // Flushes up to the value's start, writes the new value double-quoted, and
                    // moves m_at past the old value and its quotes, so the old value is skipped.
                    Copy(valueStart);
                    m_out += '"';
                    m_out += leaf::XmlEscaped(*mapped, leaf::kXmlQuote);
                    m_out += '"';
                    m_at = at;
                }
            }
        }
        // The text of scripts and style sheets is no markup.
        if (EqualsNoCase(tagName, "script") || EqualsNoCase(tagName, "style")) {
            // Example: after "<SCRIPT>", end is "</SCRIPT", and StartsWithNoCase also matches
            // "</script>".
            std::string end = "</" + std::string(tagName);
            std::size_t search = m_at;
            for (;;) {
                std::size_t found = m_html.find("</", search);
                if (found == std::string_view::npos) {
                    Copy(m_html.size());
                    return;
                }
                if (StartsWithNoCase(m_html.substr(found), end)) {
                    // Copies only up to the end tag; Run then copies it through its '/' branch.
                    Copy(found);
                    return;
                }
                search = found + 2;
            }
        }
    }

    std::string_view m_html;
    const CWordPagePlaces& m_places;
    std::size_t m_at = 0;
    std::string m_out;
};

}  // namespace

// Returns nullopt for every link that should stay as written.
std::optional<std::string> MapWordPageLink(const std::string& link, const CWordPagePlaces& places) {
    std::size_t first = 0;
    while (first < link.size() && IsAsciiSpace(link[first]))
        ++first;
    std::size_t last = link.size();
    while (last > first && IsAsciiSpace(link[last - 1]))
        --last;
    std::string_view value(link.data() + first, last - first);
    // An empty or fragment-only link already points into the page and is kept.
    if (value.empty() || value.front() == '#')
        return std::nullopt;
    // What follows the path (a query, a fragment) is kept as written.
    std::size_t suffixAt = value.find_first_of("?#");
    // Example: "a.htm?x=1#top" gives suffix "?x=1#top" and written "a.htm".
    std::string_view suffix = suffixAt == std::string_view::npos ? std::string_view() : value.substr(suffixAt);
    std::string_view written = value.substr(0, suffixAt);
    std::string target;
    // A link with another scheme, such as http or mailto, is kept as written.
    if (HasScheme(written)) {
        if (!StartsWithNoCase(written, "file:"))
            return std::nullopt;
        std::optional<std::string> path = FileUrlPath(written);
        if (!path)
            return std::nullopt;
        target = DecodeEscapes(*path);
    } else {
        target = DecodeEscapes(written);
    }
    if (target.empty())
        return std::nullopt;

    const std::string pageFolder = leaf::path::FolderPart(places.pagePath);
    const std::string documentFolder = leaf::path::FolderPart(places.documentPath);
    // A relative target is joined to the page's folder before normalising.
    std::string absolute =
        leaf::path::LexicallyNormal(leaf::path::IsAbsolute(target) ? target : leaf::path::Join(pageFolder, target));
    if (absolute == leaf::path::LexicallyNormal(places.pagePath)) {
        // A link into the page itself: the page takes the document's place in the book.
        if (!suffix.empty() && suffix.front() == '#')
            return std::string(suffix);
        absolute = places.documentPath;
    } else if (absolute == pageFolder) {
        // A link to the page's own folder becomes the document's folder.
        absolute = documentFolder;
    } else if (pageFolder.size() > 1 && leaf::path::IsUnderFolder(pageFolder, absolute)) {
        // What the word processor wrote beside the page lies beside the document.
        absolute = leaf::path::Join(documentFolder, absolute.substr(pageFolder.size() + 1));
    }
    // The book's folder is sourceFolder when that is set, else the document's folder.
    const std::string& bookFolder = places.sourceFolder.empty() ? documentFolder : places.sourceFolder;
    // Example: page /tmp/x/page.htm, document /books/a/doc.docx, link "page_files/i.png". It
    // resolves to /tmp/x/page_files/i.png and moves to /books/a/page_files/i.png, which lies in
    // the book and comes back as "page_files/i.png".
    std::string result = leaf::path::IsUnderFolder(bookFolder, absolute, true)
                             ? RelativePath(documentFolder, absolute)
                             : absolute;
    // Only the path is escaped; the suffix is appended exactly as written.
    return leaf::EscapeLinkPath(result) + std::string(suffix);
}

std::string RewriteWordPageLinks(std::string_view html, const CWordPagePlaces& places) {
    return PageRewriter(html, places).Run();
}
