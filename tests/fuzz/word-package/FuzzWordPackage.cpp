// Arbitrary bytes as the XML parts of a Word document package: the scanner must end
// within a bound of steps, never report a negative depth, and the bookmark reader must
// give positions in document order and names that are not hidden ones. The same bytes as
// a document file: only a file that begins as a form Word reads is taken for a document.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string_view>
#include <vector>

#include "outside/word/DocxPackage.h"
#include "outside/word/XmlScanner.h"
#include "platform/base/File.h"
#include "tests/fuzz/FuzzScratchFile.h"

namespace {

using leaf::fuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    wordstub::XmlScanner scanner(text);
    // Every token consumes input, except the end of an empty element, which follows its start.
    std::size_t steps = 0;
    for (;;) {
        wordstub::XmlScanner::Token token = scanner.Next();
        Check(scanner.Depth() >= 0);
        if (token == wordstub::XmlScanner::Token::End || token == wordstub::XmlScanner::Token::Error)
            break;
        Check(++steps <= 2 * size + 2);
    }

    std::vector<wordstub::DocxBookmark> bookmarks;
    if (wordstub::ReadBookmarks(text, bookmarks)) {
        long previous = 0;
        for (const wordstub::DocxBookmark& bookmark : bookmarks) {
            Check(!bookmark.name.empty() && bookmark.name[0] != '_');
            Check(bookmark.start >= previous);
            previous = bookmark.start;
        }
    }

    std::map<std::string, wordstub::DocxPropertyValue> properties;
    wordstub::ReadCoreProperties(text, properties);
    wordstub::ReadAppProperties(text, properties);
    for (const auto& [name, value] : properties)
        Check(wordstub::BuiltInPropertyKind(name).has_value());
    wordstub::ParseW3cDate(text);

    const std::string document = leaf::fuzz::ScratchFile("fuzz-word-package", "document.doc");
    Check(leaf::WriteFileAtomically(document, text));
    // The first 512 bytes tell (after a byte-order mark).
    const size_t mark = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    const std::string_view start = text.substr(0, 512).substr(std::min<size_t>(mark, text.size()));
    const size_t first = start.find_first_not_of(" \t\r\n");
    const bool readable = text.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") || text.starts_with("{\\rtf") ||
                          text.starts_with(std::string_view("PK\3\4", 4)) || text.starts_with("\xFF\xFE<") ||
                          (first != std::string_view::npos && start[first] == '<');
    if (!readable)
        Check(!wordstub::WhyNotAWordDocument(document).empty());
    return 0;
}
