#include "filters/html/HtmlFilter.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <unordered_set>
#include <vector>

#include "common/ContentType.h"
#include "filters/html/HtmlConversion.h"
#include "filters/html/HtmlFilterIds.h"
#include "filters/html/HtmlFilterPage.h"
#include "filters/html/LinkCollector.h"
#include "markup/MarkupAttributes.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "platform/base/TextEncoding.h"
#include "platform/com/ExceptionBarrier.h"

namespace {

CString FromWide(LPCOLESTR text) {
    return text == nullptr ? CString() : CString(leaf::Utf16ToUtf8(std::u16string_view(text)));
}

std::u16string ToWide(const CString& text) {
    return leaf::Utf8ToUtf16(text.str());
}

// Whether a link begins with a URL scheme ("http:", "mailto:"): letters first, then
// letters, digits, '+', '-' or '.', up to a ':' that comes before any '/'. A colon
// anywhere else is an ordinary character of a file name.
bool HasScheme(const CString& link) {
    const std::string& text = link.str();
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), [](char ch) {
        return std::isalnum(static_cast<unsigned char>(ch)) || ch == '+' || ch == '-' || ch == '.';
    });
}

// The folder of the book the host builds ('/' separators, none at the end); empty when
// the host names none.
CString BookFolderOf(IFilterHost& host) {
    BSTR text = nullptr;
    CString folder;
    if (SUCCEEDED(host.GetSourceFolder(&text)) && text != nullptr)
        folder = CString(leaf::Utf16ToUtf8(std::u16string_view(text, SysStringLen(text))));
    SysFreeString(text);
    folder.Replace('\\', '/');
    while (folder.GetLength() > 1 && folder[folder.GetLength() - 1] == '/')
        folder = folder.Left(folder.GetLength() - 1);
    return folder;
}

// The path up to its last '/', without it ("" for a path in the root or without one).
CString FolderOf(const CString& path) {
    return path.Left(std::max(path.ReverseFind('/'), 0));
}

}  // namespace

CHtmlFilter::CHtmlFilter() : CFilterObject(IDD_HTML_FILTER_PAGE) {}

std::unique_ptr<CFilterPageFace> CHtmlFilter::CreatePropertyPage(IUnknown* owner, UINT dialogId) {
    return std::make_unique<CHtmlFilterPage>(owner, dialogId, *this);
}

int CHtmlFilter::ClampWalkLinkLevel(int level) {
    return std::clamp(level, kMinWalkLinkLevel, kMaxWalkLinkLevel);
}

int CHtmlFilter::ReadWalkLinkLevel() {
    const CFilterApp* app = CFilterApp::GetApp();
    if (app == nullptr)
        return kDefaultWalkLinkLevel;
    // The profile keeps a DWORD; a negative number written there reads back as itself.
    const int level = static_cast<int>(app->GetProfileInt(kHtmlFilterSection, kWalkLinkLevelEntry, kDefaultWalkLinkLevel));
    return ClampWalkLinkLevel(level);
}

HRESULT CHtmlFilter::Initialize() {
    return leaf::CallWithoutThrowing([&] {
        m_walkLinkLevel = ReadWalkLinkLevel();
        return S_OK;
    });
}

BOOL CHtmlFilter::ReportProgress(LONG units, IFilterHost* host) {
    if (host == nullptr)
        return TRUE;
    return host->StepProgress(units) >= 0 ? TRUE : FALSE;
}

void CHtmlFilter::NormalizePath(CString& path) {
    leaf::markup::FoldPath(path.str());
}

CString CHtmlFilter::ResolveTarget(const CString& folder, const CString& target) {
    CString path = target;
    path.Replace('\\', '/');
    if (leaf::StartsWithNoCase(path.str(), "file:")) {
        // "file:///book/a.htm" names the absolute path "/book/a.htm".
        path = path.Mid(5);
        const bool rooted = path.GetLength() > 0 && path[0] == '/';
        path.TrimLeft("/");
        if (rooted)
            path.Insert(0, '/');
    }
    // A web address is kept as written: folding its "../" could eat the scheme.
    if (HasScheme(path))
        return path;
    if (!leaf::path::IsAbsolute(path.str()))
        path = folder + "/" + path;
    // "a//b" names the file "a/b": one spelling per file.
    while (path.Replace("//", "/") > 0) {
    }
    NormalizePath(path);
    return path;
}

