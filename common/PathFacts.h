#pragma once

// What one run of the build control (a preparation or a build) learns about the paths its
// pages link to, learnt once and shared by every thread of the run: whether something is on
// disk there and under which spelling, what it is, where its symbolic links lead, and (for
// pages) the files it links to. A run over a book meets the same few thousand paths again
// and again (every page links to the contents and to its neighbours, every walk reaches the
// pages around it), so each path is looked up on disk once and each folder listed at most
// once, however many links name them.
//
// The build control keeps one CPathFacts for the length of a run, hands it to the filters
// through its host (IFilterHost::QueryInterface with IID_IPathFacts) and to the compile
// step's link mapping; a filter whose host has none keeps one for its own call. Files are
// taken to stay as they are while the run lasts; the facts are dropped with it.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/OnceFlag.h"
#include "platform/base/CString.h"
#include "platform/com/Unknown.h"

inline constexpr IID IID_IPathFacts = leaf::MakeGuid("{A94B1CDD-4059-4DFB-A8A8-E388EBA978BF}");

struct CPageReading;

// What is at one path. A fact never changes once made; only the reading of the page at
// its path is added to it once, when a thread first reads the page (IPathFacts::ReadPage).
struct CPathFact {
    enum class Kind { None, File, Folder, Other };

    CPathFact() = default;
    CPathFact(const CPathFact&) = delete;
    CPathFact& operator=(const CPathFact&) = delete;
    ~CPathFact();

    std::string path;  // as it was looked up
    uint32_t keyNumber = 0;  // the key's number among the facts' keys (0, 1, 2, ... in the order
                             // first learnt): facts with one key have one number
    Kind kind = Kind::None;  // what OnDisk() is, symbolic links followed: a link to nothing is None
    bool htmlPage = false;   // its content type is text/html

    // The name found there: the exact name first, else the first in sorted order that matches
    // without regard to ASCII case; empty when none.
    const std::string& OnDisk() const;
    // OnDisk(), else path lower-cased: one key per file, as the package keys it.
    const std::string& Key() const;
    // OnDisk() with every symbolic link resolved; empty when kind is None.
    const std::string& RealPath() const;
    // The name to report: the spelling on disk, else the path as looked up.
    const std::string& Entered() const { return m_onDisk == Spelling::Empty ? path : OnDisk(); }
    // Entered() in UTF-16, as paths cross the filter interface.
    std::u16string EnteredWide() const;
    // Something that can be read as a file is there (a folder is not).
    bool IsFile() const { return kind == Kind::File || kind == Kind::Other; }
    // What reading the page at `path` found; null while no thread has read it.
    const CPageReading* Reading() const { return m_reading.load(std::memory_order_acquire); }

private:
    friend class CPathFacts;
    // A fact's spellings are mostly one: a file found as written, in a folder reached without
    // symbolic links, is its own key and real path. Each spelling is therefore kept only
    // where it differs from the one it is usually equal to, in a record made only then.
    enum class Spelling : uint8_t {
        Empty,     // empty
        Same,      // OnDisk(): path; RealPath(): OnDisk(); Key(): OnDisk() else path
        Own,       // kept in m_spellings
    };
    struct Spellings {
        std::string onDisk;
        std::string realPath;
        std::string key;
    };
    // Keeps the spellings learnt, each only where it differs.
    void SetSpellings(std::string onDisk, std::string realPath, std::string key);

    Spelling m_onDisk = Spelling::Empty;
    Spelling m_realPath = Spelling::Empty;
    Spelling m_key = Spelling::Same;
    std::unique_ptr<const Spellings> m_spellings;
    // The reading, added through the const facts that Look hands out.
    mutable COnceFlag m_read;
    mutable std::unique_ptr<const CPageReading> m_readingKept;
    mutable std::atomic<const CPageReading*> m_reading{nullptr};  // m_readingKept, once complete
};

// The link targets of a page, resolved: each target once, in the order first met.
using CPageLinks = std::vector<const CPathFact*>;

// The units of progress a reading reported, in order, packed: a step is mostly a hundred-odd
// units (one per word end 100 bytes on), so each is kept 7 bits a byte, lowest first, the high
// bit set on every byte but its last. A book's steps then take about 1 % of its size.
class CProgressSteps {
public:
    // Appends a step (0 or more units).
    void Add(LONG units) {
        auto value = static_cast<uint32_t>(units);
        for (; value >= 0x80; value >>= 7)
            m_bytes.push_back(static_cast<uint8_t>(value | 0x80));
        m_bytes.push_back(static_cast<uint8_t>(value));
    }
    // Calls report(units) for each step in order while it answers true; false when it
    // answered false.
    template <class Report>
    bool Replay(Report&& report) const {
        uint32_t value = 0;
        int shift = 0;
        for (const uint8_t byte : m_bytes) {
            value |= static_cast<uint32_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) != 0) {
                shift += 7;
                continue;
            }
            if (!report(static_cast<LONG>(value)))
                return false;
            value = 0;
            shift = 0;
        }
        return true;
    }
    // The steps, one by one.
    std::vector<LONG> Steps() const {
        std::vector<LONG> steps;
        Replay([&](LONG units) {
            steps.push_back(units);
            return true;
        });
        return steps;
    }
    void ShrinkToFit() { m_bytes.shrink_to_fit(); }

