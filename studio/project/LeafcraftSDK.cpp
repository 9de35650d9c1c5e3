/*
 * A window that hosts the build control and turns each of the control's methods into a C++ call.
 * Every method packs its arguments as leaf::Variant values and passes them, with the method's
 * dispatch id, to Call. Call invokes the method on the control's IDispatch and returns the result,
 * which is then converted to BOOL, LONG, CString or a dispatch pointer. Create must succeed before
 * any method is called; otherwise Call throws.
 */
#include "studio/project/LeafcraftSDK.h"

#include "sdk/LeafcraftSDK.h"

IMPLEMENT_DYNCREATE(CLeafcraftSDK, CWnd)

CLeafcraftSDK::CLeafcraftSDK() = default;

CLeafcraftSDK::~CLeafcraftSDK() = default;

// CreateControl creates the control from its CLSID and hosts it in this window, so that
// GetControlDispatch has a control to return.
BOOL CLeafcraftSDK::Create(const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateControl(CLSID_LeafcraftSDK, windowName, style, rect, parent, id);
}

// Each method is invoked with DISPATCH_METHOD. A failure inside the invocation reaches the caller
// as the exception that InvokeHelper throws, not as a return value.
leaf::Variant CLeafcraftSDK::Call(DISPID dispid, const std::vector<leaf::Variant>& arguments) {
    // Without a control the call fails as a call to a disconnected object does.
    IDispatch* control = GetControlDispatch();
    if (!control)
        throw leaf::DispatchError(E_UNEXPECTED, 0, S_OK, "The build control is not created.");
    return leaf::DispatchDriver(control).InvokeHelper(dispid, DISPATCH_METHOD, arguments);
}

// A result of any type is reduced through ToBool, so the control's boolean comes back as exactly
// TRUE or FALSE.
BOOL CLeafcraftSDK::CallBool(DISPID dispid, const std::vector<leaf::Variant>& arguments) {
    return Call(dispid, arguments).ToBool() ? TRUE : FALSE;
}

BOOL CLeafcraftSDK::Initialize() {
    return CallBool(sdkdispid::Initialize);
}

LONG CLeafcraftSDK::GetErrorCode() {
    return Call(sdkdispid::GetErrorCode).ToLong();
}

// The control's string result is taken as UTF-8 and wrapped in a CString; GetBrowseFilter works
// the same way.
CString CLeafcraftSDK::GetErrorDetails() {
    return CString(Call(sdkdispid::GetErrorDetails).ToUtf8());
}

CString CLeafcraftSDK::GetBrowseFilter() {
    return CString(Call(sdkdispid::GetBrowseFilter).ToUtf8());
}

BOOL CLeafcraftSDK::ValidateSourceFile(const char* path) {
    return CallBool(sdkdispid::ValidateSourceFile, {leaf::Variant(path)});
}

BOOL CLeafcraftSDK::AddSourceFile(const char* path, LONG flags) {
    return CallBool(sdkdispid::AddSourceFile, {leaf::Variant(path), leaf::Variant(flags)});
}

BOOL CLeafcraftSDK::AddMetaData(const char* name, const char* attributes, const char* value, LONG flags) {
    return CallBool(sdkdispid::AddMetaData,
                    {leaf::Variant(name), leaf::Variant(attributes), leaf::Variant(value), leaf::Variant(flags)});
}

BOOL CLeafcraftSDK::AddGuideItem(const char* title, const char* type, const char* href) {
    return CallBool(sdkdispid::AddGuideItem, {leaf::Variant(title), leaf::Variant(type), leaf::Variant(href)});
}

BOOL CLeafcraftSDK::CreateTourFromTOC(LONG flags) {
    return CallBool(sdkdispid::CreateTourFromTOC, {leaf::Variant(flags)});
}

// The control's numeric result is returned unchanged, so a failed add cannot be told from tour 0
// without asking GetErrorCode.
LONG CLeafcraftSDK::AddTour(const char* title, const char* id) {
    return Call(sdkdispid::AddTour, {leaf::Variant(title), leaf::Variant(id)}).ToLong();
}

BOOL CLeafcraftSDK::AddTourSite(LONG tourIndex, const char* title, const char* href) {
    return CallBool(sdkdispid::AddTourSite, {leaf::Variant(tourIndex), leaf::Variant(title), leaf::Variant(href)});
}

BOOL CLeafcraftSDK::PrepareEBook() {
    return CallBool(sdkdispid::PrepareEBook);
}

// The control returns a dispatch interface, which ToDispatch hands back in a ComPtr;
// GetExternalFiles does the same.
leaf::ComPtr<IDispatch> CLeafcraftSDK::GetMissingFiles() {
    return Call(sdkdispid::GetMissingFiles).ToDispatch();
}

leaf::ComPtr<IDispatch> CLeafcraftSDK::GetExternalFiles() {
    return Call(sdkdispid::GetExternalFiles).ToDispatch();
}

// The BOOL is turned into a real bool first, so the variant carries a boolean rather than an
// integer. The client is passed as a dispatch pointer so that the control can call back into it
// during the build.
BOOL CLeafcraftSDK::BuildEBook(const char* eBookPath, const char* sourceName, BOOL embedFonts, IDispatch* client) {
    leaf::Variant embed(embedFonts != FALSE);  // VT_BOOL
    leaf::Variant callBack(client);            // VT_DISPATCH
    return CallBool(sdkdispid::BuildEBook, {leaf::Variant(eBookPath), leaf::Variant(sourceName), embed, callBack});
}

BOOL CLeafcraftSDK::AbortBuild() {
    return CallBool(sdkdispid::AbortBuild);
}

BOOL CLeafcraftSDK::IsFontEmbeddingAvailable() {
    return CallBool(sdkdispid::IsFontEmbeddingAvailable);
}
