#include "outside/litgen/XhtmlSerializer.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "common/LinkEscape.h"
#include "common/SourceSet.h"
#include "markup/MarkupTables.h"
#include "outside/litgen/FlatStyleRules.h"
#include "outside/litgen/StyleReferences.h"
#include "outside/litgen/XmlText.h"
#include "platform/base/AsciiSpace.h"
#include "platform/base/CString.h"
#include "platform/base/TextEncoding.h"

using litgen::xhtml::Attribute;
using litgen::xhtml::Content;
using litgen::xhtml::Element;
using litgen::xhtml::Place;

namespace {

// The frames the writer opens itself: the document's parts, and a rule for elements it
// leaves out.
constexpr Element kHtml{"html", Place::Root, Content::Flow, "", "", ""};
constexpr Element kHead{"head", Place::Root, Content::Flow, "", "", ""};
constexpr Element kBody{"body", Place::Root, Content::Flow, "", "", ""};
constexpr Element kLeftOut{"", Place::Special, Content::Empty, "", "", ""};
constexpr Element kLineBreak{"br", Place::Phrasing, Content::Empty, "", "", ""};
// The frames of SVG and MathML elements (the name written is the frame's own).
constexpr Element kForeign{"", Place::Phrasing, Content::Foreign, "", "", ""};

// Whether an attribute name of SVG or MathML can be written: an XML name, with no prefix
// but the two every reader knows (xlink:href, xml:lang).
bool IsForeignAttributeName(std::string_view name) {
    const size_t colon = name.find(':');
    if (colon != std::string_view::npos && name.substr(0, colon) != "xlink" && name.substr(0, colon) != "xml")
        return false;
    const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
    if (local.empty() || !(std::isalpha(static_cast<unsigned char>(local.front())) || local.front() == '_'))
        return false;
    return std::all_of(local.begin(), local.end(), [](char ch) {
        const auto byte = static_cast<unsigned char>(ch);
        return byte < 0x80 && (std::isalnum(byte) || ch == '-' || ch == '_' || ch == '.');
    });
}

// Children of a void element that came with content, and of text-only elements, are
// not elements of their own.
constexpr Element kVoidContent{"", Place::Special, Content::Text, "", "", ""};

// A void element whose content the pages' markup scanner reads as raw text (embed,
// object, applet) takes the rest of its page as text, markup included, when left open. The
// content other void elements come with (an input the page's converter took for a
// container) is markup, which follows the element as every HTML reader puts it.
bool HoldsRawText(std::string_view source) { return leaf::markup::IsRawContentTag(source); }

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n\f") == std::string_view::npos;
}

// White space that stands between elements, kept as white space: a form feed, which XML
// does not allow, becomes a blank.
std::string BlankBetweenElements(std::string_view text) {
    std::string spaces(text);
    std::replace(spaces.begin(), spaces.end(), '\f', ' ');
    return spaces;
}

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string FileStem(const std::string& path) {
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Raw text (style, script) as XML character data: a CDATA section when it holds what
// XML would read as markup.
std::string RawText(const std::string& text, size_t& replaced) {
    std::string safe;
    // Only the characters XML allows: escape and undo the three XML escapes again.
    const std::string escaped = litgen::EscapeXmlText(text, &replaced);
    for (size_t i = 0; i < escaped.size(); ++i) {
        if (escaped.compare(i, 5, "&amp;") == 0) {
            safe += '&';
            i += 4;
        } else if (escaped.compare(i, 4, "&lt;") == 0) {
            safe += '<';
            i += 3;
        } else if (escaped.compare(i, 4, "&gt;") == 0) {
            safe += '>';
            i += 3;
        } else {
            safe += escaped[i];
        }
    }
    if (safe.find_first_of("<&") == std::string::npos)
        return safe;
    std::string section = "<![CDATA[";
    for (size_t at = 0;;) {
        const size_t end = safe.find("]]>", at);
        if (end == std::string::npos) {
            section.append(safe, at);
            break;
        }
        section.append(safe, at, end + 2 - at);
        section += "]]><![CDATA[";
        at = end + 2;
    }
    return section + "]]>";
}

// Marks an attribute that names ids, before its name: "\x01N\x02" for the N-th one
// recorded. Neither byte can stand in the text written (XML does not allow them: text
// and values hold U+FFFD in their place).
constexpr char kReferenceStart = '\x01';
constexpr char kReferenceEnd = '\x02';

// The kind of ids an attribute of an element names, if it names any.
std::optional<CXhtmlSerializer::IdReferenceKind> IdReferenceKindOf(std::string_view element,
                                                                    std::string_view attribute) {
    using Kind = CXhtmlSerializer::IdReferenceKind;
    if (IsOneOf(attribute, {"aria-controls", "aria-describedby", "aria-flowto", "aria-labelledby", "aria-owns"}) ||
        (attribute == "for" && element == "output"))
        return Kind::Elements;
    if (attribute == "aria-activedescendant")
        return Kind::Descendant;
    if (attribute == "for" && element == "label")
        return Kind::Control;
    if (attribute == "list" && element == "input")
        return Kind::DataList;
    if (attribute == "form")
        return Kind::Form;
    if (attribute == "headers" && (element == "td" || element == "th"))
        return Kind::HeaderCells;
    return std::nullopt;
}

std::vector<std::string_view> Tokens(std::string_view text) {
    std::vector<std::string_view> tokens;
    for (size_t at = 0; at < text.size();) {
        const size_t start = text.find_first_not_of(" \t\r\n\f", at);
        if (start == std::string_view::npos)
            break;
        const size_t end = std::min(text.find_first_of(" \t\r\n\f", start), text.size());
        tokens.push_back(text.substr(start, end - start));
        at = end;
    }
    return tokens;
}

// UTF-16 text in UTF-8, written into `out`, whose room is reused from call to call.
void AssignUtf8(std::string& out, std::u16string_view units) {
    out.clear();
    leaf::AppendUtf16AsUtf8(out, units);
}

void LowerAsciiInPlace(std::string& text) {
    for (char& ch : text)
        ch = leaf::AsciiToLower(ch);
}

std::string CommentText(std::u16string_view text, size_t& replaced) {
    std::string comment = litgen::EscapeXmlText(leaf::Utf16ToUtf8(text), &replaced);
    // "--" may not appear in a comment, nor may it end with "-".
    for (size_t at = comment.find("--"); at != std::string::npos; at = comment.find("--", at))
        comment.insert(at + 1, " ");
    if (!comment.empty() && comment.back() == '-')
        comment += ' ';
    return comment;
}

}  // namespace

