#pragma once

// CFilterCallRecording: a filter host that a filter call running on a worker thread
// talks to instead of the control. It keeps every call the filter makes (error details,
// dependencies, progress, output files, messages), with the answer it gave, so that the
// client's thread can later make the same calls on the control's own host, in the same
// order, as if the filter were running there.
//
// The recording answers as the control answers while nothing stops the run: progress
// goes on, files are taken. When the control answers a replayed call otherwise (the
// client asked to abort, a file was known already), the filter would have gone another
// way from there; Replay then runs the filter call again on the client's thread with a
// host that answers the calls already made as they were answered and passes the later
// ones through, so what the client sees is what a call on its own thread would have
// shown. Filters are taken to make the same calls for the same file.
//
// A page's dependencies are most of what it records (every file its links reach), and
// the control keeps their names as UTF-8 keyed by a hash: the recording converts and
// hashes each one as it is made, on the worker, so that a host that takes them in that
// form (IRecordedDependencyTaker) does no more on the client's thread than look the
// name up. A recording can be cleared and filled again, keeping its memory, so that the
// workers of a pool do not grow fresh buffers for every call they run.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/InputFilter.h"
#include "common/PathFacts.h"

// A host that takes a recorded dependency as the control keeps it: the path and the name
// in the package (the mapped path, else the path) in UTF-8, and the name's hash
// (std::hash of its bytes). What it answers is what AddDependency would have.
class IRecordedDependencyTaker {
public:
    virtual HRESULT AddRecordedDependency(std::string_view path, std::string_view name, size_t nameHash) = 0;

protected:
    ~IRecordedDependencyTaker() = default;
};

class CFilterCallRecording final : public IFilterHost {
public:
    // sourceFolder: what GetSourceFolder answers. stop: once set, progress answers
    // E_ABORT, so that a call whose result nobody will use ends early. pathFacts: what
    // QueryInterface answers for IID_IPathFacts (the control's, shared by every worker; may
    // be null). Asking for it is no call on the control, so it is not recorded.
    CFilterCallRecording(std::u16string sourceFolder, const std::atomic<bool>& stop, IPathFacts* pathFacts = nullptr)
        : m_sourceFolder(std::move(sourceFolder)), m_stop(stop), m_pathFacts(pathFacts) {}

    CFilterCallRecording(const CFilterCallRecording&) = delete;
    CFilterCallRecording& operator=(const CFilterCallRecording&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return 0; }
    ULONG Release() override { return 0; }

    HRESULT SetErrorDetails(LPCOLESTR text) override;
    HRESULT AddDependency(LPCOLESTR path, LPCOLESTR mappedPath) override;
    HRESULT GetSourceFolder(BSTR* folder) override;
    HRESULT StepProgress(LONG units) override;
    HRESULT UpdateProgress(LONG percent, LONG step, LPCOLESTR details) override;
    HRESULT AddOutputFile(LPCOLESTR path) override;
    HRESULT Message(LONG reserved, LONG type, LONG code, LPCOLESTR text, LPCOLESTR filePath, LONG line) override;

    // The filter call that ran against this recording, and what it returned.
    using FilterCall = std::function<HRESULT(IFilterHost& host)>;

    // Makes the recorded calls on `live` in order and returns what the recorded filter
    // call returned; when `live` answers a call otherwise, calls `undo` (which takes back
    // what the recorded call left behind, such as its output file) and returns what
    // `call` returns when run again against a host that continues from there.
    HRESULT Replay(IFilterHost& live, HRESULT recordedResult, const FilterCall& call,
                   const std::function<void()>& undo = nullptr) const;

    size_t CallCount() const { return m_calls.size(); }

    // Forgets every call recorded, keeping the memory that held them for the next call.
    void Clear();
    // The bytes the recording holds in its buffers (what it keeps when cleared).
    size_t Capacity() const;

    enum class Kind { ErrorDetails, Dependency, SourceFolder, Step, Update, OutputFile, Message };
    // A text of a call, kept in the recording's one buffer of texts (each followed by a
    // NUL); null and empty differ for the host.
    struct TextRef {
        static constexpr uint32_t kAbsent = UINT32_MAX;
        uint32_t at = kAbsent;
        uint32_t length = 0;
        bool IsPresent() const { return at != kAbsent; }
    };
    struct Call {
        Kind kind = Kind::Step;
        HRESULT result = S_OK;
        LONG values[4] = {0, 0, 0, 0};  // a dependency: its entry in m_dependencies, plus one
        TextRef text;
        TextRef secondText;
    };
    // A text of a recorded call.
    std::u16string_view View(TextRef text) const;

private:
    HRESULT Record(const Call& call);
    // A call of `kind` with its texts kept; a second text equal to the first is kept once.
    Call TextCall(Kind kind, LPCOLESTR text, LPCOLESTR secondText = nullptr);
    TextRef Keep(std::u16string_view text);
    LPCOLESTR TextOf(TextRef text) const;
    // Makes one recorded call on a host (`taker`: the same host when it takes recorded
    // dependencies, else null); `folder` receives the folder a GetSourceFolder names.
    HRESULT Perform(IFilterHost& host, IRecordedDependencyTaker* taker, const Call& call,
                    std::u16string& folder) const;

    // A dependency as the control keeps it: its path and name in m_bytes (the same bytes
    // when the name is the path) and the name's hash.
    struct Dependency {
        uint32_t pathAt = 0;
        uint32_t pathLength = 0;
        uint32_t nameAt = 0;
        uint32_t nameLength = 0;
        size_t nameHash = 0;
        std::string_view Path(const std::string& bytes) const { return {bytes.data() + pathAt, pathLength}; }
        std::string_view Name(const std::string& bytes) const { return {bytes.data() + nameAt, nameLength}; }
    };
    Call DependencyCall(LPCOLESTR path, LPCOLESTR mappedPath);
    // Appends UTF-8 to m_bytes and returns where it starts.
    uint32_t KeepBytes(std::u16string_view text);
    HRESULT PerformDependency(IFilterHost& host, IRecordedDependencyTaker* taker, const Call& call) const;

    std::u16string m_sourceFolder;
    const std::atomic<bool>& m_stop;
    IPathFacts* m_pathFacts;
    std::vector<Call> m_calls;
    std::u16string m_texts;
    std::vector<Dependency> m_dependencies;
    std::string m_bytes;
    TextRef m_lastDetails;  // the details of the last progress update
};
