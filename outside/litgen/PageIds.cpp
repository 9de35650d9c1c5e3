/*
 * Packs the sorted ids into one string with their end offsets and answers lookups by binary search
 * over them.
 */
#include "outside/litgen/PageIds.h"

#include <algorithm>

CPageIds::CPageIds(const std::set<std::string>& ids, std::uint64_t limit) {
    std::uint64_t length = 0;
    for (const std::string& id : ids)
        length += id.size();
    // With limit 10, ids "abc" and "defghijk" total 11 bytes, so none are kept; size() is then 0
    // while empty() is false.
    if (length > std::min<std::uint64_t>(limit, UINT32_MAX)) {
        m_unbounded = true;
        return;
    }
    m_text.reserve(length);
    m_ends.reserve(ids.size());
    // A set holds its ids in order already.
    for (const std::string& id : ids) {
        m_text += id;
        m_ends.push_back(static_cast<std::uint32_t>(m_text.size()));
    }
}

std::string_view CPageIds::At(size_t index) const {
    // With m_ends {2,5}, At(1) starts at 2 and takes 3 bytes: "cde".
    const size_t start = index == 0 ? 0 : m_ends[index - 1];
    return std::string_view(m_text).substr(start, m_ends[index] - start);
}

bool CPageIds::contains(std::string_view id) const {
    if (m_unbounded)
        return true;
    size_t low = 0;
    size_t high = m_ends.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const std::string_view candidate = At(middle);
        if (candidate == id)
            return true;
        // string_view compares bytes as std::string does, so this follows the set's order.
        if (candidate < id)
            low = middle + 1;
        else
            high = middle;
    }
    return false;
}
