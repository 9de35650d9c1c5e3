/*
 * Holds one package's records as vectors of owned pointers, with the spine kept as a vector of
 * manifest indexes, and does every lookup, addition and removal through three index-checked
 * helpers. Manifest removals and merges renumber the spine in the same call, so its entries keep
 * naming items that exist. Read empties the package and lets CPackageReader fill it through the
 * add methods and AssignUniqueIdentifier; Write hands the package to CPackageWriter and keeps its
 * error text. Identifier checks look for an "id=" token in the attributes of "dc:Identifier"
 * records.
 */
#include "sdk/package/PackageFile.h"

#include <algorithm>

#include "sdk/package/AttributeTokens.h"
#include "sdk/package/PackageReader.h"
#include "sdk/package/PackageWriter.h"

namespace {

// The pointer is borrowed: the list keeps ownership, so it stays valid only until that record is
// erased or the list is cleared.
template <typename T>
T* RecordAt(const std::vector<std::unique_ptr<T>>& list, int index)
{
    // The negative test comes before the cast to size_t, where -1 would otherwise wrap to a huge
    // index.
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(index)].get();
}

template <typename T>
int Append(std::vector<std::unique_ptr<T>>& list, std::unique_ptr<T> record)
{
    // A null record is refused and nothing is appended.
    if (!record) return -1;
    list.push_back(std::move(record));
    // The index of the record just pushed: with 3 records already there, the new one gets 3.
    return static_cast<int>(list.size()) - 1;
}

template <typename T>
BOOL EraseAt(std::vector<std::unique_ptr<T>>& list, int index)
{
    if (index < 0 || index >= static_cast<int>(list.size())) return FALSE;
    // Erasing shifts every later record down by one, so indexes a caller holds past this one name
    // a different record afterwards.
    list.erase(list.begin() + index);
    return TRUE;
}

}  // namespace

CDCMetaItem* CPackageFile::GetDCMetaItem(int index) const { return RecordAt(m_dcMeta, index); }
CDCMetaItem* CPackageFile::GetXMetaItem(int index) const { return RecordAt(m_xMeta, index); }
CManifestItem* CPackageFile::GetManifestItem(int index) const { return RecordAt(m_manifest, index); }
CTourRecord* CPackageFile::GetTour(int index) const { return RecordAt(m_tours, index); }
CGuideReference* CPackageFile::GetGuideItem(int index) const { return RecordAt(m_guide, index); }

int CPackageFile::GetSpineItem(int position) const
{
    if (position < 0 || position >= GetSpineCount()) return -1;
    return m_spine[static_cast<size_t>(position)];
}

int CPackageFile::GetTourSiteCount(int tourIndex) const
{
    const CTourRecord* tour = GetTour(tourIndex);
    return tour ? static_cast<int>(tour->m_sites.size()) : -1;
}

CTourSite* CPackageFile::GetTourSite(int tourIndex, int siteIndex) const
{
    const CTourRecord* tour = GetTour(tourIndex);
    return tour ? RecordAt(tour->m_sites, siteIndex) : nullptr;
}

int CPackageFile::AddDCMetaData(std::unique_ptr<CDCMetaItem> item)
{
    if (!item) return -1;
    // The package has one title; a second one is dropped.
    if (leaf::EqualsNoCase(item->m_strName.str(), "dc:Title") && HasDCMetaItem(*item)) return -1;
    return Append(m_dcMeta, std::move(item));
}

int CPackageFile::AddXMetaData(std::unique_ptr<CDCMetaItem> item)
{
    return Append(m_xMeta, std::move(item));
}

int CPackageFile::AddManifestItem(std::unique_ptr<CManifestItem> item, BOOL inSpine)
{
    const int index = Append(m_manifest, std::move(item));
    // Position -1 is never within the spine, so AddSpineItem appends.
    if (index >= 0 && inSpine) AddSpineItem(index, -1);
    return index;
}

int CPackageFile::AddSpineItem(int manifestIndex, int position)
{
    if (manifestIndex < 0 || manifestIndex >= GetManifestCount()) return -1;
    // An in-range position inserts before the entry there: spine [4,7] at position 1 gives [4,x,7]
    // and returns 1; position 2 or -1 appends and returns 2.
    if (position >= 0 && position < GetSpineCount()) {
        m_spine.insert(m_spine.begin() + position, manifestIndex);
        return position;
    }
    m_spine.push_back(manifestIndex);
    return GetSpineCount() - 1;
}

void CPackageFile::AddSpineItemById(const CString& id, int position)
{
    for (int index = 0; index < GetManifestCount(); ++index) {
        if (m_manifest[static_cast<size_t>(index)]->m_strId == id) {
            AddSpineItem(index, position);
            return;
        }
    }
}

int CPackageFile::AddTour(std::unique_ptr<CTourRecord> tour)
{
    return Append(m_tours, std::move(tour));
}

int CPackageFile::AddTourSite(int tourIndex, std::unique_ptr<CTourSite> site)
{
    CTourRecord* tour = GetTour(tourIndex);
    if (!tour) return -1;
    return Append(tour->m_sites, std::move(site));
}

int CPackageFile::AddGuideItem(std::unique_ptr<CGuideReference> item)
{
    return Append(m_guide, std::move(item));
}

BOOL CPackageFile::RemoveManifestItem(int index)
{
    if (!EraseAt(m_manifest, index)) return FALSE;
    // Both steps keep every entry valid: spine [0,2,1,2] with item 1 removed first loses the 1,
    // giving [0,2,2], then shifts down to [0,1,1].
    std::erase(m_spine, index);
    for (int& entry : m_spine) {
        if (entry > index) --entry;
    }
    return TRUE;
}