namespace {

// Whether the walk's mapping names another place for a path: it lies below the source's
// folder and a mapping folder is given.
bool IsMapped(std::string_view path, const CHtmlFilter::WalkScope& scope) {
    return !scope.mapping.IsEmpty() && path.size() > static_cast<size_t>(scope.sourceFolder.GetLength()) &&
           leaf::path::IsUnderFolder(scope.sourceFolder.str(), path, true);
}

}  // namespace

CString CHtmlFilter::MappedPath(const CString& path, const WalkScope& scope) {
    if (!IsMapped(path.str(), scope))
        return path;
    CString rest = path.Mid(scope.sourceFolder.GetLength());
    rest.TrimLeft("/");
    return CString(leaf::path::Join(scope.mapping.str(), rest.str()));
}

bool CHtmlFilter::IsInBook(const CPathFact& page, const WalkScope& scope) {
    if (scope.bookFolder.IsEmpty())
        return true;
    const std::string& entered = page.Entered();
    if (IsMapped(entered, scope)) {
        const CString mapped = MappedPath(CString(entered), scope);
        if (!leaf::path::IsUnderFolder(scope.bookFolder.str(), mapped.str(), true))
            return false;
        if (mapped.str() != entered)
            return true;  // it stands for a file of the book's folder
    } else if (!leaf::path::IsUnderFolder(scope.bookFolder.str(), entered, true)) {
        return false;
    }
    // A symbolic link in the folder that leads out of it leads out of the book.
    const std::string& folderRealPath = scope.bookFolderFact->RealPath();
    return page.RealPath().empty() || folderRealPath.empty() || leaf::path::IsUnderFolder(folderRealPath, page.RealPath());
}

CPageReading CHtmlFilter::ReadPageLinks(const std::string& path, IPathFacts& facts) {
    CPageReading reading;
    std::vector<CString> targets;
    CLinkCollector collector;
    const CString page(path);
    collector.Run(page, targets, reading.progress);
    const CString folder = FolderOf(page);
    std::unordered_set<const CPathFact*> once;
    for (const CString& target : targets) {
        const CPathFact& fact = facts.Look(ResolveTarget(folder, target).str());
        if (once.insert(&fact).second)
            reading.links.push_back(&fact);
    }
    return reading;
}

CHtmlFilter::WalkResult CHtmlFilter::WalkLinks(const CPathFact& page, int depth, CLinkedPaths& seen,
                                                WalkScope& scope) {
    seen.MarkOpened(page);
    // A page is read and its links resolved once per preparation, by whichever walk meets it
    // first; the walk from the page itself reports the progress of that reading as its own.
    const CPageReading* reading = page.Reading();
    if (reading == nullptr)
        reading = &scope.facts.ReadPage(page, [&] { return ReadPageLinks(page.path, scope.facts); });
    if (depth == m_walkLinkLevel &&
        !reading->progress.Replay([&](LONG units) { return ReportProgress(units, scope.host) != FALSE; }))
        return WalkResult::Aborted;

    // Each file once per walk: asked before anything else is done with it.
    const CPageLinks& links = reading->links;
    const std::vector<uint32_t>& keys = reading->linkKeys;
    if (depth < 2) {
        for (size_t i = 0; i < links.size(); ++i)
            seen.Add(*links[i], keys[i]);
        return WalkResult::Done;
    }
    // The linked pages this walk opens from here (or, when a page opened before them links to
    // them, from there): pages of this machine (a web address is no file here), of those only
    // the book's own, each read under its name on disk (mostly the name it was looked up by).
    struct Linked {
        const CPathFact* page;
        const CPathFact* opened;
    };
    std::vector<Linked> toOpen;
    for (size_t i = 0; i < links.size(); ++i) {
        const CPathFact* fact = links[i];
        if (!seen.Add(*fact, keys[i]) || !fact->htmlPage || !leaf::path::IsAbsolute(fact->Entered()) ||
            !IsInBook(*fact, scope) || seen.IsOpened(*fact))
            continue;
        toOpen.push_back(
            {fact, fact->Entered() == fact->path ? fact : &scope.facts.Look(fact->Entered())});
    }
    const auto reader = [&scope](const CPathFact& opened) {
        return [&scope, &opened] { return ReadPageLinks(opened.path, scope.facts); };
    };
    for (const Linked& linked : toOpen)
        if (linked.opened->Reading() == nullptr)
            scope.facts.ReadPageAhead(*linked.opened, reader(*linked.opened));
    for (const Linked& linked : toOpen) {
        if (!seen.MarkOpened(*linked.page))
            continue;
        if (WalkLinks(*linked.opened, depth - 1, seen, scope) == WalkResult::Aborted)
            return WalkResult::Aborted;
    }
    return WalkResult::Done;
}

