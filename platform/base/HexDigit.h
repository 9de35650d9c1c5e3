#pragma once

#include <string>

// Hexadecimal digits, read and written: for "%XX" escapes, "&#x...;" references, CSS
// escapes, colour values, placeholders and the hive's hexadecimal data. The one home of
// this job: readers of any character type (bytes, UTF-16 code units, code points) use it.

namespace leaf {

// 0 to 15 for '0'-'9', 'a'-'f' and 'A'-'F'; -1 for any other character.
template <typename Ch>
constexpr int HexDigitValue(Ch ch) {
    if (ch >= Ch('0') && ch <= Ch('9'))
        return static_cast<int>(ch - Ch('0'));
    if (ch >= Ch('a') && ch <= Ch('f'))
        return static_cast<int>(ch - Ch('a')) + 10;
    if (ch >= Ch('A') && ch <= Ch('F'))
        return static_cast<int>(ch - Ch('A')) + 10;
    return -1;
}

// Whether the character is a hexadecimal digit (either case).
template <typename Ch>
constexpr bool IsHexDigit(Ch ch) {
    return HexDigitValue(ch) >= 0;
}

// The upper-case digit of a value from 0 to 15 (only its low four bits are read).
constexpr char HexDigitChar(unsigned value) {
    return "0123456789ABCDEF"[value & 0xF];
}

// Appends the byte as a "%XX" escape, as links and file URLs write it.
inline void AppendPercentEscape(std::string& out, unsigned char byte) {
    out += '%';
    out += HexDigitChar(byte >> 4);
    out += HexDigitChar(byte);
}

}  // namespace leaf
