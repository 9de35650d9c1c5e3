// CLeafcraftSDKControl::CompileEBook: the compile step of a build. The e-book compiler
// (LITGen.so) is loaded from the control's own folder and driven by
// CEBookCompilerDriver (sdk/compiler) through the site below, which gives the driver the
// control's host object, call-back, error convention, progress and build state.

#include "sdk/control/LeafcraftSDKControl.h"

#include "platform/base/ModulePath.h"
#include "platform/base/Path.h"
#include "sdk/compiler/CompileSite.h"
#include "sdk/compiler/CompilerMessageFilter.h"
#include "sdk/compiler/EBookCompilerDriver.h"
#include "sdk/control/SDKControlModule.h"

namespace {

// The compiler's path: LITGen.so in the folder of the module that holds this code.
CString CompilerLibraryPath() {
    // The address of this local static lies inside the code being built here, so GetModulePath
    // resolves this module rather than whichever program loaded it.
    static const int anchor = 0;
    std::string folder = leaf::path::FolderPart(leaf::GetModulePath(&anchor));
    return CString(leaf::path::Join(folder, kEBookCompilerModuleName));
}

}  // namespace

// Implements ICompileSite by forwarding every call to fields and methods of the control. It holds
// only a reference, so it must not outlive the control; CompileEBook keeps it on the stack for a
// single compile.
class CControlCompileSite final : public ICompileSite {
public:
    explicit CControlCompileSite(CLeafcraftSDKControl& control) : m_control(control) {}

    IFilterHost* GetHost() override { return m_control.m_host.get(); }
    CCompilerCallback& GetCompilerCallback() override { return m_control.m_compilerCallback; }
    // Returns a pointer into the control, so the driver writes the current line straight into
    // m_currentLine.
    LONG* GetCurrentLine() override { return &m_control.m_currentLine; }
    BOOL IsAbortRequested() const override { return m_control.m_abortRequested; }

    void SetError(LONG code) override { m_control.SetError(code); }
    void SetError(LONG code, const CString& details) override { m_control.SetError(code, details); }
    const CString& GetErrorDetails() const override { return m_control.m_errorDetails; }

    // Clears the total, done count and detail before recording the new step, so counts from the
    // previous step do not carry into it.
    void ResetProgress(LONG step) override {
        m_control.m_progressTotal = 0;
        m_control.m_progressDone = 0;
        m_control.m_progressStep = step;
        m_control.m_progressDetail.Empty();
    }
    void SetProgressTotal(LONGLONG total) override { m_control.m_progressTotal = total; }
    void SetProgressDetail(const CString& detail) override { m_control.m_progressDetail = detail; }
    void FireUpdateProgress(LONG percent, LONG step, const CString& details) override {
        m_control.FireUpdateProgress(percent, step, details);
    }

    LONG GetForceOEBFlag() override {
        // Reads the profile setting ForceOEBLitgen from the module instance, which yields 0 when
        // the setting is absent.
        return static_cast<LONG>(CSDKControlModule::Instance().GetProfileInt("ForceOEBLitgen", 0));
    }
    // Source paths are returned in manifest index order, and any index whose GetManifestItem
    // returns null is skipped.
    std::vector<CString> GetManifestFilePaths() const override {
        std::vector<CString> paths;
        for (int index = 0; index < m_control.m_package.GetManifestCount(); ++index)
            if (const CManifestItem* item = m_control.m_package.GetManifestItem(index))
                paths.push_back(item->m_strPath);
        return paths;
    }
    const std::map<std::string, std::string>& GetOutsideWorkPaths() const override {
        return m_control.m_outsideWorkPaths;
    }
    const std::map<std::string, std::string>& GetConvertedWorkPaths() const override {
        return m_control.m_convertedWorkPaths;
    }
    CString GetSourceFolder() const override { return m_control.m_sourceFolder; }
    CString GetWorkFolder() const override { return m_control.m_buildWorkFolder; }
    CString GetStyleSheetToLink() const override { return m_control.m_fontEmbedder.GetStyleSheetToLink(); }
    // Only items whose media type equals text/html, ignoring case, and which already have a work
    // copy are returned. For example, an item typed TEXT/HTML with an empty work path is left out.
    std::vector<CString> GetPageWorkPaths() const override {
        std::vector<CString> pages;
        for (int index = 0; index < m_control.m_package.GetManifestCount(); ++index)
            if (const CManifestItem* item = m_control.m_package.GetManifestItem(index);
                item && item->m_strMediaType.CompareNoCase("text/html") == 0 && !item->m_strWorkPath.IsEmpty())
                pages.push_back(item->m_strWorkPath);
        return pages;
    }
    size_t GetEncodingWorkers() const override { return CFilterWorkerPool::WorkerCount(); }
    IPathFacts* GetPathFacts() const override { return m_control.m_pathFacts.get(); }

private:
    CLeafcraftSDKControl& m_control;
};

// The site and driver live only for this call, and the driver's result is returned unchanged.
BOOL CLeafcraftSDKControl::CompileEBook(const CString& packagePath, const CString& eBookPath) {
    CControlCompileSite site(*this);
    CEBookCompilerDriver driver(site);
    return driver.Compile(CompilerLibraryPath(), eBookPath, packagePath, m_buildWorkFolder, m_buildSource);
}

void CLeafcraftSDKControl::FireCompilerMessage(LONG type, LONG code, const CString& text, const CString& filePath,
                                               LONG line) {
    // Messages that IsDroppedCompilerMessage rejects, given the control's ignored schemes, are
    // never fired.
    if (IsDroppedCompilerMessage(code, text, filePath, m_ignoredSchemes))
        return;
    // The arguments are copied first so NameSourceOfWorkCopy can rewrite the path and line without
    // touching the caller's values.
    CString sourcePath = filePath;
    LONG sourceLine = line;
    NameSourceOfWorkCopy(sourcePath, sourceLine);
    FireLITGenMessage(type, code, text, sourcePath, sourceLine);
}

// Maps a path inside the build work folder back to its manifest source path. An empty path is left
// alone.
void CLeafcraftSDKControl::NameSourceOfWorkCopy(CString& filePath, LONG& line) const {
    if (filePath.IsEmpty())
        return;
    // The first matching item wins. If no item's work path matches, both the path and the line are
    // returned unchanged.
    for (int i = 0; i < m_package.GetManifestCount(); ++i) {
        const CManifestItem* item = m_package.GetManifestItem(i);
        if (item->m_strWorkPath != filePath || item->m_strPath == filePath)
            continue;  // not this item's copy, or the source itself read in place
        if (m_copiedWorkPaths.count(filePath.str()) == 0)
            line = 0;  // a converted copy: its lines are not the source's
        filePath = item->m_strPath;
        return;
    }
}
