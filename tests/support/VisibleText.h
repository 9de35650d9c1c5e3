#pragma once

// What a reader of a page shows, as readers nobody here wrote see it: libxml2's HTML
// parser (xmllint, Debian package libxml2-utils) builds the tree of an HTML page as a
// browser would for markup written carelessly, python3's XML parser that of an XHTML
// page (a file named ".xhtml"), and python3 takes from the tree the words of the body
// (not of scripts, style or the head) and counts the lists, definitions and inline
// pictures and formulas. Source pages and the pages of a built e-book are read alike, so
// that the two can be compared.

#include <string>
#include <vector>

namespace leaf::test {

struct PageFacts {
    bool read = false;               // the page could be read
    std::vector<std::string> words;  // the visible words, in order (markup splits words)
    size_t emptyLists = 0;           // ul, ol, dl and li elements without content
    size_t emptyDefinitions = 0;     // dt and dd elements without content
    // Groups of a definition list that lack a part: terms with no definition after them,
    // definitions with no term before them (a valid document gives each an empty one).
    size_t incompleteGroups = 0;
    size_t svgElements = 0;          // svg elements, and the elements inside them
    size_t mathElements = 0;         // math elements, and the elements inside them
};

// The facts of each page, in the order of the paths (one reading for all of them).
std::vector<PageFacts> ReadPageFacts(const std::vector<std::string>& paths);

// The words of `source` that `copy` does not hold as often (with how often they are
// missing), at most `limit` of them; empty when every word is kept.
std::vector<std::string> MissingWords(const PageFacts& source, const PageFacts& copy, size_t limit = 20);

}  // namespace leaf::test
