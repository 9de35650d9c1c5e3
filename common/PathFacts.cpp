#include "common/PathFacts.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "common/ContentType.h"
#include "platform/base/CString.h"
#include "platform/base/Path.h"
#include "platform/base/TextEncoding.h"

namespace {

CPathFact::Kind KindOf(const struct stat& status) {
    if (S_ISREG(status.st_mode))
        return CPathFact::Kind::File;
    if (S_ISDIR(status.st_mode))
        return CPathFact::Kind::Folder;
    return CPathFact::Kind::Other;
}

}  // namespace

CPathFact::~CPathFact() = default;

CPathFacts::~CPathFacts() = default;

HRESULT CPathFacts::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    if (riid == IID_IPathFacts || riid == IID_IUnknown) {
        *object = static_cast<IPathFacts*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

const CPathFact& CPathFacts::Look(std::string_view path) {
    Shard& shard = m_shards[TextHash()(path) % kShards];
    Slot<CPathFact>* slot = nullptr;
    {
        std::lock_guard lock(shard.mutex);
        auto found = shard.facts.find(path);
        if (found == shard.facts.end())
            found = shard.facts.try_emplace(std::string(path), std::make_unique<Slot<CPathFact>>()).first;
        slot = found->second.get();
    }
    // Learning a path looks up only shorter paths (its folders), so no thread waits for a
    // path it is learning itself.
    slot->learnt.Call([&] { slot->value = Learn(path); });
    return *slot->value;
}

const CPageReading& CPathFacts::ReadPage(const CPathFact& page, const std::function<CPageReading()>& read) {
    if (const CPageReading* kept = page.Reading())
        return *kept;
    page.m_read.Call([&] { KeepReading(page, read()); });
    return *page.Reading();
}

void CPathFacts::ReadPageAhead(const CPathFact& page, const std::function<CPageReading()>& read) {
    if (page.Reading() == nullptr)
        page.m_read.TryCall([&] { KeepReading(page, read()); });
}

void CPathFacts::KeepReading(const CPathFact& page, CPageReading reading) {
    ++m_pageReadings;
    reading.progress.ShrinkToFit();
    reading.links.shrink_to_fit();
    reading.linkKeys.clear();
    reading.linkKeys.reserve(reading.links.size());
    for (const CPathFact* link : reading.links)
        reading.linkKeys.push_back(link->keyNumber);
    page.m_readingKept = std::make_unique<const CPageReading>(std::move(reading));
    page.m_reading.store(page.m_readingKept.get(), std::memory_order_release);
}

std::unique_ptr<CPathFact> CPathFacts::Learn(std::string_view path) {
    auto fact = std::make_unique<CPathFact>();
    fact->path = std::string(path);
    std::string wanted(path);
    // "folder/" names the folder, and nothing when it is no folder.
    const bool endsInSlash = wanted.size() > 1 && wanted.back() == '/';
    while (wanted.size() > 1 && wanted.back() == '/')
        wanted.pop_back();

    if (leaf::path::IsAbsolute(wanted)) {
        struct stat status {};
        ++m_statusReads;
        if (lstat(wanted.c_str(), &status) == 0) {
            fact->onDisk = wanted;
        } else if (wanted != "/") {
            // Another spelling: the folder as found on disk, then a name in it that differs
            // only in letter case.
            const CPathFact& folder = Look(leaf::path::FolderPart(wanted));
            if (folder.kind == CPathFact::Kind::Folder) {
                const std::vector<std::string> names = NamesLike(folder.onDisk, leaf::path::FilePart(wanted));
                if (!names.empty()) {
                    const std::string candidate = leaf::path::Join(folder.onDisk, names.front());
                    ++m_statusReads;
                    if (lstat(candidate.c_str(), &status) == 0)
                        fact->onDisk = candidate;
                }
            }
        }
        if (!fact->onDisk.empty()) {
            if (S_ISLNK(status.st_mode)) {
                struct stat target {};
                ++m_statusReads;
                if (stat(fact->onDisk.c_str(), &target) == 0) {
                    fact->kind = KindOf(target);
                    if (char* real = realpath(fact->onDisk.c_str(), nullptr)) {
                        fact->realPath = real;
                        std::free(real);
                    }
                }
            } else {
                fact->kind = KindOf(status);
                if (fact->onDisk == "/") {
                    fact->realPath = "/";
                } else {
                    const CPathFact& folder = Look(leaf::path::FolderPart(fact->onDisk));
                    if (!folder.realPath.empty())
                        fact->realPath = leaf::path::Join(folder.realPath, leaf::path::FilePart(fact->onDisk));
                }
            }
        }
        if (endsInSlash) {
            if (fact->kind == CPathFact::Kind::Folder) {
                fact->onDisk += '/';
            } else {
                fact->onDisk.clear();
                fact->kind = CPathFact::Kind::None;
                fact->realPath.clear();
            }
        }
    }
    fact->key = fact->onDisk.empty() ? leaf::ToLowerAscii(fact->path) : fact->onDisk;
    {
        std::lock_guard lock(m_mutex);
        fact->keyNumber = m_keyNumbers.try_emplace(fact->key, static_cast<uint32_t>(m_keyNumbers.size())).first->second;
    }
    fact->htmlPage = ContentTypeOf(fact->Entered()).CompareNoCase("text/html") == 0;
    fact->enteredWide = leaf::Utf8ToUtf16(fact->Entered());
    return fact;
}

std::vector<std::string> CPathFacts::NamesLike(const std::string& folder, std::string_view name) {
    Slot<Listing>* slot = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto found = m_listings.find(folder);
        if (found == m_listings.end())
            found = m_listings.try_emplace(folder, std::make_unique<Slot<Listing>>()).first;
        slot = found->second.get();
    }
    slot->learnt.Call([&] {
        auto read = std::make_unique<Listing>();
        ++m_folderListings;
        if (DIR* dir = opendir(folder.c_str())) {
            while (const dirent* entry = readdir(dir)) {
                const std::string entryName = entry->d_name;
                if (entryName != "." && entryName != "..")
                    read->names[leaf::ToLowerAscii(entryName)].push_back(entryName);
            }
            closedir(dir);
        }
        for (auto& [lower, names] : read->names)
            std::sort(names.begin(), names.end());
        slot->value = std::move(read);
    });
    auto found = slot->value->names.find(leaf::ToLowerAscii(std::string(name)));
    return found == slot->value->names.end() ? std::vector<std::string>() : found->second;
}

CString CPathFacts::ContentTypeOf(std::string_view name) {
    // The type follows from the extension of the name's last part alone.
    const size_t separator = name.find_last_of("/\\");
    const size_t fileStart = separator == std::string_view::npos ? 0 : separator + 1;
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot < fileStart)
        return CString();
    const std::string extension = leaf::ToLowerAscii(std::string(name.substr(dot)));
    {
        std::lock_guard lock(m_mutex);
        auto found = m_contentTypes.find(extension);
        if (found != m_contentTypes.end())
            return found->second;
    }
    const CString type = GetContentType(CString(std::string(name)));
    std::lock_guard lock(m_mutex);
    return m_contentTypes.try_emplace(extension, type).first->second;
}
