/*
 * Tells whether a string is a well-formed language tag. A tag from the fixed irregular list, in
 * any case, passes at once. Otherwise the tag is split at dashes into subtags of one to eight
 * letters or digits. These are consumed left to right with one index: a private use part alone, or
 * else a language, up to three extended subtags, a script, a region, variants, extensions and a
 * final private use part. The tag passes only when every subtag is consumed.
 */
#include "common/LanguageTag.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace leaf {

namespace {

// Tags registered before the grammar, which it does not describe.
constexpr std::array<std::string_view, 17> kIrregularTags = {
    "en-gb-oed", "i-ami",     "i-bnn",  "i-default", "i-enochian", "i-hak",     "i-klingon", "i-lux",    "i-mingo",
    "i-navajo",  "i-pwn",     "i-tao",  "i-tay",     "i-tsu",      "sgn-be-fr", "sgn-be-nl", "sgn-ch-de"};

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return IsAlpha(c) || IsDigit(c); }

bool All(std::string_view text, bool (*test)(char)) { return std::all_of(text.begin(), text.end(), test); }

// Four characters count only when the first is a digit, as in "1996"; a four-letter subtag is
// taken as a script before variants are tried.
bool IsVariant(std::string_view subtag) {
    return (subtag.size() >= 5 && subtag.size() <= 8) || (subtag.size() == 4 && IsDigit(subtag[0]));
}

}  // namespace

bool IsLanguageTag(std::string_view tag) {
    std::string lower(tag);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    if (std::find(kIrregularTags.begin(), kIrregularTags.end(), lower) != kIrregularTags.end()) return true;

    std::vector<std::string_view> subtags;
    for (size_t start = 0;;) {
        const size_t dash = tag.find('-', start);
        std::string_view subtag = tag.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start);
        // Rejects an empty tag, a leading or trailing dash and a doubled dash as in "en--us".
        if (subtag.empty() || subtag.size() > 8 || !All(subtag, IsAlnum)) return false;
        subtags.push_back(subtag);
        if (dash == std::string_view::npos) break;
        start = dash + 1;
    }
    const size_t count = subtags.size();
    size_t i = 0;
    // A private use part: "x" and at least one subtag of one to eight characters, which
    // are all the rest.
    const auto privateUse = [&] {
        if (i >= count || (subtags[i] != "x" && subtags[i] != "X")) return false;
        // "x" must be followed by at least one subtag; the split has already held all the rest to
        // one to eight letters or digits.
        return i + 1 < count;
    };
    if (privateUse()) return true;

    const std::string_view language = subtags[i++];
    if (language.size() < 2 || !All(language, IsAlpha)) return false;
    // Extended subtags follow only a language of two or three letters; in "zh-yue-hk" "yue" is
    // one, and "hk" is then the region.
    for (int extended = 0; language.size() <= 3 && extended < 3 && i < count && subtags[i].size() == 3 && All(subtags[i], IsAlpha); ++extended)
        ++i;
    if (i < count && subtags[i].size() == 4 && All(subtags[i], IsAlpha)) ++i;
    // A region is two letters or three digits, as "419" in "es-419".
    if (i < count && ((subtags[i].size() == 2 && All(subtags[i], IsAlpha)) || (subtags[i].size() == 3 && All(subtags[i], IsDigit))))
        ++i;
    while (i < count && IsVariant(subtags[i])) ++i;
    // Extensions: a singleton other than "x", then subtags of two to eight characters.
    while (i < count && subtags[i].size() == 1 && subtags[i] != "x" && subtags[i] != "X") {
        const size_t first = ++i;
        while (i < count && subtags[i].size() >= 2) ++i;
        // A singleton with nothing of two or more characters after it, as in "en-a" or "en-a-b",
        // fails.
        if (i == first) return false;
    }
    if (privateUse()) return true;
    // Anything left over fails: in "en-US-US" the second "US" matches no later part.
    return i == count;
}

}  // namespace leaf
