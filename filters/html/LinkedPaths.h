#pragma once

// CLinkedPaths: the paths that the walk through one source's links has met, in the order
// in which they were first met. A path that leads to a file on disk is keyed and kept by
// the spelling found there (an exact name wins, so "FAQ.html" and "faq.html" are two
// files when both exist); any other path is keyed without regard to case and kept as
// the link wrote it. The set also remembers which pages the walk has opened, so that no
// page is read twice. It holds the facts of the preparation, not copies of them, and tells
// their keys apart by the numbers the facts gave them.

#include <cstdint>
#include <vector>

#include "common/PathFacts.h"

class CLinkedPaths {
public:
    // Enters a resolved link target; true when it was new.
    bool Add(const CPathFact& fact) { return Add(fact, fact.keyNumber); }
    // The same for a target whose key number the caller holds.
    bool Add(const CPathFact& fact, uint32_t keyNumber) {
        if (!Mark(keyNumber, kAdded))
            return false;
        m_paths.push_back(&fact);
        return true;
    }

    // True the first time a page is named (letter case aside), false afterwards.
    bool MarkOpened(const CPathFact& page) { return Mark(page.keyNumber, kOpened); }
    // Whether a page of the same name was marked opened.
    bool IsOpened(const CPathFact& page) const {
        return page.keyNumber < m_marks.size() && (m_marks[page.keyNumber] & kOpened) != 0;
    }

    // Every path entered, in the order of entry.
    const std::vector<const CPathFact*>& GetPaths() const { return m_paths; }

private:
    static constexpr uint8_t kAdded = 1;
    static constexpr uint8_t kOpened = 2;
    // Sets a mark of a key; true when it was not set yet.
    bool Mark(uint32_t keyNumber, uint8_t mark) {
        if (keyNumber >= m_marks.size())
            Grow(keyNumber);
        if ((m_marks[keyNumber] & mark) != 0)
            return false;
        m_marks[keyNumber] |= mark;
        return true;
    }
    // Makes room for the marks of keys up to keyNumber.
    void Grow(uint32_t keyNumber);

    std::vector<uint8_t> m_marks;  // by key number: kAdded and kOpened
    std::vector<const CPathFact*> m_paths;
};
