/*
 * Works out, from the HTML pages and CSS sheets of a book, which characters each font family needs
 * at each weight and italic setting. AddStyleSheet parses a sheet, records the families its rules
 * name and keeps the rules under a normalised path. ScanPage tokenises a page, gathers the rules
 * of its style elements and of the linked sheets already added, and walks the tags with a stack of
 * open elements, each carrying the FontState its text gets. Entries live in m_usages, with m_index
 * mapping lower-cased family, weight and italic to positions, and @font-face sources go into
 * m_external. Sheets must be added before the pages that link them, because links are looked up
 * only in m_sheets.
 */
#include "outside/fontembedder/FontUsageScanner.h"
#include "platform/base/AsciiSpace.h"

#include <cctype>
#include <cstdint>

#include "markup/ByteOrderMark.h"
#include "platform/base/HexDigit.h"
#include "platform/base/Path.h"
#include "platform/base/TextEncoding.h"

namespace fontembed {
namespace {

using leaf::IsAsciiSpace;

// Elements nested deeper than this take their parent's font without being tracked, so
// a page of unclosed tags costs linear time.
constexpr size_t kMaxOpenElements = 512;

// ':' and '.' are accepted, so names such as "svg:text" or "xml:lang" are read whole.
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' || c == '.';
}

// StartTag and EndTag carry the name, and start tags also carry attributes and the self-closing
// mark. Text and StyleText carry raw text with entities still encoded.
struct HtmlToken {
    enum class Type { StartTag, EndTag, Text, StyleText };
    Type type;
    std::string name;  // lower-cased tag name
    std::map<std::string, std::string> attributes;
    bool selfClosing = false;
    std::string text;
};

// The position of "</name" (any case) from `pos`, or the end.
size_t FindEndTag(std::string_view text, size_t pos, const std::string& name) {
    // The name must be followed by a non-name character or the end of the text: for "style",
    // "</styles>" is passed over and "</STYLE >" matches. With no match, the rest of the text
    // counts as raw content.
    for (size_t at = text.find("</", pos); at != std::string_view::npos; at = text.find("</", at + 2)) {
        if (ToLowerAscii(text.substr(at + 2, name.size())) == name &&
            (at + 2 + name.size() >= text.size() || !IsNameChar(text[at + 2 + name.size()])))
            return at;
    }
    return text.size();
}

// Reads the attributes of a start tag from `pos` up to its '>'; returns the position
// after the '>'.
size_t ReadAttributes(std::string_view text, size_t pos, HtmlToken& token) {
    // Attribute names are lower-cased; values are kept as written, with entities not decoded. A
    // '>' inside a quoted value does not end the tag.
    while (pos < text.size()) {
        char c = text[pos];
        if (c == '>')
            return pos + 1;
        if (IsAsciiSpace(c)) {
            ++pos;
            continue;
        }
        if (c == '/') {
            // A '/' marks the tag self-closing only when it comes straight before '>': "<br/>" is
            // self-closing, "<a / href=x>" is not.
            token.selfClosing = pos + 1 < text.size() && text[pos + 1] == '>';
            ++pos;
            continue;
        }
        size_t nameStart = pos;
        while (pos < text.size() && !IsAsciiSpace(text[pos]) && text[pos] != '=' && text[pos] != '>' && text[pos] != '/')
            ++pos;
        if (pos == nameStart) {
            ++pos;  // a stray '=' or quote
            continue;
        }
        std::string name = ToLowerAscii(text.substr(nameStart, pos - nameStart));
        size_t look = pos;
        while (look < text.size() && IsAsciiSpace(text[look]))
            ++look;
        std::string value;
        // An attribute without '=' gets an empty value, as in "<input disabled>".
        if (look < text.size() && text[look] == '=') {
            pos = look + 1;
            while (pos < text.size() && IsAsciiSpace(text[pos]))
                ++pos;
            if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
                // An unclosed quote takes the rest of the text as the value.
                size_t close = text.find(text[pos], pos + 1);
                if (close == std::string_view::npos)
                    close = text.size();
                value = std::string(text.substr(pos + 1, close - pos - 1));
                pos = close < text.size() ? close + 1 : close;
            } else {
                size_t valueStart = pos;
                while (pos < text.size() && !IsAsciiSpace(text[pos]) && text[pos] != '>')
                    ++pos;
                value = std::string(text.substr(valueStart, pos - valueStart));
            }
        }
        // std::map::emplace keeps the first of duplicate attributes.
        token.attributes.emplace(std::move(name), std::move(value));
    }
    // With no '>', the tag runs to the end of the text.
    return text.size();
}

