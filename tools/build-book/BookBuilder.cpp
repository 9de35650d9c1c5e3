/*
 * Drives an external build control through IDispatch to turn source files into an e-book. Build
 * makes every path absolute, then runs a fixed chain of steps: create the control and connect the
 * event sink, initialise, add sources, metadata and table of contents, prepare, and build. The
 * chain stops at the first step that returns false. Each step calls the control through Call or
 * CallBool: a call the control refuses sets m_exitStatus at once, while a call that answers false
 * goes through Fail, which asks the control for its error code and details. A nonzero m_exitStatus
 * marks a failure as already reported, so it is not reported twice.
 */
#include "tools/build-book/BookBuilder.h"

#include <algorithm>
#include <filesystem>

#include "platform/base/ModulePath.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/registry/HiveStore.h"
#include "platform/ui/Resources.h"
#include "sdk/LeafcraftSDK.h"
#include "tools/build-book/BuildEventSink.h"
#include "tools/build-book/FontChoiceClient.h"

namespace fs = std::filesystem;

// Resolves against the current folder, keeping the path as given if that fails; lexically_normal
// drops "." and ".." parts, so "docs/../a.html" run from /w becomes "/w/a.html".
std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(fs::path(path), error);
    if (error)
        absolute = fs::path(path);
    return absolute.lexically_normal().string();
}

// Starts from the first file's folder and narrows it to the leading parts it shares with each
// path's folder: /b/x/1.html and /b/y/2.html give /b. No paths, or sharing only the root "/", give
// an empty string, so no prefix is stripped from the table of contents' link.
std::string CommonSourceFolder(const std::vector<std::string>& paths) {
    if (paths.empty())
        return {};
    fs::path common = fs::path(paths.front()).parent_path();
    for (const std::string& path : paths) {
        fs::path folder = fs::path(path).parent_path();
        fs::path shared;
        auto a = common.begin();
        auto b = folder.begin();
        // Compares part by part and stops at the first difference, so /book2 and /book share only
        // their common parent.
        for (; a != common.end() && b != folder.end() && *a == *b; ++a, ++b)
            shared /= *a;
        common = shared;
    }
    std::string folder = common.string();
    return folder == "/" ? std::string() : folder;
}

// Codes above zero index a string table from kErrorTextBase, falling back to kUnknownErrorText.
// The details replace the first "%s" only, or are added in parentheses when there is no slot:
// "Cannot open %s." with "a.html" gives "Cannot open a.html.".
std::string ErrorMessage(LONG code, const std::string& details) {
    // A failure without a code has no text of its own: the details say what there is.
    if (code <= 0)
        return details;
    CString text;
    if (!leaf::ui::LoadString(kErrorTextBase + static_cast<UINT>(code), text))
        text = leaf::ui::LoadResString(kUnknownErrorText);
    std::string message = text.str();
    const size_t slot = message.find("%s");
    if (slot != std::string::npos)
        message.replace(slot, 2, details);
    else if (!details.empty())
        message += " (" + details + ")";
    // One line: the paragraph break of a text meant for a window becomes a space.
    std::string line;
    // A line feed becomes a space unless the line is empty or already ends in one, so "A.\n\nB"
    // becomes "A. B".
    for (char ch : message) {
        if (ch != '\n')
            line += ch;
        else if (!line.empty() && line.back() != ' ')
            line += ' ';
    }
    return line;
}

int CBookBuilder::Build(const CBookOptions& options) {
    // Reset so that a status left by an earlier run does not silence Fail's reports in this one.
    m_exitStatus = 0;
    std::string outputPath = AbsolutePath(options.outputPath);
    std::vector<std::string> sources;
    for (const std::string& source : options.sources)
        sources.push_back(AbsolutePath(source));
    // The toc page is made absolute in the same way as the sources, so AddTableOfContents can
    // strip their common folder from it as a prefix.
    CBookOptions absolute = options;
    absolute.sources = sources;
    if (!options.tocPage.empty())
        absolute.tocPage = AbsolutePath(options.tocPage);

    std::fprintf(m_out, "building %s from %zu source%s\n", outputPath.c_str(), sources.size(),
                 sources.size() == 1 ? "" : "s");
    std::fflush(m_out);

    // The control's settings come from the user's registry file: one that does not read
    // would make them all their defaults without a word.
    if (const auto damage = leaf::registry::HiveStore::Instance().Damage(leaf::registry::Hive::CurrentUser))
        std::fprintf(m_err, "build-book: warning: %s The build uses the default settings.\n",
                     leaf::registry::DescribeHiveDamage(*damage).c_str());

    // The && chain stops at the first false step. The control must exist before any other step
    // calls it.
    bool built = CreateControl() && Initialize() && AddSources(absolute) && AddMetaData(absolute) &&
                 AddTableOfContents(absolute, CommonSourceFolder(sources)) && Prepare() &&
                 BuildEBook(absolute, outputPath);
    // The control removes the work folders of its builds when it is destroyed.
    m_control.ReleaseDispatch();
    // A step can fail without setting a status; the run still ends with kExitControlFailure.
    if (!built)
        return m_exitStatus != 0 ? m_exitStatus : kExitControlFailure;
    std::fprintf(m_out, "built %s\n", outputPath.c_str());
    std::fflush(m_out);
    return 0;
}

