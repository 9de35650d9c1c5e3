#pragma once

// The candidates of a "srcset" value (an img's, or a picture's source's): each a URL and
// the descriptors after it ("small.png 1x, large.png 2x"). Both the link walk and the
// writers of pages read every candidate's URL, as a browser may load any of them.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace leaf {

struct SourceSetCandidate {
    std::string url;          // as written (no escapes undone)
    std::string descriptors;  // "2x", "480w" or empty, trimmed
};

// The candidates in order, as HTML reads them: candidates are separated by commas; a URL
// runs to the next white space (commas at its end separate, they are not part of it);
// the descriptors run to the next comma outside parentheses.
std::vector<SourceSetCandidate> ParseSourceSet(std::string_view value);

// The value written again with each candidate's URL given by `map`; a candidate for which
// it answers nullopt is left out. Candidates are joined by ", ".
std::string MapSourceSet(std::string_view value,
                         const std::function<std::optional<std::string>(const std::string&)>& map);

}  // namespace leaf
