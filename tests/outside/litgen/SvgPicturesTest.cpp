// SVG pictures made to hold what the checker's schema requires, and nothing else changed.

#include "outside/litgen/SvgPictures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One case: the picture as given, the text CompleteSvgPicture should leave in it, and the count of
// attributes it should report adding. For example, "StopsWithoutOffset" has two stops with no
// offset, so it expects 2.
struct SvgCase {
    const char* name;
    std::string svg;
    std::string completed;
    size_t added;
};

class CompleteSvgPictureTest : public ::testing::TestWithParam<SvgCase> {};

TEST_P(CompleteSvgPictureTest, AddsOnlyWhatIsMissing) {
    // The case is const, and the call edits its argument in place, so the test works on a copy.
    std::string svg = GetParam().svg;
    EXPECT_EQ(GetParam().added, litgen::CompleteSvgPicture(svg));
    // The call above has already rewritten svg, so this compares the completed text.
    EXPECT_EQ(GetParam().completed, svg);
}

// The last argument names each test after its case, so names must be unique and hold only letters,
// digits or underscores. The "AnUnclosedTagIsLeftAlone" case shows that a final tag with no '>'
// stays untouched while earlier tags are still completed.
INSTANTIATE_TEST_SUITE_P(
    Pictures, CompleteSvgPictureTest,
    ::testing::Values(
        SvgCase{"StopsWithoutOffset",
                "<linearGradient id=\"g\">\n<stop stop-color=\"#5A9FD4\"/>\n<stop offset=\"1\" stop-color=\"#306998\"/>"
                "<stop>\n</stop></linearGradient>",
                "<linearGradient id=\"g\">\n<stop stop-color=\"#5A9FD4\" offset=\"0\"/>\n<stop offset=\"1\" "
                "stop-color=\"#306998\"/><stop offset=\"0\">\n</stop></linearGradient>",
                2},
        SvgCase{"PathWithoutDataAndPrefixedNames", "<svg:path fill='red' /><path d=\"M0 0\"/><svg:stop/>",
                "<svg:path fill='red'  d=\"\"/><path d=\"M0 0\"/><svg:stop offset=\"0\"/>", 2},
        SvgCase{"NamesThatOnlyLookAlike",
                "<stops/><paths/><stop data-offset=\"x\" stop-offset=\"1\"/><path dd=\"\"/>",
                "<stops/><paths/><stop data-offset=\"x\" stop-offset=\"1\" offset=\"0\"/><path dd=\"\" d=\"\"/>", 2},
        SvgCase{"QuotedValuesHoldingMarkup", "<stop title='a > b offset=1' />",
                "<stop title='a > b offset=1'  offset=\"0\"/>", 1},
        SvgCase{"CommentsCdataAndDeclarationsPassedOver",
                "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY s \"<stop/>\">]><!-- <stop/> --><text><![CDATA[<path/>]]>"
                "</text>",
                "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY s \"<stop/>\">]><!-- <stop/> --><text><![CDATA[<path/>]]>"
                "</text>",
                0},
        SvgCase{"AnUnclosedTagIsLeftAlone", "<stop/><stop offset", "<stop offset=\"0\"/><stop offset", 1},
        SvgCase{"Empty", "", "", 0}),
    [](const ::testing::TestParamInfo<SvgCase>& info) { return std::string(info.param.name); });

}  // namespace