// Looks the ProgID up, then creates an in-process instance through IDispatch. On failure, the
// first message has no line feed, and one of the branches below ends it with a reason chosen from
// the HRESULT and the state of the machine hive.
bool CBookBuilder::CreateControl() {
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(kLeafcraftSDKProgId, &clsid);
    leaf::ComPtr<IDispatch> control;
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, control.ReceiveVoid());
    if (FAILED(hr) || !control) {
        std::fprintf(m_err, "build-book: cannot create the build control %s (0x%08X)", kLeafcraftSDKProgId,
                     static_cast<unsigned>(hr));
        const auto damage = leaf::registry::HiveStore::Instance().Damage(leaf::registry::Hive::LocalMachine);
        // The "not registered" codes are blamed on the machine hive when that hive reports damage;
        // otherwise the message says how to register the control.
        if (damage && (hr == REGDB_E_CLASSNOTREG || hr == CO_E_CLASSSTRING)) {
            // Not unregistered: the file that holds the registrations does not read.
            std::fprintf(m_err, ": %s\n", leaf::registry::DescribeHiveDamage(*damage).c_str());
        } else if (hr == REGDB_E_CLASSNOTREG || hr == CO_E_CLASSSTRING) {
            // Where it looked and how to put it there: the modules lie beside the program.
            std::string folder = std::filesystem::path(leaf::GetExecutablePath()).parent_path().string();
            std::fprintf(m_err,
                         ": it is not registered in %s.\n"
                         "Register it with:  %s/regsvr %s/leafsdk.so\n"
                         "(or run \"make install\", or point LEAF_REGISTRY at a registry that holds it)\n",
                         leaf::registry::MachineRegistryFolder().c_str(), folder.c_str(), folder.c_str());
        } else {
            std::fprintf(m_err, ": its module is registered but could not be loaded.\n");
        }
        m_exitStatus = kExitControlFailure;
        return false;
    }
    // Attached before the events are connected, so Build releases the control even when the
    // connection fails.
    m_control.AttachDispatch(control.Get());

    // Events: progress and messages are printed as they come.
    leaf::ComPtr<IConnectionPointContainer> container;
    leaf::ComPtr<IConnectionPoint> point;
    leaf::ComPtr<CBuildEventSink> sink(new CBuildEventSink(m_out));
    DWORD cookie = 0;
    // Container, then the connection point for the events interface, then Advise; the first
    // failure carries its hr to the end.
    hr = control->QueryInterface(IID_IConnectionPointContainer, container.ReceiveVoid());
    if (SUCCEEDED(hr))
        hr = container->FindConnectionPoint(DIID__DLeafcraftSDKEvents, point.Receive());
    if (SUCCEEDED(hr))
        hr = point->Advise(static_cast<IDispatch*>(sink.Get()), &cookie);
    if (FAILED(hr)) {
        std::fprintf(m_err, "build-book: cannot connect to the build control's events (0x%08X)\n",
                     static_cast<unsigned>(hr));
        m_exitStatus = kExitControlFailure;
        return false;
    }
    return true;
}

bool CBookBuilder::Initialize() {
    if (!CallBool(sdkdispid::Initialize, "Initialize"))
        return Fail("cannot initialise the build control");
    return true;
}

// Each source becomes a spine item in command-line order, which makes that order the reading
// order. The first refusal stops the loop.
bool CBookBuilder::AddSources(const CBookOptions& options) {
    for (const std::string& source : options.sources)
        if (!CallBool(sdkdispid::AddSourceFile, "AddSourceFile",
                      {leaf::Variant(source), leaf::Variant(LONG(LCF_SPINE))}))
            return Fail("cannot add the source file \"" + source + "\"");
    return true;
}

