// The vocabulary's space-separated lists: a name is in a list when it is one of its
// words whole, never part of one, and never when it holds a space or nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Mapping into the room of an earlier mapping gives what a fresh mapping gives, whatever the
// earlier one held: more attributes, a style, data- names, renamed or event attributes.
TEST(XhtmlVocabulary, MappingIntoUsedRoomLeavesNothingOfTheLastElement) {
    using litgen::xhtml::Attribute;
    struct Mapping {
        const char* element;
        std::vector<Attribute> attributes;
        const char* parent;
    };
    const std::vector<Mapping> mappings = {
        {"td", {{"id", "c"}, {"align", "center"}, {"bgcolor", "red"}, {"onclick", "x()"}, {"style", "color: blue"}}, "tr"},
        {"span", {{"class", "pre"}}, "p"},
        {"font", {{"size", "+1"}, {"color", "green"}, {"wibble", "w"}}, "div"},
        {"li", {{"value", "3"}, {"class", "item"}}, "ul"},
        {"li", {{"value", "3"}}, "ol"},
        {"input", {{"type", "CHECKBOX"}, {"checked", "yes"}, {"name", "n"}, {"role", "switch"}}, "form"},
        {"a", {{"href", "x.htm"}, {"name", "top"}, {"dir", "sideways"}}, "p"},
        {"br", {}, "p"},
        {"div", {{"data-a b", "1"}, {"xmlns", "urn:x"}, {"aria-label", "l"}, {"class", "c"}}, "body"},
    };
    litgen::xhtml::MappedAttributes reused;
    for (size_t round = 0; round < 2; ++round) {
        for (const Mapping& mapping : mappings) {
            const litgen::xhtml::Element& rule = *litgen::xhtml::FindElement(mapping.element);
            const litgen::xhtml::MappedAttributes fresh =
                litgen::xhtml::MapAttributes(rule, mapping.element, mapping.attributes, mapping.parent);
            litgen::xhtml::MapAttributes(rule, mapping.element, mapping.attributes, mapping.parent, reused);
            EXPECT_EQ(fresh.attributes, reused.attributes) << mapping.element;
            EXPECT_EQ(fresh.renamed, reused.renamed) << mapping.element;
            EXPECT_EQ(fresh.scripted, reused.scripted) << mapping.element;
        }
    }
}
