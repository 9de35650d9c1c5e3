/*
 * Drives one e-book compile. It loads the compiler module with dlopen, gets its writer and feeds
 * it the package and then every CSS, HTML and binary item the writer asks for, reporting progress
 * and errors through the ICompileSite. HTML pages may be encoded ahead on worker threads; each
 * page is then replayed from its recording when the compiler asks for it. An abort request, a
 * failed write or a failed item sets the site's error and returns FALSE. CWriterGuard then cancels
 * the writer, and the module is unloaded only after the writer and every stream have been
 * released.
 */
#include "sdk/compiler/EBookCompilerDriver.h"

#include <dlfcn.h>

#include <limits>
#include <memory>

#include "platform/base/File.h"
#include "platform/base/TextEncoding.h"
#include "sdk/LeafcraftSDK.h"
#include "sdk/compiler/IntermediateEncoder.h"

namespace {

// The step number reported with every progress event of this compile.
constexpr LONG kCompileStep = 3;
constexpr UINT kBinaryBufferSize = 1024;
// How many pages a worker encodes ahead of the page the compiler asks for: enough to keep
// every worker busy while the calling thread replays, few enough that the recordings
// held stay small.
constexpr size_t kPagesAheadPerWorker = 2;

// The compiler module, loaded for one compile and unloaded when this goes.
class CCompilerLibrary {
public:
    // RTLD_NOW resolves all the module's symbols at load, so a missing dependency fails here
    // rather than at the first call. RTLD_LOCAL keeps its symbols from serving other modules.
    explicit CCompilerLibrary(const CString& path) : m_path(path), m_handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (m_handle == nullptr)
            m_failure = Failure();
    }
    ~CCompilerLibrary() {
        if (m_handle)
            dlclose(m_handle);
    }
    CCompilerLibrary(const CCompilerLibrary&) = delete;
    CCompilerLibrary& operator=(const CCompilerLibrary&) = delete;

    bool IsLoaded() const { return m_handle != nullptr; }
    CreateWriterFunction GetCreateWriter() {
        // Clears any earlier loader message, so Failure reports this lookup's error and not a
        // stale one.
        dlerror();
        auto function = reinterpret_cast<CreateWriterFunction>(dlsym(m_handle, kCreateWriterEntryPoint));
        if (function == nullptr)
            m_failure = Failure();
        return function;
    }
    // The library's path and why it could not be loaded or used, as the system said.
    const CString& GetFailure() const { return m_failure; }

private:
    // The loader's text names the library itself, mostly; else the path goes first.
    CString Failure() const {
        // With no loader text, the failure is the path alone. Text that already names the path is
        // kept as it is, and otherwise it becomes "path: reason".
        const char* text = dlerror();
        if (text == nullptr || *text == '\0')
            return m_path;
        const CString reason(text);
        return reason.Find(m_path.str()) >= 0 ? reason : m_path + ": " + reason;
    }

    CString m_path;
    void* m_handle;
    CString m_failure;
};

// Caps a size at LONG's maximum, so a source larger than LONG can hold steps progress by that
// maximum instead of wrapping.
LONG ClampUnits(ULONGLONG units) {
    return static_cast<LONG>(std::min<ULONGLONG>(units, std::numeric_limits<LONG>::max()));
}

// The writer, cancelled when a failure leaves before Finish.
class CWriterGuard {
public:
    // The guard does not own a reference; the writer must outlive it.
    explicit CWriterGuard(IEBookWriter* writer) : m_writer(writer) {}
    ~CWriterGuard() {
        if (m_writer)
            m_writer->Cancel();
    }
    CWriterGuard(const CWriterGuard&) = delete;
    CWriterGuard& operator=(const CWriterGuard&) = delete;
    // Called just before Finish, so a failing Finish is not followed by Cancel.
    void Dismiss() { m_writer = nullptr; }

private:
    IEBookWriter* m_writer;
};

}  // namespace

CString StreamUrlToPath(BSTR url) {
    std::string text = leaf::BstrToUtf8(url);
    if (text.size() >= 7 && leaf::EqualsNoCase(std::string_view(text).substr(0, 7), "file://"))
        text.erase(0, 7);
    return CString(std::move(text));
}

CEBookCompilerDriver::~CEBookCompilerDriver() = default;