CXhtmlSerializer::CXhtmlSerializer(std::string documentPath, std::string archivePath, TargetLookup lookup)
    : m_documentPath(std::move(documentPath)), m_archivePath(std::move(archivePath)), m_lookup(std::move(lookup)) {}

CXhtmlSerializer::Level CXhtmlSerializer::CurrentLevel() const {
    if (m_frames.empty())
        return Level::Document;
    const Frame& top = m_frames.back();
    if (top.rule == &kHtml)
        return Level::Html;
    if (top.rule == &kHead)
        return Level::Head;
    return Level::Content;
}

Content CXhtmlSerializer::CurrentContent() const {
    for (auto frame = m_frames.rbegin(); frame != m_frames.rend(); ++frame)
        if (frame->content != Content::Transparent)
            return frame->content;
    return Content::Flow;
}

std::string& CXhtmlSerializer::CurrentBuffer() {
    return m_frames.empty() ? m_body : Buffer(m_frames.back().section);
}

bool CXhtmlSerializer::InsideElement(std::string_view name) const {
    return std::any_of(m_frames.begin(), m_frames.end(),
                       [&](const Frame& frame) { return frame.emitted && frame.rule->name == name; });
}

CXhtmlSerializer::Frame& CXhtmlSerializer::TableFrame() {
    for (auto frame = m_frames.rbegin(); frame != m_frames.rend(); ++frame)
        if (frame->emitted && frame->rule->content == Content::Table)
            return *frame;
    return m_frames.back();
}

bool CXhtmlSerializer::InsideLink() const {
    return std::any_of(m_frames.begin(), m_frames.end(),
                       [](const Frame& frame) { return frame.emitted && frame.rule->name == "a"; });
}

void CXhtmlSerializer::PushFrame(const Element* rule, bool emitted, bool synthetic, size_t owner) {
    Frame frame;
    frame.rule = rule;
    frame.content = rule->content == Content::Empty ? Content::Text : rule->content;
    frame.section = rule->place == Place::Head || rule == &kHead ? Section::Head : Section::Body;
    if (!m_frames.empty() && rule->place != Place::Head && rule != &kHead && rule != &kBody)
        frame.section = m_frames.back().section;
    if (rule == &kBody)
        frame.section = Section::Body;
    frame.owner = owner;
    frame.emitted = emitted;
    frame.synthetic = synthetic;
    frame.heading = rule->name.size() == 2 && rule->name[0] == 'h' && rule->name[1] >= '1' && rule->name[1] <= '6';
    m_frames.push_back(std::move(frame));
}

void CXhtmlSerializer::CloseTop() {
    const Frame frame = std::move(m_frames.back());
    m_frames.pop_back();
    if (frame.descendantCheck != kNoReference)
        m_idReferences[frame.descendantCheck].lastDescendant = m_elementCount;
    if (frame.emitted) {
        std::string& buffer = Buffer(frame.section);
        // Every group of terms needs a definition: a list whose last terms have none (a
        // contents list of terms only) gets an empty one.
        if (frame.content == Content::DefinitionList && frame.termOpen)
            buffer += "<dd></dd>";
        buffer += "</";
        if (frame.foreignName.empty())
            buffer += frame.rule->name;
        else
            buffer += frame.foreignName;
        buffer += '>';
    }
    if (frame.heading && !m_heading.empty())
        m_headingDone = true;
}

void CXhtmlSerializer::EnterBody() {
    PushFrame(&kBody, false, true, m_inputDepth);
    m_sawBody = true;
}

void CXhtmlSerializer::OpenSynthetic(std::string_view name) {
    const Element* rule = litgen::xhtml::FindElement(name);
    std::string& buffer = CurrentBuffer();
    buffer += '<';
    buffer += name;
    buffer += '>';
    PushFrame(rule, true, true, m_inputDepth);
}

