/*
 * Splits an image source-set value into candidates, each a URL and its descriptors, and writes it
 * back. ParseSourceSet walks the text once; MapSourceSet maps each URL, drops the candidates that
 * map to nothing and joins the rest with ", ".
 */
#include "common/SourceSet.h"
#include "platform/base/AsciiSpace.h"

namespace leaf {
namespace {

std::string Trimmed(std::string_view text) {
    return std::string(TrimAsciiSpace(text));
}

}  // namespace

std::vector<SourceSetCandidate> ParseSourceSet(std::string_view value) {
    std::vector<SourceSetCandidate> candidates;
    size_t at = 0;
    while (at < value.size()) {
        // Spaces and commas between candidates are skipped, so a leading "," or ", ," yields no
        // candidate.
        while (at < value.size() && (IsAsciiSpace(value[at]) || value[at] == ','))
            ++at;
        if (at >= value.size())
            break;
        const size_t start = at;
        // The URL runs to the next space, so it may end in commas.
        while (at < value.size() && !IsAsciiSpace(value[at]))
            ++at;
        std::string_view url = value.substr(start, at - start);
        SourceSetCandidate candidate;
        if (url.ends_with(',')) {
            // "a.png,b.png": the commas end the candidate, which has no descriptors.
            while (!url.empty() && url.back() == ',')
                url.remove_suffix(1);
        } else {
            const size_t descriptorStart = at;
            int depth = 0;
            // The descriptors run to the next comma outside parentheses; a ')' with no '(' before
            // it never drives depth below zero.
            while (at < value.size() && (value[at] != ',' || depth > 0)) {
                if (value[at] == '(')
                    ++depth;
                else if (value[at] == ')' && depth > 0)
                    --depth;
                ++at;
            }
            candidate.descriptors = Trimmed(value.substr(descriptorStart, at - descriptorStart));
        }
        candidate.url = std::string(url);
        if (!candidate.url.empty())
            candidates.push_back(std::move(candidate));
    }
    return candidates;
}

std::string MapSourceSet(std::string_view value,
                         const std::function<std::optional<std::string>(const std::string&)>& map) {
    std::string written;
    for (const SourceSetCandidate& candidate : ParseSourceSet(value)) {
        const std::optional<std::string> url = map(candidate.url);
        // A URL that maps to nullopt or to an empty text drops the whole candidate, descriptors
        // included.
        if (!url || url->empty())
            continue;
        // The separator goes only between kept candidates: "a.png 1x, b.png 2x" with b dropped and
        // a mapped to "x.png" gives "x.png 1x".
        if (!written.empty())
            written += ", ";
        written += *url;
        if (!candidate.descriptors.empty())
            written += ' ' + candidate.descriptors;
    }
    return written;
}

}  // namespace leaf
