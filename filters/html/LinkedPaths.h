#pragma once

// CLinkedPaths: the paths that the walk through one source's links has met, in the order
// in which they were first met. A path that leads to a file on disk is keyed and kept by
// the spelling found there (an exact name wins, so "FAQ.html" and "faq.html" are two
// files when both exist); any other path is keyed without regard to case and kept as
// the link wrote it. The set also remembers which pages the walk has opened, so that no
// page is read twice. It holds the facts of the preparation, not copies of them.

#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/PathFacts.h"

class CLinkedPaths {
public:
    // Enters a resolved link target; true when it was new.
    bool Add(const CPathFact& fact);

    // True the first time a page is named (letter case aside), false afterwards.
    bool MarkOpened(const CPathFact& page);

    // Every path entered, in the order of entry.
    const std::vector<const CPathFact*>& GetPaths() const { return m_paths; }

private:
    std::unordered_set<std::string_view> m_keys;  // views of the facts' keys
    std::vector<const CPathFact*> m_paths;
    std::unordered_set<std::string_view> m_opened;
};