const Element* CXhtmlSerializer::Prepare(const Element* rule) {
    for (int guard = 0; guard < 16; ++guard) {
        if (CurrentLevel() != Level::Content) {
            EnterBody();
            continue;
        }
        // A special child after stray content: the wrappers opened for that content end,
        // so that it stands in its proper parent (an li after text in a list). A wrapper
        // that is a proper parent itself (a row group opened for rows) stays.
        if (rule && rule->place == Place::Special && m_frames.back().synthetic &&
            !litgen::xhtml::ListHas(rule->parents, m_frames.back().rule->name)) {
            size_t keep = m_frames.size();
            bool found = false;
            while (keep > 0 && m_frames[keep - 1].synthetic && m_frames[keep - 1].rule != &kBody) {
                --keep;
                if (keep > 0 && litgen::xhtml::ListHas(rule->parents, m_frames[keep - 1].rule->name)) {
                    found = true;
                    break;
                }
            }
            if (found) {
                while (m_frames.size() > keep)
                    CloseTop();
                continue;
            }
        }
        const Frame& top = m_frames.back();
        const std::string_view name = rule ? rule->name : std::string_view();
        switch (CurrentContent()) {
        case Content::Text:
        case Content::Empty:
            return rule ? &kLeftOut : nullptr;
        case Content::List:
            if (name == "li" || name == "script")
                return rule;
            OpenSynthetic("li");
            continue;
        case Content::DefinitionList: {
            // A list opened for stray terms ends where something else than a term or a
            // definition follows them.
            if (top.synthetic && top.rule->name == "dl" && name != "dt" && name != "dd" && name != "script") {
                CloseTop();
                continue;
            }
            if (name == "dt" || name == "div" || name == "script") {
                m_frames.back().sawTerm = m_frames.back().sawTerm || name == "dt";
                if (name == "dt" && m_frames.back().content == Content::DefinitionList)
                    m_frames.back().termOpen = true;
                return rule;
            }
            // A definition needs a term before it: an empty one where the list has none yet.
            if (m_frames.back().content == Content::DefinitionList && !m_frames.back().sawTerm) {
                CurrentBuffer() += "<dt></dt>";
                m_frames.back().sawTerm = true;
            }
            if (m_frames.back().content == Content::DefinitionList)
                m_frames.back().termOpen = false;
            if (name == "dd")
                return rule;
            OpenSynthetic("dd");
            continue;
        }
        case Content::Table: {
            // XHTML holds a table's columns in column groups, and its rows either in row
            // groups or directly, never both: a column gets its group, rows after a row
            // group get one, and a row group after rows leaves its rows to the table.
            Frame& table = TableFrame();
            if (name == "col") {
                OpenSynthetic("colgroup");
                continue;
            }
            if (IsOneOf(name, {"thead", "tbody", "tfoot"})) {
                if (!table.sawRows) {
                    table.sawRowGroups = true;
                    return rule;
                }
                ++m_changes.elements;
                return &kLeftOut;
            }
            if (IsOneOf(name, {"caption", "colgroup", "script"}))
                return rule;
            if (table.sawRowGroups) {
                OpenSynthetic("tbody");
                continue;
            }
            table.sawRows = true;
            if (name == "tr")
                return rule;
            OpenSynthetic("tr");
            continue;
        }
        case Content::RowGroup:
            if (name == "tr" || name == "script")
                return rule;
            OpenSynthetic("tr");
            continue;
        case Content::Row:
            if (name == "td" || name == "th" || name == "script")
                return rule;
            OpenSynthetic("td");
            continue;
        case Content::ColumnGroup:
        case Content::Select:
            if (IsOneOf(name, {"col", "option", "optgroup", "script"}) && rule->place == Place::Special &&
                litgen::xhtml::ListHas(rule->parents, top.rule->name))
                return rule;
            // Anything else ends the column group or the choice list (one this writer
            // opened itself ends without loss).
            if (!top.synthetic)
                ++m_changes.elements;
            CloseTop();
            continue;
        case Content::Flow:
        case Content::Phrasing:
        case Content::Transparent:
        case Content::Foreign:
            break;
        }
        if (rule == nullptr)
            return nullptr;
        const bool phrasingOnly = CurrentContent() == Content::Phrasing;
        if (rule->place == Place::Special) {
            // A frame that is not emitted (a void element's content) names no parent.
            const Frame* parent = &m_frames.back();
            for (auto frame = m_frames.rbegin(); frame != m_frames.rend(); ++frame)
                if (frame->emitted || frame->rule == &kBody) {
                    parent = &*frame;
                    break;
                }
            if (litgen::xhtml::ListHas(rule->parents, parent->rule->name))
                return rule;
            // Terms and definitions outside a definition list (index pages have them)
            // stay terms and definitions in a list of their own.
            if ((name == "dt" || name == "dd") && !phrasingOnly) {
                OpenSynthetic("dl");
                continue;
            }
            ++m_changes.elements;
            if (rule->content == Content::Empty)
                return &kLeftOut;
            const bool block = rule->content == Content::Flow || rule->content == Content::RowGroup ||
                               rule->content == Content::Row;
            return block && !phrasingOnly ? &litgen::xhtml::GenericBlock() : &litgen::xhtml::GenericInline();
        }
        if (rule->place == Place::Flow && phrasingOnly) {
            // A block ends the paragraph it would stand in, as browsers read it.
            if (top.emitted && !top.synthetic && top.rule->name == "p") {
                CloseTop();
                continue;
            }
            ++m_changes.elements;
            return rule->content == Content::Empty ? &kLineBreak : &litgen::xhtml::GenericInline();
        }
        // Nothing interactive may stand inside a link; an area only inside a map.
        if ((IsOneOf(rule->name, {"a", "button", "details", "embed", "iframe", "input", "label", "select", "textarea",
                                  "audio", "video"}) &&
             InsideLink()) ||
            (rule->name == "area" && !InsideElement("map"))) {
            ++m_changes.elements;
            return rule->content == Content::Empty ? &kLeftOut : &litgen::xhtml::GenericInline();
        }
        return rule;
    }
    return rule ? &kLeftOut : nullptr;
}

void CXhtmlSerializer::StartTag(std::string& out, const Element& rule, const std::vector<Attribute>& attributes,
                                bool empty) {
    out += '<';
    out += rule.name;
    const std::string* lang = nullptr;
    for (const auto& [name, value] : attributes)
        if (std::string_view(name) == "lang")
            lang = &value;
    for (const auto& [name, value] : attributes) {
        out += ' ';
        if (const auto kind = IdReferenceKindOf(rule.name, name)) {
            IdReference reference;
            reference.kind = *kind;
            reference.value = value;
            reference.dataName = "data-" + name;
            while (std::any_of(attributes.begin(), attributes.end(),
                               [&](const Attribute& other) { return other.first == reference.dataName; }))
                reference.dataName += '-';
            if (*kind == IdReferenceKind::HeaderCells)
                reference.tables = EnclosingTables();
            reference.element = reference.lastDescendant = m_elementCount;
            if (*kind == IdReferenceKind::Descendant)
                m_pendingDescendantCheck = m_idReferences.size();
            out += kReferenceStart;
            out += std::to_string(m_idReferences.size());
            out += kReferenceEnd;
            m_idReferences.push_back(std::move(reference));
        }
        out += name;
        out += "=\"";
        // xml:lang and lang must agree.
        litgen::AppendEscapedXmlAttribute(out, std::string_view(name) == "xml:lang" && lang && !lang->empty() ? *lang : value,
                                          &m_changes.characters);
        out += '"';
    }
    out += empty ? " />" : ">";
}

std::string CXhtmlSerializer::TagAttributes(const Element& rule, const std::vector<Attribute>& attributes) {
    std::string tag;
    StartTag(tag, rule, attributes, false);
    return tag.substr(rule.name.size() + 1, tag.size() - rule.name.size() - 2);
}

litgen::DirectionDeclarations CXhtmlSerializer::MapStyle(std::string& css) {
    // Without a lookup nothing tells which files the e-book holds: references stay.
    if (m_lookup)
        m_changes.links += litgen::MapStyleReferences(css, m_documentPath, [this](const std::string& path) {
            const TargetInfo found = m_lookup(path);
            litgen::StyleReferenceTarget target;
            target.missing = found.kind == Target::Missing;
            // Written anew where the name or the place it is named from is not as written.
            if (!target.missing && (found.archivePath != path || m_archivePath != m_documentPath))
                target.rewritten = litgen::RelativeHref(m_archivePath, found.archivePath);
            return target;
        });
    const litgen::DirectionDeclarations removed = litgen::RemoveDirectionDeclarations(css);
    litgen::GiveFontSizesTheirUnit(css);  // read in pixels before and after: nothing to report
    m_changes.styleRules += litgen::FlattenStyleRules(css).leftOut;
    return removed;
}

