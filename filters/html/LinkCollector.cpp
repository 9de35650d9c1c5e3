#include "filters/html/LinkCollector.h"

#include <algorithm>
#include <limits>

#include "common/ContentType.h"
#include "common/LinkEscape.h"
#include "common/SourceSet.h"
#include "common/StyleSheetUrls.h"
#include "common/WideBuffer.h"
#include "platform/base/File.h"
#include "platform/base/TextEncoding.h"

namespace {

// Progress is reported once the scan has moved on by this many bytes.
constexpr LONGLONG kProgressStep = 100;

// The value of a "name=value" item whose name is `prefix` (which ends with '='), as
// 8-bit text; false when the item has another name.
bool ValueOf(const std::u16string& item, std::u16string_view prefix, CString& value) {
    if (!leaf::StartsWithNoCase(std::u16string_view(item), prefix))
        return false;
    value = CString(leaf::Utf16ToUtf8(std::u16string_view(item).substr(prefix.size())));
    return true;
}

// The value of the last item named `prefix`; empty when there is none.
std::u16string LastValueOf(const std::vector<std::u16string>& items, std::u16string_view prefix) {
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        if (leaf::StartsWithNoCase(std::u16string_view(*item), prefix))
            return item->substr(prefix.size());
    }
    return std::u16string();
}

bool EndsWith(std::u16string_view text, std::u16string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Whether a tag's attribute text can hold a link: it spells the name of an attribute
// that names files (in any letter case), or holds a character reference, which could
// spell one once decoded. Most tags of a page (spans, emphasis, list items) hold none and
// need not be cut into items.
bool MayNameFiles(std::u16string_view attributes) {
    static constexpr std::u16string_view kNames[] = {u"src", u"href", u"background", u"poster", u"style"};
    for (size_t i = 0; i < attributes.size(); ++i) {
        const char16_t ch = attributes[i];
        if (ch == '&')
            return true;
        // Setting the 0x20 bit lower-cases an ASCII letter and makes no other
        // character one of the lower-case letters these names start with.
        const char16_t lower = static_cast<char16_t>(ch | 0x20);
        if (lower != 's' && lower != 'h' && lower != 'b' && lower != 'p')
            continue;
        for (std::u16string_view name : kNames)
            if (name.front() == lower && leaf::StartsWithNoCase(attributes.substr(i), name))
                return true;
    }
    return false;
}

// Whether an item is one of the attributes whose values the collector reads.
bool NamesFiles(std::u16string_view item) {
    static constexpr std::u16string_view kPrefixes[] = {u"src=",    u"background=", u"poster=", u"srcset=",
                                                        u"href=",   u"xlink:href=", u"style="};
    for (std::u16string_view prefix : kPrefixes)
        if (leaf::StartsWithNoCase(item, prefix))
            return true;
    return false;
}

}  // namespace

CLinkCollector::CLinkCollector()
    : m_companionRelations{u"file-list", u"edit-time-data", u"ole-object-data", u"original-file", u"main-file",
                           u"preview"} {
    // Only the text of style elements is read character by character.
    SetCharReportStates(stateStyle);
}

CLinkCollector::~CLinkCollector() = default;

void CLinkCollector::Run(const CString& path, std::vector<CString>& targets, CProgressSteps& progress) {
    m_targets = &targets;
    m_progress = &progress;
    m_reported = 0;
    m_styleText.clear();
    ParseFile(path.str());  // a file that cannot be read simply has no links
    AddStyleTargets(m_styleText);  // a style element the file left open
    m_styleText.clear();

    CFileStatus status;
    if (CFile::GetStatus(path.c_str(), status)) {
        const LONGLONG rest = static_cast<LONGLONG>(status.m_size) - m_reported;
        if (rest > 0)
            Report(rest);
    }
    m_targets = nullptr;
    m_progress = nullptr;
}

void CLinkCollector::Report(LONGLONG units) {
    const LONGLONG most = std::numeric_limits<LONG>::max();
    m_reported += units;
    // Units beyond what one step can carry go in several steps.
    while (units > 0) {
        const LONG step = static_cast<LONG>(std::min(units, most));
        m_progress->Add(step);
        units -= step;
    }
}

BOOL CLinkCollector::OnWord(std::u16string_view, WORD, int, int, int, LONGLONG, LONGLONG position) {
    if (position >= m_reported + kProgressStep)
        Report(position - m_reported);
    return TRUE;
}

