/*
 * Holds one e-book project: its sources, metadata, marketing and guide items, tours, font choices,
 * e-book name and output folder. Serialize writes and reads the project file field by field, with
 * fields read by file version and versions 1 to 4 converted by LoadOldVersion. Opening goes
 * through the base class into SerializeLoad and then checks that the source folder still holds the
 * sources, rebasing every path when it has moved. m_sourceIndex mirrors m_sources for duplicate
 * checks and must be rebuilt whenever source paths change. ImportPackage fills the project from a
 * package's spine and Dublin Core metadata.
 */
#include "studio/project/LeafcraftDoc.h"

#include <optional>
#include <string>

#include "common/ContentType.h"
#include "platform/base/File.h"
#include "platform/base/FileKind.h"
#include "platform/base/Path.h"
#include "platform/ui/PeopleService.h"
#include "platform/ui/Resources.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WinApp.h"
#include "sdk/package/ManifestItem.h"
#include "sdk/package/PackageFile.h"
#include "studio/project/ApplicationLists.h"
#include "studio/project/AutoSaveHost.h"
#include "studio/project/MetaDataDefinition.h"
#include "studio/project/PathHelpers.h"
#include "studio/project/ProjectLoadError.h"
#include "studio/project/WordPropertyReader.h"
#include "studio/workspace/LocateSourceDlg.h"
#include "studio/workspace/WarningDlg.h"

IMPLEMENT_DYNCREATE(CLeafcraftDoc, CDocument)

namespace {

constexpr const char* kProductName = "Leafcraft";

// The key of a source path in the index of sources: the spelling on disk of an existing
// file (an exact name first), so that two files whose names differ only in case are two
// sources while other spellings of one file are that one; else the path as written.
std::string SourceKey(const CString& path)
{
    // Resolve yields nothing when the path names no existing file; the path as written, case and
    // all, is then the key.
    std::optional<std::string> onDisk = leaf::path::Resolve(path.str());
    return onDisk ? *onDisk : path.str();
}
// Names of the metadata items behind GetTitle, the creator of old files and GetPublisher.
constexpr const char* kTitleItem = "dc:Title";
constexpr const char* kCreatorItem = "dc:Creator";
constexpr const char* kPublisherItem = "dc:Publisher";

// The guide types that the project files of versions 1 to 4 kept as plain paths, in the
// order those files list them.
constexpr const char* kOldGuideTypes[] = {"toc", "other.ms-thumbimage", "other.ms-coverimage", "copyright-page"};

// A file that collects what a storing archive writes and puts it in place at once when
// committed (a temporary in the same folder renamed over the target): an interrupted
// auto-save never leaves a half-written copy. It reports the target's path, against which
// the records store their paths.
class CommitOnSuccessFile : public CFile {
public:
    explicit CommitOnSuccessFile(const CString& path) { m_strFileName = path; }
    void Write(const void* buffer, UINT count) override
    {
        // A zero-length write adds nothing. Bytes only pile up in memory; the disk is untouched
        // until Commit.
        if (count) m_contents.append(static_cast<const char*>(buffer), count);
    }
    // Flush, Close and Abort do nothing, so closing the archive cannot put a partial file on disk;
    // only Commit writes.
    void Flush() override {}
    void Close() override {}
    void Abort() override {}
    // FALSE when the atomic write fails; SerializeToPath returns that as its result.
    bool Commit() const { return leaf::WriteFileAtomically(m_strFileName.str(), m_contents); }

private:
    std::string m_contents;
};

// Paths stored in old files and in the folder field may use '\'.
CString NativePath(CString path)
{
    // For example "C:\Books\src" becomes "C:/Books/src".
    path.Replace('\\', '/');
    return path;
}

// The folder part of a path, ending in '/'; the whole path when it has none.
CString FolderWithSeparator(const CString& path)
{
    // For example "/a/b/c.htm" gives "/a/b/" and "c.htm" gives "c.htm".
    int slash = path.ReverseFind('/');
    return slash < 0 ? path : path.Left(slash + 1);
}

// A path below a folder; the root folder "/" takes no second separator.
CString BelowFolder(const CString& folder, const CString& rest)
{
    // For example ("/", "x") gives "/x" and ("/a", "x") gives "/a/x".
    return folder.Right(1) == "/" ? folder + rest : folder + "/" + rest;
}

template <class Record>
void WriteRecordMap(CArchive& archive, const std::map<CString, std::unique_ptr<Record>>& map)
{
    // A count, then each key with its record. ReadRecordMap reads the same layout.
    archive.WriteCount(static_cast<DWORD>(map.size()));
    for (const auto& [key, record] : map) archive << key << static_cast<const CObject*>(record.get());
}

template <class Record>
void ReadRecordMap(CArchive& archive, std::map<CString, std::unique_ptr<Record>>& map, bool lowerKeys = false)
{
    DWORD count = archive.ReadCount();
    for (DWORD i = 0; i < count; ++i) {
        CString key;
        Record* record = nullptr;
        // The record comes back as a new object, owned on the next line so that it is freed
        // whenever it is not kept.
        archive >> key >> record;
        std::unique_ptr<Record> owned(record);
        // Guide items are keyed in lower case, the form GetGuideItem looks them up by.
        if (lowerKeys) key.MakeLower();
        // Null records are dropped. A repeated key replaces the earlier record.
        if (owned) map[key] = std::move(owned);
    }
}

template <class Record>
void WriteRecordArray(CArchive& archive, const std::vector<std::unique_ptr<Record>>& array)
{
    archive.WriteCount(static_cast<DWORD>(array.size()));
    // Null entries are written too, so the count always matches what is read back.
    for (const auto& record : array) archive << static_cast<const CObject*>(record.get());
}

template <class Record>
void ReadRecordArray(CArchive& archive, std::vector<std::unique_ptr<Record>>& array)
{
    DWORD count = archive.ReadCount();
    for (DWORD i = 0; i < count; ++i) {
        Record* record = nullptr;
        archive >> record;
        // Null records are kept as empty slots, which is why the loops over sources and tours skip
        // null entries.
        array.emplace_back(record);
    }
}

// An option missing from the profile, or no application object, counts as switched on.
BOOL ProfileSwitch(const char* entry)
{
    CWinApp* app = AfxGetApp();
    return app ? (app->GetProfileInt("Options", entry, 1) != 0) : TRUE;
}

}  // namespace

