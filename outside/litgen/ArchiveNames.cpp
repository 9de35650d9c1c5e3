/*
 * Checks and rewrites the '/'-separated names that items get inside the e-book's container. The
 * text is decoded from UTF-8 to code points, and each one is tested against one shared set of
 * forbidden characters. Later steps add "-N" numbering and swap extensions; these only split the
 * last path part at its final dot.
 */
#include "outside/litgen/ArchiveNames.h"

#include "platform/base/TextEncoding.h"

namespace litgen {

namespace {

bool IsForbidden(char32_t ch) {
    switch (ch) {
    case '"': case '*': case ':': case '<': case '>': case '?': case '\\': case '|': case '#':
        return true;
    default:
        break;
    }
    // Besides controls and private use, (ch & 0xFFFE) == 0xFFFE catches the two last code points
    // of every plane, e.g. 0x1FFFF.
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F) || (ch >= 0xE000 && ch <= 0xF8FF) ||
           (ch >= 0xFDD0 && ch <= 0xFDEF) || (ch >= 0xFFF0 && ch <= 0xFFFF) || (ch >= 0xE0000 && ch <= 0xE0FFF) ||
           ch >= 0xF0000 || (ch & 0xFFFE) == 0xFFFE;
}

// Calls `visit(codePoint, bytes)` for each character of UTF-8 text.
template <class Visit>
void ForEachCharacter(std::string_view text, Visit visit) {
    const std::u16string units = leaf::Utf8ToUtf16(text);
    for (size_t at = 0; at < units.size(); ++at) {
        char32_t ch = units[at];
        // A lone surrogate is passed on as it is. A pair is joined, e.g. D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (ch >= 0xD800 && ch <= 0xDBFF && at + 1 < units.size() && units[at + 1] >= 0xDC00 && units[at + 1] <= 0xDFFF) {
            ch = 0x10000 + ((ch - 0xD800) << 10) + (units[at + 1] - 0xDC00);
            ++at;
        }
        visit(ch);
    }
}

}  // namespace

bool IsSafeArchiveName(std::string_view path) {
    bool safe = true;
    ForEachCharacter(path, [&](char32_t ch) { safe = safe && !IsForbidden(ch); });
    // Every dot must be followed by something other than '/': "a.b" passes, "a." and "a./b" fail.
    for (size_t dot = path.find('.'); safe && dot != std::string_view::npos; dot = path.find('.', dot + 1))
        safe = dot + 1 < path.size() && path[dot + 1] != '/';
    return safe;
}

std::string SafeArchiveName(std::string_view path) {
    std::string safe;
    safe.reserve(path.size());
    ForEachCharacter(path, [&](char32_t ch) {
        if (IsForbidden(ch))
            safe += '_';
        else
            leaf::AppendUtf8(safe, ch);
    });
    // The dots that end a folder's or file's name go ("tile.gif." is "tile.gif"); a name of
    // dots only is "_".
    std::string trimmed;
    size_t start = 0;
    // Using <= also handles the part after a trailing '/'. The loop ends once start passes the end
    // of the text.
    while (start <= safe.size()) {
        size_t end = safe.find('/', start);
        if (end == std::string::npos)
            end = safe.size();
        std::string_view part = std::string_view(safe).substr(start, end - start);
        while (!part.empty() && part.back() == '.')
            part.remove_suffix(1);
        if (start > 0)
            trimmed += '/';
        // A part that was only dots (end > start) becomes "_", as in "x/../y" giving "x/_/y". A
        // part that was already empty, as in "a//b", stays empty.
        trimmed += part.empty() && end > start ? std::string_view("_") : part;
        start = end + 1;
    }
    return trimmed;
}

std::string PackageDocumentName(std::string_view bookStem) {
    std::string name;
    ForEachCharacter(SafeArchiveName(bookStem), [&name](char32_t ch) {
        const bool space = ch == ' ' || ch == 0xA0 || ch == 0x1680 || (ch >= 0x2000 && ch <= 0x200A) ||
                           ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F || ch == 0x3000;
        leaf::AppendUtf8(name, space ? U'_' : ch);
    });
    // An empty stem makes SafeArchiveName return "", so the name falls back to "package".
    return (name.empty() ? std::string("package") : name) + ".opf";
}

std::string NumberedName(std::string_view path, int number) {
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    // A dot in a folder or at the start of the name is no extension: "a.b/c" with 3 gives
    // "a.b/c-3", and ".cfg" gives ".cfg-3".
    if (dot == std::string_view::npos || dot <= nameStart)
        dot = path.size();
    return std::string(path.substr(0, dot)) + "-" + std::to_string(number) + std::string(path.substr(dot));
}

std::string WithExtension(std::string_view path, std::string_view extension) {
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot <= nameStart)
        dot = path.size();
    return std::string(path.substr(0, dot)) + std::string(extension);
}

}  // namespace litgen
