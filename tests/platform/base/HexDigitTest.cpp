// Hexadecimal digits read from every character type the readers use, and written.

#include <gtest/gtest.h>

#include "platform/base/HexDigit.h"

namespace {

template <typename Ch>
void ExpectDigitsOf() {
    const struct {
        char ch;
        int value;
    } cases[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15}, {'g', -1}, {'G', -1},
                 {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}, {' ', -1}, {'\0', -1}, {'x', -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.value, leaf::HexDigitValue(static_cast<Ch>(c.ch))) << c.ch;
        EXPECT_EQ(c.value >= 0, leaf::IsHexDigit(static_cast<Ch>(c.ch))) << c.ch;
    }
}

TEST(HexDigit, ReadsDigitsOfEitherCaseInEveryCharacterType) {
    ExpectDigitsOf<char>();
    ExpectDigitsOf<char16_t>();
    ExpectDigitsOf<char32_t>();
    // Characters beyond ASCII whose low byte is a digit are none.
    EXPECT_EQ(-1, leaf::HexDigitValue(static_cast<char>(0xB1)));
    EXPECT_EQ(-1, leaf::HexDigitValue(u'\u0141'));  // low byte 'A'
    EXPECT_EQ(-1, leaf::HexDigitValue(U'\U00010030'));
}

TEST(HexDigit, WritesUpperCaseDigitsOfTheLowFourBits) {
    std::string written;
    for (unsigned value : {0u, 9u, 10u, 15u, 0x1Fu, 0xA5u >> 4, 0xA5u})
        written += leaf::HexDigitChar(value);
    EXPECT_EQ("09AFFA5", written);
}

}  // namespace
