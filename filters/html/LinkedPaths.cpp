/*
 * Grows the per-key mark table of CLinkedPaths so that Mark can index any key number it is given.
 */
#include "filters/html/LinkedPaths.h"

#include <algorithm>

void CLinkedPaths::Grow(uint32_t keyNumber) {
    // Doubling keeps repeated growth cheap, e.g. size 4 and key 10 give max(11, 8) = 11 entries;
    // new entries start with no marks.
    m_marks.resize(std::max<size_t>(static_cast<size_t>(keyNumber) + 1, m_marks.size() * 2));
}
