// The vocabulary's space-separated lists: a name is in a list when it is one of its
// words whole, never part of one, and never when it holds a space or nothing.

#include <gtest/gtest.h>

#include <string>

#include "outside/litgen/XhtmlVocabulary.h"

namespace {

struct ListCase {
    const char* list;
    const char* name;
    bool holds;
};

const ListCase kListCases[] = {
    {"a b c", "a", true},        {"a b c", "b", true},      {"a b c", "c", true},
    {"  a  b ", "b", true},      {"abc bc", "bc", true},    {"xa a", "a", true},
    {"abc", "bc", false},        {"abc", "ab", false},      {"abc", "abcd", false},
    {"ab b", "a", false},        {"a-b c", "a", false},     {"a b c", "", false},
    {"a b c", "a b", false},     {"a b c", " a", false},    {"", "a", false},
    {"thead tbody tfoot", "tbody", true},                   {"colgroup col", "col", true},
};

TEST(XhtmlVocabulary, ListsHoldWholeNamesOnly) {
    for (const ListCase& test : kListCases)
        EXPECT_EQ(test.holds, litgen::xhtml::ListHas(test.list, test.name)) << '"' << test.list << "\" / \"" << test.name << '"';
}

}  // namespace
