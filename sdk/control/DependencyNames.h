#pragma once

// CDependencyNames: the names of the dependencies a preparation's scan has met, as UTF-8.
// A name can be looked up with the hash a filter call's recording made of it on a worker
// (std::hash of its bytes, as the set hashes it), so that the client's thread, which
// meets most names again and again, passes over a known one without hashing it.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

struct CHashedName {
    std::string_view text;
    size_t hash;
};

struct CDependencyNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>()(text); }
    size_t operator()(const CHashedName& name) const noexcept { return name.hash; }
};

struct CDependencyNameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
    bool operator()(const CHashedName& a, std::string_view b) const noexcept { return a.text == b; }
    bool operator()(std::string_view a, const CHashedName& b) const noexcept { return a == b.text; }
};

using CDependencyNames = std::unordered_set<std::string, CDependencyNameHash, CDependencyNameEqual>;
