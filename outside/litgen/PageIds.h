#pragma once

// CPageIds: the ids of a page's elements, the places links into the page can name, as the
// writer keeps them for every page until the e-book is written: one buffer of the ids in
// their sorted order and where each ends, a few bytes an id instead of a tree node and a
// string each.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class CPageIds {
public:
    CPageIds() = default;
    // `limit`: the most id text kept, in bytes (at most what 32 bits count).
    explicit CPageIds(const std::set<std::string>& ids, std::uint64_t limit = UINT32_MAX);

    bool contains(std::string_view id) const;
    size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty() && !m_unbounded; }

private:
    std::string_view At(size_t index) const;

    std::string m_text;                 // the ids one after another, in sorted order
    std::vector<std::uint32_t> m_ends;  // where each id ends in m_text
    // Ids too long together to be counted in 32 bits (no page comes near it): none are
    // kept, and every id is taken as held, so that no link to the page loses its place.
    bool m_unbounded = false;
};
