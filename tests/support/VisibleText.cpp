/*
 * Reads many pages with one python3 run of the embedded script and turns its text output into one
 * PageFacts per path. The script prints a block per page, "PAGE ok" or "PAGE failed", then a line
 * of five counts, the words one to a line, and "END". ReadPageFacts parses these blocks in order.
 * MissingWords then compares two readings as multisets of words.
 */
#include "tests/support/VisibleText.h"

#include <map>
#include <sstream>

#include "tests/support/ChildProcess.h"

namespace leaf::test {

namespace {

// Reads each page named on its command line with xmllint's HTML parser and prints, per
// page, "PAGE ok|failed", a line of counts and the words, one a line, then "END".
constexpr const char* kReader = R"PY(
import subprocess, sys
import xml.etree.ElementTree as ET

HIDDEN = {'head', 'script', 'style', 'template', 'title'}

def name(element):
    return element.tag.rsplit('}', 1)[-1].lower() if isinstance(element.tag, str) else ''

def blank(element):
    return not (element.text or '').strip() and len(element) == 0

def words(element, out):
    if name(element) in HIDDEN:
        return
    out.append(' ')
    out.append(element.text or '')
    for child in element:
        words(child, out)
        out.append(' ')
        out.append(child.tail or '')
    out.append(' ')

def incomplete(dl):
    parts = []
    for child in dl:
        if name(child) == 'div':
            parts.extend(name(grandchild) for grandchild in child)
        else:
            parts.append(name(child))
    parts = [part for part in parts if part in ('dt', 'dd')]
    count = 0
    for at, part in enumerate(parts):
        following = parts[at + 1] if at + 1 < len(parts) else None
        previous = parts[at - 1] if at > 0 else None
        if part == 'dt' and following != 'dt' and following != 'dd':
            count += 1
        if part == 'dd' and previous is None:
            count += 1
    return count

for path in sys.argv[1:]:
    try:
        if path.endswith('.xhtml'):
            root = ET.parse(path).getroot()
        else:
            made = subprocess.run(['xmllint', '--html', '--xmlout', '--nowarning', '--nonet', path],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            root = ET.fromstring(made.stdout)
    except ET.ParseError:
        print('PAGE failed')
        print('END')
        continue
    body = next((element for element in root.iter() if name(element) == 'body'), root)
    text = []
    words(body, text)
    counts = [0, 0, 0, 0, 0]
    for element in body.iter():
        kind = name(element)
        if kind in ('ul', 'ol', 'dl', 'li') and blank(element):
            counts[0] += 1
        if kind in ('dt', 'dd') and blank(element):
            counts[1] += 1
        if kind == 'dl':
            counts[2] += incomplete(element)
        if kind in ('svg', 'math'):
            counts[3 if kind == 'svg' else 4] += sum(1 for _ in element.iter())
    print('PAGE ok')
    print(' '.join(str(count) for count in counts))
    for word in ''.join(text).split():
        print(word)
    print('END')
)PY";

}  // namespace

std::vector<PageFacts> ReadPageFacts(const std::vector<std::string>& paths) {
    std::vector<PageFacts> pages;
    // With no paths, python3 is not started at all.
    if (paths.empty())
        return pages;
    // The script goes in as the argument of -c, so every later argument lands in its sys.argv[1:]
    // in the order of `paths`.
    std::vector<std::string> arguments = {"-c", kReader};
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    const ChildResult result = RunChild("python3", arguments);
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line)) {
        // Lines outside a block are skipped, so output that holds no block at all leaves every
        // page unread after the resize below.
        if (!line.starts_with("PAGE "))
            continue;
        PageFacts page;
        // A failed page has no counts line and no words: its block is just "PAGE failed" and
        // "END", which the word loop below consumes.
        page.read = line == "PAGE ok";
        if (page.read && std::getline(lines, line)) {
            std::istringstream counts(line);
            // The counts come in the script's order: empty lists, empty definitions, incomplete
            // groups, svg elements, math elements; for example "2 0 1 0 3" gives emptyLists 2,
            // incompleteGroups 1 and mathElements 3.
            counts >> page.emptyLists >> page.emptyDefinitions >> page.incompleteGroups >> page.svgElements >>
                page.mathElements;
        }
        while (std::getline(lines, line) && line != "END")
            page.words.push_back(line);
        pages.push_back(std::move(page));
    }
    // Extra blocks beyond the number of paths are dropped as well.
    pages.resize(paths.size());  // pages the reader never reached were not read
    return pages;
}

// Counts each word up for `source` and down for `copy`, so order is ignored and only the words
// `source` has more often are reported. For example, source {a, a, b} and copy {a, c} leave a at
// 1, b at 1 and c at -1, giving "a (1x)" and "b (1x)".
std::vector<std::string> MissingWords(const PageFacts& source, const PageFacts& copy, size_t limit) {
    std::map<std::string, long> balance;
    for (const std::string& word : source.words)
        ++balance[word];
    for (const std::string& word : copy.words)
        --balance[word];
    std::vector<std::string> missing;
    // The map is ordered, so the report lists missing words alphabetically rather than in page
    // order, and a limit of 0 yields an empty list.
    for (const auto& [word, count] : balance)
        if (count > 0 && missing.size() < limit)
            missing.push_back(word + " (" + std::to_string(count) + "x)");
    return missing;
}

}  // namespace leaf::test
