/*
 * Drives Word through late-bound IDispatch calls, handing every argument by reference as Word's
 * members take it. ByRefArguments holds an argument list and yields the VT_BYREF|VT_VARIANT
 * pointers into it; CallByRef and CloseWithoutSaving build on it. StartWord or EnsureWordStarted
 * must give a live application before OpenWordDocument, CloseWordDocument or QuitWord are called.
 * Each dispatch failure is caught and turned into an HRESULT and text by WordExceptionResult and
 * WordExceptionText, which rethrow the exception being handled.
 */
#include "common/WordBridge.h"

#include <deque>
#include <exception>

#include "common/WordAddin.h"
#include "platform/base/File.h"
#include "platform/com/ComRuntime.h"

namespace {

// The argument list of one call of a member that takes VARIANT* arguments: each value
// is kept here (at a stable address) and passed by reference.
class ByRefArguments {
public:
    ByRefArguments& Add(const VARIANT& value) {
        m_values.emplace_back(value);
        return *this;
    }
    ByRefArguments& AddLong(LONG value) { return Add(leaf::Variant(value)); }
    ByRefArguments& AddMissing() { return Add(WordMissingArgument()); }

    // Each reference points into m_values, so this object must outlive the call that uses them;
    // CallByRef takes it by reference for that reason.
    std::vector<leaf::Variant> References() {
        std::vector<leaf::Variant> references;
        for (leaf::Variant& value : m_values)
            references.push_back(WordByRef(value));
        return references;
    }

private:
    // A deque never moves its elements when more are added at the end, so every pointer from
    // References stays valid while this object lives.
    std::deque<leaf::Variant> m_values;
};

leaf::Variant CallByRef(const COleDispatchDriver& object, DISPID dispid, ByRefArguments& arguments) {
    return object.InvokeHelper(dispid, DISPATCH_METHOD, arguments.References());
}

// Close(SaveChanges = long 0, OriginalFormat and RouteDocument missing) of a document or
// of the documents collection.
void CloseWithoutSaving(const COleDispatchDriver& object, DISPID dispid) {
    ByRefArguments arguments;
    // SaveChanges 0 means the changes are dropped.
    arguments.AddLong(0).AddMissing().AddMissing();
    CallByRef(object, dispid, arguments);
}

COleDispatchDriver GetDocuments(const COleDispatchDriver& application) {
    return COleDispatchDriver(application.GetProperty(wordid::kApplicationDocuments).ToDispatch());
}

}  // namespace

const VARIANT& WordMissingArgument() {
    // A function-local static: built once, on the first call, and shared by every later call.
    static const leaf::Variant missing = leaf::Variant::Missing();
    return missing;
}

const VARIANT& WordDontSave() {
    static const leaf::Variant dontSave(LONG{0});
    return dontSave;
}

leaf::Variant WordByRef(VARIANT& value) {
    leaf::Variant reference;
    reference.vt = VT_BYREF | VT_VARIANT;
    // The reference owns nothing; it only points at `value`.
    reference.pvarVal = &value;
    return reference;
}

HRESULT WordExceptionResult() {
    try {
        // Rethrows the exception now being handled; called outside a catch block, this calls
        // std::terminate.
        throw;
    } catch (const leaf::DispatchError& error) {
        if (error.Result() == DISP_E_EXCEPTION && error.ExceptionCode() != S_OK)
            return error.ExceptionCode();
        // A DispatchError holding a success code still maps to E_FAIL, so the result is always a
        // failure.
        return FAILED(error.Result()) ? error.Result() : E_FAIL;
    } catch (...) {
        return E_FAIL;
    }
}

CString WordExceptionText() {
    CString text;
    try {
        throw;
    } catch (const leaf::DispatchError& error) {
        text = error.Description().empty() ? CString(error.what()) : CString(error.Description());
    } catch (const std::exception& error) {
        text = error.what();
    } catch (...) {
        text = "Unknown error.";
    }
    // Longer texts are cut to their first 255 characters.
    return text.GetLength() > 255 ? text.Left(255) : text;
}

HRESULT StartWord(COleDispatchDriver* application) {
    if (application == nullptr || application->GetDispatch() != nullptr)
        return E_INVALIDARG;

    // Word starts without loading the reading add-in: its load-at-start-up bit is cleared
    // for the start and the user's value written back afterwards.
    DWORD loadBehavior = 0;
    BOOL haveBehavior = GetWordAddinLoadBehavior(GetWordAddinName(), &loadBehavior);
    if (!haveBehavior) {
        // The add-in is looked up a second time under its short name when the full name finds no
        // setting.
        UseShortWordAddinName();
        haveBehavior = GetWordAddinLoadBehavior(GetWordAddinName(), &loadBehavior);
    }
    bool cleared = false;
    // The bit is cleared only when it was set, and `cleared` records whether the write succeeded,
    // so that only a value actually changed is written back.
    if (haveBehavior && (loadBehavior & 1) != 0)
        cleared = SetWordAddinLoadBehavior(GetWordAddinName(), loadBehavior & ~DWORD{1}) != FALSE;

    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID("Word.Application", &clsid);
    if (SUCCEEDED(hr)) {
        leaf::ComPtr<IDispatch> word;
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, word.ReceiveVoid());
        if (SUCCEEDED(hr)) {
            application->AttachDispatch(word.Get());
            // Any success code from CoCreateInstance becomes S_OK.
            hr = S_OK;
        }
    }

    // Restored whether or not Word could be created.
    if (cleared)
        SetWordAddinLoadBehavior(GetWordAddinName(), loadBehavior);
    return hr;
}