HRESULT CHtmlFilter::Prepare(LPCOLESTR sourcePath, LPCOLESTR mappingFolder, IFilterHost* host) {
    if (sourcePath == nullptr || host == nullptr)
        return E_POINTER;
    return leaf::CallWithoutThrowing([&]() -> HRESULT {
        const CString source = FromWide(sourcePath);
        // The preparation's facts where the host keeps them, else facts of this call.
        leaf::ComPtr<IPathFacts> shared;
        if (FAILED(host->QueryInterface(IID_IPathFacts, shared.ReceiveVoid())))
            shared = nullptr;
        std::unique_ptr<CPathFacts> own;
        if (!shared)
            own = std::make_unique<CPathFacts>();
        IPathFacts& facts = shared ? *shared : *own;

        const int slash = source.ReverseFind('/');
        CString mapping = FromWide(mappingFolder);
        if (mapping.GetLength() > 1 && mapping[mapping.GetLength() - 1] == '/')
            mapping = mapping.Left(mapping.GetLength() - 1);
        WalkScope scope{facts, host, BookFolderOf(*host), slash >= 0 ? source.Left(slash + 1) : source, mapping};
        if (!scope.bookFolder.IsEmpty())
            scope.bookFolderFact = &facts.Look(scope.bookFolder.str());

        CLinkedPaths seen;
        if (WalkLinks(facts.Look(source.str()), m_walkLinkLevel, seen, scope) == WalkResult::Aborted)
            return E_ABORT;

        for (const CPathFact* fact : seen.GetPaths()) {
            // A link to a folder (MkDocs links to the page's own folder as ".") names no
            // file the book could hold, nor a missing one: the compiler writes it as text.
            if (fact->kind == CPathFact::Kind::Folder)
                continue;
            // The UTF-16 spelling is made here, not kept with the fact: the facts of a run
            // outnumber the files a page reports.
            const std::u16string entered = fact->EnteredWide();
            const HRESULT added =
                IsMapped(fact->Entered(), scope)
                    ? host->AddDependency(entered.c_str(), ToWide(MappedPath(CString(fact->Entered()), scope)).c_str())
                    : host->AddDependency(entered.c_str(), entered.c_str());
            if (FAILED(added))
                return added;
        }
        return S_OK;
    });
}

HRESULT CHtmlFilter::Convert(LPCOLESTR sourcePath, LPCOLESTR destinationPath, LONG, IFilterHost* host) {
    if (sourcePath == nullptr || destinationPath == nullptr || host == nullptr)
        return E_POINTER;
    return leaf::CallWithoutThrowing([&]() -> HRESULT {
        CString errorText;
        if (ConvertHtmlDocument(FromWide(sourcePath), FromWide(destinationPath), &CHtmlFilter::ReportProgress, host,
                                errorText))
            return S_OK;
        if (host->StepProgress(0) < 0)
            return E_ABORT;
        if (!errorText.IsEmpty())
            host->SetErrorDetails(ToWide(errorText).c_str());
        return E_FAIL;
    });
}

HRESULT CHtmlFilter::GetSize(LPCOLESTR sourcePath, LONG flags, LONG* units) {
    if (sourcePath == nullptr || units == nullptr)
        return E_POINTER;
    *units = 0;
    return leaf::CallWithoutThrowing([&]() -> HRESULT {
        CFileStatus status;
        if (!CFile::GetStatus(FromWide(sourcePath).c_str(), status))
            return STG_E_PATHNOTFOUND;
        ULONGLONG size = status.m_size;
        if ((flags & kFilterScanDependencies) == 0)
            size *= 2;  // read once and written once by the conversion
        // A page too large to count in 32 bits counts as the most that fits.
        *units = static_cast<LONG>(std::min<ULONGLONG>(size, std::numeric_limits<LONG>::max()));
        return S_OK;
    });
}