CLeafcraftDoc::CLeafcraftDoc()
{
    // Routes the Save command to this class's OnFileSave, so the read-only check runs before the
    // base save.
    MapCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
}

CLeafcraftDoc::~CLeafcraftDoc() = default;

CString CLeafcraftDoc::ArchivePath() const
{
    // Set only while a file is being opened, saved or serialized by SerializeToPath; empty at
    // other times.
    return m_strArchivePath;
}

// ---------------------------------------------------------------------------------------
// The project file

void CLeafcraftDoc::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        SerializeStore(archive);
    } else {
        SerializeLoad(archive);
    }
}

void CLeafcraftDoc::SerializeStore(CArchive& archive)
{
    // Field order for the current version. SerializeLoad reads these fields in the same order,
    // gated by version number.
    archive << kFileVersion << m_strSourceFolder;
    WriteRecordArray(archive, m_sources);
    WriteRecordMap(archive, m_metaData);
    WriteRecordMap(archive, m_marketing);
    WriteRecordMap(archive, m_guideItems);
    archive << m_strEBookName << static_cast<DWORD>(m_bEmbedFonts);
    for (const auto& [font, choice] : m_fontChoices) {
        // A font named like the end mark would end the list early when read back.
        if (font.CompareNoCase(kFontListEnd) == 0 || choice == -1) continue;
        // A choice of -1 is skipped too, because reading stops at the first -1.
        archive << font << static_cast<DWORD>(choice);
    }
    // 0xFFFFFFFF reads back as the LONG -1, so the end pair stops the loop by either test.
    archive << CString(kFontListEnd) << static_cast<DWORD>(0xFFFFFFFF);
    WriteRecordArray(archive, m_tours);
    // The output folder is the last field; only files of version 10 and later have it.
    archive << m_strOutputFolder;
}