HRESULT QuitWord(std::unique_ptr<COleDispatchDriver>& application) {
    if (!application)
        return S_FALSE;
    if (application->GetDispatch() == nullptr)
        return E_INVALIDARG;
    HRESULT hr = S_OK;
    try {
        COleDispatchDriver documents = GetDocuments(*application);
        ByRefArguments addArguments;
        // Template, NewTemplate and DocumentType missing; Visible 0.
        addArguments.AddMissing().AddMissing().AddMissing().AddLong(0);
        COleDispatchDriver blank(CallByRef(documents, wordid::kDocumentsAdd, addArguments).ToDispatch());
        blank.InvokeHelper(wordid::kDocumentActivate, DISPATCH_METHOD, {});
        CloseWithoutSaving(blank, wordid::kDocumentClose);

        ByRefArguments quitArguments;
        quitArguments.Add(WordDontSave()).AddMissing().AddMissing();
        CallByRef(*application, wordid::kApplicationQuit, quitArguments);
    } catch (...) {
        hr = WordExceptionResult();
    }
    // Reached after a failure too, so the driver never outlives this call.
    application->ReleaseDispatch();
    application.reset();
    return hr;
}

HRESULT OpenWordDocument(COleDispatchDriver* application, COleDispatchDriver* document, const char* path,
                         BOOL visible, CString* failure) {
    if (application == nullptr || application->GetDispatch() == nullptr || document == nullptr ||
        document->GetDispatch() != nullptr || path == nullptr)
        return E_INVALIDARG;
    COleDispatchDriver documents;
    try {
        documents = GetDocuments(*application);
        ByRefArguments arguments;
        // FileName, ConfirmConversions 0, ReadOnly 1, AddToRecentFiles 0; the seven missing
        // arguments fill the places up to Visible, the twelfth.
        arguments.Add(leaf::Variant(path)).AddLong(0).AddLong(1).AddLong(0);
        for (int i = 0; i < 7; ++i)
            arguments.AddMissing();
        arguments.AddLong(visible ? 1 : 0);
        leaf::Variant opened = CallByRef(documents, wordid::kDocumentsOpen, arguments);
        leaf::ComPtr<IDispatch> dispatch = opened.ToDispatch();
        // This failure throws nothing, so `failure` is left as it was and no document is closed.
        if (!dispatch)
            return E_FAIL;
        document->AttachDispatch(dispatch.Get());
        return S_OK;
    } catch (...) {
        HRESULT hr = WordExceptionResult();
        if (failure != nullptr)
            *failure = WordExceptionText();
        // Whatever the failed open left behind is closed, unsaved.
        try {
            // `documents` holds no dispatch when GetDocuments itself threw; errors of this cleanup
            // are swallowed so that hr stays the open's result.
            if (documents && documents.GetProperty(wordid::kCollectionCount).ToLong() > 0)
                CloseWithoutSaving(documents, wordid::kDocumentsClose);
        } catch (...) {
        }
        return hr;
    }
}

HRESULT EnsureWordStarted(std::unique_ptr<COleDispatchDriver>& application) {
    if (application)
        return S_OK;
    // Created apart from `application`, so a failed start leaves `application` null.
    auto word = std::make_unique<COleDispatchDriver>();
    HRESULT hr = StartWord(word.get());
    if (FAILED(hr))
        return hr;
    application = std::move(word);
    return S_OK;
}

HRESULT OpenExistingWordDocument(std::unique_ptr<COleDispatchDriver>& application, COleDispatchDriver* document,
                                 const char* path) {
    if (path == nullptr)
        return E_INVALIDARG;
    CFileStatus status;
    // Checked before EnsureWordStarted, so a missing file never starts Word.
    if (!CFile::GetStatus(path, status))
        return E_INVALIDARG;
    HRESULT hr = EnsureWordStarted(application);
    if (FAILED(hr))
        return hr;
    // No failure text is asked for here.
    return OpenWordDocument(application.get(), document, path, FALSE);
}

HRESULT CloseWordDocument(COleDispatchDriver* application, COleDispatchDriver* document) {
    if (application == nullptr || application->GetDispatch() == nullptr || document == nullptr ||
        document->GetDispatch() == nullptr)
        return E_INVALIDARG;
    try {
        // The document is activated first, as QuitWord does for its blank document, before Close
        // is called on it.
        document->InvokeHelper(wordid::kDocumentActivate, DISPATCH_METHOD, {});
        CloseWithoutSaving(*document, wordid::kDocumentClose);
    } catch (...) {
        return WordExceptionResult();
    }
    return S_OK;
}