bool CBookBuilder::AddMetaData(const CBookOptions& options) {
    struct Item {
        const char* name;
        const char* attributes;
        const std::string& value;
    };
    // Each item refers to a string in options. Empty values are skipped, and only the author gets
    // an attribute.
    const Item items[] = {
        {"dc:Title", "", options.title},
        {"dc:Creator", "role=\"aut\"", options.author},
        {"dc:Publisher", "", options.publisher},
        {"dc:Language", "", options.language},
    };
    for (const Item& item : items) {
        if (item.value.empty())
            continue;
        if (!CallBool(sdkdispid::AddMetaData, "AddMetaData",
                      {leaf::Variant(item.name), leaf::Variant(item.attributes), leaf::Variant(item.value),
                       leaf::Variant(LONG(LCF_DUBLIN_CORE))}))
            return Fail(std::string("cannot add the metadata item ") + item.name);
    }
    return true;
}

bool CBookBuilder::AddTableOfContents(const CBookOptions& options, const std::string& sourceFolder) {
    if (!options.tocPage.empty()) {
        // The page a guide item names is entered as such, then referred to relative to
        // the sources' common folder.
        if (!CallBool(sdkdispid::AddSourceFile, "AddSourceFile",
                      {leaf::Variant(options.tocPage), leaf::Variant(LONG(LCF_HTML_GUIDE_ITEM))}))
            return Fail("cannot add the table of contents \"" + options.tocPage + "\"");
        std::string href = options.tocPage;
        // The trailing "/" keeps "/book" from matching "/book2/x". With folder "/b",
        // "/b/toc/i.html" gives "toc/i.html"; a page outside the folder keeps its absolute path.
        if (!sourceFolder.empty() && href.compare(0, sourceFolder.size() + 1, sourceFolder + "/") == 0)
            href = href.substr(sourceFolder.size() + 1);
        if (!CallBool(sdkdispid::AddGuideItem, "AddGuideItem",
                      {leaf::Variant("Table of Contents"), leaf::Variant("toc"), leaf::Variant(href)}))
            return Fail("cannot add the table of contents' guide item");
    }
    // No tour is given on the command line: the chapter tour comes from the table of
    // contents' links. Without one, the book simply has no tour.
    leaf::Variant made;
    // Only a refused call stops the build. A false answer just means the book has no tour.
    if (!Call(sdkdispid::CreateTourFromTOC, "CreateTourFromTOC", {leaf::Variant(LONG(0))}, made))
        return false;
    // Reported on m_out as information; the run goes on.
    if (!options.tocPage.empty() && !made.ToBool()) {
        leaf::Variant code;
        leaf::Variant details;
        Call(sdkdispid::GetErrorCode, "GetErrorCode", {}, code);
        Call(sdkdispid::GetErrorDetails, "GetErrorDetails", {}, details);
        std::fprintf(m_out, "no chapter tour made from the table of contents: error %d: %s\n",
                     static_cast<int>(code.ToLong()), ErrorMessage(code.ToLong(), details.ToUtf8()).c_str());
    }
    return true;
}

bool CBookBuilder::Prepare() {
    // A true answer can still carry a warning code; LCWARN_INVALIDDEPENDENCIES is the only one
    // reported.
    if (CallBool(sdkdispid::PrepareEBook, "PrepareEBook")) {
        leaf::Variant code;
        if (!Call(sdkdispid::GetErrorCode, "GetErrorCode", {}, code))
            return false;
        if (code.ToLong() == LCWARN_INVALIDDEPENDENCIES) {
            // A person would be asked; a client program reports the files and goes on
            // without them.
            std::fprintf(m_out, "warning %d: %s\n", static_cast<int>(LCWARN_INVALIDDEPENDENCIES),
                         ErrorMessage(LCWARN_INVALIDDEPENDENCIES, "").c_str());
            // The details say, a line each, why outside files were left out.
            leaf::Variant details;
            if (Call(sdkdispid::GetErrorDetails, "GetErrorDetails", {}, details)) {
                const std::string lines = details.ToUtf8();
                // find returns npos on the last line and min clamps it to the size. "a\nb" prints
                // "a" and "b"; a trailing line feed adds no empty line, because at then passes the
                // end.
                for (size_t at = 0; at < lines.size();) {
                    const size_t end = std::min(lines.find('\n', at), lines.size());
                    std::fprintf(m_out, "  %s\n", lines.substr(at, end - at).c_str());
                    at = end + 1;
                }
            }
            PrintCollection("missing", sdkdispid::GetMissingFiles, "GetMissingFiles");
            PrintCollection("outside", sdkdispid::GetExternalFiles, "GetExternalFiles");
        }
        return true;
    }
    return Fail("cannot prepare the e-book's source files");
}

