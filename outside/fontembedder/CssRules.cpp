/*
 * Parses CSS text into rules and declarations, and reduces font declarations to a FontSpec of
 * optional families, weight and italic. ParseCssRules strips comments, then ParseBlockContents
 * walks the top level: it goes down into @media and @supports, keeps @font-face blocks as rules
 * flagged fontFace, and passes every rule body through ParseCssDeclarations. All the scanning
 * helpers treat quoted strings the same way: SkipString steps over each one whole, so quotes,
 * brackets and braces inside strings never count as structure. FontSpecFromDeclarations then reads
 * font-family, font-weight, font-style and the font shorthand in declaration order, so a later
 * declaration overrides an earlier one.
 */
#include "outside/fontembedder/CssRules.h"
#include "platform/base/AsciiSpace.h"

#include <cctype>

namespace fontembed {
namespace {

using leaf::IsAsciiSpace;

// Nested @media blocks deeper than this are passed over.
constexpr int kMaxBlockDepth = 32;

// The position after the string that starts at `pos` (a quote), or the end.
size_t SkipString(std::string_view text, size_t pos) {
    char quote = text[pos];
    for (++pos; pos < text.size(); ++pos) {
        // A backslash steps over the character after it, so an escaped quote does not close the
        // string.
        if (text[pos] == '\\')
            ++pos;
        else if (text[pos] == quote)
            return pos + 1;
    }
    // An unclosed string runs to the end of the text.
    return text.size();
}

std::string StripComments(std::string_view css) {
    std::string out;
    out.reserve(css.size());
    for (size_t pos = 0; pos < css.size();) {
        char c = css[pos];
        if (c == '"' || c == '\'') {
            size_t end = SkipString(css, pos);
            out.append(css.substr(pos, end - pos));
            pos = end;
        } else if (c == '/' && pos + 1 < css.size() && css[pos + 1] == '*') {
            size_t end = css.find("*/", pos + 2);
            pos = end == std::string_view::npos ? css.size() : end + 2;
            out.push_back(' ');
        } else {
            out.push_back(c);
            ++pos;
        }
    }
    return out;
}

// The first of `stops` at bracket depth 0 and outside strings, from `pos`; npos if none.
size_t FindTopLevel(std::string_view text, size_t pos, std::string_view stops) {
    // Only parentheses and brackets raise the depth; braces do not. A stop character inside
    // url(...) or [attr=...] is therefore passed over: with stops ";" in "src:url(a;b);x", the
    // result is 12, the second ';'.
    int depth = 0;
    while (pos < text.size()) {
        char c = text[pos];
        if (c == '"' || c == '\'') {
            pos = SkipString(text, pos);
            continue;
        }
        if (depth == 0 && stops.find(c) != std::string_view::npos)
            return pos;
        if (c == '(' || c == '[')
            ++depth;
        else if ((c == ')' || c == ']') && depth > 0)
            --depth;
        ++pos;
    }
    return std::string_view::npos;
}

// The position of the '}' closing the block whose '{' is at `open`; the end when the
// block is not closed.
size_t FindBlockEnd(std::string_view text, size_t open) {
    // The '{' at `open` takes the depth to 1, so the first '}' that brings it back to 0 is the
    // match, and nested blocks such as @media bodies are skipped whole.
    int depth = 0;
    for (size_t pos = open; pos < text.size();) {
        char c = text[pos];
        if (c == '"' || c == '\'') {
            pos = SkipString(text, pos);
            continue;
        }
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0)
                return pos;
        }
        ++pos;
    }
    return text.size();
}

// Splits at commas outside strings and brackets: "h1, p:is(.a,.b)" gives "h1" and "p:is(.a,.b)".
// Pieces that are empty after trimming, as in "a, ,b", are dropped.
std::vector<std::string> SplitSelectors(std::string_view text) {
    std::vector<std::string> selectors;
    size_t pos = 0;
    // The <= lets the piece after the last comma be read; when a comma ends the text, that piece
    // is empty and dropped.
    while (pos <= text.size()) {
        size_t comma = FindTopLevel(text, pos, ",");
        size_t end = comma == std::string_view::npos ? text.size() : comma;
        std::string_view selector = TrimCss(text.substr(pos, end - pos));
        if (!selector.empty())
            selectors.emplace_back(selector);
        if (comma == std::string_view::npos)
            break;
        pos = comma + 1;
    }
    return selectors;
}

