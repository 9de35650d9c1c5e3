#pragma once

// CLinkCollector: reads one HTML file with the UTF-16 scanner and collects the targets
// of its links: every src= and poster= value, every candidate of a srcset= value, every
// href= (and SVG xlink:href=) value without its fragment, and the
// background= picture of a page or table, and the files named by url(...) in style
// attributes and style elements. Character references in values are decoded first;
// values are %XX-decoded and trimmed; empty ones are dropped. Links to the companion files that an Office word processor writes
// beside a page it saved (file list, edit-time data, preview, ...) are left out, since
// they are no part of the document.
//
// The collector also notes the progress that reading the file makes: a step each time the
// scan has moved on by 100 bytes or more (at the end of a word), then the rest of the file's
// size, so that a walk can report it for the page whenever it needs to.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/InputFilter.h"
#include "common/PathFacts.h"
#include "markup/MarkupParserW.h"
#include "platform/base/CString.h"

class CLinkCollector : public CMarkupParserW {
public:
    CLinkCollector();
    ~CLinkCollector() override;

    // Appends the link targets of the file (an 8-bit path) to targets, in document order,
    // and the units of progress its reading made to progress. A file that cannot be read
    // contributes nothing.
    void Run(const CString& path, std::vector<CString>& targets, CProgressSteps& progress);

    // The file was made by an Office word processor (its Generator meta tag says so).
    BOOL IsOfficeDocument() const { return m_officeDocument; }

protected:
    BOOL OnWord(std::u16string_view word, WORD state, int line, int paragraph, int wordNumber,
                LONGLONG wordStart, LONGLONG position) override;
    BOOL OnTag(std::u16string_view tagName, std::u16string_view attributes, BOOL endTag, int line) override;
    // Gathers the text of style elements.
    BOOL OnChar(char16_t ch, WORD state, int line) override;
    // The scanner's raw-content elements without "embed": an embed element usually has no
    // end tag, and treating it as raw would hide every link behind it, leaving those files
    // out of the book.
    WORD GetRawContentMask() override;
    // The end tag that closes the raw element open in `state`, the embed element left aside.
    String FormatRawEndTag(WORD state) override;

private:
    // Marks the file as made by an Office word processor when the meta tag's items name
    // such a generator.
    void CheckGenerator(const std::vector<std::u16string>& items);
    // A link tag of an Office page that names one of its companion files.
    bool IsCompanionLink(const std::vector<std::u16string>& items) const;
    void AddTarget(const CString& value);
    // The targets of the url(...) references in style-sheet text.
    void AddStyleTargets(std::u16string_view css);
    // Notes progress by `units`, in steps that each fit a LONG.
    void Report(LONGLONG units);

    LONGLONG m_reported = 0;
    CProgressSteps* m_progress = nullptr;  // those of the Run going on
    std::vector<CString>* m_targets = nullptr;
    BOOL m_officeDocument = FALSE;
    std::set<std::u16string> m_companionRelations;
    std::vector<std::u16string> m_items;
    std::u16string m_styleText;  // the text of the style element being read
};