void CXhtmlSerializer::MapStyleAttribute(std::vector<Attribute>& attributes) {
    const auto style = std::find_if(attributes.begin(), attributes.end(), [](const Attribute& attribute) {
        return std::string_view(attribute.first) == "style";
    });
    if (style == attributes.end())
        return;
    const litgen::DirectionDeclarations removed = MapStyle(style->second);
    m_changes.styles += removed.overrides;
    if (IsBlank(style->second))
        attributes.erase(style);
    if (removed.direction.empty())
        return;
    // The direction a style attribute set is the element's own: its dir says it.
    const auto dir = std::find_if(attributes.begin(), attributes.end(),
                                  [](const Attribute& attribute) { return attribute.first == "dir"; });
    if (dir != attributes.end())
        dir->second = removed.direction;
    else
        attributes.emplace_back("dir", removed.direction);
}

void CXhtmlSerializer::WriteForeignPicture(const std::vector<Attribute>& attributes, const std::string& type) {
    ++m_elementCount;
    std::vector<Attribute> kept;
    std::string source;
    std::string alternative;
    for (const auto& [name, value] : attributes) {
        if (name == "src")
            source = value;
        else if (name == "alt")
            alternative = litgen::CollapseWhiteSpace(value);
        else if (name == "id")
            kept.emplace_back(TakeId(value, "object", {}) ? "id" : "data-id", value);  // a place links may name
        else if (IsOneOf(name, {"class", "style", "title", "lang", "xml:lang", "dir", "width", "height"}) ||
                 name.starts_with("data-"))
            kept.emplace_back(name, value);
    }
    kept.insert(kept.begin(), {{"data", source}, {"type", type}});
    if (alternative.empty())
        alternative = litgen::DecodePercent(source.substr(source.rfind('/') == std::string::npos ? 0 : source.rfind('/') + 1));
    StartTag(CurrentBuffer(), *litgen::xhtml::FindElement("object"), kept, false);
    litgen::AppendEscapedXmlText(CurrentBuffer(), alternative, &m_changes.characters);
    CurrentBuffer() += "</object>";
}

CXhtmlSerializer::References CXhtmlSerializer::CheckReferences(const Element& rule, std::vector<Attribute>& attributes) {
    References references;
    MapStyleAttribute(attributes);
    const std::string_view element = rule.name;
    bool turnedOff = false;
    for (auto& [name, value] : attributes) {
        const std::string_view key = name;
        if (key == "srcset") {
            MapSourceSet(name, value);
            continue;
        }
        const bool hyperlink = key == "href" && (element == "a" || element == "area");
        const bool resource = key == "src" || (key == "href" && element == "link") ||
                              (key == "poster" && element == "video") || (key == "data" && element == "object");
        if (!hyperlink && !resource)
            continue;
        const litgen::LinkTarget target = litgen::ResolveLink(value, m_documentPath);
        bool sound = true;
        if (!target.local) {
            // Links out of the book stay; a resource must be inside it (a data: URL is).
            const std::string lower = leaf::ToLowerAscii(value);
            const bool external = lower.find(':') != std::string::npos && !lower.starts_with("file:");
            sound = resource ? lower.starts_with("data:") : external;
            // What a URI may not hold is escaped, so that a checker and a reader take the
            // address; white space around it is no part of it.
            if (sound)
                value = leaf::EscapeUrl(leaf::TrimAsciiSpace(value));
        } else if (target.path.empty()) {
            value = target.hasFragment ? "#" + litgen::EncodeHrefPath(target.fragment) : std::string();
            sound = hyperlink && target.hasFragment;
            if (sound && !target.fragment.empty())
                m_fragmentLinks.push_back({m_documentPath, target.fragment, value});
        } else {
            const TargetInfo found = m_lookup ? m_lookup(target.path) : TargetInfo();
            sound = hyperlink ? found.kind == Target::ContentDocument : found.kind != Target::Missing;
            if (sound) {
                value = litgen::RelativeHref(m_archivePath, found.archivePath);
                if (key == "src" && element == "img")
                    references.foreignPictureType = found.foreignPictureType;
                if (hyperlink && !target.fragment.empty()) {
                    value += "#" + litgen::EncodeHrefPath(target.fragment);
                    m_fragmentLinks.push_back({found.path, target.fragment, value});
                }
                if (hyperlink && element == "a")
                    m_links.push_back({found.path, target.fragment, std::string()});
            }
        }
        if (sound)
            continue;
        ++m_changes.links;
        if (rule.name == "img" || rule.name == "link") {
            references.stands = false;
            return references;
        }
        name = litgen::xhtml::DataAttributeName(name);
        turnedOff = turnedOff || hyperlink;
    }
    // A link without its href may not say where or how it leads.
    if (turnedOff)
        for (auto& [name, value] : attributes)
            if (IsOneOf(name, {"rel", "target", "download", "hreflang", "type", "ping", "media", "referrerpolicy"}))
                name = litgen::xhtml::DataAttributeName(name);
    return references;
}

void CXhtmlSerializer::MapSourceSet(std::string& name, std::string& value) {
    // Each candidate names its item in the book; one the book does not hold, or whose
    // picture readers need not show, is left out. Inline data stays.
    size_t leftOut = 0;
    const std::string mapped = leaf::MapSourceSet(value, [&](const std::string& url) -> std::optional<std::string> {
        const litgen::LinkTarget target = litgen::ResolveLink(url, m_documentPath);
        if (!target.local && leaf::StartsWithNoCase(url, "data:"))
            return url;
        const TargetInfo found =
            target.local && !target.path.empty() && m_lookup ? m_lookup(target.path) : TargetInfo();
        if (found.kind == Target::Missing || !found.foreignPictureType.empty()) {
            ++leftOut;
            return std::nullopt;
        }
        return litgen::RelativeHref(m_archivePath, found.archivePath);
    });
    m_changes.links += leftOut;
    if (mapped.empty())
        name = litgen::xhtml::DataAttributeName(name);  // no candidate left: the set says nothing
    else
        value = mapped;
}

