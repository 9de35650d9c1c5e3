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

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/CString.h"
#include "platform/com/Unknown.h"

inline constexpr IID IID_IPathFacts = leaf::MakeGuid("{A94B1CDD-4059-4DFB-A8A8-E388EBA978BF}");

// What is at one path. A fact never changes once made.
struct CPathFact {
    enum class Kind { None, File, Folder, Other };

    std::string path;    // as it was looked up
    std::string onDisk;  // the name found there: the exact name first, else the first in sorted
                         // order that matches without regard to ASCII case; empty when none
    std::string key;     // onDisk, else path lower-cased: one key per file, as the package keys it
    Kind kind = Kind::None;  // what onDisk is, symbolic links followed: a link to nothing is None
    std::string realPath;    // onDisk with every symbolic link resolved; empty when kind is None
    bool htmlPage = false;   // its content type is text/html

    // The name to report: the spelling on disk, else the path as looked up.
    const std::string& Entered() const { return onDisk.empty() ? path : onDisk; }
    // Something that can be read as a file is there (a folder is not).
    bool IsFile() const { return kind == Kind::File || kind == Kind::Other; }
};

// The link targets of a page, resolved: each target once, in the order first met.
using CPageLinks = std::vector<const CPathFact*>;

struct IPathFacts : IUnknown {
    static constexpr const IID& kIid = IID_IPathFacts;

    // The fact of a path ('/' separators, "." and ".." folded). Only an absolute path is
    // looked up on disk; any other (a web address) is nothing there. The reference stays
    // valid as long as the facts do.
    virtual const CPathFact& Look(std::string_view path) = 0;
    // The links kept for the page read under `openedAs`; null when none were kept.
    virtual const CPageLinks* FindPageLinks(std::string_view openedAs) = 0;
    // Keeps the links of the page read under `openedAs` and returns the links kept for it
    // (those of an earlier call when two threads read the page at once).
    virtual const CPageLinks* KeepPageLinks(std::string_view openedAs, CPageLinks links) = 0;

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
    const CPageLinks* FindPageLinks(std::string_view openedAs) override;
    const CPageLinks* KeepPageLinks(std::string_view openedAs, CPageLinks links) override;

    // The content type of a name (GetContentType), taken from the registry at most once
    // per extension for the facts' length: a book's pages link to thousands of files of
    // the same few kinds.
    CString ContentTypeOf(std::string_view name);

    // What the facts cost on disk so far: the paths whose status was read and the folders
    // whose names were listed.
    size_t GetStatusReads() const { return m_statusReads.load(); }
    size_t GetFolderListings() const { return m_folderListings.load(); }

private:
    struct Listing {
        // Lower-cased name -> the names that match it, sorted.
        std::unordered_map<std::string, std::vector<std::string>> names;
    };
    // A path's or folder's place in the facts: the first thread that asks learns what is
    // there while any other that asks meanwhile waits for it, so nothing is read twice.
    template <class Learnt>
    struct Slot {
        std::once_flag learnt;
        std::unique_ptr<Learnt> value;
    };
    // The fact of an absolute path, read from disk (outside the lock).
    std::unique_ptr<CPathFact> Learn(std::string_view path);
    // The names in a folder (its spelling on disk) that match `name` without regard to
    // case, in sorted order.
    std::vector<std::string> NamesLike(const std::string& folder, std::string_view name);

    std::mutex m_mutex;
    std::unordered_map<std::string, std::unique_ptr<Slot<CPathFact>>> m_facts;
    std::unordered_map<std::string, std::unique_ptr<Slot<Listing>>> m_listings;
    std::unordered_map<std::string, std::unique_ptr<CPageLinks>> m_pageLinks;
    std::unordered_map<std::string, CString> m_contentTypes;  // lower-cased extension -> type
    std::atomic<size_t> m_statusReads{0};
    std::atomic<size_t> m_folderListings{0};
};
