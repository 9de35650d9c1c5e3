// The candidates of a srcset as HTML reads them, and the value written with other URLs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/SourceSet.h"

namespace {

// One srcset value, the candidates ParseSourceSet must return for it, and the text MapSourceSet
// must write back after the mapper below has run.
struct SourceSetCase {
    std::string value;
    // A candidate with no descriptors still ends in "|", so a bare "a.png" reads as "a.png|".
    std::vector<std::string> candidates;  // "url|descriptors"
    std::string mapped;                   // each URL prefixed "x/", those holding "gone" left out
};

class SourceSet : public ::testing::TestWithParam<SourceSetCase> {};

TEST_P(SourceSet, ReadsEveryCandidateAndWritesThemAgain) {
    const SourceSetCase& test = GetParam();
    std::vector<std::string> candidates;
    for (const leaf::SourceSetCandidate& candidate : leaf::ParseSourceSet(test.value))
        candidates.push_back(candidate.url + "|" + candidate.descriptors);
    EXPECT_EQ(test.candidates, candidates);
    // A nullopt from the mapper drops the whole candidate, descriptors included: "a,b.png
    // 1x,gone.png 2x" becomes "x/a,b.png 1x", and a value whose only candidate is dropped maps to
    // "".
    EXPECT_EQ(test.mapped, leaf::MapSourceSet(test.value, [](const std::string& url) -> std::optional<std::string> {
                  if (url.find("gone") != std::string::npos)
                      return std::nullopt;
                  return "x/" + url;
              }));
}

// A comma with no whitespace after it stays in the URL ("a,b.png"), a comma inside a descriptor's
// parentheses does not split it, and blanks and empty commas alone give no candidates.
INSTANTIATE_TEST_SUITE_P(
    Values, SourceSet,
    ::testing::Values(SourceSetCase{"a.png", {"a.png|"}, "x/a.png"},
                      SourceSetCase{" a.png 1x, b.png 2x ", {"a.png|1x", "b.png|2x"}, "x/a.png 1x, x/b.png 2x"},
                      SourceSetCase{"a.png, b.png 480w", {"a.png|", "b.png|480w"}, "x/a.png, x/b.png 480w"},
                      SourceSetCase{"a,b.png 1x,gone.png 2x", {"a,b.png|1x", "gone.png|2x"}, "x/a,b.png 1x"},
                      SourceSetCase{"a.png calc(1px, 2px), b.png", {"a.png|calc(1px, 2px)", "b.png|"},
                                    "x/a.png calc(1px, 2px), x/b.png"},
                      SourceSetCase{"gone.png 1x", {"gone.png|1x"}, ""},
                      SourceSetCase{" , ,", {}, ""}));

}  // namespace