void CXhtmlSerializer::StartHeadElement(const Element& rule, std::string_view sourceName,
                                        std::vector<Attribute>& attributes, bool hasContent) {
    const std::string_view name = rule.name;
    const size_t owner = m_inputDepth + 1;
    const auto attribute = [&](std::string_view key) -> const std::string* {
        for (const auto& [attributeName, value] : attributes)
            if (attributeName == key)
                return &value;
        return nullptr;
    };
    bool written = false;
    if (name == "title") {
        m_sawTitle = true;
        if (hasContent)
            PushFrame(&rule, false, false, owner);
        written = hasContent;
    } else if (name == "meta") {
        const std::string* equiv = attribute("http-equiv");
        if (attribute("charset") || (equiv && leaf::EqualsNoCase(*equiv, "content-type"))) {
            m_keptCharset = true;  // the document is written in UTF-8 and says so
        } else if (attribute("content") && (attribute("name") || equiv)) {
            std::vector<Attribute> kept;
            // A meta of a kind HTML has no http-equiv for is kept by name.
            const bool knownEquiv =
                equiv && (leaf::EqualsNoCase(*equiv, "default-style") || leaf::EqualsNoCase(*equiv, "refresh"));
            for (const Attribute& entry : attributes)
                if (entry.first != "http-equiv")
                    kept.push_back(entry);
                else if (knownEquiv)
                    kept.emplace_back(entry.first, leaf::ToLowerAscii(entry.second));  // spelled as XHTML needs
            if (equiv && !knownEquiv && !attribute("name")) {
                kept.insert(kept.begin(), {"name", leaf::ToLowerAscii(*equiv)});
                ++m_changes.attributes;
            }
            StartTag(m_head, rule, kept, true);
        } else {
            ++m_changes.elements;
        }
    } else if (name == "link") {
        if (attribute("rel") && attribute("href") && CheckReferences(rule, attributes).stands)
            StartTag(m_head, rule, attributes, true);
        else
            ++m_changes.elements;
    } else if (name == "base") {
        // The links of the page are checked against the e-book, not against another base.
        ++m_changes.elements;
    } else {  // style
        StartTag(m_head, rule, attributes, !hasContent);
        if (hasContent)
            PushFrame(&rule, true, false, owner);
        written = hasContent;
    }
    if (hasContent) {
        if (!written)
            PushFrame(&kVoidContent, false, false, owner);
        m_frames.back().section = Section::Head;
        ++m_inputDepth;
    }
}

void CXhtmlSerializer::StartElement(const std::u16string& name, AttributeList attributes, bool hasContent) {
    FlushText();
    const size_t owner = m_inputDepth + 1;
    const auto enter = [&] {
        if (hasContent)
            ++m_inputDepth;
    };
    std::string source;
    AssignUtf8(source, name);
    LowerAsciiInPlace(source);
    std::vector<Attribute>& sourceAttributes = m_sourceAttributes;
    sourceAttributes.resize(attributes.size());
    for (size_t i = 0; i < attributes.size(); ++i) {
        auto& [attributeName, value] = sourceAttributes[i];
        AssignUtf8(attributeName, attributes[i].first);
        LowerAsciiInPlace(attributeName);
        AssignUtf8(value, attributes[i].second);
        if (value.find('&') != std::string::npos)
            value = litgen::DecodeCharacterReferences(value);
    }

    if (InForeignContent()) {
        StartForeignElement(name, attributes, hasContent, m_frames.back().language, false);
        return;
    }
    // Inside text-only elements, tags are no elements.
    if (CurrentLevel() == Level::Content && CurrentContent() == Content::Text) {
        ++m_changes.elements;
        enter();
        return;
    }
    if (litgen::xhtml::IsDiscarded(source)) {
        ++m_changes.elements;
        enter();
        return;
    }
    const Element* rule = litgen::xhtml::FindElement(source);
    if (rule && rule->place == Place::Root) {
        const Level level = CurrentLevel();
        const Element* frame = nullptr;
        if (rule->name == "html" && !m_sawHtml && m_frames.empty()) {
            m_sawHtml = true;
            frame = &kHtml;
            litgen::xhtml::MappedAttributes& mapped = m_mapped;
            litgen::xhtml::MapAttributes(*rule, source, sourceAttributes, {}, mapped);
            m_changes.attributes += mapped.renamed;
            MapStyleAttribute(mapped.attributes);
            m_htmlAttributes = TagAttributes(kHtml, mapped.attributes);
        } else if (rule->name == "head" && (level == Level::Document || level == Level::Html) && !m_sawBody) {
            frame = &kHead;
        } else if (rule->name == "body" && level != Level::Content) {
            frame = &kBody;
            m_sawBody = true;
        } else if (rule->name == "body" && m_frames.back().rule == &kBody && m_bodyAttributes.empty()) {
            frame = &kBody;  // the body after content that came before it
        }
        if (rule->name == "body" && frame && m_bodyAttributes.empty()) {
            litgen::xhtml::MappedAttributes& mapped = m_mapped;
            litgen::xhtml::MapAttributes(*rule, source, sourceAttributes, {}, mapped);
            m_changes.attributes += mapped.renamed;
            m_scripted = m_scripted || mapped.scripted;
            MapStyleAttribute(mapped.attributes);
            m_bodyAttributes = TagAttributes(kBody, mapped.attributes);
        }
        if (frame == nullptr)
            ++m_changes.elements;
        else if (hasContent)
            PushFrame(frame, false, false, owner);
        enter();
        return;
    }
    if (rule && rule->place == Place::Head && !(rule->name == "title" && m_sawTitle)) {
        litgen::xhtml::MappedAttributes& mapped = m_mapped;
            litgen::xhtml::MapAttributes(*rule, source, sourceAttributes, {}, mapped);
        m_changes.attributes += mapped.renamed;
        StartHeadElement(*rule, source, mapped.attributes, hasContent);
        return;
    }
    if (rule == nullptr || rule->name == "title") {
        // An unknown element, or a second title: a div where blocks may stand, else a span.
        ++m_changes.elements;
        Prepare(nullptr);
        rule = CurrentContent() == Content::Phrasing ? &litgen::xhtml::GenericInline() : &litgen::xhtml::GenericBlock();
    }
    const Element* written = Prepare(rule);
    if (written == nullptr || written == &kLeftOut) {
        if (hasContent)
            PushFrame(&kVoidContent, false, false, owner);
        if (hasContent)
            m_frames.back().content = CurrentContent() == Content::Text && m_frames.size() > 1
                                          ? m_frames[m_frames.size() - 2].content
                                          : m_frames.back().content;
        enter();
        return;
    }
    if (written->content == Content::Foreign) {
        StartForeignElement(name, attributes, hasContent, leaf::markup::ForeignRoot(written->name), true);
        return;
    }
    // Some elements' roles depend on the element they stand in (an li's on its list).
    const std::string_view parent = m_frames.empty() ? std::string_view() : m_frames.back().rule->name;
    litgen::xhtml::MappedAttributes& mapped = m_mapped;
    litgen::xhtml::MapAttributes(*written, source, sourceAttributes, parent, mapped);
    const auto has = [&](std::string_view key) {
        return std::any_of(mapped.attributes.begin(), mapped.attributes.end(),
                           [&](const Attribute& attribute) { return attribute.first == key; });
    };
    // Elements that cannot stand without an attribute they lack do the work of a span or div.
    if ((written->name == "map" && !has("name")) || (written->name == "object" && !has("data") && !has("type"))) {
        ++m_changes.elements;
        written = CurrentContent() == Content::Phrasing ? &litgen::xhtml::GenericInline() : &litgen::xhtml::GenericBlock();
        litgen::xhtml::MapAttributes(*written, source, sourceAttributes, parent, mapped);
    }
    m_changes.attributes += mapped.renamed;
    m_scripted = m_scripted || mapped.scripted || written->name == "script";
    const size_t linksBefore = m_links.size();
    const bool pictureless = written->name == "img" && !has("src");
    if (pictureless)
        ++m_changes.links;
    const References references = pictureless ? References{false, {}} : CheckReferences(*written, mapped.attributes);
    if (!references.stands || !references.foreignPictureType.empty()) {
        // A picture that is not in the e-book: its text alternative stands in its place.
        if (references.stands) {
            WriteForeignPicture(mapped.attributes, references.foreignPictureType);
        } else {
            // A picture that is not in the e-book: its text alternative stands in its place.
            std::string alternative;
            for (const auto& [attributeName, value] : mapped.attributes)
                if (attributeName == "alt")
                    alternative = value;
            CurrentBuffer() += "<span>" + litgen::EscapeXmlText(alternative, &m_changes.characters) + "</span>";
        }
        if (hasContent) {
            PushFrame(&kVoidContent, false, false, owner);
            m_frames.back().content = m_frames[m_frames.size() - 2].content;
            m_frames.back().heldByVoid = HoldsRawText(source);
        }
        enter();
        return;
    }
    // An anchor named the old way (<a name="x">) is a place that links point to; readers
    // look for places by id, so it gets the id its name gives when it has none.
    if (written->name == "a") {
        auto& attributes = mapped.attributes;
        const auto named = std::find_if(attributes.begin(), attributes.end(),
                                        [](const auto& attribute) { return attribute.first == "name"; });
        const bool hasId = std::any_of(attributes.begin(), attributes.end(),
                                       [](const auto& attribute) { return attribute.first == "id"; });
        if (named != attributes.end() && !hasId && !m_ids.contains(named->second))
            attributes.emplace_back("id", named->second);
    }
    ++m_elementCount;
    for (auto& [attributeName, value] : mapped.attributes) {
        if (attributeName != "id")
            continue;
        if (!TakeId(value, written->name, mapped.attributes)) {
            attributeName = "data-id";  // an id already taken in this page
            ++m_changes.attributes;
        }
    }
    // HTML inside an SVG foreignObject says its namespace.
    if (!m_frames.empty() && m_frames.back().htmlInside)
        mapped.attributes.insert(mapped.attributes.begin(), {"xmlns", "http://www.w3.org/1999/xhtml"});
    const bool isVoid = written->content == Content::Empty;
    // An iframe holds nothing, but HTML readers need its end tag.
    const bool endTag = isVoid && written->name == "iframe";
    StartTag(CurrentBuffer(), *written, mapped.attributes, isVoid && !endTag);
    if (endTag)
        CurrentBuffer() += "</iframe>";
    if (!isVoid && !hasContent) {
        std::string& buffer = CurrentBuffer();
        buffer += "</";
        buffer += written->name;
        buffer += '>';
    } else if (isVoid && hasContent) {
        // Whatever a void element held follows it.
        const Content parent = CurrentContent();
        PushFrame(&kVoidContent, false, false, owner);
        m_frames.back().content = parent;
        m_frames.back().heldByVoid = HoldsRawText(source);
    } else if (hasContent) {
        // A div in a definition list groups terms and their descriptions.
        const bool group = written->name == "div" && CurrentContent() == Content::DefinitionList;
        PushFrame(written, true, false, owner);
        m_frames.back().link = m_links.size() > linksBefore;
        if (written->name == "table")
            m_frames.back().table = ++m_tableCount;
        m_frames.back().descendantCheck = m_pendingDescendantCheck;
        if (group)
            m_frames.back().content = Content::DefinitionList;
    }
    m_pendingDescendantCheck = kNoReference;
    if (m_links.size() > linksBefore && !(hasContent && !isVoid))
        m_links.pop_back();  // an empty link has no text to show
    enter();
}

