/*
 * Converts between a hive's tree and its text, laid out like a registry export: a header line, key
 * lines in brackets whose first name is the hive's root, value lines under each key, and a closing
 * comment line. ParseHiveText splits the text with SplitLines, hands key lines to ParseSectionLine
 * and value lines to ParseValueLine, and fails with a line number and reason at the first line it
 * cannot read. The closing line is required, so a file cut short anywhere fails instead of loading
 * part of a hive. FormatHiveText writes every key, empty ones included, each followed by its
 * values and then its children, in a form the parser accepts.
 */
#include "platform/registry/HiveText.h"

#include <cstdio>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/HexDigit.h"
#include "platform/registry/Registry.h"

namespace leaf::registry {
namespace {

// The first line every hive text must have, compared after trailing spaces and tabs are cut.
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kTrailer = "; end of registry hive";

// Splits on '\n' and drops one '\r' before it, so CRLF files read the same. Empty text yields no
// lines, which ParseHiveText reports as a missing header.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            // A last line without its line end was cut short.
            lines.push_back(text.substr(start));
            lines.push_back("\x01");  // never parses: marks the file as incomplete
            break;
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Reads a quoted string with \\ and \" escapes from the front of `text`, leaving the
// rest in `text`.
bool ReadQuoted(std::string_view& text, std::string& result) {
    if (text.empty() || text.front() != '"')
        return false;
    result.clear();
    for (size_t i = 1; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == '"') {
            // The rest after the closing quote stays in text for the caller to check.
            text.remove_prefix(i + 1);
            return true;
        }
        if (ch == '\\') {
            if (i + 1 >= text.size() || (text[i + 1] != '\\' && text[i + 1] != '"'))
                return false;
            ch = text[++i];
        }
        result.push_back(ch);
    }
    return false;
}

// Parses the comma-separated bytes of hex data, following continuation lines.
bool ReadHexBytes(std::string_view text, const std::vector<std::string_view>& lines, size_t& lineIndex,
                  std::string& bytes) {
    bytes.clear();
    text = TrimRight(text);
    // Empty data after the prefix is valid and gives zero bytes.
    if (text.empty())
        return true;
    for (;;) {
        // A trailing comma with nothing after it fails here.
        if (text.size() < 2)
            return false;
        // Each byte is exactly two hex digits: "0a" gives 10, while a lone "a" fails.
        int high = HexDigitValue(text[0]);
        int low = HexDigitValue(text[1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(static_cast<char>(high * 16 + low));
        text.remove_prefix(2);
        if (text.empty())
            return true;
        if (text.front() != ',')
            return false;
        text = TrimLeft(text.substr(1));
        if (text == "\\") {
            if (lineIndex + 1 >= lines.size())
                return false;
            text = TrimRight(TrimLeft(lines[++lineIndex]));
        }
    }
}

bool ParseValueLine(std::string_view line, const std::vector<std::string_view>& lines, size_t& lineIndex,
                    RegistryNode& key) {
    std::string name;
    // @ stands for the key's default value, whose name is empty.
    if (line.front() == '@') {
        line.remove_prefix(1);
    } else if (!ReadQuoted(line, name)) {
        return false;
    }
    // No space is allowed before or after the '='.
    if (line.empty() || line.front() != '=')
        return false;
    line.remove_prefix(1);

    DWORD type = REG_SZ;
    std::string data;
    if (!line.empty() && line.front() == '"') {
        if (!ReadQuoted(line, data) || !TrimRight(line).empty())
            return false;
    } else if (line.starts_with("dword:")) {
        line = TrimRight(line.substr(6));
        // Exactly eight hex digits; dword:00000102 is stored as the bytes 02 01 00 00, least
        // significant first.
        if (line.size() != 8)
            return false;
        DWORD number = 0;
        for (char ch : line) {
            int digit = HexDigitValue(ch);
            if (digit < 0)
                return false;
            number = number * 16 + static_cast<DWORD>(digit);
        }
        type = REG_DWORD;
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<char>((number >> (8 * i)) & 0xFF));
    } else if (line.starts_with("hex:")) {
        type = REG_BINARY;
        if (!ReadHexBytes(line.substr(4), lines, lineIndex, data))
            return false;
    } else if (line.starts_with("hex(")) {
        size_t close = line.find("):");
        // The type has one to eight hex digits: close is 4 for an empty "hex():" and more than 12
        // for nine or more digits. "hex(7):" gives type 7.
        if (close == std::string_view::npos || close == 4 || close > 12)
            return false;
        type = 0;
        for (char ch : line.substr(4, close - 4)) {
            int digit = HexDigitValue(ch);
            if (digit < 0)
                return false;
            type = type * 16 + static_cast<DWORD>(digit);
        }
        if (!ReadHexBytes(line.substr(close + 2), lines, lineIndex, data))
            return false;
    } else {
        return false;
    }
    key.SetValue(name, type, NormalizeValueData(type, data));
    return true;
}

RegistryNode* ParseSectionLine(std::string_view line, std::string_view rootName, RegistryNode& root) {
    line = TrimRight(line);
    // The caller has already seen the '['; only the closing ']' is checked here.
    if (line.size() < 2 || line.back() != ']')
        return nullptr;
    std::string_view path = line.substr(1, line.size() - 2);
    size_t separator = path.find('\\');
    // The first name must be the root, in any case; "[HKEY_CURRENT_USER\Software]" opens Software
    // below the root, and "[HKEY_CURRENT_USER]" the root itself.
    if (!EqualsNoCase(path.substr(0, separator), rootName))
        return nullptr;
    size_t depth = 0;
    for (char ch : path)
        depth += ch == '\\' ? 1 : 0;
    // Checked before any node is walked; one per backslash, so "[ROOT\a\b]" has depth 2.
    if (depth > kMaxKeyDepth)
        return nullptr;
    RegistryNode* node = &root;
    while (separator != std::string_view::npos) {
        path.remove_prefix(separator + 1);
        separator = path.find('\\');
        std::string_view name = path.substr(0, separator);
        // An empty name, as from a doubled or trailing backslash, rejects the line.
        if (name.empty())
            return nullptr;
        node = &node->ChildNamed(name);
    }
    return node;
}

void AppendQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    for (char ch : text) {
        // Escapes exactly the two characters ReadQuoted unescapes.
        if (ch == '\\' || ch == '"')
            out.push_back('\\');
        out.push_back(ch);
    }
    out.push_back('"');
}

void AppendHex(std::string& out, std::string_view bytes) {
    // Lower-case digits; the parser reads hex digits with HexDigitValue as well.
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            out.push_back(',');
        auto byte = static_cast<unsigned char>(bytes[i]);
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 0xF]);
    }
}