BOOL CEBookCompilerDriver::Compile(const CString& libraryPath, const CString& eBookPath, const CString& packagePath,
                                   const CString& workFolder, const CString& source) {
    // An abort requested before the start fails at once, before any progress event is sent.
    if (m_site.IsAbortRequested()) {
        m_site.SetError(LCERR_ABORTED);
        return FALSE;
    }
    CCompilerCallback& callback = m_site.GetCompilerCallback();
    LONG& currentLine = *m_site.GetCurrentLine();
    m_site.ResetProgress(kCompileStep);
    callback.Reset();
    m_site.FireUpdateProgress(0, kCompileStep, CString());

    // Declared first: unloaded after the writer and every stream are released.
    CCompilerLibrary library(libraryPath);
    if (!library.IsLoaded()) {
        m_site.SetError(LCERR_LITGEN_LOAD, library.GetFailure());
        return FALSE;
    }
    CreateWriterFunction createWriter = library.GetCreateWriter();
    if (createWriter == nullptr) {
        m_site.SetError(LCERR_LITGEN_ACCESS, library.GetFailure());
        return FALSE;
    }
    leaf::ComPtr<IEBookWriter> writer;
    {
        leaf::ComPtr<IUnknown> object;
        if (FAILED(createWriter(object.Receive())) || !object || !(writer = object.As<IEBookWriter>())) {
            m_site.SetError(LCERR_LITGEN_CREATE, libraryPath);
            return FALSE;
        }
    }
    if (FAILED(writer->Initialize(&callback))) {
        m_site.SetError(LCERR_LITGEN_INITIALIZE);
        return FALSE;
    }
    // The work folder is handed over with a trailing separator. SetCurrentItem strips the same
    // prefix.
    const CString folderWithSeparator = workFolder + "/";
    if (FAILED(writer->BeginEBook(leaf::Utf8ToUtf16(eBookPath.str()).c_str(),
                                  leaf::Utf8ToUtf16(folderWithSeparator.str()).c_str(),
                                  leaf::Utf8ToUtf16(source.str()).c_str(), nullptr))) {
        m_site.SetError(LCERR_CREATEEBOOK, eBookPath);
        return FALSE;
    }

    // From here on, every early return cancels the writer.
    CWriterGuard cancelOnFailure(writer);
    if (!EncodePackage(writer, packagePath))
        return FALSE;
    StartEncodingAhead();

    // Progress is counted in bytes of the sources; the package counts as done at once.
    LONGLONG total = 0;
    // Sources whose status cannot be read are left out of the total, so progress counts only the
    // sizes that are known.
    for (const CString& path : m_site.GetManifestFilePaths()) {
        CFileStatus status;
        if (CFile::GetStatus(path.c_str(), status))
            total += static_cast<LONGLONG>(status.m_size);
    }
    CFileStatus packageStatus;
    const bool packageKnown = CFile::GetStatus(packagePath.c_str(), packageStatus);
    if (packageKnown)
        total += static_cast<LONGLONG>(packageStatus.m_size);
    m_site.SetProgressTotal(total);
    // The package is counted as done in one step. A negative answer from the host means an abort.
    if (packageKnown && m_site.GetHost()->StepProgress(ClampUnits(packageStatus.m_size)) < 0) {
        m_site.SetError(LCERR_ABORTED);
        return FALSE;
    }

    // The three kinds of item, each until the compiler has none left.
    struct Kind {
        // The writer's request for the next item of this kind. The failure code also tells the
        // loop which kind of item it is handling.
        HRESULT (IEBookWriter::*next)(IUnknown**);
        LONG failure;
    };
    const Kind kinds[] = {{&IEBookWriter::NextCssItem, LCERR_ENCODECSS},
                          {&IEBookWriter::NextHtmlItem, LCERR_ENCODEHTML},
                          {&IEBookWriter::NextBinaryItem, LCERR_ENCODEBINARY}};
    for (const Kind& kind : kinds) {
        for (;;) {
            // Defer before each request and Flush after it bracket the compiler's Next call. Flush
            // gets the item's file when there is one, and null when no item came or the item has
            // the wrong interface.
            callback.Defer();
            leaf::ComPtr<IUnknown> object;
            HRESULT hr = (writer.Get()->*kind.next)(object.Receive());
            // A failed call or a null item ends this kind, and the loop moves on to the next one.
            if (FAILED(hr) || !object) {
                callback.Flush(nullptr);
                break;
            }
            CString path;
            BOOL encoded = TRUE;
            if (kind.failure == LCERR_ENCODECSS) {
                leaf::ComPtr<ICssStream> css = object.As<ICssStream>();
                object = nullptr;
                if (!css) {
                    callback.Flush(nullptr);
                    continue;
                }
                CString file = GetStreamFilePath(css.Get());
                callback.Flush(&file);
                // The current line is reset to 0 before each item, since the encoder counts lines
                // per file.
                SetCurrentItem(workFolder);
                currentLine = 0;
                // Detach hands the reference to the Encode method, which releases it.
                encoded = EncodeCssItems(css.Detach(), path);
            } else if (kind.failure == LCERR_ENCODEHTML) {
                leaf::ComPtr<IMarkupStream> markup = object.As<IMarkupStream>();
                object = nullptr;
                if (!markup) {
                    callback.Flush(nullptr);
                    continue;
                }
                CString file = GetStreamFilePath(markup.Get());
                callback.Flush(&file);
                SetCurrentItem(workFolder);
                currentLine = 0;
                encoded = EncodeHtmlItems(markup.Detach(), path);
            } else {
                leaf::ComPtr<IBinaryStream> binary = object.As<IBinaryStream>();
                object = nullptr;
                if (!binary) {
                    callback.Flush(nullptr);
                    continue;
                }
                CString file = GetStreamFilePath(binary.Get());
                callback.Flush(&file);
                SetCurrentItem(workFolder);
                currentLine = 0;
                encoded = EncodeBinaryItems(binary.Detach(), path);
            }
            if (!encoded) {
                if (m_site.IsAbortRequested()) {
                    m_site.SetError(LCERR_ABORTED);
                } else {
                    // When the compiler has already given a text, it is kept and only the code
                    // changes. Otherwise the item's path becomes the details.
                    if (m_site.GetErrorDetails().IsEmpty())
                        m_site.SetError(kind.failure, path);
                    else
                        m_site.SetError(kind.failure);
                }
                return FALSE;
            }
        }
        // Dropping the queue after the HTML items releases the workers and their recordings before
        // the binary items are copied.
        if (kind.failure == LCERR_ENCODEHTML)
            m_pagesAhead.reset();  // the workers are done
    }
    callback.Reset();

    // An abort requested from the handler of the last event stops the e-book too.
    if (m_site.IsAbortRequested()) {
        m_site.SetError(LCERR_ABORTED);
        return FALSE;
    }
    cancelOnFailure.Dismiss();
    if (FAILED(writer->Finish())) {
        m_site.SetError(LCERR_UNEXPECTED);
        return FALSE;
    }
    // Releases the writer before the module is unloaded at the end of this scope.
    writer = nullptr;
    m_site.SetProgressDetail(CString());
    m_site.FireUpdateProgress(100, kCompileStep, CString());
    return TRUE;
}

