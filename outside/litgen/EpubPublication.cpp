/*
 * Builds everything an EPUB container holds besides the items: the package document, the
 * navigation document and the NCX, all made once in the constructor and then only read. The
 * constructor first indexes the items by href, ignoring letter case (m_byHref, searched by Find),
 * and picks free names for the navigation document and NCX. It then picks manifest ids, the cover
 * picture, the spine and the guide with its landmarks. Next it gets the metadata and the
 * navigation entries, and finally writes the package document as one string. Items are known by
 * their positions in the items vector throughout, so ids, cover and spine are parallel indexes
 * into it.
 */
#include "outside/litgen/EpubPublication.h"

#include <algorithm>
#include <string_view>

#include "outside/litgen/ArchiveNames.h"
#include "outside/litgen/EpubMediaTypes.h"
#include "outside/litgen/EpubMetadata.h"
#include "outside/litgen/XmlText.h"
#include "platform/base/CString.h"

namespace {

// Maps a guide reference type to the epub:type of its landmark. Two guide types ("text" and
// "other.ms-firstpage") share "bodymatter", so whichever of them comes first in the guide gives
// that landmark.
struct LandmarkType {
    const char* guideType;
    const char* epubType;
};

// The guide types that have a landmark of their own.
constexpr LandmarkType kLandmarkTypes[] = {
    {"toc", "toc"},
    {"cover", "cover"},
    {"title-page", "titlepage"},
    {"copyright-page", "copyright-page"},
    {"text", "bodymatter"},
    {"other.ms-firstpage", "bodymatter"},
    {"preface", "preface"},
    {"foreword", "foreword"},
    {"acknowledgements", "acknowledgments"},
    {"dedication", "dedication"},
    {"epigraph", "epigraph"},
    {"glossary", "glossary"},
    {"bibliography", "bibliography"},
    {"index", "index"},
    {"colophon", "colophon"},
    {"loi", "loi"},
    {"lot", "lot"},
};

// Gives a leading space and an escaped, double-quoted value, so calls can be chained after an
// element name: Attribute("id", "a&b") gives ` id="a&amp;b"` if the escaper uses entities.
std::string Attribute(const std::string& name, const std::string& value) {
    return " " + name + "=\"" + litgen::EscapeXmlAttribute(value) + "\"";
}

// These overloads let the comparator in Find take an item pointer or the searched string on either
// side, as std::equal_range calls it both ways round.
std::string_view HrefOf(const CEBookItem* item) { return item->href; }
std::string_view HrefOf(const std::string& href) { return href; }

// The last path segment without its extension: "text/ch1.html" gives "ch1", and "text/.notes"
// stays ".notes" because a dot at position 0 is not taken as an extension.
std::string FileStem(const std::string& path) {
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

// A function-local static, so the list is built on first use and shared by every call.
const std::vector<std::string>& CEpubPublication::CoverTypes() {
    static const std::vector<std::string> types = {"other.ms-coverimage-standard", "other.ms-coverimage"};
    return types;
}

const CEBookItem* CEpubPublication::GuideItem(const CPackageManifest::Reference& reference,
                                              std::string& fragment) const {
    // Resolves against an empty base, so the href is taken from the archive root. The fragment is
    // set even when no item is found and nullptr is returned.
    const litgen::LinkTarget target = litgen::ResolveLink(reference.href, "");
    fragment = target.fragment;
    return target.path.empty() ? nullptr : Find(target.path);
}

const CEBookItem* CEpubPublication::Find(const std::string& path) const {
    // Correct only because m_byHref was sorted with this same case-insensitive order. For
    // "Text/A.html" with items "text/a.html" and "Text/A.html", the range holds both and the exact
    // spelling wins; with only "text/a.html" that one is returned.
    const auto [first, last] =
        std::equal_range(m_byHref.begin(), m_byHref.end(), path, [](const auto& a, const auto& b) {
            return leaf::CompareNoCase(HrefOf(a), HrefOf(b)) < 0;
        });
    if (first == last)
        return nullptr;
    const auto exact = std::find_if(first, last, [&path](const CEBookItem* item) { return item->href == path; });
    return exact != last ? *exact : *first;
}

bool CEpubPublication::NameTaken(const std::string& name) const {
    // While the constructor picks the navigation name, m_navigationName is still empty and is
    // skipped; once set, it keeps the NCX from taking the same name.
    if (leaf::EqualsNoCase(name, m_input.packageDocumentName) || leaf::EqualsNoCase(name, "mimetype") ||
        (!m_navigationName.empty() && leaf::EqualsNoCase(name, m_navigationName)))
        return true;
    return std::any_of(m_input.items->begin(), m_input.items->end(),
                       [&name](const auto& item) { return leaf::EqualsNoCase(name, item->archiveName); });
}

std::string CEpubPublication::FreeName(const std::string& name) const {
    std::string free = name;
    // The first retry uses number 2, and numbering goes on until NameTaken rejects none.
    for (int number = 2; NameTaken(free); ++number)
        free = litgen::NumberedName(name, number);
    return free;
}

bool CEpubPublication::MakeEntry(const std::string& title, const std::string& path, const std::string& fragment,
                                 litgen::NavigationEntry& entry) const {
    const CEBookItem* item = Find(path);
    // Only pages can be navigation targets; a link to a style sheet or picture gives no entry.
    if (item == nullptr || item->kind != CEBookItem::Kind::Html)
        return false;
    entry.title = litgen::CollapseWhiteSpace(title);
    // Title order: the link's own text with white space collapsed, else the page title, else the
    // file stem ("ch1" for "text/ch1.html").
    if (entry.title.empty())
        entry.title = item->title.empty() ? FileStem(item->href) : item->title;
    entry.href = litgen::EncodeHrefPath(item->archiveName);
    // A fragment the page does not hold would lead nowhere: the entry opens the page.
    if (!fragment.empty() && item->ids.contains(fragment))
        entry.href += "#" + litgen::EncodeHrefPath(fragment);
    return true;
}

std::vector<litgen::NavigationEntry> CEpubPublication::TourEntries() const {
    const CPackageManifest& package = *m_input.package;
    if (package.Tours().empty())
        return {};
    // The chapter tour the metadata names, else the first tour.
    std::string tourId;
    // Each matching meta overwrites tourId, so the last "ms-chaptertour" meta wins.
    for (const auto& meta : package.Metas())
        if (meta.name == "ms-chaptertour")
            tourId = meta.content;
    const CPackageManifest::Tour* tour = &package.Tours().front();
    // Likewise the last tour with that id wins; an id that no tour has leaves the first tour.
    for (const auto& candidate : package.Tours())
        if (!tourId.empty() && candidate.id == tourId)
            tour = &candidate;
    // Sites are written as the table-of-contents page wrote its links: relative to it.
    std::string base;
    // The last "toc" reference gives the base; its fragment is dropped, as only the page path
    // matters.
    for (const auto& reference : package.Guide())
        if (reference.type == "toc")
            base = litgen::ResolveLink(reference.href, "").path;
    std::vector<litgen::NavigationEntry> entries;
    for (const auto& site : tour->sites) {
        litgen::NavigationEntry entry;
        // Each site is tried relative to the table-of-contents page, then from the archive root. A
        // fragment-only link (empty path) stays on the page it is resolved from. A site that
        // neither way makes a page entry is left out.
        for (const std::string& from : {base, std::string()}) {
            const litgen::LinkTarget target = litgen::ResolveLink(site.href, from);
            if (target.local && MakeEntry(site.title, target.path.empty() ? from : target.path, target.fragment, entry)) {
                entries.push_back(entry);
                break;
            }
        }
    }
    return entries;
}

std::vector<litgen::NavigationEntry> CEpubPublication::TocPageEntries() const {
    std::vector<litgen::NavigationEntry> entries;
    for (const auto& item : *m_input.items) {
        for (const auto& link : item->links) {
            litgen::NavigationEntry entry;
            // Only a repeat of the entry just before is dropped; the same href further on is kept.
            if (MakeEntry(link.text, link.path, link.fragment, entry) &&
                (entries.empty() || entries.back().href != entry.href))
                entries.push_back(entry);
        }
    }
    return entries;
}

std::vector<litgen::NavigationEntry> CEpubPublication::ReadingOrderEntries(const std::vector<size_t>& spine) const {
    std::vector<litgen::NavigationEntry> entries;
    for (const size_t index : spine) {
        const CEBookItem* item = (*m_input.items)[index].get();
        litgen::NavigationEntry entry;
        if (MakeEntry(item->title, item->href, "", entry))
            entries.push_back(entry);
    }
    return entries;
}

CEpubPublication::CEpubPublication(const Input& input) : m_input(input) {
    const CPackageManifest& package = *input.package;
    const auto& items = *input.items;
    // Below, items are known by their positions in `items`: the package document of a
    // book of many pages needs no tree of them.
    m_byHref.reserve(items.size());
    for (const auto& item : items)
        m_byHref.push_back(item.get());
    // A stable sort keeps items whose hrefs differ only in letter case in their original order,
    // which Find relies on when no spelling matches exactly.
    std::stable_sort(m_byHref.begin(), m_byHref.end(), [](const CEBookItem* a, const CEBookItem* b) {
        return leaf::CompareNoCase(a->href, b->href) < 0;
    });
    // The navigation name must be set before the NCX name is chosen, so that NameTaken can keep
    // the two apart.
    m_navigationName = FreeName("nav.xhtml");
    m_ncxName = FreeName("toc.ncx");

    // Manifest ids: the package's own where they are XML ids and unique (the first item of
    // an id keeps it), else "item-<n>" with the first n that no item's own id takes.
    std::vector<std::string> ids(items.size());
    std::vector<size_t> ownIds;
    for (size_t index = 0; index < items.size(); ++index) {
        const std::string& id = items[index]->id;
        // "nav" and "ncx" are excluded because the package document writes its own navigation and
        // NCX items under those ids.
        if (litgen::IsXmlId(id) && id != "nav" && id != "ncx")
            ownIds.push_back(index);
    }
    // Stable, so among items sharing an id the earliest keeps it and the later ones get generated
    // ids.
    std::stable_sort(ownIds.begin(), ownIds.end(),
                     [&items](size_t a, size_t b) { return items[a]->id < items[b]->id; });
    std::vector<std::string_view> taken;
    // Only the first of each run of equal ids is pushed, and the runs come in id order. That
    // leaves taken sorted and free of repeats, which the binary_search below needs; its views
    // point into the items' own id strings.
    for (size_t at = 0; at < ownIds.size(); ++at)
        if (at == 0 || items[ownIds[at]]->id != items[ownIds[at - 1]]->id) {
            ids[ownIds[at]] = items[ownIds[at]]->id;
            taken.push_back(items[ownIds[at]]->id);
        }
    // The swap frees the vector's memory now rather than at the end of the constructor.
    std::vector<size_t>().swap(ownIds);
    int number = 0;
    for (size_t index = 0; index < items.size(); ++index) {
        if (!ids[index].empty())
            continue;
        std::string id;
        // The counter is shared by all items and never reset. If an item already has "item-1", the
        // first item without an id gets "item-2" and the next "item-3".
        do
            id = "item-" + std::to_string(++number);
        while (std::binary_search(taken.begin(), taken.end(), std::string_view(id)));
        ids[index] = std::move(id);
    }
    std::vector<std::string_view>().swap(taken);

    // The cover picture.
    size_t cover = items.size();
    // The cover types form the outer loop, so a reference of the preferred type wins over an
    // earlier reference of the other type.
    for (const std::string& type : CoverTypes())
        for (const auto& reference : package.Guide())
            if (cover == items.size() && reference.type == type) {
                std::string fragment;
                // The item comes from m_byHref, which holds pointers into items, so the find_if
                // below always finds its position.
                const CEBookItem* item = GuideItem(reference, fragment);
                // Only a picture every reader shows may be the cover image.
                if (item && item->kind == CEBookItem::Kind::Binary && item->epubMediaType.starts_with("image/") &&
                    litgen::IsCoreMediaType(item->epubMediaType))
                    cover = static_cast<size_t>(std::find_if(items.begin(), items.end(),
                                                             [item](const auto& each) { return each.get() == item; }) -
                                                items.begin());
            }

    // The reading order: the package's pages, then every other page, out of the linear order.
    // Each reference takes the first page of that id that the reading order does not hold
    // yet; the pages of each id are found by name, not by a search of every item.
    std::vector<size_t> pagesById;  // the pages in the order of their ids, pages of one id in order
    // Only pages may be in the spine; spine ids that name a style sheet or picture are dropped.
    for (size_t index = 0; index < items.size(); ++index)
        if (items[index]->kind == CEBookItem::Kind::Html)
            pagesById.push_back(index);
    std::stable_sort(pagesById.begin(), pagesById.end(),
                     [&items](size_t a, size_t b) { return items[a]->id < items[b]->id; });
    // A counter is kept only at the first position of each id's run of pages. Pages "a" at
    // positions 4 and 5 with spine refs "a", "a", "a" take 4, then 5. The third finds position 6
    // outside the run and is dropped.
    std::vector<size_t> takenOfId(pagesById.size(), 0);  // at the first page of each id: how many are taken
    std::vector<size_t> spine;
    std::vector<bool> inSpine(items.size(), false);
    for (const std::string& idref : package.Spine()) {
        // lower_bound lands on the first page of the id; an id no page has is skipped.
        const auto first = std::lower_bound(pagesById.begin(), pagesById.end(), idref,
                                            [&items](size_t page, const std::string& id) { return items[page]->id < id; });
        if (first == pagesById.end() || items[*first]->id != idref)
            continue;
        const size_t group = static_cast<size_t>(first - pagesById.begin());
        // With takenOfId[group] pages of this id already used, next is the first unused one.
        const size_t next = group + takenOfId[group];
        if (next >= pagesById.size() || items[pagesById[next]]->id != idref)
            continue;
        ++takenOfId[group];
        spine.push_back(pagesById[next]);
        inSpine[pagesById[next]] = true;
    }
    std::vector<size_t>().swap(pagesById);
    std::vector<size_t>().swap(takenOfId);
    // Pages left out of the spine's order are listed with linear="no", so every page is still in
    // the spine.
    std::vector<size_t> auxiliary;
    for (size_t index = 0; index < items.size(); ++index)
        if (items[index]->kind == CEBookItem::Kind::Html && !inSpine[index])
            auxiliary.push_back(index);
    // With no spine ref matching a page, the first remaining page becomes the only linear item.
    if (spine.empty() && !auxiliary.empty()) {
        spine.push_back(auxiliary.front());
        auxiliary.erase(auxiliary.begin());
    }

    // The guide: references to pages are kept (and give landmarks); others become meta entries.
    std::string guide;
    std::vector<litgen::Landmark> landmarks;
    std::vector<std::pair<std::string, std::string>> otherReferences;
    // A reference whose href names no item is dropped entirely. One that names a page is kept in
    // the guide; one that names another item becomes a meta entry.
    for (const auto& reference : package.Guide()) {
        std::string fragment;
        const CEBookItem* item = GuideItem(reference, fragment);
        if (item == nullptr)
            continue;
        std::string href = litgen::EncodeHrefPath(item->archiveName);
        if (!fragment.empty() && item->ids.contains(fragment))
            href += "#" + litgen::EncodeHrefPath(fragment);
        if (item->kind != CEBookItem::Kind::Html) {
            otherReferences.emplace_back(reference.type, href);
            continue;
        }
        std::string type = reference.type;
        guide += "    <reference" + Attribute("type", type) +
                 (reference.title.empty() ? "" : Attribute("title", reference.title)) + Attribute("href", href) +
                 " />\n";
        // Only the first reference for each epub type gives a landmark; its title falls back to
        // the guide type.
        for (const LandmarkType& landmark : kLandmarkTypes) {
            if (type != landmark.guideType)
                continue;
            const bool known = std::any_of(landmarks.begin(), landmarks.end(), [&](const litgen::Landmark& other) {
                return other.type == landmark.epubType;
            });
            if (!known)
                landmarks.push_back({landmark.epubType, reference.title.empty() ? type : reference.title, href});
        }
    }

    // The cover's manifest id is passed as an empty string when no picture qualified.
    litgen::EpubMetadata metadata = litgen::MakeEpubMetadata(package, input.fallbackTitle, input.modified,
                                                             cover < items.size() ? ids[cover] : std::string());
    // Guide references to items that are not pages are kept as meta entries of their type.
    std::string referenceMetas;
    for (const auto& [type, href] : otherReferences)
        referenceMetas += "    <meta" + Attribute("name", type) + Attribute("content", href) + " />\n";
    // Depends on metadata.xml holding "  </metadata>", so that the meta entries land inside the
    // metadata element.
    metadata.xml.insert(metadata.xml.rfind("  </metadata>"), referenceMetas);

    // Navigation falls back from the chapter tour, to the links of the pages, to the reading
    // order.
    std::vector<litgen::NavigationEntry> entries = TourEntries();
    if (entries.empty())
        entries = TocPageEntries();
    if (entries.empty())
        entries = ReadingOrderEntries(spine);
    // True only when the book has no page at all, since a lone auxiliary page was promoted above.
    // The navigation document then becomes the spine's only itemref, so the spine is never empty.
    const bool navigationInSpine = spine.empty();
    // With no entries, the navigation lists itself under the book's title so that it is not empty.
    if (entries.empty())
        entries.push_back({metadata.title, litgen::EncodeHrefPath(m_navigationName)});
    m_navigationDocument = litgen::MakeNavigationDocument(metadata.title, metadata.language, entries, landmarks);
    // The NCX is tied to the book through the unique identifier's value.
    m_ncx = litgen::MakeNcx(metadata.title, metadata.uniqueIdentifierValue, entries);

    std::string& opf = m_packageDocument;
    // The prefix attribute is written only when the metadata used the package vocabulary.
    opf = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\"" +
          Attribute("unique-identifier", metadata.uniqueIdentifierId) +
          (metadata.usesPackageVocabulary ? Attribute("prefix", std::string(litgen::kPackageVocabularyPrefix) + ": " +
                                                                    litgen::kPackageVocabularyIri)
                                          : std::string()) +
          ">\n";
    opf += metadata.xml;
    opf += "  <manifest>\n";
    // The navigation document and NCX take the fixed ids "nav" and "ncx", which is why items could
    // not keep those ids.
    opf += "    <item id=\"nav\"" + Attribute("href", litgen::EncodeHrefPath(m_navigationName)) +
           " media-type=\"application/xhtml+xml\" properties=\"nav\" />\n";
    opf += "    <item id=\"ncx\"" + Attribute("href", litgen::EncodeHrefPath(m_ncxName)) +
           " media-type=\"application/x-dtbncx+xml\" />\n";
    for (size_t index = 0; index < items.size(); ++index) {
        const CEBookItem* item = items[index].get();
        std::string properties;
        // Properties are space-separated and come in the fixed order cover-image, mathml,
        // scripted, svg.
        const auto add = [&properties](const char* property) {
            properties += properties.empty() ? property : std::string(" ") + property;
        };
        if (index == cover)
            add("cover-image");
        if (item->mathMl)
            add("mathml");
        if (item->scripted)
            add("scripted");
        if (item->svg)
            add("svg");
        opf += "    <item" + Attribute("id", ids[index]) +
               Attribute("href", litgen::EncodeHrefPath(item->archiveName)) + Attribute("media-type", item->epubMediaType) +
               (properties.empty() ? "" : Attribute("properties", properties)) + " />\n";
    }
    // toc="ncx" points the spine at the NCX item written above.
    opf += "  </manifest>\n  <spine toc=\"ncx\">\n";
    if (navigationInSpine)
        opf += "    <itemref idref=\"nav\" />\n";
    for (const size_t index : spine)
        opf += "    <itemref" + Attribute("idref", ids[index]) + " />\n";
    // Auxiliary pages follow the linear spine.
    for (const size_t index : auxiliary)
        opf += "    <itemref" + Attribute("idref", ids[index]) + " linear=\"no\" />\n";
    opf += "  </spine>\n";
    // The guide element is left out when no reference named a page.
    if (!guide.empty())
        opf += "  <guide>\n" + guide + "  </guide>\n";
    opf += "</package>\n";
}
