/*
 * Turns file paths into links and back, and escapes web addresses, writing each byte that may not
 * stand as it is through AppendPercentEscape and reading escapes back through DecodeUrlEscapes.
 * HasUrlScheme decides what is left alone: LinkToPath, PathToLink and WithoutQuery return a link
 * with a scheme unchanged. The two conversions split the fragment off first, so only the path part
 * is escaped or decoded.
 */
#include "common/LinkEscape.h"

#include "common/ContentType.h"
#include "common/WideBuffer.h"
#include "platform/base/HexDigit.h"

namespace leaf {
namespace {

bool IsAsciiLetter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

}  // namespace

std::string EscapeLinkPath(std::string_view path) {
    std::string escaped;
    // Within the first segment of a relative path a ':' would end a scheme.
    bool firstSegment = !path.starts_with('/');
    // Iterating as unsigned char keeps UTF-8 bytes of 0x80 and above from comparing as negative,
    // so the test ch >= 0x7F catches each of them.
    for (unsigned char ch : path) {
        // Only the first '/' matters: "c:x.html" gives "c%3Ax.html", while in "d/c:x.html" the ':'
        // stays because it follows a '/'.
        if (ch == '/')
            firstSegment = false;
        if (ch <= ' ' || ch == '"' || ch == '\'' || ch == '#' || ch == '%' || ch == '<' || ch == '>' || ch == '?' ||
            ch >= 0x7F || (ch == ':' && firstSegment)) {
            AppendPercentEscape(escaped, ch);
        } else {
            escaped += static_cast<char>(ch);
        }
    }
    return escaped;
}

std::string EscapeUrl(std::string_view url) {
    std::string escaped;
    escaped.reserve(url.size());
    bool sawFragment = false;
    for (size_t at = 0; at < url.size(); ++at) {
        const unsigned char ch = static_cast<unsigned char>(url[at]);
        bool escape = ch <= ' ' || ch >= 0x7F;
        switch (ch) {
        case '"': case '<': case '>': case '\\': case '^': case '`': case '{': case '|': case '}':
            escape = true;
            break;
        case '%':
            // A '%' stays only when two hex digits follow it. "%41" stays, while "%zz" and a "%4"
            // at the very end are written with the '%' as "%25". The at + 2 test keeps url[at + 2]
            // inside the text.
            escape = at + 2 >= url.size() || !IsHexDigit(url[at + 1]) || !IsHexDigit(url[at + 2]);
            break;
        case '#':
            // The first '#' starts the fragment and stays; every later one is escaped, so "a#b#c"
            // gives "a#b%23c".
            escape = sawFragment;
            sawFragment = true;
            break;
        default:
            break;
        }
        if (escape) {
            AppendPercentEscape(escaped, ch);
        } else {
            escaped += static_cast<char>(ch);
        }
    }
    return escaped;
}

std::string LinkToPath(std::string_view link) {
    if (link.empty() || link.front() == '#' || HasUrlScheme(link))
        return std::string(link);
    CString path;
    CString fragment;
    SplitFragment(CString(link), path, fragment, FALSE);
    // Only the path part is decoded; the fragment is appended afterwards exactly as it was
    // written.
    std::string decoded = DecodeUrlEscapes(path).str();
    // "c%3Ax.html" names the file c:x.html, which must not read as a link of a scheme.
    if (HasUrlScheme(decoded))
        decoded.insert(0, "./");
    return decoded + fragment.str();
}

std::string PathToLink(std::string_view path) {
    if (path.empty() || path.front() == '#' || HasUrlScheme(path))
        return std::string(path);
    CString file;
    CString fragment;
    SplitFragment(CString(path), file, fragment, FALSE);
    return EscapeLinkPath(file.str()) + fragment.str();
}

std::string WithoutQuery(std::string_view link) {
    const size_t query = link.find('?');
    if (query == std::string_view::npos || HasUrlScheme(link))
        return std::string(link);
    const size_t hash = link.find('#');
    // find answers npos when there is no '#', and npos is never below query, so only a '#' before
    // the '?' keeps the link whole.
    if (hash < query)
        return std::string(link);
    std::string path(link.substr(0, query));
    // The fragment is put back after the cut, so "two.html?x=1#s" gives "two.html#s".
    if (hash != std::string_view::npos)
        path += link.substr(hash);
    return path;
}

// At least one letter must come before the ':', so ":x" and "./c:x.html" have no scheme, while
// "c:x.html" has one. A text with no ':' at all, such as "abc", answers false at the end.
bool HasUrlScheme(std::string_view link) {
    if (link.empty() || !IsAsciiLetter(link[0]))
        return false;
    for (size_t i = 1; i < link.size(); ++i) {
        const char ch = link[i];
        if (ch == ':')
            return true;
        if (!IsAsciiLetter(ch) && !(ch >= '0' && ch <= '9') && ch != '+' && ch != '-' && ch != '.')
            return false;
    }
    return false;
}

}  // namespace leaf
