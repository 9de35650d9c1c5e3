#pragma once

// White space as HTML, style sheets and picture source sets read it: space, tab, line feed,
// carriage return and form feed. The one home of this test for the readers of such text.

#include <string_view>

namespace leaf {

constexpr bool IsAsciiSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f';
}

// The text without the white space at its start and its end.
constexpr std::string_view TrimAsciiSpace(std::string_view text) {
    while (!text.empty() && IsAsciiSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsAsciiSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace leaf
