/*
 * Turns the package's start, text and end events into the manifest's lists. A stack of the open
 * elements' lower-cased local names lets each child count only directly inside its expected
 * parent: elements with content push a name that OnEndElement pops, and empty ones push nothing.
 * Inside a metadata section, any other element becomes a record whose text is gathered until the
 * stack shrinks back to the depth it opened at. Attribute values are decoded as they arrive.
 */
#include "outside/litgen/PackageManifest.h"

#include "outside/litgen/XmlText.h"
#include "platform/base/CString.h"
#include "platform/base/HexDigit.h"
#include "platform/base/TextEncoding.h"

namespace {

// The local name, lower-cased: "opf:item" and "ITEM" are both "item".
std::string LocalName(const std::u16string& name) {
    std::string text = leaf::ToLowerAscii(leaf::Utf16ToUtf8(name));
    // Only the text after the last colon counts: "a:b:ITEM" gives "item"; a name with no colon is
    // kept whole.
    size_t colon = text.rfind(':');
    return colon == std::string::npos ? text : text.substr(colon + 1);
}

}  // namespace

std::string CPackageManifest::AttributeKey(const std::string& name) {
    // This is case-sensitive, but record attribute names arrive lower-cased, so "OPF:role" is
    // already "opf:role" and becomes "role".
    return name.starts_with("opf:") ? name.substr(4) : name;
}

std::string CPackageManifest::Record::Attribute(const std::string& key) const {
    // The first match wins when two names share a key, as "role" and "opf:role" do.
    for (const auto& [name, value] : attributes)
        if (AttributeKey(name) == key)
            return value;
    return {};
}

bool CPackageManifest::Inside(const char* name) const {
    // Only the innermost open element counts, so an item nested one level deeper inside the
    // manifest is not taken.
    return !m_open.empty() && m_open.back() == name;
}

void CPackageManifest::OnStartElement(const std::u16string& name,
                                      std::span<const std::pair<std::u16string, std::u16string>> attributes,
                                      bool hasContent) {
    const std::string local = LocalName(name);
    std::vector<std::pair<std::string, std::string>> values;
    for (const auto& [attributeName, value] : attributes)
        values.emplace_back(leaf::ToLowerAscii(leaf::Utf16ToUtf8(attributeName)),
                            DecodeReferences(leaf::Utf16ToUtf8(value)));
    // A missing attribute gives an empty value, so an item without an id is still kept, with an
    // empty id.
    const auto get = [&](const char* key) {
        for (const auto& [attributeName, value] : values)
            if (attributeName == key)
                return value;
        return std::string();
    };

    // While a record is open, nested elements add no entries of any kind, but they still push
    // their names below, so the record's end depth stays right.
    if (m_inRecord) {
        // An element inside a record's text: its text still belongs to the record.
    } else if (local == "package") {
        m_sawPackage = true;
        m_uniqueIdentifier = get("unique-identifier");
    } else if (local == "item" && Inside("manifest")) {
        m_items.push_back({get("id"), DecodePercent(get("href")), get("media-type")});
    } else if (local == "itemref" && Inside("spine")) {
        m_spine.push_back(get("idref"));
    } else if (local == "tour" && Inside("tours")) {
        m_tours.push_back({get("id"), get("title"), {}});
    } else if (local == "site" && Inside("tour") && !m_tours.empty()) {
        m_tours.back().sites.push_back({get("title"), get("href")});
    } else if (local == "reference" && Inside("guide")) {
        m_guide.push_back({get("type"), get("title"), get("href")});
    } else if (local == "meta" && Inside("x-metadata")) {
        m_metas.push_back({get("name"), get("content")});
    } else if (Inside("dc-metadata") || Inside("x-metadata") || Inside("metadata")) {
        // A section nested inside another section, such as dc-metadata inside metadata, is not
        // itself a record.
        if (local != "dc-metadata" && local != "x-metadata") {
            // The record keeps the element's name as written, not lower-cased.
            m_records.push_back({leaf::Utf16ToUtf8(name), std::move(values), std::string()});
            if (hasContent) {
                m_inRecord = true;
                // The name is not pushed yet, so the record closes when the pop in OnEndElement
                // brings the stack back to this size.
                m_recordDepth = m_open.size();
                m_recordText.clear();
            }
        }
    }
    // An empty element gets no end event, so pushing it would leave the stack one too deep.
    if (hasContent)
        m_open.push_back(local);
}

void CPackageManifest::OnText(std::u16string_view text) {
    if (m_inRecord)
        m_recordText += text;
}

void CPackageManifest::OnEndElement() {
    // Surplus end events are ignored.
    if (m_open.empty())
        return;
    m_open.pop_back();
    if (m_inRecord && m_open.size() == m_recordDepth) {
        m_inRecord = false;
        // Text of nested elements is included, then white space is collapsed.
        m_records.back().value = litgen::CollapseWhiteSpace(leaf::Utf16ToUtf8(m_recordText));
        m_recordText.clear();
    }
}

std::string CPackageManifest::DecodeReferences(const std::string& value) {
    return litgen::DecodeCharacterReferences(value);
}

std::string CPackageManifest::DecodePercent(const std::string& value) {
    std::string text;
    for (size_t i = 0; i < value.size(); ++i) {
        // Needs two characters after the '%'; a '%' near the end, or one followed by non-hex
        // digits, is copied as it is.
        if (value[i] == '%' && i + 2 < value.size()) {
            int high = leaf::HexDigitValue(value[i + 1]);
            int low = leaf::HexDigitValue(value[i + 2]);
            if (high >= 0 && low >= 0 && (high | low) != 0) {
                // "%2F" gives 2*16+15 = 47, '/'; "%00" fails the test above and stays as three
                // characters.
                text += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        text += value[i];
    }
    return text;
}
