#pragma once

// CPageIds: the ids of a page's elements, the places links into the page can name, as the
// writer keeps them for every page until the e-book is written: one buffer of the ids in
// their sorted order and where each ends, a few bytes an id instead of a tree node and a
// string each.

#include <set>
#include <string>
#include <string_view>
#include <vector>

class CPageIds {
public:
    CPageIds() = default;
    explicit CPageIds(const std::set<std::string>& ids);

    bool contains(std::string_view id) const;
    size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }

private:
    std::string_view At(size_t index) const;

    std::string m_text;                // the ids one after another, in sorted order
    std::vector<size_t> m_ends;  // where each id ends in m_text
};