WORD CLinkCollector::GetRawContentMask() {
    return static_cast<WORD>(CMarkupParserW::GetRawContentMask() & ~stateEmbed);
}

CLinkCollector::String CLinkCollector::FormatRawEndTag(WORD state) {
    return CMarkupParserW::FormatRawEndTag(static_cast<WORD>(state & ~stateEmbed));
}

BOOL CLinkCollector::OnChar(char16_t ch, WORD state, int) {
    // The text of a style element, for the files its rules name.
    if ((state & stateStyle) != 0 && (state & stateInTag) == 0)
        m_styleText.push_back(ch);
    return TRUE;
}

BOOL CLinkCollector::OnTag(std::u16string_view tagName, std::u16string_view attributes, BOOL endTag, int) {
    if (endTag && leaf::EqualsNoCase(tagName, u"style")) {
        AddStyleTargets(m_styleText);
        m_styleText.clear();
    }
    if (endTag || attributes.empty())
        return TRUE;
    // A meta tag is read whole for the generator it may name.
    const bool meta = !m_officeDocument && leaf::EqualsNoCase(tagName, u"meta");
    if (!meta && !MayNameFiles(attributes))
        return TRUE;
    SplitAttributes(attributes, m_items);

    if (meta)
        CheckGenerator(m_items);
    if (m_officeDocument && leaf::EqualsNoCase(tagName, u"link") && IsCompanionLink(m_items))
        return TRUE;

    for (const std::u16string& raw : m_items) {
        // An item without a character reference is as it reads: most (class=, title=, id=)
        // name no file and need no decoded copy.
        if (raw.find(u'&') == std::u16string::npos && !NamesFiles(raw))
            continue;
        // A value is read as a browser reads it: "a&amp;b.html" names the file a&b.html.
        const std::u16string item = DecodeAttributeValue(raw);
        CString value;
        // A local link names its path without the query ("style.css?v=2").
        if (ValueOf(item, u"src=", value) || ValueOf(item, u"background=", value) ||
            ValueOf(item, u"poster=", value)) {
            AddTarget(CString(leaf::WithoutQuery(value.str())));
        } else if (ValueOf(item, u"srcset=", value)) {
            // Every candidate: a reader may show any of them.
            for (const leaf::SourceSetCandidate& candidate : leaf::ParseSourceSet(value.str()))
                AddTarget(CString(leaf::WithoutQuery(candidate.url)));
        } else if (ValueOf(item, u"href=", value) || ValueOf(item, u"xlink:href=", value)) {
            CString path;
            CString fragment;
            SplitFragment(CString(leaf::WithoutQuery(value.str())), path, fragment, FALSE);
            AddTarget(path);
        } else if (ValueOf(item, u"style=", value)) {
            for (const std::string& url : leaf::FindStyleSheetUrls(value.str()))
                AddTarget(CString(url));
        }
    }
    return TRUE;
}

void CLinkCollector::AddStyleTargets(std::u16string_view css) {
    if (css.empty())
        return;
    for (const std::string& url : leaf::FindStyleSheetUrls(leaf::Utf16ToUtf8(css)))
        AddTarget(CString(url));
}

void CLinkCollector::AddTarget(const CString& value) {
    // A path crosses the filter interface as a zero-terminated string: a target ends at
    // its first NUL, so that the filter resolves the path that the host will receive.
    const int nul = value.Find('\0');
    CString target = DecodeUrlEscapes(nul >= 0 ? value.Left(nul) : value);
    target.Trim();
    if (!target.IsEmpty())
        m_targets->push_back(target);
}

void CLinkCollector::CheckGenerator(const std::vector<std::u16string>& items) {
    if (!leaf::EqualsNoCase(LastValueOf(items, u"name="), u"Generator"))
        return;
    const std::u16string content = LastValueOf(items, u"content=");
    if (content.starts_with(u"Microsoft ") && (EndsWith(content, u" 9") || EndsWith(content, u" 10")))
        m_officeDocument = TRUE;
}

bool CLinkCollector::IsCompanionLink(const std::vector<std::u16string>& items) const {
    if (m_companionRelations.count(leaf::ToLowerAscii(LastValueOf(items, u"rel="))) != 0)
        return true;
    return leaf::EqualsNoCase(LastValueOf(items, u"id="), u"shLink");
}
