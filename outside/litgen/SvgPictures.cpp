/*
 * Scans SVG text for start tags, skipping comments, CDATA sections, processing instructions and
 * declarations, and finds each stop element without an offset and each path element without d.
 * Insertions are first recorded as positions in the unchanged text and applied only after the
 * scan. A tag left unclosed ends the scan, so nothing after it is completed.
 */
#include "outside/litgen/SvgPictures.h"

#include <string_view>
#include <vector>

#include "platform/base/AsciiSpace.h"

namespace litgen {
namespace {

// Tag names and attribute names end at white space, '/' or '>'.
bool IsNameEnd(char ch) { return leaf::IsAsciiSpace(ch) || ch == '/' || ch == '>'; }

// The end of the markup that starts at `at` with `open` and ends with `close` (one past
// it), or the end of the text.
size_t SkipPast(std::string_view text, size_t at, std::string_view close) {
    const size_t end = text.find(close, at);
    // An unclosed construct runs to the end of the text, so the next search for '<' in the caller
    // finds nothing and the scan stops.
    return end == std::string_view::npos ? text.size() : end + close.size();
}

// Past a declaration ("<!DOCTYPE svg [ ... ]>"): its internal subset may hold '>'.
size_t SkipDeclaration(std::string_view text, size_t at) {
    // Brackets switch the subset flag without nesting: a second '[' keeps it on and the first ']'
    // turns it off.
    for (bool subset = false; at < text.size(); ++at) {
        if (text[at] == '[')
            subset = true;
        else if (text[at] == ']')
            subset = false;
        else if (text[at] == '>' && !subset)
            return at + 1;
    }
    return text.size();
}

}  // namespace

size_t CompleteSvgPicture(std::string& svg) {
    struct Addition {
        size_t at;
        std::string_view text;
    };
    std::vector<Addition> additions;
    const std::string_view text = svg;
    size_t at = 0;
    while ((at = text.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("<!--")) {
            at = SkipPast(text, at + 4, "-->");
            continue;
        }
        if (rest.starts_with("<![CDATA[")) {
            at = SkipPast(text, at + 9, "]]>");
            continue;
        }
        if (rest.starts_with("<?")) {
            at = SkipPast(text, at + 2, "?>");
            continue;
        }
        if (rest.starts_with("<!")) {
            at = SkipDeclaration(text, at + 2);
            continue;
        }
        // An end tag starts with '/', which ends the name at once, so its name is empty and it
        // never gets an addition.
        size_t nameEnd = at + 1;
        while (nameEnd < text.size() && !IsNameEnd(text[nameEnd]))
            ++nameEnd;
        std::string_view name = text.substr(at + 1, nameEnd - at - 1);
        if (name.starts_with("svg:"))
            name.remove_prefix(4);
        // The attribute names of the tag, up to its end (quoted values may hold '>').
        bool hasOffset = false;
        bool hasData = false;
        size_t end = nameEnd;
        while (end < text.size() && text[end] != '>') {
            const char ch = text[end];
            // A quote left open takes the rest of the text, so the tag counts as unclosed and the
            // scan stops below.
            if (ch == '"' || ch == '\'') {
                const size_t close = text.find(ch, end + 1);
                end = close == std::string_view::npos ? text.size() : close + 1;
                continue;
            }
            if (!leaf::IsAsciiSpace(ch) && ch != '/' && ch != '=') {
                size_t wordEnd = end;
                while (wordEnd < text.size() && !IsNameEnd(text[wordEnd]) && text[wordEnd] != '=')
                    ++wordEnd;
                const std::string_view attribute = text.substr(end, wordEnd - end);
                hasOffset = hasOffset || attribute == "offset";
                hasData = hasData || attribute == "d";
                end = wordEnd;
                continue;
            }
            ++end;
        }
        if (end >= text.size())
            break;  // a tag the text does not close: nothing after it is markup
        // For "<stop/>", end is at '>' and the character before it is '/', so the text goes in
        // before the slash: <stop offset="0"/>.
        const size_t insertAt = end > nameEnd && text[end - 1] == '/' ? end - 1 : end;
        if (name == "stop" && !hasOffset)
            additions.push_back({insertAt, " offset=\"0\""});
        else if (name == "path" && !hasData)
            additions.push_back({insertAt, " d=\"\""});
        at = end + 1;
    }
    // Inserting from the last addition to the first keeps every earlier recorded position pointing
    // at the same place.
    for (auto addition = additions.rbegin(); addition != additions.rend(); ++addition)
        svg.insert(addition->at, addition->text);
    return additions.size();
}

}  // namespace litgen
