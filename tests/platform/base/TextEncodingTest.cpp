/*
 * Tests the UTF-8 and UTF-16 conversions. Well-formed UTF-8 decodes normally, while any malformed
 * sequence falls back byte by byte to Windows-1252. Encoding to UTF-8 writes U+FFFD for lone
 * surrogates and for out-of-range code points. Validation accepts only shortest-form UTF-8. The
 * streaming Utf8Decoder must give the same result however its input is split across calls.
 */
#include <gtest/gtest.h>

#include "platform/base/TextEncoding.h"

using leaf::Utf16ToUtf8;
using leaf::Utf8Decoder;
using leaf::Utf8ToUtf16;

namespace {

// One decoding case: a label for test names and messages, the raw input bytes, and the UTF-16 text
// expected from them.
struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u16string expected;
};

// Lets googletest print a case by its label rather than dumping the raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

class Utf8Decoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decoding, DecodesOrFallsBackToWindows1252) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(Utf8ToUtf16(c.bytes), c.expected) << c.name;
}

// Malformed sequences are rejected whole and each of their bytes then goes through the
// Windows-1252 table. For example, "overlong three" (E0 80 AF) gives U+00E0, U+20AC (0x80 in that
// table) and U+00AF. Bytes the table leaves undefined, such as 0x81, map to the code point with
// the same number. In "truncated then ascii" the unfinished F0 9F falls back and the following 'A'
// decodes normally.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decoding,
    testing::Values(
        DecodeCase{"ascii", "plain", u"plain"},
        DecodeCase{"two bytes", "caf\xC3\xA9", u"caf\u00e9"},
        DecodeCase{"three bytes", "\xE2\x82\xAC", u"\u20ac"},
        DecodeCase{"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
        DecodeCase{"largest", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        DecodeCase{"cp1252 euro and quotes", "\x80\x93x\x94", u"\u20ac\u201cx\u201d"},
        DecodeCase{"cp1252 letter", "caf\xE9!", u"caf\u00e9!"},
        DecodeCase{"undefined cp1252", "\x81\x8D\x8F\x90\x9D", u"\u0081\u008d\u008f\u0090\u009d"},
        DecodeCase{"overlong slash", "\xC0\xAF", u"\u00c0\u00af"},
        DecodeCase{"overlong three", "\xE0\x80\xAF", u"\u00e0\u20ac\u00af"},
        DecodeCase{"overlong four", "\xF0\x8F\xBF\xBF", u"\u00f0\u008f\u00bf\u00bf"},
        DecodeCase{"surrogate", "\xED\xA0\x80", u"\u00ed\u00a0\u20ac"},
        DecodeCase{"above max", "\xF4\x90\x80\x80", u"\u00f4\u0090\u20ac\u20ac"},
        DecodeCase{"truncated at end", "a\xE2\x82", u"a\u00e2\u201a"},
        DecodeCase{"truncated then ascii", "\xF0\x9F" "A", u"\u00f0\u0178A"},
        DecodeCase{"lone continuation", "\xBFx", u"\u00bfx"},
        DecodeCase{"invalid lead", "\xFF\xFE", u"\u00ff\u00fe"}),
    [](const testing::TestParamInfo<DecodeCase>& info) {
        // Test names may hold only letters, digits and underscores, so "two bytes" becomes
        // "two_bytes".
        std::string name = info.param.name;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(Utf8Encoding, RoundTripAndLoneSurrogates) {
    const std::u16string text = u"A\u00e9\u20ac\U0001F600z";
    EXPECT_EQ(Utf16ToUtf8(text), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
    // Encoding and then decoding must return the original text, surrogate pair included.
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    // A high surrogate with no low surrogate after it becomes EF BF BD (U+FFFD), and the letters
    // around it are kept.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(u"a") + char16_t(0xD800) + u"b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDBFF))), "\xEF\xBF\xBD");

    std::string out;
    // 0x110000 is one past the largest code point and 0xDFFF is a surrogate, so each appends the
    // three bytes of U+FFFD.
    leaf::AppendUtf8(out, 0x110000);
    leaf::AppendUtf8(out, 0xDFFF);
    EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD");
    std::u16string units;
    // 0x1F600 is above 0xFFFF and is written as a surrogate pair, while the lone surrogate 0xD800
    // becomes U+FFFD.
    leaf::AppendUtf16(units, 0x1F600);
    leaf::AppendUtf16(units, 0xD800);
    EXPECT_EQ(units, std::u16string(u"\U0001F600\uFFFD"));
}

// Each wide character, set at every place of ASCII texts longer and shorter than the runs
// that are copied several units at a time, gives its own bytes there and the ASCII around
// it stays as it was.
TEST(Utf8Encoding, WideCharactersAtEveryPlaceOfAsciiRuns) {
    // A piece of UTF-16 and the exact UTF-8 bytes it must encode to.
    struct Case {
        std::u16string units;
        std::string bytes;
    };
    const Case cases[] = {
        {u"\u0080", "\xC2\x80"},
        {u"\u00FF", "\xC3\xBF"},
        {u"\u0100", "\xC4\x80"},  // the high byte alone marks it
        {u"\u07FF", "\xDF\xBF"},
        {u"\u0800", "\xE0\xA0\x80"},
        {u"\u7F00", "\xE7\xBC\x80"},
        {u"\uFFFF", "\xEF\xBF\xBF"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::u16string(1, char16_t(0xD800)), "\xEF\xBF\xBD"},
        {std::u16string(1, char16_t(0xDC00)), "\xEF\xBF\xBD"},
        {std::u16string(u"\u00e9\u00e9\u20ac\u20ac"), "\xC3\xA9\xC3\xA9\xE2\x82\xAC\xE2\x82\xAC"},
    };
    for (const Case& wide : cases) {
        // Texts of 0 to 25 units; the wide piece is tried at every position from the start to just
        // past the last unit.
        for (size_t length = 0; length <= 25; ++length) {
            for (size_t at = 0; at <= length; ++at) {
                std::u16string units;
                std::string bytes;
                for (size_t i = 0; i < length; ++i) {
                    if (i == at) {
                        units += wide.units;
                        bytes += wide.bytes;
                    }
                    // The filler letters step by 7 through the alphabet, so neighbours differ: i=0
                    // gives 'a', i=1 'h', and i=4 gives 28 % 26 = 2, 'c'.
                    units += static_cast<char16_t>(u'a' + (i * 7) % 26);
                    bytes += static_cast<char>('a' + (i * 7) % 26);
                }
                // The position just past the end is never reached inside the loop, so the piece is
                // appended here.
                if (at == length) {
                    units += wide.units;
                    bytes += wide.bytes;
                }
                // ASSERT stops at the first mismatch and reports the length and position that
                // caused it.
                ASSERT_EQ(Utf16ToUtf8(units), bytes) << "length " << length << ", at " << at;
            }
        }
    }
    // ASCII alone, and the highest ASCII unit beside the lowest wide one.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1000, u'\x7F')), std::string(1000, '\x7F'));
    // Seven units of 0x7F, the largest one-byte value, then 0x80, the smallest that needs two
    // bytes.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(u"\x7F\x7F\x7F\x7F\x7F\x7F\x7F\u0080")),
              "\x7F\x7F\x7F\x7F\x7F\x7F\x7F\xC2\x80");
    EXPECT_EQ(Utf16ToUtf8(std::u16string()), "");
    // Wide characters alone grow the text well past the length of the input.
    std::u16string emoji;
    std::string emojiBytes;
    // Each round adds 3 UTF-16 units and 7 bytes, so 900 units must grow into 2100 bytes.
    for (int i = 0; i < 300; ++i) {
        emoji += u"\U0001F600\u20ac";
        emojiBytes += "\xF0\x9F\x98\x80\xE2\x82\xAC";
    }
    EXPECT_EQ(Utf16ToUtf8(emoji), emojiBytes);
}

TEST(Utf8Validation, AcceptsOnlyShortestFormWithoutSurrogates) {
    // Empty input counts as valid.
    EXPECT_TRUE(leaf::IsValidUtf8(""));
    EXPECT_TRUE(leaf::IsValidUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80"));
    // A lone Windows-1252 byte, an overlong NUL, an encoded surrogate and a cut-off sequence are
    // all rejected.
    EXPECT_FALSE(leaf::IsValidUtf8("caf\xE9"));
    EXPECT_FALSE(leaf::IsValidUtf8("\xC0\x80"));
    EXPECT_FALSE(leaf::IsValidUtf8("\xED\xBF\xBF"));
    EXPECT_FALSE(leaf::IsValidUtf8("\xE2\x82"));
}

TEST(Utf8Decoder, EverySplitMatchesWholeDecoding) {
    // Holds valid sequences of every length, a Windows-1252 byte, an overlong form, a surrogate, a
    // sequence cut off before ASCII, and an unfinished tail at the end.
    const std::string mixed =
        "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x93\xE0\x80\xAF\xED\xA0\x80\xF0\x9F" "b\xC3\xE2\x82";
    const std::u16string whole = Utf8ToUtf16(mixed);
    for (size_t first = 0; first <= mixed.size(); ++first) {
        // Every pair of cut points with first <= second, so a chunk may be empty. Partial
        // sequences must be carried across calls and flushed by Finish exactly as a single decode
        // would handle them.
        for (size_t second = first; second <= mixed.size(); ++second) {
            Utf8Decoder decoder;
            std::u16string out;
            decoder.Decode(mixed.substr(0, first), out);
            decoder.Decode(mixed.substr(first, second - first), out);
            decoder.Decode(mixed.substr(second), out);
            decoder.Finish(out);
            ASSERT_EQ(out, whole) << "split at " << first << " and " << second;
        }
    }
}

TEST(Utf8Decoder, ByteAtATimeAndReuseAfterFinish) {
    const std::string text = "\xF0\x9F\x98\x80\xE2\x82";
    Utf8Decoder decoder;
    std::u16string out;
    for (char ch : text)
        decoder.Decode(std::string_view(&ch, 1), out);
    // After six bytes the four-byte character is complete, but E2 82 could still be continued and
    // is held back.
    EXPECT_EQ(out, u"\U0001F600");  // the incomplete tail waits
    decoder.Finish(out);
    // Finish flushes the held bytes through the fallback: E2 gives U+00E2 and 82 gives U+201A.
    EXPECT_EQ(out, u"\U0001F600\u00e2\u201a");
    out.clear();
    // Finish also clears the decoder's state, so the same object decodes new text from scratch.
    decoder.Decode("ok", out);
    decoder.Finish(out);
    EXPECT_EQ(out, u"ok");
}

}  // namespace