bool CXhtmlSerializer::InForeignContent() const {
    return !m_frames.empty() && m_frames.back().language != litgen::xhtml::ForeignLanguage::None &&
           !m_frames.back().htmlInside;
}

void CXhtmlSerializer::StartForeignElement(const std::u16string& name, AttributeList attributes, bool hasContent,
                                           litgen::xhtml::ForeignLanguage language, bool root) {
    using litgen::xhtml::ForeignLanguage;
    using litgen::xhtml::ForeignRule;
    const size_t owner = m_inputDepth + 1;
    const bool svg = language == ForeignLanguage::Svg;
    // The page's converter wrote the names in the case their language writes them.
    const std::string element = root ? std::string(svg ? "svg" : "math") : leaf::Utf16ToUtf8(name);
    const ForeignRule kind = root ? ForeignRule::Element : litgen::xhtml::FindForeignElement(language, element);
    const bool parentHoldsText = !root && m_frames.back().holdsText;
    const auto leaveOut = [&] {
        // An element the language does not have, or one that lacks what it cannot stand
        // without: left out, its content read on.
        ++m_changes.elements;
        if (hasContent) {
            PushFrame(&kForeign, false, false, owner);
            m_frames.back().language = language;
            m_frames.back().holdsText = parentHoldsText;
            ++m_inputDepth;
        }
    };
    if (kind == ForeignRule::Unknown) {
        leaveOut();
        return;
    }
    std::string tag = "<" + element;
    if (root) {
        tag += " xmlns=\"";
        tag += svg ? leaf::markup::kSvgNamespace : leaf::markup::kMathMlNamespace;
        tag += '"';
        if (svg) {
            tag += " xmlns:xlink=\"";
            tag += leaf::markup::kXlinkNamespace;
            tag += '"';
        }
        (svg ? m_svg : m_mathMl) = true;
    }
    std::set<std::string> written;
    for (const auto& [attributeName, attributeValue] : attributes) {
        std::string key = leaf::Utf16ToUtf8(attributeName);
        std::string value = litgen::DecodeCharacterReferences(leaf::Utf16ToUtf8(attributeValue));
        const std::string lower = leaf::ToLowerAscii(key);
        if (lower == "xmlns" || lower.starts_with("xmlns:"))
            continue;  // the namespaces are declared on the root
        if (svg && key == "href")
            key = "xlink:href";  // SVG 1.1 names links with XLink, which every reader reads
        bool kept = IsForeignAttributeName(key) && !lower.starts_with("data-") && !written.contains(key);
        if (kept && (key == "xlink:href" || key == "href"))
            kept = MapForeignReference(element == "a", value);
        if (kept && key == "id")
            kept = m_ids.insert(value).second;  // an id already taken in this page
        if (kept && key == "style") {
            m_changes.styles += MapStyle(value).removed;  // no dir to carry a direction here
            kept = !IsBlank(value);
            if (!kept)
                continue;
        }
        if (!kept) {
            ++m_changes.attributes;
            continue;
        }
        if (lower.starts_with("on"))
            m_scripted = true;
        written.insert(key);
        tag += ' ' + key + "=\"" + litgen::EscapeXmlAttribute(value, &m_changes.characters) + '"';
    }
    // What SVG's schema requires: a gradient stop's offset (0 when left out) and a path's
    // data; a picture or a use without the link that names what it shows goes.
    if (svg && element == "stop" && !written.contains("offset"))
        tag += " offset=\"0\"";
    if (svg && element == "path" && !written.contains("d"))
        tag += " d=\"\"";
    if (svg && (element == "image" || element == "use") && !written.contains("xlink:href")) {
        leaveOut();
        return;
    }
    if (element == "script")
        m_scripted = true;
    if (!hasContent) {
        CurrentBuffer() += tag + " />";
        return;
    }
    CurrentBuffer() += tag + ">";
    PushFrame(&kForeign, true, false, owner);
    Frame& frame = m_frames.back();
    frame.language = language;
    frame.foreignName = element;
    frame.holdsText = kind == ForeignRule::TextElement;
    frame.htmlInside = svg && element == "foreignObject";
    if (frame.htmlInside)
        frame.content = Content::Flow;
    ++m_inputDepth;
}