BOOL CEBookCompilerDriver::EncodePackage(IEBookWriter* writer, const CString& packagePath) {
    leaf::ComPtr<IMarkupStream> stream;
    {
        leaf::ComPtr<IUnknown> object;
        // The site's ForceOEB value is passed to the compiler unchanged.
        if (FAILED(writer->GetPackageStream(m_site.GetForceOEBFlag(), object.Receive())) || !object ||
            !(stream = object.As<IMarkupStream>())) {
            m_site.SetError(LCERR_UNEXPECTED);
            return FALSE;
        }
    }
    CCompilerCallback& callback = m_site.GetCompilerCallback();
    callback.Reset();
    callback.SetCurrentFile(packagePath);

    CIntermediateEncoder encoder(nullptr, nullptr, nullptr);
    // Encodes without the page helpers an HTML item gets. End is called even after a failed
    // encode, and a failing End also fails the package.
    BOOL encoded = encoder.EncodeFile(packagePath, stream, m_site.GetCurrentLine());
    if (FAILED(stream->End()))
        encoded = FALSE;
    stream = nullptr;
    if (encoded)
        return TRUE;
    if (m_site.IsAbortRequested()) {
        m_site.SetError(LCERR_ABORTED);
    } else if (m_site.GetErrorDetails().IsEmpty()) {
        m_site.SetError(LCERR_ENCODEPACKAGE, packagePath);
    } else {
        m_site.SetError(LCERR_ENCODEPACKAGE);
    }
    return FALSE;
}


// For a work folder "/w", the file "/w/text/a.htm" shows as "text/a.htm". StepProgress(0) then
// sends the new detail without counting any units, and its abort answer is not checked here.
void CEBookCompilerDriver::SetCurrentItem(const CString& workFolder) {
    const CString& file = m_site.GetCompilerCallback().GetCurrentFile();
    const CString prefix = workFolder + "/";
    // An item outside the work folder is shown with its whole path.
    CString detail = file.str().starts_with(prefix.str()) ? file.Mid(prefix.GetLength()) : file;
    m_site.SetProgressDetail(detail);
    m_site.GetHost()->StepProgress(0);
}