bool CBookBuilder::BuildEBook(const CBookOptions& options, const std::string& outputPath) {
    // Handed over as an IDispatch so the control can call back into it during the build.
    leaf::ComPtr<CFontChoiceClient> client(new CFontChoiceClient(m_out));
    if (!CallBool(sdkdispid::BuildEBook, "BuildEBook",
                  {leaf::Variant(outputPath), leaf::Variant(options.publisher), leaf::Variant(options.embedFonts),
                   leaf::Variant(static_cast<IDispatch*>(client.Get()))}))
        return Fail("cannot build the e-book \"" + outputPath + "\"");
    return true;
}

// TryInvoke reports failure through hr instead of throwing. On failure, answer is left untouched
// and the status is set to kExitControlFailure.
bool CBookBuilder::Call(DISPID dispid, const char* name, const std::vector<leaf::Variant>& arguments,
                        leaf::Variant& answer) {
    leaf::DispatchResult result = m_control.TryInvoke(dispid, DISPATCH_METHOD, arguments);
    if (FAILED(result.hr)) {
        std::fprintf(m_err, "build-book: the build control refused the call %s (0x%08X)%s%s\n", name,
                     static_cast<unsigned>(result.hr), result.description.empty() ? "" : ": ",
                     result.description.c_str());
        m_exitStatus = kExitControlFailure;
        return false;
    }
    answer = result.value;
    return true;
}

bool CBookBuilder::CallBool(DISPID dispid, const char* name, const std::vector<leaf::Variant>& arguments) {
    leaf::Variant answer;
    // True only when the call went through and its answer converts to true.
    return Call(dispid, name, arguments, answer) && answer.ToBool();
}

// Always returns false, so a step can end with return Fail(...).
bool CBookBuilder::Fail(const std::string& what) {
    // A call the control refused has been reported already.
    if (m_exitStatus != 0)
        return false;
    leaf::Variant code;
    leaf::Variant details;
    if (!Call(sdkdispid::GetErrorCode, "GetErrorCode", {}, code) ||
        !Call(sdkdispid::GetErrorDetails, "GetErrorDetails", {}, details))
        return false;
    LONG errorCode = code.ToLong();
    std::string text = ErrorMessage(errorCode, details.ToUtf8());
    // Flushes pending progress first, so it comes out before the error when both streams go to one
    // terminal.
    std::fflush(m_out);
    std::fprintf(m_err, "build-book: %s: error %d%s%s\n", what.c_str(), static_cast<int>(errorCode),
                 text.empty() ? "" : ": ", text.c_str());
    // A failure without a code (the control leaves some that way) still fails the run.
    m_exitStatus = errorCode > 0 && errorCode < 256 ? static_cast<int>(errorCode) : kExitControlFailure;
    return false;
}

void CBookBuilder::PrintCollection(const char* label, DISPID dispid, const char* name) {
    leaf::Variant collection;
    if (!Call(dispid, name, {}, collection))
        return;
    // An answer that is not an object prints nothing.
    leaf::ComPtr<IDispatch> strings = collection.ToDispatch();
    if (!strings)
        return;
    try {
        leaf::DispatchDriver driver(strings);
        LONG count = driver.GetProperty(collectiondispid::Count).ToLong();
        // The collection is indexed from 1 to Count.
        for (LONG i = 1; i <= count; ++i) {
            std::string item =
                driver.InvokeHelper(collectiondispid::Item, DISPATCH_PROPERTYGET, {leaf::Variant(i)}).ToUtf8();
            std::fprintf(m_out, "  %s: %s\n", label, item.c_str());
        }
    } catch (const leaf::DispatchError& error) {
        // A failing Count or Item read ends the list with this one line.
        std::fprintf(m_out, "  %s: cannot read the list (%s)\n", label, error.what());
    }
    std::fflush(m_out);
}