bool CXhtmlSerializer::MapForeignReference(bool hyperlink, std::string& value) {
    if (value.empty() || value.front() == '#')
        return true;  // a place in this page (a gradient, a symbol)
    std::vector<Attribute> reference{{hyperlink ? "href" : "src", value}};
    const size_t links = m_links.size();
    const References found = CheckReferences(*litgen::xhtml::FindElement(hyperlink ? "a" : "img"), reference);
    m_links.resize(links);  // a diagram's links are not the text of a contents page
    if (!found.stands || reference.front().first.starts_with("data-"))
        return false;
    value = reference.front().second;
    return true;
}

void CXhtmlSerializer::WriteForeignText(const std::string& text) {
    const Frame& top = m_frames.back();
    if (!top.holdsText) {
        // Only white space may stand between the elements of a drawing or a formula.
        if (IsBlank(text))
            CurrentBuffer() += BlankBetweenElements(text);
        else
            ++m_changes.elements;
        return;
    }
    if (top.foreignName == "style") {
        std::string css = text;
        const litgen::DirectionDeclarations removed = MapStyle(css);
        m_changes.styles += removed.rightToLeft + removed.overrides;
        CurrentBuffer() += RawText(css, m_changes.characters);
    } else if (top.foreignName == "script") {
        CurrentBuffer() += RawText(text, m_changes.characters);
    } else {
        WriteContentText(text);
    }
}

void CXhtmlSerializer::WriteText(std::u16string_view text) { m_pendingText += text; }

void CXhtmlSerializer::WriteComment(std::u16string_view text) {
    FlushText();
    if (CurrentLevel() == Level::Content && CurrentContent() == Content::Text)
        return;
    CurrentBuffer() += "<!--" + CommentText(text, m_changes.characters) + "-->";
}

void CXhtmlSerializer::FlushText() {
    if (m_pendingText.empty())
        return;
    AssignUtf8(m_textUtf8, m_pendingText);
    m_pendingText.clear();
    const std::string& text = m_textUtf8;
    const bool blank = IsBlank(text);
    if (InForeignContent()) {
        WriteForeignText(text);
        return;
    }
    if (CurrentLevel() != Level::Content) {
        if (blank)
            return;
    } else {
        const Frame& top = m_frames.back();
        const Content content = CurrentContent();
        if (content == Content::Text) {
            if (top.rule->name == "title")
                m_title += text;
            else if (top.rule->name == "style") {
                std::string css = text;
                const litgen::DirectionDeclarations removed = MapStyle(css);
                m_changes.styles += removed.rightToLeft + removed.overrides;
                Buffer(top.section) += RawText(css, m_changes.characters);
            } else if (top.rule->name == "script")
                Buffer(top.section) += RawText(text, m_changes.characters);
            else if (top.emitted)
                Buffer(top.section) += litgen::EscapeXmlText(text, &m_changes.characters);
            else if (!blank)
                ++m_changes.elements;  // text inside a void element's or meta's content
            return;
        }
        if (blank && content != Content::Flow && content != Content::Phrasing) {
            // White space between elements (a list's items, a table's rows).
            CurrentBuffer() += BlankBetweenElements(text);
            return;
        }
        if (!blank && std::any_of(m_frames.begin(), m_frames.end(), [](const Frame& frame) { return frame.heldByVoid; }))
            ++m_changes.heldText;
    }
    Prepare(nullptr);
    WriteContentText(text);
}

void CXhtmlSerializer::WriteContentText(const std::string& text) {
    litgen::AppendEscapedXmlText(CurrentBuffer(), text, &m_changes.characters);
    for (const Frame& frame : m_frames) {
        if (frame.link && !m_links.empty() && m_links.back().text.size() < 400)
            m_links.back().text += text;
        if (frame.heading && !m_headingDone && m_heading.size() < 400)
            m_heading += text;
    }
}

bool CXhtmlSerializer::EndElement() {
    FlushText();
    if (m_inputDepth == 0)
        return false;
    while (!m_frames.empty() && m_frames.back().owner >= m_inputDepth)
        CloseTop();
    --m_inputDepth;
    return true;
}

bool CXhtmlSerializer::TakeId(const std::string& id, std::string_view element, const std::vector<Attribute>& attributes) {
    if (!m_ids.insert(id).second)
        return false;
    IdOwner& owner = m_idOwners[id];
    owner.element = element;
    owner.number = m_elementCount;
    owner.hiddenInput = element == "input" && std::any_of(attributes.begin(), attributes.end(), [](const Attribute& a) {
                            return a.first == "type" && a.second == "hidden";
                        });
    if (element == "th")
        owner.tables = EnclosingTables();
    return true;
}

