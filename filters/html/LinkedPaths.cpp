#include "filters/html/LinkedPaths.h"

#include <algorithm>

bool CLinkedPaths::Mark(uint32_t keyNumber, uint8_t mark) {
    if (keyNumber >= m_marks.size())
        m_marks.resize(std::max<size_t>(keyNumber + 1, m_marks.size() * 2));
    if ((m_marks[keyNumber] & mark) != 0)
        return false;
    m_marks[keyNumber] |= mark;
    return true;
}
