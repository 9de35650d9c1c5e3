/*
 * Forwards the application object's start-up and shutdown calls to dialogs, the splash window and
 * the platform registry. The project file type is registered in two places: as HKEY_CLASSES_ROOT
 * keys, and as a desktop entry built from the compiled-in template with the program's quoted path.
 * Unregistration removes each of them only where it still names this executable. The two hint
 * functions inspect the machine-wide and per-user registry hives and return empty text when
 * nothing is wrong, otherwise a message for the user. The remaining functions run modal dialogs on
 * the stack and pass back their outcome, and the view-class table is built once and shared.
 */
#include "studio/workspace/AppConnections.h"

#include <filesystem>

#include "platform/base/ModulePath.h"
#include "platform/com/ComRegistry.h"
#include "platform/com/ComRuntime.h"
#include "platform/registry/HiveStore.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryKey.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/WinDefs.h"
#include "platform/ui/RecentFileList.h"
#include "platform/ui/shell/DesktopRegistration.h"
#include "sdk/LeafcraftSDK.h"
#include "studio/project/BuildWizardSheet.h"
#include "studio/workspace/AboutDlg.h"
#include "studio/workspace/FontEmbedDlg.h"
#include "studio/workspace/LeafcraftContentsView.h"
#include "studio/workspace/LeafcraftCoverPageView.h"
#include "studio/workspace/LeafcraftPropertiesView.h"
#include "studio/workspace/LeafcraftSrcFilesView.h"
#include "studio/workspace/MainFrame.h"
#include "studio/workspace/SplashWnd.h"
#include "studio/workspace/StartupDlg.h"
#include "studio/workspace/LeafcraftStructNavView.h"

// The texts of resources/desktop, compiled in.
std::string_view DesktopEntryTemplate();
std::string_view ProjectMimeInfo();