std::vector<size_t> CXhtmlSerializer::EnclosingTables() const {
    std::vector<size_t> tables;
    for (const Frame& frame : m_frames)
        if (frame.table != 0)
            tables.push_back(frame.table);
    return tables;
}

bool CXhtmlSerializer::ReferenceHolds(const IdReference& reference) const {
    const std::vector<std::string_view> ids = Tokens(reference.value);
    const bool many = reference.kind == IdReferenceKind::Elements || reference.kind == IdReferenceKind::HeaderCells;
    if (ids.empty() || (!many && ids.size() > 1))
        return false;
    return std::all_of(ids.begin(), ids.end(), [&](std::string_view id) {
        const auto found = m_idOwners.find(std::string(id));
        if (found == m_idOwners.end())
            return false;
        const IdOwner& owner = found->second;
        switch (reference.kind) {
        case IdReferenceKind::Elements:
            return true;
        case IdReferenceKind::Control:
            return IsOneOf(owner.element, {"button", "meter", "output", "progress", "select", "textarea"}) ||
                   (owner.element == "input" && !owner.hiddenInput);
        case IdReferenceKind::DataList:
            return owner.element == "datalist";
        case IdReferenceKind::Form:
            return owner.element == "form";
        case IdReferenceKind::HeaderCells:
            return owner.element == "th" && std::any_of(owner.tables.begin(), owner.tables.end(), [&](size_t table) {
                       return std::find(reference.tables.begin(), reference.tables.end(), table) !=
                              reference.tables.end();
                   });
        case IdReferenceKind::Descendant:
            return owner.number > reference.element && owner.number <= reference.lastDescendant;
        }
        return false;
    });
}

void CXhtmlSerializer::ResolveIdReferences(std::string& text) {
    size_t at = text.find(kReferenceStart);
    if (at == std::string::npos)
        return;
    std::string resolved;
    resolved.reserve(text.size() + 64);
    size_t copied = 0;
    for (; at != std::string::npos; at = text.find(kReferenceStart, at)) {
        // Only StartTag writes the mark (text and values never hold the byte); a mark that
        // does not read as one stays as it is.
        const size_t end = text.find(kReferenceEnd, at);
        size_t index = 0;
        bool mark = end != std::string::npos && end > at + 1 && end - at < 12;
        for (size_t digit = at + 1; mark && digit < end; ++digit) {
            mark = text[digit] >= '0' && text[digit] <= '9';
            index = index * 10 + static_cast<size_t>(text[digit] - '0');
        }
        if (!mark || index >= m_idReferences.size() || text.find('=', end) == std::string::npos) {
            ++at;
            continue;
        }
        const IdReference& reference = m_idReferences[index];
        resolved.append(text, copied, at - copied);
        // The attribute's name follows the mark: a data- attribute keeps the value.
        const size_t nameEnd = text.find('=', end);
        if (!ReferenceHolds(reference)) {
            resolved += reference.dataName;
            ++m_changes.attributes;
        } else {
            resolved.append(text, end + 1, nameEnd - end - 1);
        }
        copied = at = nameEnd;
    }
    resolved.append(text, copied);
    text = std::move(resolved);
}

size_t CXhtmlSerializer::DropFragments(std::string& document, const std::vector<const FragmentLink*>& links) {
    // The href value as the page holds it -> the attribute written instead: a link into
    // its own page keeps its target as data; one into another page opens it.
    std::unordered_map<std::string, std::string> repairs;
    for (const FragmentLink* link : links) {
        const std::string page = link->written.substr(0, link->written.find('#'));
        repairs.emplace(litgen::EscapeXmlAttribute(link->written),
                        page.empty() ? " data-href=\"" + litgen::EscapeXmlAttribute(link->written) + "\""
                                     : " href=\"" + litgen::EscapeXmlAttribute(page) + "\"");
    }
    static constexpr std::string_view kHref = " href=\"";
    std::string repaired;
    size_t copied = 0;
    size_t count = 0;
    for (size_t at = repairs.empty() ? std::string::npos : document.find(kHref); at != std::string::npos;) {
        const size_t valueStart = at + kHref.size();
        const size_t valueEnd = document.find('"', valueStart);
        if (valueEnd == std::string::npos)
            break;
        const auto found = repairs.find(document.substr(valueStart, valueEnd - valueStart));
        if (found != repairs.end()) {
            repaired.append(document, copied, at - copied);
            repaired += found->second;
            copied = valueEnd + 1;
            ++count;
        }
        at = document.find(kHref, valueEnd + 1);
    }
    if (count == 0)
        return 0;
    repaired.append(document, copied, std::string::npos);
    document = std::move(repaired);
    return count;
}

std::string CXhtmlSerializer::Finish() {
    FlushText();
    while (!m_frames.empty())
        CloseTop();
    m_inputDepth = 0;
    // Attributes naming ids: every id is known now.
    for (std::string* text : {&m_head, &m_body, &m_htmlAttributes, &m_bodyAttributes})
        ResolveIdReferences(*text);
    // Links to places this page does not hold.
    std::vector<FragmentLink> others;
    std::vector<const FragmentLink*> broken;
    std::set<std::string> repaired;
    for (const FragmentLink& link : m_fragmentLinks) {
        if (link.path != m_documentPath)
            others.push_back(link);
        else if (!m_ids.contains(link.fragment) && repaired.insert(link.written).second)
            broken.push_back(&link);
    }
    m_changes.links += DropFragments(m_body, broken);
    m_fragmentLinks = std::move(others);
    for (Link& link : m_links)
        link.text = litgen::CollapseWhiteSpace(link.text);
    m_title = litgen::CollapseWhiteSpace(m_title);
    m_heading = litgen::CollapseWhiteSpace(m_heading);
    std::string title = Title();
    if (title.empty())
        title = FileStem(m_documentPath);
    std::string document;
    document.reserve(m_head.size() + m_body.size() + 512);
    document += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n";
    document += "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\"";
    document += m_htmlAttributes;
    document += ">\n<head>\n";
    if (m_keptCharset)
        document += "<meta charset=\"utf-8\" />\n";
    document += "<title>" + litgen::EscapeXmlText(title, &m_changes.characters) + "</title>\n";
    document += m_head;
    if (!m_head.empty())
        document += '\n';
    document += "</head>\n<body";
    document += m_bodyAttributes;
    document += ">";
    document += m_body;
    document += "</body>\n</html>\n";
    std::string().swap(m_head);
    std::string().swap(m_body);
    return document;
}