void CLeafcraftDoc::SerializeLoad(CArchive& archive)
{
    // Reset first because files before version 8 have no font list and files before version 7 have
    // no flag.
    m_bEmbedFonts = 0;
    m_fontChoices.clear();
    DWORD version = 0;
    archive >> version;
    // Version 0 is never written, so it is reported as an unreadable file.
    if (version == 0) throw archive.MakeException(CArchiveException::genericException);
    if (version > kFileVersion) {
        // The found and known schema numbers go with the exception so the error report can say the
        // file is newer.
        CArchiveException newer = archive.MakeException(CArchiveException::badSchema);
        newer.m_schemaFound = version;
        newer.m_schemaKnown = kFileVersion;
        throw newer;
    }
    // Versions 1 to 4 use another field order and hold the title, creator and guide paths as plain
    // strings.
    if (version < 5) {
        LoadOldVersion(archive, version);
        return;
    }

    archive >> m_strSourceFolder;
    m_strSourceFolder = NativePath(m_strSourceFolder);
    ReadRecordArray(archive, m_sources);
    ReadRecordMap(archive, m_metaData);
    ReadRecordMap(archive, m_marketing);
    ReadRecordMap(archive, m_guideItems, true);
    // Later fields appear by version: 6 the e-book name, 7 the font flag, 8 the font list, 9 the
    // tours, 10 the output folder. For example, a version 7 file leaves the font list, tours and
    // output folder empty.
    if (version > 5) archive >> m_strEBookName;
    if (version > 6) {
        DWORD flag = 0;
        archive >> flag;
        // Any nonzero stored flag becomes 1.
        m_bEmbedFonts = flag ? 1 : 0;
    }
    if (version > 7) {
        // Pairs up to the end mark "???" or a choice of -1; both halves of every pair are
        // read, so the fields after the list stay in step.
        for (;;) {
            CString font;
            LONG choice = 0;
            archive >> font >> choice;
            if (font.CompareNoCase(kFontListEnd) == 0 || choice == -1) break;
            // A font listed twice keeps its last choice.
            m_fontChoices[font] = choice;
        }
    }
    if (version > 8) ReadRecordArray(archive, m_tours);
    if (version >= 10) archive >> m_strOutputFolder;
}

void CLeafcraftDoc::LoadOldVersion(CArchive& archive, DWORD version)
{
    // Version 1 stores no role, so its creator gets role="aut".
    CString title, creator, role = "aut", fileAs;
    CString guidePaths[4];
    CString dropped;

    archive >> m_strSourceFolder;
    m_strSourceFolder = NativePath(m_strSourceFolder);
    ReadRecordArray(archive, m_sources);
    // Field order by version: versions 1 to 3 put title and creator here. Versions 2 and 3 store
    // role and file-as after the two dropped strings; version 3 then stores the fourth guide path.
    // Version 4 stores that path directly, with no role or file-as.
    if (version <= 3) archive >> title >> creator;
    ReadRecordMap(archive, m_metaData);
    archive >> guidePaths[0] >> guidePaths[1] >> guidePaths[2];
    ReadRecordMap(archive, m_marketing);
    // Both strings are read only to keep the later fields in step; their values are not used.
    archive >> dropped >> dropped;
    if (version == 4) {
        archive >> guidePaths[3];
    } else {
        if (version > 1) archive >> role >> fileAs;
        if (version > 2) archive >> guidePaths[3];
    }

    // Only versions 1 to 3 kept title and creator outside the metadata map. With role "aut" and
    // file-as "X", the attributes become role="aut" file-as="X".
    if (version <= 3) {
        GetMetaData(kTitleItem, TRUE)->m_strValue = title;
        CLCMetaData* creatorItem = GetMetaData(kCreatorItem, TRUE);
        CString attributes;
        if (!role.IsEmpty() && !fileAs.IsEmpty()) {
            attributes.Format("role=\"%s\" file-as=\"%s\"", role.c_str(), fileAs.c_str());
        } else if (!role.IsEmpty()) {
            attributes.Format("role=\"%s\"", role.c_str());
        } else if (!fileAs.IsEmpty()) {
            attributes.Format("file-as=\"%s\"", fileAs.c_str());
        }
        // The attribute list is padded to the value count first, so that after both inserts the
        // old creator is value 0 with its attributes at index 0.
        creatorItem->m_attributes.resize(creatorItem->m_values.size());
        creatorItem->m_values.insert(creatorItem->m_values.begin(), creator);
        creatorItem->m_attributes.insert(creatorItem->m_attributes.begin(), attributes);
    }

    for (int i = 0; i < 4; ++i) {
        // An item is created for each of the four old guide types, even when its path is empty.
        CLCCoverPage* item = GetGuideItem(kOldGuideTypes[i], TRUE);
        item->m_strPath = NativePath(guidePaths[i]);
        // A page the old file named is the user's own; without this the copyright page of
        // an old project would be read as "none" and silently left out of the book.
        if (!item->m_strPath.IsEmpty()) item->m_nMode = CLCCoverPage::modeUser;
    }
}

