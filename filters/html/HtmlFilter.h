#pragma once

// CHtmlFilter: the filter object of markupintake, registered for ".htm" and ".html".
// Prepare reports every file a page needs (pictures, style sheets, scripts, frames and
// the pages it links to, and theirs, down to WalkLinkLevel levels of linked pages);
// Convert turns a page into a package-ready document; GetSize tells how much work a
// page is. The Word filter creates this filter by CLSID_HtmlFilter and forwards to it.

#include "common/PathFacts.h"
#include "filters/framework/FilterObject.h"
#include "filters/html/LinkedPaths.h"
#include "platform/base/CString.h"

class CHtmlFilter : public CFilterObject {
public:
    CHtmlFilter();

    // WalkLinkLevel from the profile.
    HRESULT Initialize() override;
    // Reports each file the source needs through IFilterHost::AddDependency; with a
    // mapping folder, files below the source's folder are reported as lying below it.
    HRESULT Prepare(LPCOLESTR sourcePath, LPCOLESTR mappingFolder, IFilterHost* host) override;
    HRESULT Convert(LPCOLESTR sourcePath, LPCOLESTR destinationPath, LONG flags, IFilterHost* host) override;
    // The source's size in bytes for the dependency scan, twice that for the conversion
    // (which reads the source and writes the result).
    HRESULT GetSize(LPCOLESTR sourcePath, LONG flags, LONG* units) override;

    // The progress call-back of the link collector and of the converter: TRUE (go on)
    // without a host, else TRUE unless the host's StepProgress asks to stop.
    static BOOL ReportProgress(LONG units, IFilterHost* host);

    // The depth of the walk through linked documents, 0..64: 0 and 1 report the source's
    // own links without opening linked pages; each further level opens one more level.
    int GetWalkLinkLevel() const { return m_walkLinkLevel; }
    void SetWalkLinkLevel(int level) { m_walkLinkLevel = ClampWalkLinkLevel(level); }
    static int ClampWalkLinkLevel(int level);
    // The profile's value ("HTML Filter", WalkLinkLevel; 3 when unset), clamped.
    static int ReadWalkLinkLevel();

    // The outcome of a walk.
    enum class WalkResult { Done, Aborted };
    // What one preparation's walk works with: the facts of the preparation, the host, and
    // the folder of the book (empty when the host names none) with the mapping of files
    // below the source's folder into it.
    struct WalkScope {
        IPathFacts& facts;
        IFilterHost* host = nullptr;
        CString bookFolder;    // the host's source folder
        CString sourceFolder;  // the source's own folder, with its '/'
        CString mapping;       // the mapping folder, without a trailing '/'
        const CPathFact* bookFolderFact = nullptr;  // the book folder's; null without one
    };
    // Collects the link targets of the page read at `page`'s path into `seen`, and opens the
    // linked pages of the book while depth is 2 or more. Progress is reported for the
    // source itself only (depth equal to WalkLinkLevel).
    WalkResult WalkLinks(const CPathFact& page, int depth, CLinkedPaths& seen, WalkScope& scope);

    // The name under which a file is reported: below the source's folder, the same place
    // below the mapping folder when there is one.
    static CString MappedPath(const CString& path, const WalkScope& scope);
    // Whether a linked page belongs to the book, so that the walk opens it: it lies in the
    // book's folder, also when its symbolic links are followed. A page outside the folder is
    // reported (the host lists it as an outside file) but not read: it is no part of the
    // book, and neither is what only it links to. Without a book folder every page belongs.
    static bool IsInBook(const CPathFact& page, const WalkScope& scope);
    // What reading the page at `path` finds: its link targets resolved (each once, in the
    // order first met) and the progress of the reading.
    static CPageReading ReadPageLinks(const std::string& path, IPathFacts& facts);

    // A link target as a full path: "file:" links lose their scheme, '\' becomes '/',
    // a relative target is taken from `folder`, and "x/../" and "/./" are folded.
    // Targets with another scheme (a ':' in them) stay as written.
    static CString ResolveTarget(const CString& folder, const CString& target);
    // Folds "x/../" and "/./" out of a path ('\' read as '/'); folding stops at a "../"
    // that has no folder before it.
    static void NormalizePath(CString& path);

protected:
    // The option page (dialog 7000): the filter's setting between the profile and the page.
    std::unique_ptr<CFilterPageFace> CreatePropertyPage(IUnknown* owner, UINT dialogId) override;

private:
    int m_walkLinkLevel = 1;
};
