#include "common/FileContentCheck.h"
#include "platform/base/AsciiSpace.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/base/CString.h"
#include "platform/base/FileKind.h"

namespace leaf {
namespace {

// The bytes read to tell a picture by its start: enough for an SVG document's prolog.
constexpr size_t kPictureHead = 4096;

// No style sheet a book takes from outside its folder is larger than this.
constexpr size_t kLargestStyleSheet = 32u * 1024u * 1024u;

std::string_view WithoutByteOrderMark(std::string_view text) {
    return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

// An SVG document: markup from its first character (after white space) whose root, after
// a prolog of declarations and comments, is an svg element.
bool IsSvgDocument(std::string_view head) {
    head = WithoutByteOrderMark(head);
    size_t at = 0;
    for (;;) {
        while (at < head.size() && IsAsciiSpace(head[at]))
            ++at;
        if (at >= head.size() || head[at] != '<')
            return false;
        const std::string_view rest = head.substr(at);
        if (rest.starts_with("<?") || rest.starts_with("<!")) {
            const std::string_view close = rest.starts_with("<!--") ? "-->" : ">";
            const size_t end = head.find(close, at);
            if (end == std::string_view::npos)
                return false;
            at = end + close.size();
            continue;
        }
        return StartsWithNoCase(rest, "<svg") && rest.size() > 4 && (IsAsciiSpace(rest[4]) || rest[4] == '>' || rest[4] == '/');
    }
}

// Passes over a comment that starts at text[at]; false when none does.
bool SkipComment(std::string_view text, size_t& at) {
    if (text[at] != '/' || at + 1 >= text.size() || text[at + 1] != '*')
        return false;
    const size_t end = text.find("*/", at + 2);
    at = end == std::string_view::npos ? text.size() : end + 2;
    return true;
}

// Passes over a string or escape that starts at text[at]; false when none does.
bool SkipStringOrEscape(std::string_view text, size_t& at) {
    const char ch = text[at];
    if (ch == '"' || ch == '\'') {
        for (++at; at < text.size() && text[at] != ch && text[at] != '\n'; ++at)
            if (text[at] == '\\')
                ++at;
        ++at;
        return true;
    }
    if (ch == '\\') {
        at += 2;
        return true;
    }
    return false;
}

}  // namespace

std::string PictureTypeOfBytes(std::string_view head) {
    if (head.starts_with("\x89PNG\r\n\x1A\n"))
        return "image/png";
    if (head.starts_with("\xFF\xD8\xFF"))
        return "image/jpeg";
    if (head.starts_with("GIF87a") || head.starts_with("GIF89a"))
        return "image/gif";
    if (head.size() >= 12 && head.starts_with("RIFF") && head.substr(8, 4) == "WEBP")
        return "image/webp";
    // A bitmap file header is 14 bytes, followed by an information header of at least 12.
    if (head.size() >= 26 && head.starts_with("BM"))
        return "image/bmp";
    if (head.starts_with(std::string_view("II*\0", 4)) || head.starts_with(std::string_view("MM\0*", 4)))
        return "image/tiff";
    if (IsSvgDocument(head))
        return "image/svg+xml";
    return std::string();
}

bool LooksLikeStyleSheet(std::string_view text) {
    text = WithoutByteOrderMark(text);
    for (char ch : text)
        if ((static_cast<unsigned char>(ch) < 0x20 && !IsAsciiSpace(ch)) || ch == 0x7F)
            return false;
    int depth = 0;
    bool prelude = false;    // the top level holds text since the last rule ended
    bool atRule = false;     // and that text began with '@'
    for (size_t at = 0; at < text.size();) {
        if (SkipComment(text, at))
            continue;
        if (SkipStringOrEscape(text, at)) {
            prelude = prelude || depth == 0;
            continue;
        }
        const char ch = text[at];
        if (depth == 0 && (text.substr(at).starts_with("<!--") || text.substr(at).starts_with("-->"))) {
            at += text[at] == '<' ? 4 : 3;
            continue;
        }
        ++at;
        if (ch == '{') {
            if (depth == 0 && !prelude)
                return false;  // a block that no selector or at-rule opens
            ++depth;
        } else if (ch == '}') {
            if (depth == 0)
                return false;
            if (--depth == 0)
                prelude = atRule = false;
        } else if (depth == 0 && ch == ';') {
            if (prelude && !atRule)
                return false;  // only an at-rule ends without a block
            prelude = atRule = false;
        } else if (depth == 0 && !IsAsciiSpace(ch) && !prelude) {
            prelude = true;
            atRule = ch == '@';
        }
    }
    // Text after the last rule that no block or ';' ends is no rule.
    return !prelude || depth > 0;
}

bool HoldsWhatItsTypeClaims(const std::string& path, std::string_view mediaType) {
    const bool picture = StartsWithNoCase(mediaType, "image/");
    const bool styleSheet = EqualsNoCase(mediaType, "text/css");
    if (!picture && !styleSheet)
        return true;
    // A FIFO or device is read by nobody: it could wait for ever or act on a device.
    if (KindOfFile(path) != FileKind::Regular)
        return false;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || (styleSheet && size > kLargestStyleSheet))
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::string bytes(picture ? std::min<size_t>(kPictureHead, size) : size, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(file.gcount()));
    return picture ? !PictureTypeOfBytes(bytes).empty() : LooksLikeStyleSheet(bytes);
}

}  // namespace leaf