// Comments, doctypes and processing instructions produce no token. The content of style, script
// and title is not scanned for tags, and only a style's content is kept, as a StyleText token
// after its start tag.
std::vector<HtmlToken> TokenizeHtml(std::string_view text) {
    std::vector<HtmlToken> tokens;
    size_t pos = 0;
    // Consecutive text pieces merge into one Text token, so "a < b" gives one token even though
    // its '<' is handled on its own.
    auto addText = [&](std::string_view piece) {
        if (!tokens.empty() && tokens.back().type == HtmlToken::Type::Text)
            tokens.back().text.append(piece);
        else
            tokens.push_back({HtmlToken::Type::Text, {}, {}, false, std::string(piece)});
    };
    while (pos < text.size()) {
        if (text[pos] != '<') {
            size_t next = text.find('<', pos);
            if (next == std::string_view::npos)
                next = text.size();
            addText(text.substr(pos, next - pos));
            pos = next;
            continue;
        }
        if (text.substr(pos, 4) == "<!--") {
            size_t end = text.find("-->", pos + 4);
            pos = end == std::string_view::npos ? text.size() : end + 3;
            continue;
        }
        char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
        if (next == '!' || next == '?') {
            size_t end = text.find('>', pos);
            pos = end == std::string_view::npos ? text.size() : end + 1;
            continue;
        }
        bool endTag = next == '/';
        size_t nameStart = pos + (endTag ? 2 : 1);
        // A '<' not followed by a letter, or by '/' and a letter, is text.
        if (nameStart >= text.size() || !std::isalpha(static_cast<unsigned char>(text[nameStart]))) {
            addText("<");
            ++pos;
            continue;
        }
        size_t nameEnd = nameStart;
        while (nameEnd < text.size() && IsNameChar(text[nameEnd]))
            ++nameEnd;
        HtmlToken token{endTag ? HtmlToken::Type::EndTag : HtmlToken::Type::StartTag,
                        ToLowerAscii(text.substr(nameStart, nameEnd - nameStart)), {}, false, {}};
        if (endTag) {
            // Anything between an end tag's name and its '>' is ignored.
            size_t end = text.find('>', nameEnd);
            pos = end == std::string_view::npos ? text.size() : end + 1;
        } else {
            pos = ReadAttributes(text, nameEnd, token);
        }
        std::string name = token.name;
        // A self-closing <style/> has no raw content. The text of script and title is skipped, so
        // it counts toward no font.
        bool raw = !endTag && !token.selfClosing && (name == "style" || name == "script" || name == "title");
        tokens.push_back(std::move(token));
        if (raw) {
            size_t end = FindEndTag(text, pos, name);
            if (name == "style")
                tokens.push_back({HtmlToken::Type::StyleText, name, {}, false, std::string(text.substr(pos, end - pos))});
            // pos stops at "</", so the end tag itself is read on the next pass and closes the
            // element.
            pos = end;
        }
    }
    return tokens;
}

// The UTF-8 text goes to UTF-16 and then to code points. The pair D83D DE00 gives 0x10000 + (0x3D
// << 10) + 0x200 = U+1F600. A lone surrogate passes through as its own value, and
// CountsAsCharacter later leaves it out.
std::u32string DecodeText(std::string_view bytes) {
    std::u16string units = leaf::Utf8ToUtf16(bytes);
    std::u32string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        out.push_back(c);
    }
    return out;
}