// Passes the style sheet to the stream line by line, each line with its newline, and counts each
// line's length, newline included, as progress.
BOOL CEBookCompilerDriver::EncodeCssItems(ICssStream* css, CString& path) {
    leaf::ComPtr<ICssStream> owned;
    owned.Attach(css);
    path = GetStreamFilePath(css);
    IFilterHost* host = m_site.GetHost();

    CStdioFile file;
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite | CFile::typeText))
        return FALSE;
    try {
        CString line;
        while (file.ReadString(line)) {
            line += "\n";
            // A line longer than half of LONG's range is refused before its length is narrowed to
            // LONG.
            if (line.GetLength() > std::numeric_limits<LONG>::max() / 2) {
                css->End();
                return FALSE;
            }
            const LONG length = line.GetLength();
            LONG written = 0;
            const HRESULT hr = css->Write(line.c_str(), length, &written);
            // A short write, a failed write or an abort from the host each end the stream and fail
            // the item.
            if (FAILED(hr) || written != length || host->StepProgress(length) < 0) {
                css->End();
                return FALSE;
            }
        }
        file.Close();
    } catch (const CFileException&) {
        file.Abort();
        css->End();
        return FALSE;
    }
    return SUCCEEDED(css->End()) ? TRUE : FALSE;
}

// The page encoding is shared with the workers. Workers start only when more than one is allowed
// and there is more than one page. With 4 workers, up to 8 pages are held encoded ahead.
void CEBookCompilerDriver::StartEncodingAhead() {
    m_pageEncoding = std::make_shared<const CPageEncoding>(m_site);
    const size_t workers = m_site.GetEncodingWorkers();
    const std::vector<CString> pages = m_site.GetPageWorkPaths();
    if (workers > 1 && pages.size() > 1)
        m_pagesAhead = std::make_unique<CPagesEncodedAhead>(m_pageEncoding, pages, workers,
                                                            workers * kPagesAheadPerWorker);
}

BOOL CEBookCompilerDriver::EncodeHtmlItems(IMarkupStream* stream, CString& path) {
    leaf::ComPtr<IMarkupStream> owned;
    owned.Attach(stream);
    path = GetStreamFilePath(stream);
    // Made here when no encoding has been set up yet.
    if (!m_pageEncoding)
        m_pageEncoding = std::make_shared<const CPageEncoding>(m_site);

    IFilterHost* host = m_site.GetHost();
    LONG* lineOut = m_site.GetCurrentLine();
    BOOL encoded = FALSE;
    std::unique_ptr<CPagesEncodedAhead::Page> ahead = m_pagesAhead ? m_pagesAhead->Take(path) : nullptr;
    // A page encoded ahead is replayed into the compiler's stream. The continuation encodes
    // directly whatever the replay leaves to the calling thread. Without a host, the page is
    // encoded directly.
    if (ahead && host != nullptr) {
        encoded = ahead->recording->Replay(*stream, *host, lineOut, ahead->result,
                                           [&](IMarkupStream& continued, IFilterHost& continuedHost, LONG* line) {
                                               return m_pageEncoding->Encode(path, continued, &continuedHost, line);
                                           });
        // The recording goes back to the queue for reuse.
        m_pagesAhead->GiveBack(std::move(ahead->recording));  // for a later page
    } else {
        encoded = m_pageEncoding->Encode(path, *stream, host, lineOut);
    }
    // A failing End fails the item even when encoding succeeded.
    if (FAILED(stream->End()))
        return FALSE;
    return encoded;
}

// Copies the file to the stream in chunks of kBinaryBufferSize bytes, stepping progress by each
// chunk's size. It stops at the length read at the start, so bytes appended during the copy are
// not sent.
BOOL CEBookCompilerDriver::EncodeBinaryItems(IBinaryStream* stream, CString& path) {
    leaf::ComPtr<IBinaryStream> owned;
    owned.Attach(stream);
    path = GetStreamFilePath(stream);
    IFilterHost* host = m_site.GetHost();

    CFile file;
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone))
        return FALSE;
    try {
        const ULONGLONG length = file.GetLength();
        ULONGLONG copied = 0;
        char buffer[kBinaryBufferSize];
        while (copied < length) {
            const UINT count = file.Read(buffer, kBinaryBufferSize);
            if (count == 0)
                return FALSE;  // the file became shorter while it was read
            LONG written = 0;
            const HRESULT hr = stream->Write(buffer, static_cast<LONG>(count), &written);
            // A short write, a failed write or an abort from the host fails the item.
            if (FAILED(hr) || written != static_cast<LONG>(count) || host->StepProgress(static_cast<LONG>(count)) < 0)
                return FALSE;
            copied += count;
        }
        file.Close();
    } catch (const CFileException&) {
        file.Abort();
        return FALSE;
    }
    return TRUE;
}