BOOL CPackageFile::MergeManifestItems(const std::vector<int>& into)
{
    const size_t count = m_manifest.size();
    auto target = [&into](size_t index) { return index < into.size() ? into[index] : -1; };
    for (size_t index = 0; index < count; ++index) {
        const int earlier = target(index);
        if (earlier == -1) continue;
        // Every target is checked before anything moves, so a FALSE result leaves the manifest and
        // spine untouched; a target must be earlier and must itself stay, which rules out chains.
        if (earlier < 0 || static_cast<size_t>(earlier) >= index || target(static_cast<size_t>(earlier)) != -1)
            return FALSE;
    }
    // The new index of every item: its own when it stays, its earlier item's when merged.
    std::vector<int> renumbered(count);
    std::vector<std::unique_ptr<CManifestItem>> kept;
    kept.reserve(count);
    for (size_t index = 0; index < count; ++index) {
        const int earlier = target(index);
        if (earlier == -1) {
            renumbered[index] = static_cast<int>(kept.size());
            kept.push_back(std::move(m_manifest[index]));
        } else {
            // The earlier item was numbered on an earlier pass: into = [-1,-1,0,-1] keeps items 0,
            // 1 and 3 as 0, 1 and 2, maps item 2 to 0, and turns spine [2,3] into [0,2].
            renumbered[index] = renumbered[static_cast<size_t>(earlier)];
        }
    }
    m_manifest = std::move(kept);
    // Spine entries are old manifest indexes, so each lies within renumbered.
    for (int& entry : m_spine) entry = renumbered[static_cast<size_t>(entry)];
    return TRUE;
}

std::vector<int> CPackageFile::RemoveManifestItems(const std::vector<bool>& remove)
{
    std::vector<int> renumbered(m_manifest.size(), -1);
    size_t kept = 0;
    for (size_t index = 0; index < m_manifest.size(); ++index) {
        if (index < remove.size() && remove[index]) continue;
        renumbered[index] = static_cast<int>(kept);
        // The kept count never exceeds index, so records are compacted into earlier slots in
        // order.
        m_manifest[kept++] = std::move(m_manifest[index]);
    }
    m_manifest.resize(kept);
    // Entries of removed items go before the renumbering: flags [F,T,F] give [0,-1,1], and spine
    // [0,1,2] becomes [0,1].
    std::erase_if(m_spine, [&](int entry) {
        return entry >= 0 && static_cast<size_t>(entry) < renumbered.size() && renumbered[static_cast<size_t>(entry)] < 0;
    });
    for (int& entry : m_spine) {
        if (entry >= 0 && static_cast<size_t>(entry) < renumbered.size()) entry = renumbered[static_cast<size_t>(entry)];
    }
    return renumbered;
}

BOOL CPackageFile::RemoveSpineItem(int position)
{
    if (position < 0 || position >= GetSpineCount()) return FALSE;
    // The manifest keeps the item; only its place in the reading order goes.
    m_spine.erase(m_spine.begin() + position);
    return TRUE;
}

BOOL CPackageFile::RemoveXMetaItem(int index)
{
    return EraseAt(m_xMeta, index);
}

BOOL CPackageFile::RemoveTour(int index)
{
    // A tour owns its sites, so they are freed with it.
    return EraseAt(m_tours, index);
}

BOOL CPackageFile::RemoveTourSite(int tourIndex, int siteIndex)
{
    CTourRecord* tour = GetTour(tourIndex);
    return tour ? EraseAt(tour->m_sites, siteIndex) : FALSE;
}

BOOL CPackageFile::SetUniqueIdentifier(const CString& id)
{
    if (!IsIdentifierId(id)) return FALSE;
    m_uniqueIdentifier = id;
    return TRUE;
}

BOOL CPackageFile::IsIdentifierId(const CString& id) const
{
    for (const auto& item : m_dcMeta) {
        if (!leaf::EqualsNoCase(item->m_strName.str(), "dc:Identifier")) continue;
        for (const CString& token : leaf::package::SplitAttributeText(item->m_strAttributes)) {
            // The text after "id=" must match id exactly, although the record name is matched in
            // any case.
            if (token.str().starts_with("id=") && token.Mid(3) == id) return TRUE;
        }
    }
    return FALSE;
}

BOOL CPackageFile::HasDCMetaItem(const CDCMetaItem& item) const
{
    return std::any_of(m_dcMeta.begin(), m_dcMeta.end(), [&item](const auto& existing) {
        return leaf::EqualsNoCase(existing->m_strName.str(), item.m_strName.str());
    });
}

void CPackageFile::Clear()
{
    m_uniqueIdentifier.Empty();
    m_dcMeta.clear();
    m_xMeta.clear();
    m_manifest.clear();
    m_spine.clear();
    m_tours.clear();
    m_guide.clear();
    // Until Read stores a result, GetLastReadResult reports E_UNEXPECTED; the last write error is
    // kept.
    m_lastReadResult = E_UNEXPECTED;
}

HRESULT CPackageFile::Read(const CString& path)
{
    // Clearing first keeps the records of an earlier read from mixing with the new ones.
    Clear();
    CPackageReader reader(*this);
    m_lastReadResult = reader.Read(path);
    return m_lastReadResult;
}

HRESULT CPackageFile::Write(const CString& path)
{
    CPackageWriter writer(*this);
    const HRESULT result = writer.Write(path);
    // The error text is stored after every write, so a success replaces the text of an earlier
    // failure.
    m_lastWriteError = writer.GetErrorText();
    return result;
}
