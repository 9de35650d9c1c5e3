/*
 * Learns, once per path and for all threads, what is on disk at each absolute path. Look files
 * each path into one of the shards under that shard's lock, then runs Learn outside the lock
 * through the slot's once-flag, so that later askers wait for the first. Learn reads the status
 * with lstat and falls back to a case-insensitive match from the cached folder listing
 * (NamesLike). It follows symbolic links with stat and realpath, and derives other real paths from
 * the folder's fact, which it gets by calling Look again on the shorter path. m_mutex guards the
 * listings, the key numbers and the content-type cache; readings of a page are added to its fact
 * later through the fact's own once-flag.
 */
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

// Devices, pipes and sockets come out as Other, which IsFile still counts as readable.
CPathFact::Kind KindOf(const struct stat& status) {
    if (S_ISREG(status.st_mode))
        return CPathFact::Kind::File;
    if (S_ISDIR(status.st_mode))
        return CPathFact::Kind::Folder;
    return CPathFact::Kind::Other;
}

}  // namespace

CPathFact::~CPathFact() = default;

const std::string& CPathFact::OnDisk() const {
    // The static empty string gives the returned reference a target that outlives any call.
    static const std::string empty;
    switch (m_onDisk) {
        case Spelling::Empty: return empty;
        case Spelling::Same: return path;
        case Spelling::Own: break;
    }
    return m_spellings->onDisk;
}

const std::string& CPathFact::RealPath() const {
    static const std::string empty;
    switch (m_realPath) {
        case Spelling::Empty: return empty;
        // Same chains through OnDisk, which may itself be Same: a file found as written with no
        // links returns path for both.
        case Spelling::Same: return OnDisk();
        case Spelling::Own: break;
    }
    return m_spellings->realPath;
}

const std::string& CPathFact::Key() const {
    if (m_key == Spelling::Own)
        return m_spellings->key;
    return Entered();
}

std::u16string CPathFact::EnteredWide() const { return leaf::Utf8ToUtf16(Entered()); }

void CPathFact::SetSpellings(std::string onDisk, std::string realPath, std::string key) {
    const auto spelling = [](const std::string& text, const std::string& usual) {
        return text.empty() ? Spelling::Empty : text == usual ? Spelling::Same : Spelling::Own;
    };
    m_onDisk = spelling(onDisk, path);
    // The real path is compared with onDisk, not path, because RealPath's Same answers OnDisk().
    // For "/a/B.txt" found as "/a/b.txt" with no links, onDisk is Own while realPath and key are
    // Same, so the record holds only onDisk.
    m_realPath = spelling(realPath, onDisk);
    // The key is never empty where the name it follows is: an empty path is its own key.
    m_key = key == (onDisk.empty() ? path : onDisk) ? Spelling::Same : Spelling::Own;
    // When nothing is Own no record is made, and m_spellings stays null.
    if (m_onDisk != Spelling::Own && m_realPath != Spelling::Own && m_key != Spelling::Own)
        return;
    auto spellings = std::make_unique<Spellings>();
    if (m_onDisk == Spelling::Own)
        spellings->onDisk = std::move(onDisk);
    if (m_realPath == Spelling::Own)
        spellings->realPath = std::move(realPath);
    if (m_key == Spelling::Own)
        spellings->key = std::move(key);
    m_spellings = std::move(spellings);
}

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
    // The map key is a view into the fact's own path, which stays put because each FactSlot lives
    // on the heap and does not move when the map rehashes.
    Shard& shard = m_shards[TextHash()(path) % kShards];
    FactSlot* slot = nullptr;
    {
        std::lock_guard lock(shard.mutex);
        auto found = shard.facts.find(path);
        if (found == shard.facts.end()) {
            auto made = std::make_unique<FactSlot>();
            made->fact.path = std::string(path);
            const std::string_view key = made->fact.path;
            found = shard.facts.emplace(key, std::move(made)).first;
        }
        // The slot pointer is kept after the lock is released; within this file the map only ever
        // grows.
        slot = found->second.get();
    }
    // Learning a path looks up only shorter paths (its folders), so no thread waits for a
    // path it is learning itself.
    slot->learnt.Call([&] { Learn(&slot->fact); });
    return slot->fact;
}

const CPageReading& CPathFacts::ReadPage(const CPathFact& page, const std::function<CPageReading()>& read) {
    // Fast path without the once-flag: the acquire load pairs with the release store in
    // KeepReading, so a non-null reading is seen complete. When read throws, the flag returns to
    // new and a later caller reads again.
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
    // Any link keys the reader filled in are replaced with the key numbers of the links' facts, in
    // link order.
    reading.linkKeys.clear();
    reading.linkKeys.reserve(reading.links.size());
    for (const CPathFact* link : reading.links)
        reading.linkKeys.push_back(link->keyNumber);
    page.m_readingKept = std::make_unique<const CPageReading>(std::move(reading));
    // The reading is owned first and published after, with release, so that Reading() never shows
    // a half-built one.
    page.m_reading.store(page.m_readingKept.get(), std::memory_order_release);
}