private:
    std::vector<uint8_t> m_bytes;
};

// What reading a page found: its links, and the progress the reading reported, so that a
// walk that starts at a page read before reports the same progress without reading it again.
struct CPageReading {
    CPageLinks links;
    CProgressSteps progress;
    // The links' key numbers in the same order, filled in when the facts keep the reading:
    // a walk tells the links it met before apart without visiting each fact.
    std::vector<uint32_t> linkKeys;
};

struct IPathFacts : IUnknown {
    static constexpr const IID& kIid = IID_IPathFacts;

    // The fact of a path ('/' separators, "." and ".." folded). Only an absolute path is
    // looked up on disk; any other (a web address) is nothing there. The reference stays
    // valid as long as the facts do.
    virtual const CPathFact& Look(std::string_view path) = 0;
    // What reading the page at a fact's path found (the fact one of these facts' Look
    // gave): the reading kept, else what `read` answers, kept for every later asker. Each
    // page is read once: a thread that asks while another reads it waits for that reading.
    // `read` may Look paths up but must not read another page.
    virtual const CPageReading& ReadPage(const CPathFact& page, const std::function<CPageReading()>& read) = 0;
    // Reads the page now, as ReadPage does, when no thread has read it or is reading it;
    // returns at once otherwise. Threads that walk through the same pages at once read the
    // pages they are about to open this way first, and so share the reading out instead of
    // waiting for one another.
    virtual void ReadPageAhead(const CPathFact& page, const std::function<CPageReading()>& read) = 0;

protected:
    ~IPathFacts() = default;
};

// The facts of one run; every operation may be called from any thread. Its
// owner decides its lifetime: AddRef and Release count nothing.
class CPathFacts final : public IPathFacts {
public:
    CPathFacts() = default;
    ~CPathFacts();
    CPathFacts(const CPathFacts&) = delete;
    CPathFacts& operator=(const CPathFacts&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    const CPathFact& Look(std::string_view path) override;
    const CPageReading& ReadPage(const CPathFact& page, const std::function<CPageReading()>& read) override;
    void ReadPageAhead(const CPathFact& page, const std::function<CPageReading()>& read) override;

    // The content type of a name (GetContentType), taken from the registry at most once
    // per extension for the facts' length: a book's pages link to thousands of files of
    // the same few kinds.
    CString ContentTypeOf(std::string_view name);

    // What the facts cost on disk so far: the paths whose status was read and the folders
    // whose names were listed.
    size_t GetStatusReads() const { return m_statusReads.load(); }
    size_t GetFolderListings() const { return m_folderListings.load(); }
    // The pages read so far (ReadPage calls that read).
    size_t GetPageReadings() const { return m_pageReadings.load(); }

private:
    struct Listing {
        // Lower-cased name -> the names that match it, sorted.
        std::unordered_map<std::string, std::vector<std::string>> names;
    };
    // A path's or folder's place in the facts: the first thread that asks learns what is
    // there while any other that asks meanwhile waits for it, so nothing is read twice.
    template <class Learnt>
    struct Slot {
        COnceFlag learnt;
        std::unique_ptr<Learnt> value;
    };
    // Learns the fact of its path from disk (outside the lock).
    void Learn(CPathFact* fact);
    // Keeps what reading a page found with its fact (inside its once-flag).
    void KeepReading(const CPathFact& page, CPageReading reading);
    // The names in a folder (its spelling on disk) that match `name` without regard to
    // case, in sorted order.
    std::vector<std::string> NamesLike(const std::string& folder, std::string_view name);

    // Text keys found by any std::string_view, so that looking up a known path builds no
    // string.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    template <class Value>
    using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;
    // The facts are spread over shards by the hash of their paths, each with its own lock,
    // so that the threads of a run seldom wait for one another to look a path up.
    // A path's fact, made with its path when the path is first asked for and learnt once.
    struct FactSlot {
        COnceFlag learnt;
        CPathFact fact;
    };
    struct Shard {
        std::mutex mutex;
        // Keyed by the fact's own path, so the path is kept once.
        std::unordered_map<std::string_view, std::unique_ptr<FactSlot>, TextHash> facts;
    };
    static constexpr size_t kShards = 64;

    std::array<Shard, kShards> m_shards;
    std::mutex m_mutex;  // the listings, key numbers and content types (each learnt once)
    TextMap<std::unique_ptr<Slot<Listing>>> m_listings;
    // Key -> number, keyed by the first fact's own Key() (it lasts as long as the facts).
    std::unordered_map<std::string_view, uint32_t> m_keyNumbers;
    TextMap<CString> m_contentTypes;  // lower-cased extension -> type
    std::atomic<size_t> m_statusReads{0};
    std::atomic<size_t> m_folderListings{0};
    std::atomic<size_t> m_pageReadings{0};
};
