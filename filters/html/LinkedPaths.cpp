#include "filters/html/LinkedPaths.h"

bool CLinkedPaths::Add(const CPathFact& fact) {
    if (!m_keys.insert(fact.key).second)
        return false;
    m_paths.push_back(&fact);
    return true;
}

bool CLinkedPaths::MarkOpened(const CPathFact& page) { return m_opened.insert(page.key).second; }