namespace leaf::app {

// Reports success whenever OleInitialize does; InitInstance ends the start-up when this returns
// false.
bool InitializeAutomation() { return SUCCEEDED(OleInitialize(nullptr)); }

namespace {

// The open command the registry's project type names: "<program>" "%1".
std::string OpenCommand(const std::string& program) { return "\"" + program + "\" \"%1\""; }

// The project file type as the desktop knows it, opened with `program`.
leaf::ui::DesktopFileType ProjectDesktopType(const std::string& program) {
    // Only the first occurrence of the placeholder is replaced; a template without it is used
    // unchanged.
    std::string entry(DesktopEntryTemplate());
    const std::string placeholder = "@LEAFSTUDIO@";
    if (size_t at = entry.find(placeholder); at != std::string::npos)
        entry.replace(at, placeholder.size(), leaf::ui::QuoteDesktopExecArgument(program));
    return {"leafcraft", std::string(ProjectMimeInfo()), "leafstudio", entry};
}

}  // namespace

// Called on every start from InitInstance, so the keys are rewritten with the current executable's
// path each run. A template lacking the extension or the type id writes nothing at all, not even
// the desktop entry, while a missing type name just leaves an empty default value.
void RegisterShellFileTypes(const CDocTemplate& docTemplate) {
    CString extension, typeId, typeName;
    if (!docTemplate.GetDocString(extension, CDocTemplate::filterExt) ||
        !docTemplate.GetDocString(typeId, CDocTemplate::regFileTypeId))
        return;
    docTemplate.GetDocString(typeName, CDocTemplate::regFileTypeName);
    std::string program = GetExecutablePath();

    RegistryKey type = RegistryKey::Create(HKEY_CLASSES_ROOT, typeId.str());
    if (type.IsOpen()) {
        type.WriteString("", typeName.str());
        // Icon index 0 of the executable itself.
        RegistryKey::Create(type.Handle(), "DefaultIcon").WriteString("", program + ",0");
        RegistryKey::Create(type.Handle(), "shell\\open\\command").WriteString("", OpenCommand(program));
        // The extension key is written last and only when the type key opened, so the extension
        // never points at a type that could not be created.
        RegistryKey::Create(HKEY_CLASSES_ROOT, extension.str()).WriteString("", typeId.str());
    }
    // The desktop's registration does not depend on the registry's.
    RegisterDesktopFileType(program);
}

// A template without the extension or type id strings returns true at once, since nothing can have
// been registered from it.
bool UnregisterShellFileTypes(const CDocTemplate& docTemplate) {
    CString extension, typeId;
    if (!docTemplate.GetDocString(extension, CDocTemplate::filterExt) ||
        !docTemplate.GetDocString(typeId, CDocTemplate::regFileTypeId))
        return true;
    const std::string program = GetExecutablePath();
    bool removed = true;
    // A type whose open command names another executable, or has none, is left alone together with
    // its extension.
    if (comreg::ReadString(typeId.str() + "\\shell\\open\\command") == OpenCommand(program)) {
        // The extension is deleted only while it still maps to this type id; if another type took
        // it over, it stays.
        if (comreg::ReadString(extension.str()) == typeId.str())
            removed = comreg::DeleteTree(extension.str());
        // The type is deleted even when deleting the extension failed, and a failure of either
        // makes the result false.
        removed = comreg::DeleteTree(typeId.str()) && removed;
    }
    // The desktop side is always attempted, whatever happened in the registry.
    return leaf::ui::UnregisterDesktopFileType(ProjectDesktopType(program)) && removed;
}

bool RegisterDesktopFileType(const std::string& program) {
    return leaf::ui::RegisterDesktopFileType(ProjectDesktopType(program)).succeeded;
}

std::string BuildControlRegistrationHint() {
    RegistryKey server =
        RegistryKey::Open(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(CLSID_LeafcraftSDK) + "\\InprocServer32");
    // A present server key counts as registered, so there is no hint.
    if (server.IsOpen()) return {};
    // A damaged machine hive is reported before the plain missing-registration text, since it
    // explains why the key could not be found.
    if (const auto damage = registry::HiveStore::Instance().Damage(registry::Hive::LocalMachine))
        return registry::DescribeHiveDamage(*damage) +
               " The registrations of the build control and the input filters are read from it: mend the line, or "
               "register them again after moving the file away.";
    // The register command is assembled from the folder of the running executable, where regsvr
    // and leafsdk.so are expected.
    std::string folder = std::filesystem::path(GetExecutablePath()).parent_path().string();
    return "The build control Leafcraft.SDK is not registered in " + registry::MachineRegistryFolder() +
           ". Register it with:  " + folder + "/regsvr " + folder +
           "/leafsdk.so  (or run \"make install\", or point LEAF_REGISTRY at a registry that holds it).";
}

std::string SetDamagedSettingsAside() {
    registry::HiveStore& store = registry::HiveStore::Instance();
    const auto damage = store.Damage(registry::Hive::CurrentUser);
    if (!damage) return {};
    // An empty name means the file could not be moved, so the damaged file stays where it is.
    const std::string aside = store.SetDamagedFileAside(registry::Hive::CurrentUser);
    if (aside.empty())
        return registry::DescribeHiveDamage(*damage) +
               " It could not be kept aside, so settings changed now will not be stored until it is mended.";
    return registry::DescribeHiveDamage(*damage) + " It was kept as \"" + aside +
           "\", and Leafcraft starts with new settings; the settings in the kept file can be copied back by hand.";
}

void ShowSplashScreen(UINT bitmapId, UINT minimumMs) { CSplashWnd::ShowSplashScreen(bitmapId, minimumMs); }
void RequestHideSplashScreen() { CSplashWnd::RequestHide(); }
void HideSplashScreen() { CSplashWnd::HideSplashScreen(); }

bool RunStartupDialog(CRecentFileList* recentFiles, CWnd* parent, StartupChoice& choice) {
    CStartupDlg dialog(recentFiles, parent);
    if (dialog.DoModal() != IDOK) return false;
    choice.option = dialog.GetChosenOption();
    choice.file = dialog.GetChosenFile();
    return true;
}

void RunAboutDialog(CWnd* parent) {
    CAboutDlg dialog(parent);
    dialog.DoModal();
}

void RunBuildWizard(CLeafcraftDoc* document, CMainFrame* frame, CBuildWizardSheet*& current) {
    CBuildWizardSheet wizard(document, frame);
    // The pointer refers to the stack object and is cleared once DoModal returns, so callers see
    // it set only while the wizard is open.
    current = &wizard;
    wizard.DoModal();
    current = nullptr;
}

int RunFontEmbedDialog(IDispatch* fontList, CLeafcraftDoc* document, CWnd* parent) {
    CFontEmbedDlg dialog(fontList, document, parent);
    return dialog.DoModal();
}

const WorkspaceViewClasses& GetWorkspaceViewClasses() {
    // Built on the first call and shared afterwards; the member order is the workspace order that
    // LoadWorkspaces follows.
    static const WorkspaceViewClasses classes{
        RUNTIME_CLASS(CLeafcraftSrcFilesView), RUNTIME_CLASS(CLeafcraftPropertiesView),
        RUNTIME_CLASS(CLeafcraftContentsView), RUNTIME_CLASS(CLeafcraftCoverPageView),
        RUNTIME_CLASS(CLeafcraftStructNavView)};
    return classes;
}

}  // namespace leaf::app
