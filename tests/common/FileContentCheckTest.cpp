// What counts as a picture or a style sheet when a book takes a file from outside its
// folder: a table of file contents and what each is taken for.

#include <gtest/gtest.h>

#include <string>

#include "common/FileContentCheck.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPictures.h"

namespace {

struct ContentCase {
    std::string bytes;
    std::string pictureType;  // what PictureTypeOfBytes answers
    bool styleSheet;          // what LooksLikeStyleSheet answers
};

class FileContentCheck : public ::testing::TestWithParam<ContentCase> {};

TEST_P(FileContentCheck, TellsPicturesAndStyleSheetsFromOtherFiles) {
    const ContentCase& test = GetParam();
    EXPECT_EQ(test.pictureType, leaf::PictureTypeOfBytes(test.bytes));
    EXPECT_EQ(test.styleSheet, leaf::LooksLikeStyleSheet(test.bytes));
    // The file answers as its bytes do, under either claim.
    leaf::test::TempFolder folder;
    const std::string path = folder.WriteFile("file", test.bytes);
    EXPECT_EQ(!test.pictureType.empty(), leaf::HoldsWhatItsTypeClaims(path, "image/png"));
    EXPECT_EQ(test.styleSheet, leaf::HoldsWhatItsTypeClaims(path, "text/css"));
}

INSTANTIATE_TEST_SUITE_P(
    Contents, FileContentCheck,
    ::testing::Values(
        ContentCase{leaf::test::OnePixelPng(), "image/png", false},
        ContentCase{leaf::test::OnePixelGif(), "image/gif", false},
        ContentCase{std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10), "image/jpeg", false},
        ContentCase{std::string("RIFF\x24\0\0\0WEBPVP8 ", 16), "image/webp", false},
        ContentCase{std::string("II*\0\x08\0\0\0", 8), "image/tiff", false},
        ContentCase{"BM" + std::string(30, '\0'), "image/bmp", false},
        ContentCase{"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- drawn -->\n<!DOCTYPE svg>\n<svg xmlns=\"x\"/>",
                    "image/svg+xml", false},
        ContentCase{"<svg/>", "image/svg+xml", false},
        ContentCase{"<html><body><svg></svg></body></html>", "", false},
        ContentCase{"-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXk=\n-----END OPENSSH PRIVATE KEY-----\n", "",
                    false},
        ContentCase{"root:x:0:0:root:/root:/bin/bash\n", "", false},
        ContentCase{"{\"token\": \"secret\"}", "", false},
        ContentCase{"p { color: red } }", "", false},
        ContentCase{"color: red; margin: 0", "", false},
        ContentCase{"p { color: red };\nq { }", "", true},
        ContentCase{std::string("p { color: red }\0", 17), "", false},
        ContentCase{"", "", true},
        ContentCase{"/* only a comment */\n", "", true},
        ContentCase{"@charset \"utf-8\";\n@import url(a.css);\n<!-- a { b: \"}\" } -->\n"
                    "@media print { p { margin: 0 } }\nh1::before { content: '{' }",
                    "", true},
        ContentCase{"body { background: url(paper.gif) }\n/* unclosed at the end", "", true}));

}  // namespace
