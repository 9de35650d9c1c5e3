// CPageIds answers for every id of the page and for nothing else: not for a part of an id,
// an id with more after it, or another letter case.

#include "outside/litgen/PageIds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace {

struct PageIdsCase {
    std::set<std::string> ids;
    std::string asked;
    bool held;
};

TEST(PageIds, HoldsExactlyThePagesIds) {
    const std::set<std::string> page = {"a", "ab", "abc", "b", "intro", "z.9", "\xC3\xA9t\xC3\xA9", "Intro-2"};
    const PageIdsCase cases[] = {
        {{}, "a", false},
        {{}, "", false},
        {page, "a", true},
        {page, "ab", true},
        {page, "abc", true},
        {page, "abcd", false},
        {page, "b", true},
        {page, "", false},
        {page, "intro", true},
        {page, "Intro", false},
        {page, "intr", false},
        {page, "Intro-2", true},
        {page, "z.9", true},
        {page, "z", false},
        {page, "\xC3\xA9t\xC3\xA9", true},
        {page, "\xC3\xA9", false},
        {{""}, "", true},
    };
    for (const PageIdsCase& test : cases) {
        const CPageIds ids(test.ids);
        EXPECT_EQ(test.held, ids.contains(test.asked)) << '"' << test.asked << "\" of " << test.ids.size() << " ids";
        EXPECT_EQ(test.ids.size(), ids.size());
        // Every id put in is found again.
        for (const std::string& id : test.ids)
            EXPECT_TRUE(ids.contains(id)) << id;
    }
}

// Ids too long together for the 32-bit ends the record keeps (the limit stands in for
// 4 GiB): the page answers for every id, so that no link into it is taken as broken and
// loses its place; ids that fit are kept exactly.
TEST(PageIds, IdsBeyondTheLimitKeepEveryLinksPlace) {
    struct LimitCase {
        std::set<std::string> ids;
        std::uint64_t limit;
        std::string asked;
        bool held;
    };
    const LimitCase cases[] = {
        {{"ab", "cd"}, 4, "ab", true},   {{"ab", "cd"}, 4, "zz", false},  {{"ab", "cd"}, 4, "", false},
        {{"ab", "cd"}, 3, "ab", true},   {{"ab", "cd"}, 3, "zz", true},   {{"abcd"}, 3, "elsewhere", true},
        {{}, 0, "a", false},
    };
    for (const LimitCase& test : cases) {
        const CPageIds ids(test.ids, test.limit);
        EXPECT_EQ(test.held, ids.contains(test.asked)) << '"' << test.asked << "\" with limit " << test.limit;
        EXPECT_EQ(test.ids.empty(), ids.empty()) << "limit " << test.limit;
    }
}

}  // namespace