BOOL CLeafcraftDoc::SerializeToPath(const CString& path, BOOL load)
{
    // m_strArchivePath names the file only while serializing and is restored on every path out,
    // failures included.
    CWaitCursor wait;
    CString previousArchivePath = m_strArchivePath;
    m_strArchivePath = path;
    BOOL result = FALSE;
    try {
        if (load) {
            CFile file;
            // A file that cannot be opened returns FALSE with the current contents untouched.
            if (file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite)) {
                // Contents are cleared only once the file is open, so fields absent from an older
                // file stay empty.
                DeleteContents();
                CArchive archive(&file, CArchive::load, 4096);
                archive.m_pDocument = this;
                Serialize(archive);
                archive.Close();
                file.Close();
                // The index is built from the loaded paths. This load does not rebase or recompute
                // the source folder; OnOpenDocument does that.
                RebuildSourceIndex();
                result = TRUE;
            }
        } else {
            CommitOnSuccessFile file(path);
            {
                CArchive archive(&file, CArchive::store, 4096);
                archive.m_pDocument = this;
                Serialize(archive);
                archive.Close();
            }
            result = file.Commit() ? TRUE : FALSE;
        }
    } catch (...) {
        // A copy that cannot be read leaves no half-read project behind.
        if (load) DeleteContents();
        // Any exception, of whatever type, ends in FALSE rather than reaching the caller.
        result = FALSE;
    }
    m_strArchivePath = previousArchivePath;
    return result;
}

// ---------------------------------------------------------------------------------------
// Life cycle

void CLeafcraftDoc::DeleteContents()
{
    m_strSourceFolder.Empty();
    // The index is cleared with the sources so that duplicate checks never see paths of the
    // previous project.
    m_sourceIndex.clear();
    m_strEBookName.Empty();
    m_strOutputFolder.Empty();
    m_sources.clear();
    m_metaData.clear();
    m_marketing.clear();
    m_guideItems.clear();
    m_tours.clear();
    m_bEmbedFonts = 0;
    m_fontChoices.clear();
}

BOOL CLeafcraftDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument()) return FALSE;

    // Only list-type definitions with a default choice add values to a new project.
    for (const auto& definition : leaf::GetApplicationLists().m_metaDataDefinitions) {
        if (definition->m_nPromptType != CMetaDataDefinition::promptList &&
            definition->m_nPromptType != CMetaDataDefinition::promptListMultiselect)
            continue;
        if (definition->m_strDefaultChoice.IsEmpty()) continue;
        CLCMetaData* item = GetMetaData(definition->m_strName, TRUE);
        const CString& defaults = definition->m_strDefaultChoice;
        int start = 0;
        for (;;) {
            // The separator is the two characters backslash and n, which is why the next piece
            // starts two past it. For example "A\n B\n" gives the values "A" and "B"; empty pieces
            // are skipped.
            int end = defaults.Find("\\n", start);
            CString piece = end < 0 ? defaults.Mid(start) : defaults.Mid(start, end - start);
            piece.Trim();
            if (!piece.IsEmpty()) item->AddValue(piece);
            if (end < 0) break;
            start = end + 2;
        }
    }

    // The auto-save copy is taken once the new project is filled.
    if (leaf::AutoSaveHost* host = leaf::GetAutoSaveHost()) host->TakeAutoSaveCopy();
    return TRUE;
}

