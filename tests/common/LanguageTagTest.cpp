#include <gtest/gtest.h>

#include "common/LanguageTag.h"

namespace {

TEST(LanguageTag, WellFormedTagsAreKnownAndOthersRefused) {
    const struct {
        const char* tag;
        bool wellFormed;
    } cases[] = {
        {"nl", true},           {"zh-Hant-TW", true},   {"en-GB", true},       {"de-CH-1901", true},
        {"und", true},          {"es-419", true},       {"zh-cmn-Hans-CN", true}, {"sl-rozaj-biske", true},
        {"en-US-u-islamcal", true}, {"x-whatever", true}, {"de-x-private-1", true}, {"i-klingon", true},
        {"EN-gb-OED", true},    {"art-lojban", true},   {"tlh", true},         {"dutch", true},
        {"", false},            {"n", false},           {"1nl", false},        {"nl-", false},
        {"-nl", false},         {"fr--ca", false},      {"en_GB", false},      {"english language", false},
        {"toolongtag", false},  {"en-a", false},        {"en-x", false},       {"x", false},
        {"en-GB-oxf", false},   {"nl-123456789", false}, {"Nederlands!", false}, {"zh-Hant-TW-a-", false},
    };
    for (const auto& c : cases) EXPECT_EQ(leaf::IsLanguageTag(c.tag), c.wellFormed) << c.tag;
}

}  // namespace