// Appends the rules in `text` to `rules` in source order. Each pass skips filler, finds where the
// prelude ends, then takes the body up to its matching brace.
void ParseBlockContents(std::string_view text, int depth, std::vector<CssRule>& rules) {
    size_t pos = 0;
    while (pos < text.size()) {
        // Stray ';' and '}' are skipped here, so an unbalanced closing brace never becomes part of
        // a selector.
        while (pos < text.size() && (IsAsciiSpace(text[pos]) || text[pos] == ';' || text[pos] == '}'))
            ++pos;
        if (pos >= text.size())
            break;
        // An at-rule may end at ';' (statement form) or at '{'; a selector prelude runs to its
        // '{'. When no such stop is left, the remaining text is dropped.
        size_t stop = FindTopLevel(text, pos, text[pos] == '@' ? "{;" : "{");
        if (stop == std::string_view::npos)
            break;
        if (text[stop] == ';') {  // a statement at-rule (@import, @charset)
            pos = stop + 1;
            continue;
        }
        // For an unclosed block, close is the end of the text, so the body runs to the end and pos
        // moves past it, ending the loop.
        size_t close = FindBlockEnd(text, stop);
        std::string_view prelude = TrimCss(text.substr(pos, stop - pos));
        std::string_view body = text.substr(stop + 1, close - stop - 1);
        pos = close + 1;
        if (prelude.starts_with('@')) {
            // The at-rule name is the run of letters, digits and hyphens after '@', lower-cased:
            // "@MEDIA screen" gives "media".
            size_t nameEnd = 1;
            while (nameEnd < prelude.size() && (std::isalnum(static_cast<unsigned char>(prelude[nameEnd])) ||
                                                prelude[nameEnd] == '-'))
                ++nameEnd;
            std::string name = ToLowerAscii(prelude.substr(1, nameEnd - 1));
            if (name == "font-face") {
                rules.push_back(CssRule{{}, ParseCssDeclarations(body), true});
            } else if ((name == "media" || name == "supports") && depth < kMaxBlockDepth) {
                ParseBlockContents(body, depth + 1, rules);
            }
            continue;
        }
        // A rule with no non-empty selector is dropped.
        std::vector<std::string> selectors = SplitSelectors(prelude);
        if (!selectors.empty())
            rules.push_back(CssRule{std::move(selectors), ParseCssDeclarations(body), false});
    }
}

// An empty token is not all digits, so it is never taken for a weight.
bool IsAllDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// "12px/1.5" and ".8em" are sizes; "700" is a weight; keywords such as "small" match exactly,
// before the digit test.
bool IsFontSizeToken(std::string_view token) {
    static constexpr std::string_view kSizeKeywords[] = {"xx-small", "x-small", "small",   "medium", "large",
                                                         "x-large",  "xx-large", "smaller", "larger"};
    std::string_view size = token.substr(0, token.find('/'));
    for (std::string_view keyword : kSizeKeywords)
        if (size == keyword)
            return true;
    if (size.empty() || !(std::isdigit(static_cast<unsigned char>(size[0])) || size[0] == '.'))
        return false;
    return !IsAllDigits(size);  // a bare number is a weight
}

// The font shorthand: [style] [variant] [weight] size[/line-height] family-list. Values
// it leaves out are reset to normal. A system-font value (no size) declares nothing.
void ApplyFontShorthand(std::string_view value, FontSpec& fontSpec) {
    // Weight and italic are gathered from the tokens before the size and written to fontSpec only
    // once a size is found.
    std::optional<LONG> weight;
    bool italic = false;
    size_t pos = 0;
    // For "italic bold 12px/1.5 Georgia, serif": italic and bold are noted, "12px/1.5" is the size
    // with its line height attached, and the families are read from "Georgia, serif". Tokens such
    // as small-caps or normal pass without effect.
    while (pos < value.size()) {
        while (pos < value.size() && IsAsciiSpace(value[pos]))
            ++pos;
        // A quote before the size means a family came first, so the value is not read as a
        // shorthand and fontSpec stays as it was.
        if (pos >= value.size() || value[pos] == '"' || value[pos] == '\'')
            return;
        size_t end = pos;
        while (end < value.size() && !IsAsciiSpace(value[end]) && value[end] != ',')
            ++end;
        if (end == pos)
            return;  // a comma before any size: not a font shorthand
        std::string token = ToLowerAscii(value.substr(pos, end - pos));
        pos = end;
        if (IsFontSizeToken(token)) {
            while (pos < value.size() && IsAsciiSpace(value[pos]))
                ++pos;
            // A line height written apart, as in "12px / 1.5 Arial", is skipped here: the '/' and
            // the word after it.
            if (token.find('/') == std::string::npos && pos < value.size() && value[pos] == '/') {
                ++pos;  // a line height follows
                while (pos < value.size() && IsAsciiSpace(value[pos]))
                    ++pos;
                while (pos < value.size() && !IsAsciiSpace(value[pos]))
                    ++pos;
            }
            // Families keep their written case; only the tokens were lower-cased.
            fontSpec.families = ParseFontFamilyList(value.substr(pos));
            fontSpec.weight = weight.value_or(kWeightNormal);
            fontSpec.italic = italic;
            return;
        }
        if (token == "italic" || token == "oblique")
            italic = true;
        else if (token == "bold" || token == "bolder" || token == "lighter" || IsAllDigits(token))
            weight = ParseFontWeight(token);
    }
}

}  // namespace