void AppendValue(std::string& out, const RegistryValue& value) {
    if (value.name.empty())
        out.push_back('@');
    else
        AppendQuoted(out, value.name);
    out.push_back('=');
    std::string_view data = value.data;
    // A string holding CR or LF cannot stay on one line, so it falls to the hex(1) form below. A
    // quoted string stops at its first NUL, so data after it is not written.
    if (value.type == REG_SZ && data.find_first_of("\r\n") == std::string_view::npos) {
        AppendQuoted(out, data.substr(0, data.find('\0')));
    } else if (value.type == REG_DWORD && data.size() == 4) {
        DWORD number = 0;
        // Rebuilds the number from its little-endian bytes, the order ParseValueLine stores them
        // in.
        for (int i = 3; i >= 0; --i)
            number = (number << 8) | static_cast<unsigned char>(data[static_cast<size_t>(i)]);
        char text[16];
        std::snprintf(text, sizeof text, "dword:%08x", number);
        out += text;
    } else if (value.type == REG_BINARY) {
        out += "hex:";
        AppendHex(out, data);
    } else {
        char prefix[24];
        // The type is written without leading zeros, as hex(7):, which ParseValueLine reads back.
        std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
        out += prefix;
        AppendHex(out, data);
    }
    out.push_back('\n');
}

void AppendKey(std::string& out, const RegistryNode& node, const std::string& path) {
    out += '[';
    out += path;
    out += "]\n";
    for (const auto& value : node.Values())
        AppendValue(out, value);
    // A blank line after each key's values; the parser skips blank lines.
    out.push_back('\n');
    for (const auto& child : node.Children())
        AppendKey(out, *child, path + '\\' + child->Name());
}

}  // namespace

std::optional<RegistryNode> ParseHiveText(std::string_view text, std::string_view rootName, HiveTextError* error) {
    auto fail = [error](size_t line, std::string reason) -> std::optional<RegistryNode> {
        if (error) {
            error->line = line;
            error->reason = std::move(reason);
        }
        return std::nullopt;
    };
    // A UTF-8 byte-order mark before the header is ignored.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<std::string_view> lines = SplitLines(text);
    if (lines.empty() || TrimRight(lines[0]) != kHeader)
        return fail(1, "it does not begin with the line \"" + std::string(kHeader) + "\"");

    RegistryNode root{std::string(rootName)};
    RegistryNode* current = nullptr;
    bool complete = false;
    for (size_t index = 1; index < lines.size(); ++index) {
        // Lines are numbered from 1, and index 0 is the header.
        const size_t lineNumber = index + 1;
        // The mark sits one index past the cut line, so reporting index gives the cut line's own
        // number.
        if (lines[index] == "\x01")  // SplitLines's mark after a line cut short
            return fail(index, "the file ends early, in the middle of the line");
        std::string_view line = TrimLeft(lines[index]);
        if (TrimRight(line).empty())
            continue;
        // Once the closing line has been seen, only blank lines may follow.
        if (complete)
            return fail(lineNumber, "text follows the closing line \"" + std::string(kTrailer) + "\"");
        if (line.front() == ';') {
            // Any other comment line is skipped; only the exact closing line sets complete.
            complete = TrimRight(line) == kTrailer;
            continue;
        }
        if (line.front() == '[') {
            // A bad key line fails the whole text, so values never land under the wrong key.
            current = ParseSectionLine(line, rootName, root);
            if (!current)
                return fail(lineNumber, "the key line is not a key below " + std::string(rootName));
            continue;
        }
        if (line.front() != '@' && line.front() != '"')
            return fail(lineNumber, "the line is neither a key nor a value");
        if (!current)
            return fail(lineNumber, "a value comes before the first key");
        // index is passed by reference, so continuation lines of hex data are consumed there and
        // skipped by this loop.
        if (!ParseValueLine(line, lines, index, *current))
            return fail(lineNumber, "the value cannot be read");
    }
    // Reported at the number of the last line.
    if (!complete)
        return fail(lines.size(), "the file ends early, without the closing line \"" + std::string(kTrailer) + "\"");
    return root;
}

std::string FormatHiveText(const RegistryNode& root, std::string_view rootName) {
    // The text ends with the closing line and its line end, so the parser finds it complete and
    // adds no mark for a cut line.
    std::string out(kHeader);
    out += "\n\n";
    AppendKey(out, root, std::string(rootName));
    out += kTrailer;
    out.push_back('\n');
    return out;
}

bool IsStorableName(std::string_view name) {
    // The explicit length 3 puts NUL in the set, where a plain string literal would end; CR or LF
    // in a name would split its quoted line.
    return name.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

}  // namespace leaf::registry