void CPathFacts::Learn(CPathFact* fact) {
    std::string wanted(fact->path);
    std::string onDisk;
    std::string realPath;
    // "folder/" names the folder, and nothing when it is no folder.
    const bool endsInSlash = wanted.size() > 1 && wanted.back() == '/';
    while (wanted.size() > 1 && wanted.back() == '/')
        wanted.pop_back();

    // A path that is not absolute skips the disk, keeping kind None and an empty spelling on disk.
    if (leaf::path::IsAbsolute(wanted)) {
        struct stat status {};
        ++m_statusReads;
        // lstat, not stat, so that a symbolic link is seen as itself here and followed below.
        if (lstat(wanted.c_str(), &status) == 0) {
            onDisk = wanted;
        } else if (wanted != "/") {
            // Another spelling: the folder as found on disk, then a name in it that differs
            // only in letter case.
            const CPathFact& folder = Look(leaf::path::FolderPart(wanted));
            if (folder.kind == CPathFact::Kind::Folder) {
                const std::vector<std::string> names = NamesLike(folder.OnDisk(), leaf::path::FilePart(wanted));
                if (!names.empty()) {
                    const std::string candidate = leaf::path::Join(folder.OnDisk(), names.front());
                    ++m_statusReads;
                    if (lstat(candidate.c_str(), &status) == 0)
                        onDisk = candidate;
                }
            }
        }
        if (!onDisk.empty()) {
            if (S_ISLNK(status.st_mode)) {
                struct stat target {};
                ++m_statusReads;
                // A link that leads nowhere keeps its spelling on disk but stays None with an
                // empty real path.
                if (stat(onDisk.c_str(), &target) == 0) {
                    fact->kind = KindOf(target);
                    if (char* real = realpath(onDisk.c_str(), nullptr)) {
                        realPath = real;
                        std::free(real);
                    }
                }
            } else {
                fact->kind = KindOf(status);
                if (onDisk == "/") {
                    realPath = "/";
                } else {
                    // Links in the folders above are resolved through the folder's fact: when "/l"
                    // links to "/d", "/l/x" gets the real path "/d/x". An empty real path for the
                    // folder leaves this one empty too.
                    const CPathFact& folder = Look(leaf::path::FolderPart(onDisk));
                    if (!folder.RealPath().empty())
                        realPath = leaf::path::Join(folder.RealPath(), leaf::path::FilePart(onDisk));
                }
            }
        }
        if (endsInSlash) {
            // A folder gets its '/' back on the spelling on disk only; anything else named with a
            // trailing '/' counts as nothing there.
            if (fact->kind == CPathFact::Kind::Folder) {
                onDisk += '/';
            } else {
                onDisk.clear();
                fact->kind = CPathFact::Kind::None;
                realPath.clear();
            }
        }
    }
    std::string key = onDisk.empty() ? leaf::ToLowerAscii(fact->path) : onDisk;
    fact->SetSpellings(std::move(onDisk), std::move(realPath), std::move(key));
    {
        // The key numbers are keyed by the facts' own keys, which stay put as long as the facts.
        std::lock_guard lock(m_mutex);
        // An unseen key takes the next number, m_keyNumbers.size(); a seen one keeps its own, so
        // "/a/B.txt" and "/a/b.txt", both found as "/a/b.txt", share one number.
        fact->keyNumber = m_keyNumbers.try_emplace(fact->Key(), static_cast<uint32_t>(m_keyNumbers.size())).first->second;
    }
    // The type comes from the spelling on disk when there is one, so its extension decides.
    fact->htmlPage = ContentTypeOf(fact->Entered()).CompareNoCase("text/html") == 0;
}

std::vector<std::string> CPathFacts::NamesLike(const std::string& folder, std::string_view name) {
    Slot<Listing>* slot = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto found = m_listings.find(folder);
        // The slot is made under m_mutex, but the folder is listed outside it, inside the slot's
        // once-flag.
        if (found == m_listings.end())
            found = m_listings.try_emplace(folder, std::make_unique<Slot<Listing>>()).first;
        slot = found->second.get();
    }
    slot->learnt.Call([&] {
        auto read = std::make_unique<Listing>();
        ++m_folderListings;
        // A folder that cannot be opened leaves an empty listing, which is kept and never retried.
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
    // Call has filled slot->value by the time it returns; the matching names are copied out.
    return found == slot->value->names.end() ? std::vector<std::string>() : found->second;
}

CString CPathFacts::ContentTypeOf(std::string_view name) {
    // The type follows from the extension of the name's last part alone.
    const size_t separator = name.find_last_of("/\\");
    const size_t fileStart = separator == std::string_view::npos ? 0 : separator + 1;
    const size_t dot = name.rfind('.');
    // A dot that lies only in a folder part, as in "/a.d/readme", gives an empty type without
    // asking the registry.
    if (dot == std::string_view::npos || dot < fileStart)
        return CString();
    // The extension keeps its dot and is lower-cased, so ".HTML" and ".html" share one entry.
    const std::string extension = leaf::ToLowerAscii(std::string(name.substr(dot)));
    {
        std::lock_guard lock(m_mutex);
        auto found = m_contentTypes.find(extension);
        if (found != m_contentTypes.end())
            return found->second;
    }
    // The registry is asked outside the lock; when two threads ask at once, try_emplace keeps the
    // first type stored and both return that one.
    const CString type = GetContentType(CString(std::string(name)));
    std::lock_guard lock(m_mutex);
    return m_contentTypes.try_emplace(extension, type).first->second;
}