// Only A–Z change; the bytes of UTF-8 sequences pass through as they are.
std::string ToLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The result is a view into the caller's text, so it lives only as long as that text.
std::string_view TrimCss(std::string_view text) {
    while (!text.empty() && IsAsciiSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsAsciiSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The rules returned hold their own copies of selector and declaration text, not views into the
// comment-stripped buffer.
std::vector<CssRule> ParseCssRules(std::string_view css) {
    std::vector<CssRule> rules;
    ParseBlockContents(StripComments(css), 0, rules);
    return rules;
}

// Comments are stripped here as well, because style attribute text reaches this function without
// going through ParseCssRules.
std::vector<CssDeclaration> ParseCssDeclarations(std::string_view text) {
    std::string clean = StripComments(text);
    std::string_view rest = clean;
    std::vector<CssDeclaration> declarations;
    size_t pos = 0;
    while (pos <= rest.size()) {
        // The split is at top-level ';' only, so a ';' inside url(data:...;base64,...) or inside a
        // string stays in the value.
        size_t semicolon = FindTopLevel(rest, pos, ";");
        size_t end = semicolon == std::string_view::npos ? rest.size() : semicolon;
        std::string_view item = rest.substr(pos, end - pos);
        // An item without ':' is skipped, and so is one whose name is empty after trimming. Names
        // are lower-cased; values keep their case.
        size_t colon = item.find(':');
        if (colon != std::string_view::npos) {
            std::string name = ToLowerAscii(TrimCss(item.substr(0, colon)));
            std::string_view value = TrimCss(item.substr(colon + 1));
            // A trailing "!important" in any case, with spaces allowed, is removed: "bold !
            // IMPORTANT" gives "bold". After that, important and ordinary declarations are treated
            // alike.
            size_t bang = value.rfind('!');
            if (bang != std::string_view::npos && ToLowerAscii(TrimCss(value.substr(bang + 1))) == "important")
                value = TrimCss(value.substr(0, bang));
            if (!name.empty())
                declarations.push_back({std::move(name), std::string(value)});
        }
        if (semicolon == std::string_view::npos)
            break;
        pos = semicolon + 1;
    }
    return declarations;
}

// `"Times New Roman", Georgia   Pro, serif` gives Times New Roman, Georgia Pro and serif. Inside
// an unquoted name, runs of whitespace collapse to one space; a quoted name ends at its closing
// quote; a backslash takes the next character literally.
std::vector<std::string> ParseFontFamilyList(std::string_view value) {
    std::vector<std::string> families;
    size_t pos = 0;
    while (pos <= value.size()) {
        size_t comma = FindTopLevel(value, pos, ",");
        size_t end = comma == std::string_view::npos ? value.size() : comma;
        std::string_view item = TrimCss(value.substr(pos, end - pos));
        std::string name;
        bool quoted = !item.empty() && (item[0] == '"' || item[0] == '\'');
        bool pendingSpace = false;
        for (size_t i = quoted ? 1 : 0; i < item.size(); ++i) {
            char c = item[i];
            if (quoted && c == item[0])
                break;
            if (c == '\\' && i + 1 < item.size())
                c = item[++i];
            else if (!quoted && IsAsciiSpace(c)) {
                // A space is queued only after some character, so it is written only when another
                // character follows.
                pendingSpace = !name.empty();
                continue;
            }
            if (pendingSpace)
                name.push_back(' ');
            pendingSpace = false;
            name.push_back(c);
        }
        std::string lower = ToLowerAscii(name);
        // CSS-wide keywords are dropped only when unquoted, so a quoted "inherit" stays a family
        // name. Generic names such as serif are kept.
        bool keyword = !quoted && (lower == "inherit" || lower == "initial" || lower == "unset" ||
                                   lower == "revert" || lower == "default");
        if (!name.empty() && !keyword)
            families.push_back(std::move(name));
        if (comma == std::string_view::npos)
            break;
        pos = comma + 1;
    }
    return families;
}

LONG ParseFontWeight(std::string_view value) {
    std::string lower = ToLowerAscii(TrimCss(value));
    if (lower == "bold" || lower == "bolder")
        return kWeightBold;
    // Bold, bolder and numbers from 600 up give kWeightBold; anything else gives normal. The limit
    // of four digits keeps std::stoi within range, so "12345" counts as normal.
    if (IsAllDigits(lower) && lower.size() <= 4 && std::stoi(lower) >= 600)
        return kWeightBold;
    return kWeightNormal;
}

// Properties that are absent leave their fields unset, which ScanPage reads as "not declared". A
// font shorthand that comes later resets the weight and italic set before it.
FontSpec FontSpecFromDeclarations(const std::vector<CssDeclaration>& declarations) {
    FontSpec fontSpec;
    for (const CssDeclaration& declaration : declarations) {
        if (declaration.name == "font-family") {
            fontSpec.families = ParseFontFamilyList(declaration.value);
        } else if (declaration.name == "font-weight") {
            fontSpec.weight = ParseFontWeight(declaration.value);
        } else if (declaration.name == "font-style") {
            std::string style = ToLowerAscii(declaration.value);
            // "oblique 10deg" counts as italic. "normal" sets italic to false, which still
            // overrides an inherited italic.
            fontSpec.italic = style.starts_with("italic") || style.starts_with("oblique");
        } else if (declaration.name == "font") {
            ApplyFontShorthand(declaration.value, fontSpec);
        }
    }
    return fontSpec;
}

}  // namespace fontembed