// Replaces the common character entities and numeric references; others stay as written.
std::u32string DecodeEntities(std::u32string_view text) {
    static const std::map<std::u32string, char32_t> kNamed = {
        {U"amp", U'&'}, {U"lt", U'<'}, {U"gt", U'>'}, {U"quot", U'"'}, {U"apos", U'\''}, {U"nbsp", 0xA0}};
    std::u32string out;
    for (size_t i = 0; i < text.size(); ++i) {
        size_t semicolon = text[i] == U'&' ? text.find(U';', i + 1) : std::u32string_view::npos;
        // A reference is read only when its ';' lies within 10 positions of the '&'. Otherwise, or
        // when the reference cannot be read, the '&' is copied and decoding goes on at the next
        // character.
        if (semicolon == std::u32string_view::npos || semicolon - i > 10) {
            out.push_back(text[i]);
            continue;
        }
        std::u32string_view name = text.substr(i + 1, semicolon - i - 1);
        // "&#65;" and "&#x41;" both give 'A'. A reference with no digits, such as "&#x;", or with
        // a non-digit stays literal. Named references match case-sensitively, so "&AMP;" stays as
        // written.
        if (name.size() > 1 && name[0] == U'#') {
            bool hex = name[1] == U'x' || name[1] == U'X';
            std::uint32_t value = 0;
            bool valid = name.size() > (hex ? 2u : 1u);
            for (size_t k = hex ? 2 : 1; k < name.size() && valid; ++k) {
                const char32_t d = name[k];
                const int digit = hex ? leaf::HexDigitValue(d) : (d >= U'0' && d <= U'9' ? int(d - U'0') : -1);
                valid = digit >= 0;
                value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
                // Checking after every digit keeps value below 0x10FFFF * 16 + 16, so it cannot
                // overflow.
                if (value > 0x10FFFF)
                    valid = false;
            }
            if (valid) {
                out.push_back(static_cast<char32_t>(value));
                i = semicolon;
                continue;
            }
        } else if (auto found = kNamed.find(std::u32string(name)); found != kNamed.end()) {
            out.push_back(found->second);
            i = semicolon;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

// Only characters that need a glyph count. Space, C0 controls, DEL, C1 controls, U+00A0, U+FEFF,
// surrogates and values past U+10FFFF are left out.
bool CountsAsCharacter(char32_t c) {
    return c > 0x20 && !(c >= 0x7F && c <= 0xA0) && c != 0xFEFF && !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF;
}

// The last compound of a selector ("div.note > p.x:first-child" gives "p.x").
std::string_view LastCompound(std::string_view selector) {
    // Combinators inside brackets or parentheses are ignored, so "a:not(p > q)" stays one
    // compound. A trailing combinator gives an empty compound.
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < selector.size(); ++i) {
        char c = selector[i];
        if (c == '[' || c == '(')
            ++depth;
        else if ((c == ']' || c == ')') && depth > 0)
            --depth;
        else if (depth == 0 && (IsAsciiSpace(c) || c == '>' || c == '+' || c == '~'))
            start = i + 1;
    }
    return selector.substr(start);
}

// tag refers to the token's name, so an ElementFacts must not outlive the token it was built from.
struct ElementFacts {
    const std::string& tag;
    std::vector<std::string> classes;
    std::string id;
};

// Only the last compound is compared, so ancestors are not checked: "div p" matches every p.
// Classes and id match case-sensitively, attribute selectors are skipped, and everything from the
// first pseudo-class on is ignored. "P.note.x" gives type "p" after lower-casing and classes note
// and x, which <p class="x note other"> has.
bool SelectorMatches(std::string_view selector, const ElementFacts& element) {
    std::string_view compound = LastCompound(selector);
    if (compound.empty())
        return false;
    std::string tag;
    std::vector<std::string> classes;
    std::string id;
    size_t pos = 0;
    // The type part ends at '.', ':' or any character that is neither a name character nor '*',
    // such as '#' or '['.
    while (pos < compound.size() && (IsNameChar(compound[pos]) || compound[pos] == '*') && compound[pos] != '.' &&
           compound[pos] != ':')
        tag.push_back(compound[pos++]);
    while (pos < compound.size()) {
        char c = compound[pos];
        if (c == '.' || c == '#') {
            size_t end = pos + 1;
            while (end < compound.size() && IsNameChar(compound[end]) && compound[end] != '.' && compound[end] != ':')
                ++end;
            std::string part(compound.substr(pos + 1, end - pos - 1));
            if (c == '.')
                classes.push_back(std::move(part));
            else
                id = std::move(part);
            pos = end;
        } else if (c == '[') {
            size_t end = compound.find(']', pos);
            pos = end == std::string_view::npos ? compound.size() : end + 1;
        } else {
            break;  // a pseudo-class or pseudo-element: ignored
        }
    }
    // An empty or "*" type matches any tag.
    if (!tag.empty() && tag != "*" && ToLowerAscii(tag) != element.tag)
        return false;
    if (!id.empty() && id != element.id)
        return false;
    for (const std::string& wanted : classes) {
        bool found = false;
        for (const std::string& have : element.classes)
            found = found || have == wanted;
        if (!found)
            return false;
    }
    return true;
}

// The class value is split at ASCII whitespace; duplicates are kept.
std::vector<std::string> SplitClasses(const std::string& value) {
    std::vector<std::string> classes;
    size_t pos = 0;
    while (pos < value.size()) {
        while (pos < value.size() && IsAsciiSpace(value[pos]))
            ++pos;
        size_t end = pos;
        while (end < value.size() && !IsAsciiSpace(value[end]))
            ++end;
        if (end > pos)
            classes.emplace_back(value.substr(pos, end - pos));
        pos = end;
    }
    return classes;
}

// Void elements take no content, so ScanPage never keeps them open, even when they are written
// without "/>".
bool IsVoidElement(const std::string& tag) {
    static const std::set<std::string> kVoid = {"area", "base", "br",   "col",   "embed",  "hr",    "img",
                                                "input", "link", "meta", "param", "source", "track", "wbr"};
    return kVoid.count(tag) != 0;
}

// Sheet paths and link targets both go through this, so the same file gives the same key however
// its path was spelled.
std::string SheetKey(const std::string& path) { return leaf::path::LexicallyNormal(leaf::path::Normalize(path)); }

// The style sheet a link names, as a path: relative links are taken from the page's
// folder; a fragment or query is dropped; URLs with a scheme name no file of the book.
std::string LinkedSheetPath(const std::string& pagePath, std::string href) {
    // "a.css?v=2#x" becomes "a.css".
    href = href.substr(0, href.find_first_of("?#"));
    size_t colon = href.find(':');
    if (href.empty() || (colon != std::string::npos && colon < href.find('/')))
        return {};
    return SheetKey(leaf::path::Join(leaf::path::FolderPart(leaf::path::Normalize(pagePath)),
                                     leaf::path::Normalize(href)));
}

}  // namespace

// The families that the sheet's rules name are recorded at once, with no characters yet. The rules
// are kept for pages that link this path, and adding the same path again replaces them.
void CFontUsageScanner::AddStyleSheet(const std::string& path, std::string_view bytes) {
    std::vector<CssRule> rules = ParseCssRules(leaf::markup::SourceTextAsUtf8(bytes));
    RecordRules(rules);
    m_sheets[SheetKey(path)] = std::move(rules);
}

void CFontUsageScanner::ScanPage(const std::string& path, std::string_view bytes) {
    const std::string text = leaf::markup::SourceTextAsUtf8(bytes);
    std::vector<HtmlToken> tokens = TokenizeHtml(text);

    // Rules are gathered in document order, with style blocks and linked sheets interleaved, so
    // when several rules match an element the later one takes effect below.
    std::vector<CssRule> rules;
    for (const HtmlToken& token : tokens) {
        if (token.type == HtmlToken::Type::StyleText) {
            std::vector<CssRule> own = ParseCssRules(token.text);
            // Embedded rules are recorded here; linked sheets were already recorded by
            // AddStyleSheet and are only copied.
            RecordRules(own);
            rules.insert(rules.end(), own.begin(), own.end());
        } else if (token.type == HtmlToken::Type::StartTag && token.name == "link") {
            auto rel = token.attributes.find("rel");
            auto href = token.attributes.find("href");
            // rel is matched in any case and only needs to contain "stylesheet", so "alternate
            // stylesheet" counts too.
            if (rel == token.attributes.end() || href == token.attributes.end() ||
                ToLowerAscii(rel->second).find("stylesheet") == std::string::npos)
                continue;
            auto sheet = m_sheets.find(LinkedSheetPath(path, href->second));
            if (sheet != m_sheets.end())
                rules.insert(rules.end(), sheet->second.begin(), sheet->second.end());
        }
    }
    std::vector<std::pair<CssRule, FontSpec>> fontRules;
    // Only ordinary rules that declare some font property are kept, each paired with its FontSpec
    // so the matching below does not parse it again. rules is not read again after being moved
    // from.
    for (CssRule& rule : rules) {
        FontSpec fontSpec = FontSpecFromDeclarations(rule.declarations);
        if (!rule.fontFace && (fontSpec.families || fontSpec.weight || fontSpec.italic))
            fontRules.emplace_back(std::move(rule), std::move(fontSpec));
    }

    // Only declared fields are overwritten; the others stay as inherited.
    auto apply = [](const FontSpec& fontSpec, FontState& state) {
        if (fontSpec.families)
            state.families = *fontSpec.families;
        if (fontSpec.weight)
            state.weight = *fontSpec.weight;
        if (fontSpec.italic)
            state.italic = *fontSpec.italic;
    };

    std::vector<std::pair<std::string, FontState>> open;
    // Text outside every tracked element takes a default-constructed FontState.
    const FontState base;
    for (const HtmlToken& token : tokens) {
        const FontState& current = open.empty() ? base : open.back().second;
        if (token.type == HtmlToken::Type::Text) {
            AddText(current, DecodeEntities(DecodeText(token.text)));
        } else if (token.type == HtmlToken::Type::EndTag) {
            // An end tag closes the innermost open element of its name and everything opened
            // inside it: with div, p and b open, "</p>" leaves only div. An end tag with no open
            // match is ignored.
            for (size_t i = open.size(); i-- > 0;) {
                if (open[i].first == token.name) {
                    open.resize(i);
                    break;
                }
            }
        } else if (token.type == HtmlToken::Type::StartTag) {
            // Precedence, lowest first: the inherited state, the tag's own bold or italic,
            // matching sheet rules in order, then the face and style attributes.
            FontState state = current;
            const std::string& tag = token.name;
            if (tag == "b" || tag == "strong" || tag == "th" ||
                (tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6'))
                state.weight = kWeightBold;
            if (tag == "i" || tag == "em" || tag == "cite" || tag == "var" || tag == "address")
                state.italic = true;
            auto attribute = [&](const char* name) {
                auto found = token.attributes.find(name);
                return found == token.attributes.end() ? std::string() : found->second;
            };
            ElementFacts facts{tag, SplitClasses(attribute("class")), attribute("id")};
            // One matching selector is enough for a rule; the break keeps the same rule from being
            // applied twice.
            for (const auto& [rule, fontSpec] : fontRules) {
                for (const std::string& selector : rule.selectors) {
                    if (SelectorMatches(selector, facts)) {
                        apply(fontSpec, state);
                        break;
                    }
                }
            }
            FontSpec inlineSpec;
            if (tag == "font" && token.attributes.count("face"))
                inlineSpec.families = ParseFontFamilyList(attribute("face"));
            // Families from the style attribute replace those of a face attribute. Weight and
            // italic are copied even when unset, and apply then leaves such fields alone.
            if (token.attributes.count("style")) {
                FontSpec styleSpec = FontSpecFromDeclarations(ParseCssDeclarations(attribute("style")));
                if (styleSpec.families)
                    inlineSpec.families = styleSpec.families;
                inlineSpec.weight = styleSpec.weight;
                inlineSpec.italic = styleSpec.italic;
            }
            apply(inlineSpec, state);
            // Inline families are recorded even when the element holds no text, just as families
            // named in sheets are.
            if (inlineSpec.families)
                for (const std::string& family : *inlineSpec.families)
                    UsageFor(family, state.weight, state.italic);
            // Self-closing elements, void elements and elements beyond kMaxOpenElements are not
            // pushed, so any text after them takes the parent's state.
            if (!token.selfClosing && !IsVoidElement(tag) && open.size() < kMaxOpenElements)
                open.emplace_back(tag, std::move(state));
        }
    }
}

// Every family a rule declares is registered at the rule's weight and italic, or normal and
// upright when these are not given, so it is listed even when no text uses it. A rule with no
// font-family, or an empty one, is skipped.
void CFontUsageScanner::RecordRules(const std::vector<CssRule>& rules) {
    for (const CssRule& rule : rules) {
        FontSpec fontSpec = FontSpecFromDeclarations(rule.declarations);
        if (!fontSpec.families || fontSpec.families->empty())
            continue;
        LONG weight = fontSpec.weight.value_or(kWeightNormal);
        bool italic = fontSpec.italic.value_or(false);
        if (!rule.fontFace) {
            for (const std::string& family : *fontSpec.families)
                UsageFor(family, weight, italic);
            continue;
        }
        // @font-face: the family it declares comes from its own source.
        std::string url;
        // For @font-face, the first url(...) of the src value is taken, with one pair of matching
        // quotes removed: `url("f/A.woff2") format("woff2")` gives f/A.woff2. With several src
        // declarations, the last one that holds "url(" wins.
        for (const CssDeclaration& declaration : rule.declarations) {
            if (declaration.name != "src")
                continue;
            size_t start = ToLowerAscii(declaration.value).find("url(");
            if (start == std::string::npos)
                continue;
            size_t end = declaration.value.find(')', start);
            std::string_view inner = TrimCss(std::string_view(declaration.value).substr(start + 4, end - start - 4));
            if (inner.size() >= 2 && (inner.front() == '"' || inner.front() == '\'') && inner.back() == inner.front())
                inner = inner.substr(1, inner.size() - 2);
            url = std::string(inner);
        }
        if (!url.empty())
            m_external[ToLowerAscii(fontSpec.families->front())] = url;
        UsageFor(fontSpec.families->front(), weight, italic);
    }
}

// Matches the family without regard to ASCII case and keeps the first spelling seen for display.
// The reference points into m_usages and stays valid only until the next entry is created.
FontUsage& CFontUsageScanner::UsageFor(const std::string& family, LONG weight, bool italic) {
    UsageKey key{ToLowerAscii(family), weight, italic};
    auto [found, inserted] = m_index.emplace(key, m_usages.size());
    if (inserted)
        m_usages.push_back(FontUsage{family, weight, italic, {}, {}});
    return m_usages[found->second];
}

// Each family in the list receives the characters, fallbacks and generic names included.
void CFontUsageScanner::AddText(const FontState& state, std::u32string_view text) {
    if (state.families.empty())
        return;
    // Every entry is made before pointers are taken: making one may move the others.
    for (const std::string& family : state.families)
        UsageFor(family, state.weight, state.italic);
    std::vector<FontUsage*> targets;
    for (const std::string& family : state.families)
        targets.push_back(&UsageFor(family, state.weight, state.italic));
    for (char32_t c : text)
        if (CountsAsCharacter(c))
            for (FontUsage* usage : targets)
                usage->characters.insert(c);
}

// Returns copies. Each listed entry of a family gets that family's external URL. If Georgia normal
// has text and Georgia bold is only named in a sheet, the bold entry is left out; a family that no
// text uses keeps all its entries.
std::vector<FontUsage> CFontUsageScanner::Usages() const {
    // A family that some text uses is listed with the weights and styles that text has;
    // the other combinations the sheets mention are left out, since nothing needs them.
    std::set<std::string> familiesWithText;
    for (const FontUsage& usage : m_usages)
        if (!usage.characters.empty())
            familiesWithText.insert(ToLowerAscii(usage.family));
    std::vector<FontUsage> result;
    for (const FontUsage& usage : m_usages) {
        std::string key = ToLowerAscii(usage.family);
        if (usage.characters.empty() && familiesWithText.count(key))
            continue;
        result.push_back(usage);
        if (auto external = m_external.find(key); external != m_external.end())
            result.back().externalUrl = external->second;
    }
    return result;
}

}  // namespace fontembed