void CLeafcraftDoc::ReportSaveLoadException(const char* path, std::exception_ptr error, BOOL saving,
                                            UINT defaultPromptId)
{
    // Only loads get the project-specific description; an empty description falls back to the base
    // class's message.
    const std::string cause = saving ? std::string() : leaf::DescribeProjectLoadError(path ? path : "", error);
    if (cause.empty()) {
        CDocument::ReportSaveLoadException(path, error, saving, defaultPromptId);
        return;
    }
    AfxMessageBox(cause.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

BOOL CLeafcraftDoc::OnOpenDocument(const char* path)
{
    // Set around the base open so that SerializeLoad sees the file being read, then cleared.
    m_strArchivePath = path ? path : "";
    BOOL loaded = CDocument::OnOpenDocument(path);
    m_strArchivePath.Empty();
    if (!loaded) return FALSE;

    CString stored = m_strSourceFolder;
    // Recomputed from the loaded source paths. A folder that differs from the stored one marks the
    // project changed.
    if (UpdateSourceFolder() != stored) SetModifiedFlag();

    CString projectPath = NativePath(path ? path : "");
    CString current = m_strSourceFolder;
    if (!m_sources.empty() && !current.IsEmpty()) {
        // The stored folder, or the recomputed one when none was stored, is what the locate dialog
        // shows.
        CString found = FindSourceFolder(projectPath, stored.IsEmpty() ? current : stored);
        if (found.CompareNoCase(current) != 0) {
            // Every path is moved from the old folder to the found one before the folder itself is
            // replaced.
            RebaseSources(current, found);
            m_strSourceFolder = found;
            SetModifiedFlag();
        }
    }

    // Rebuilt last, because the keys depend on the rebased paths.
    RebuildSourceIndex();
    if (leaf::AutoSaveHost* host = leaf::GetAutoSaveHost()) host->TakeAutoSaveCopy();
    return TRUE;
}

CString CLeafcraftDoc::FindSourceFolder(const CString& projectPath, const CString& storedFolder)
{
    const CString current = m_strSourceFolder;
    CString candidate = current;
    // Pass 0 tries the current folder and pass 1 the project file's folder; later passes ask the
    // user until a source is found or the dialog is cancelled. For example, with folder
    // "/old/book", source "/old/book/ch1.htm" and project "/new/book/p.lcp", pass 1 checks
    // "/new/book/ch1.htm".
    for (int pass = 0;; ++pass) {
        for (const auto& source : m_sources) {
            if (!source) continue;
            const CString& sourcePath = source->m_strPath;
            // A path no longer than the folder has no remainder to look for.
            if (sourcePath.GetLength() <= current.GetLength()) continue;
            CString rest = sourcePath.Mid(current.GetLength() + 1);
            if (FileExists(BelowFolder(candidate, rest).c_str())) return candidate;
        }
        if (pass == 0) {
            int slash = projectPath.ReverseFind('/');
            candidate = slash < 0 ? CString() : projectPath.Left(slash);
            continue;
        }
        CString chosen;
        // On cancel the last candidate tried is returned, even though no source was found under
        // it.
        if (!LocateSourceFolder(projectPath, storedFolder, chosen)) return candidate;
        candidate = chosen;
        while (candidate.GetLength() > 1 && candidate.Right(1) == "/") candidate = candidate.Left(candidate.GetLength() - 1);
    }
}

void CLeafcraftDoc::RebaseSources(const CString& from, const CString& to)
{
    auto rebase = [&](CString& path) {
        // Only paths inside the old folder, matched without regard to case and followed by '/',
        // move. For example, "/old/book/img/a.jpg" moved from "/old/book" to "/new" becomes
        // "/new/img/a.jpg".
        if (path.GetLength() > from.GetLength() && leaf::StartsWithNoCase(path.str(), from.str()) &&
            path[from.GetLength()] == '/') {
            path = BelowFolder(to, path.Mid(from.GetLength() + 1));
        }
    };
    for (auto& source : m_sources) {
        if (source) rebase(source->m_strPath);
    }
    for (auto& [type, item] : m_guideItems) rebase(item->m_strPath);
    for (auto& tour : m_tours) {
        if (!tour) continue;
        for (auto& site : tour->m_sites) {
            if (site) rebase(site->m_strHref);
        }
    }
}

BOOL CLeafcraftDoc::OnSaveDocument(const char* path)
{
    // An existing read-only target is refused with message 10161 before anything is written.
    if (path && FileExists(path)) {
        BYTE attributes = 0;
        if (leaf::GetFileAttributes(path, attributes) && (attributes & CFile::readOnly)) {
            AfxMessageBox(leaf::ui::FormatResString(10161, path).c_str(), MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
    }
    m_strArchivePath = path ? path : "";
    BOOL saved = CDocument::OnSaveDocument(path);
    m_strArchivePath.Empty();
    if (saved) {
        // The auto-save copy is refreshed only after a successful save.
        if (leaf::AutoSaveHost* host = leaf::GetAutoSaveHost()) host->TakeAutoSaveCopy();
    }
    return saved;
}

void CLeafcraftDoc::OnFileSave()
{
    const CString& path = GetPathName();
    // The same read-only check for the Save command; a project never saved goes straight to the
    // base class.
    if (!path.IsEmpty() && FileExists(path.c_str())) {
        BYTE attributes = 0;
        if (leaf::GetFileAttributes(path.c_str(), attributes) && (attributes & CFile::readOnly)) {
            AfxMessageBox(leaf::ui::FormatResString(10161, path.c_str()).c_str(), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    CDocument::OnFileSave();
}

void CLeafcraftDoc::OnCloseDocument()
{
    // Auto-save stops first, since the base call may delete this document.
    if (leaf::AutoSaveHost* host = leaf::GetAutoSaveHost()) host->StopAutoSave();
    CDocument::OnCloseDocument();   // may delete this document
}

// ---------------------------------------------------------------------------------------
// Sources

CLCSourceFile* CLeafcraftDoc::GetSourceFile(int index) const
{
    // An out-of-range index, or an empty slot, gives null.
    if (index < 0 || index >= GetSourceCount()) return nullptr;
    return m_sources[static_cast<size_t>(index)].get();
}

BOOL CLeafcraftDoc::IsSourceFile(const CString& path) const
{
    // An exact key match covers existing files in their on-disk spelling and missing files in
    // their written spelling.
    if (m_sourceIndex.count(SourceKey(path))) return TRUE;
    // A file that is not there (any more) is known by its name without regard to case.
    if (leaf::path::Resolve(path.str())) return FALSE;
    // For example, a missing "/b/Ch1.htm" matches the key "/b/ch1.htm".
    for (const std::string& source : m_sourceIndex)
        if (leaf::EqualsNoCase(source, path.str())) return TRUE;
    return FALSE;
}

BOOL CLeafcraftDoc::AddSourceFile(const CString& path, int index, int* duplicateCounter)
{
    if (IsSourceFile(path)) {
        // A refused duplicate is counted for the caller; other refusals are not.
        if (duplicateCounter) ++*duplicateCounter;
        return FALSE;
    }
    // Refused before the title readers open it: reading a FIFO waits for a writer.
    if (leaf::KindOfFileFound(path.str()) == leaf::FileKind::Special) return FALSE;

    CString title;
    CString contentType = GetContentType(path);
    if (contentType.CompareNoCase("text/html") == 0) {
        // Title extraction follows the profile switches, which default to on.
        if (ProfileSwitch("Extract HTML Titles")) m_titleExtractor.GetTitle(path, title);
    } else if (IsWordContentType(contentType)) {
        if (ProfileSwitch("Extract Word Titles")) title = ReadWordTitle(path);
    }
    if (title.IsEmpty()) {
        // Without a title, the file name is used.
        int slash = path.ReverseFind('/');
        title = slash < 0 ? path : path.Mid(slash + 1);
    }

    auto source = std::make_unique<CLCSourceFile>(path, title);
    // A negative index appends the source.
    if (index < 0) index = GetSourceCount();
    size_t at = static_cast<size_t>(index);
    // An index past the end pads the list with empty slots up to it. For example, with 2 sources,
    // index 5 gives three empty slots and the new source at position 5.
    if (at > m_sources.size()) m_sources.resize(at);
    m_sources.insert(m_sources.begin() + static_cast<std::ptrdiff_t>(at), std::move(source));
    m_sourceIndex.insert(SourceKey(path));
    SetModifiedFlag();
    return TRUE;
}

BOOL CLeafcraftDoc::RemoveSourceFile(int index)
{
    CLCSourceFile* source = GetSourceFile(index);
    if (!source) return FALSE;
    // Only a non-empty slot reaches here, so the index is in range.
    m_sources.erase(m_sources.begin() + index);
    // Built again rather than erased by key: a file that has gone since it was entered
    // no longer has the key it was entered under.
    RebuildSourceIndex();
    SetModifiedFlag();
    return TRUE;
}

CString CLeafcraftDoc::UpdateSourceFolder()
{
    CString candidate;
    bool first = true;
    // Builds the longest common folder of all sources, comparing ASCII letters without regard to
    // case and keeping the first source's spelling.
    for (const auto& source : m_sources) {
        if (!source) continue;
        CString folder = FolderWithSeparator(source->m_strPath);
        if (first) {
            candidate = folder;
            first = false;
            continue;
        }
        // The candidate is cut to the other folder's length, then to the first differing
        // character, then back to its last '/'. For example, "/b/x/" and "/b/y/" give "/b/".
        if (candidate.GetLength() > folder.GetLength()) candidate = candidate.Left(folder.GetLength());
        for (int i = 0; i < candidate.GetLength(); ++i) {
            if (leaf::AsciiToUpper(candidate[i]) != leaf::AsciiToUpper(folder[i])) {
                candidate = candidate.Left(i);
                break;
            }
        }
        int slash = candidate.ReverseFind('/');
        candidate = slash < 0 ? CString() : candidate.Left(slash + 1);
    }
    int slash = candidate.ReverseFind('/');
    // The trailing separator is dropped, so "/b/" becomes "/b". With no sources the folder is
    // empty.
    if (slash >= 0) candidate = candidate.Left(slash);
    m_strSourceFolder = candidate;
    return m_strSourceFolder;
}

void CLeafcraftDoc::RebuildSourceIndex()
{
    // Null slots contribute no key.
    m_sourceIndex.clear();
    for (const auto& source : m_sources) {
        if (source) m_sourceIndex.insert(SourceKey(source->m_strPath));
    }
}

// ---------------------------------------------------------------------------------------
// Metadata, guide items, tours, names

CLCMetaData* CLeafcraftDoc::GetMetaData(const CString& name, BOOL create)
{
    auto found = m_metaData.find(name);
    if (found != m_metaData.end()) return found->second.get();
    // Without create, a missing item gives null and the map is left unchanged.
    if (!create) return nullptr;
    auto& slot = m_metaData[name];
    slot = std::make_unique<CLCMetaData>();
    return slot.get();
}

CString CLeafcraftDoc::GetTitle()
{
    // Reading the title creates an empty title item when there is none.
    return GetMetaData(kTitleItem, TRUE)->m_strValue;
}

void CLeafcraftDoc::SetTitle(const CString& title)
{
    GetMetaData(kTitleItem, TRUE)->m_strValue = title;
}

CString CLeafcraftDoc::GetPublisher()
{
    CLCMetaData* publisher = GetMetaData(kPublisherItem, FALSE);
    // An absent or empty publisher falls back to the product name, and no item is created.
    if (publisher && !publisher->m_strValue.IsEmpty()) return publisher->m_strValue;
    return kProductName;
}

const CMetaDataDefinition* CLeafcraftDoc::FindMetaDataDefinition(const CString& name) const
{
    return leaf::GetApplicationLists().FindMetaDataDefinition(name);
}

CLCCoverPage* CLeafcraftDoc::GetGuideItem(const CString& type, BOOL create)
{
    // Lookup is by lower-case key, while the new item keeps the type as given.
    CString key = type;
    key.MakeLower();
    auto found = m_guideItems.find(key);
    if (found != m_guideItems.end()) return found->second.get();
    if (!create) return nullptr;
    auto& slot = m_guideItems[key];
    slot = std::make_unique<CLCCoverPage>(type);
    return slot.get();
}

CLCTour* CLeafcraftDoc::GetTour(int index) const
{
    if (index < 0 || index >= GetTourCount()) return nullptr;
    return m_tours[static_cast<size_t>(index)].get();
}

CString CLeafcraftDoc::GetDefaultEBookName()
{
    // Built only once and then stored; the project is marked changed. For example, the title "A/B:
    // C?" gives "AB C.epub", and a title of only removed characters gives "eBook.epub".
    if (m_strEBookName.IsEmpty()) {
        CString name = GetTitle();
        for (char invalid : std::string("\\/:*?\"<>|")) name.Remove(invalid);
        if (name.IsEmpty()) name = "eBook";
        m_strEBookName.Format("%s.epub", name.c_str());
        SetModifiedFlag();
    }
    return m_strEBookName;
}

LONG CLeafcraftDoc::GetFontChoice(const CString& font) const
{
    // Keys are lower case, so font names match without regard to case. A font with no entry has
    // choice 0.
    CString key = font;
    key.MakeLower();
    auto found = m_fontChoices.find(key);
    return found == m_fontChoices.end() ? 0 : found->second;
}

void CLeafcraftDoc::SetFontChoice(const CString& font, LONG choice)
{
    CString key = font;
    key.MakeLower();
    // A choice of 0 is the same as no entry, so it is erased rather than stored.
    if (choice == 0) {
        m_fontChoices.erase(key);
    } else {
        m_fontChoices[key] = choice;
    }
    SetModifiedFlag();
}

// ---------------------------------------------------------------------------------------
// Package import

BOOL CLeafcraftDoc::ImportPackage(const CString& path)
{
    CPackageFile package;
    // A negative read result shows message 10125, and the project is left unchanged.
    if (package.Read(path) < 0) {
        AfxMessageBox(leaf::ui::FormatResString(10125, path.c_str()).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }

    for (int i = 0; i < package.GetManifestCount(); ++i) {
        // One warning covers all items that have fallbacks; declining it ends the import before
        // any change.
        if (!package.GetManifestItem(i)->m_strFallback.IsEmpty()) {
            if (ShowFallbackWarning() != IDOK) return FALSE;
            break;
        }
    }

    CString packageFolder = NativePath(path);
    int slash = packageFolder.ReverseFind('/');
    packageFolder = slash < 0 ? CString() : packageFolder.Left(slash);
    // Each spine page goes after the ones taken before it. A page the spine lists again
    // is taken once: it takes no position, so no empty slot is left in the list.
    int position = 0;
    for (int i = 0; i < package.GetSpineCount(); ++i) {
        CManifestItem* item = package.GetManifestItem(package.GetSpineItem(i));
        if (!item) continue;
        CString source = item->m_strPath;
        // Relative spine paths are taken from the package file's folder.
        if (!IsAbsolutePath(source.c_str())) {
            CString joined;
            joined.Format("%s/%s", packageFolder.c_str(), source.c_str());
            source = joined;
        }
        NormalizePath(source);
        // Positions start at 0, so imported pages go before any existing sources. For example, a
        // spine of A, B, A puts A at 0 and B at 1; the second A is refused and takes no position.
        if (AddSourceFile(source, position, nullptr)) ++position;
    }
    // Recomputed because the imported pages may lie outside the old folder.
    UpdateSourceFolder();

    for (int i = 0; i < package.GetDCMetaCount(); ++i) {
        CDCMetaItem* record = package.GetDCMetaItem(i);
        const CMetaDataDefinition* definition = FindMetaDataDefinition(record->m_strName);
        // Only metadata names with a definition are taken.
        if (!definition) continue;
        CLCMetaData* item = GetMetaData(record->m_strName, TRUE);
        // List types gain a value, while other types are overwritten by the package's value.
        if (definition->IsListType()) {
            item->AddValue(record->m_strValue, record->m_strAttributes);
        } else {
            item->m_strValue = record->m_strValue;
            item->m_strAttributes = record->m_strAttributes;
        }
    }
    SetModifiedFlag();
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Calls into the rest of the program

CString CLeafcraftDoc::ReadWordTitle(const CString& path)
{
    CString title;
    // A negative result from the reader gives an empty title.
    if (m_wordPropertyReader.GetProperty(path.c_str(), "Title", &title) < 0) title.Empty();
    return title;
}

BOOL CLeafcraftDoc::LocateSourceFolder(const CString& projectPath, const CString& storedFolder, CString& chosen)
{
    // The stored folder is passed in two places.
    CLocateSourceDlg dialog(projectPath.c_str(), storedFolder.c_str(), storedFolder.c_str(), AfxGetMainWnd());
    // FALSE on anything but OK, which leaves the chosen folder unchanged.
    if (dialog.DoModal() != IDOK) return FALSE;
    chosen = dialog.GetSourceFolder();
    return TRUE;
}

int CLeafcraftDoc::ShowFallbackWarning()
{
    CWarningDlg warning(CWarningDlg::IDD_FALLBACKS, "Fallbacks", AfxGetMainWnd());
    // The caller goes on only with IDOK.
    return warning.DoModal();
}
