/*
 * Implements the recording host and its replay. Each host call becomes a Call whose answer is
 * decided on the spot (progress answers E_ABORT once the stop flag is set, an output file with an
 * empty name answers S_FALSE, the rest S_OK). Texts go into one UTF-16 buffer, and dependencies go
 * into UTF-8 bytes with a precomputed name hash. Replay makes the calls on the live host in order
 * and compares each answer. At the first difference it runs `undo` and reruns the filter call
 * against CContinuingHost, which answers from the recording up to that call and forwards the later
 * calls to the live host.
 */
#include "sdk/control/FilterCallRecording.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "common/ReplayCursor.h"
#include "platform/com/Bstr.h"
#include "platform/base/TextEncoding.h"
#include "platform/com/ExceptionBarrier.h"

namespace {

using Call = CFilterCallRecording::Call;
using Kind = CFilterCallRecording::Kind;

// What a recorded dependency's values[1] tells of its texts.
constexpr LONG kPathPresent = 1;
// A null and an empty mapped path are both stored with the path as the name, so these flags let
// replay hand back null, empty or text as the filter gave them. For example, path "a.gif" with
// mapped "" gives 1|2|4 = 7.
constexpr LONG kMappedPresent = 2;
constexpr LONG kMappedEmpty = 4;

// Any unit in D800–DFFF counts, paired or lone, so such text takes the UTF-16 form of TextCall.
bool HasSurrogate(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), [](char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; });
}

// The folder a host names, as text; empty when it names none.
HRESULT ReadSourceFolder(IFilterHost& host, std::u16string& folder) {
    // SysStringLen keeps any embedded NUL, so the comparison in Replay sees the whole folder; the
    // BSTR is freed even when the host failed.
    BSTR text = nullptr;
    const HRESULT result = host.GetSourceFolder(&text);
    folder = text != nullptr ? std::u16string(text, SysStringLen(text)) : std::u16string();
    SysFreeString(text);
    return result;
}

// The host of a filter call run again after a replayed call was answered otherwise: the
// calls before that one are answered as they were (they reached the control already),
// that one as the control answered it, and the later ones go to the control's host.
class CContinuingHost final : public IFilterHost {
public:
    // The cursor reads recorded answers through the lambda; an empty answer from it sends the call
    // on to `live`.
    CContinuingHost(const CFilterCallRecording& recording, const std::vector<Call>& calls, size_t divergedAt,
                    HRESULT liveAnswer, std::u16string liveFolder, IFilterHost& live)
        : m_recording(recording),
          m_calls(calls),
          m_cursor(calls, divergedAt, liveAnswer, [](const Call& call) { return call.result; }),
          m_liveFolder(std::move(liveFolder)),
          m_live(live) {}

    // Interface requests go straight to the control's host, so what it offers (such as path facts)
    // stays reachable.
    HRESULT QueryInterface(REFIID riid, void** object) override { return m_live.QueryInterface(riid, object); }
    ULONG AddRef() override { return 0; }
    ULONG Release() override { return 0; }

    HRESULT SetErrorDetails(LPCOLESTR text) override {
        if (std::optional<HRESULT> answer = Answer(Kind::ErrorDetails))
            return *answer;
        return m_live.SetErrorDetails(text);
    }
    HRESULT AddDependency(LPCOLESTR path, LPCOLESTR mappedPath) override {
        if (std::optional<HRESULT> answer = Answer(Kind::Dependency))
            return *answer;
        return m_live.AddDependency(path, mappedPath);
    }
    HRESULT GetSourceFolder(BSTR* folder) override {
        if (folder == nullptr)
            return E_POINTER;
        // The index is taken before Answer, so it names the call being answered: at the divergence
        // the folder the live host gave is returned, and before it the recorded text.
        const size_t index = m_cursor.Next();
        if (std::optional<HRESULT> answer = Answer(Kind::SourceFolder)) {
            const std::u16string_view text =
                index == m_cursor.DivergedAt() ? std::u16string_view(m_liveFolder) : m_recording.View(m_calls[index].text);
            *folder = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
            return *answer;
        }
        return m_live.GetSourceFolder(folder);
    }
    HRESULT StepProgress(LONG units) override {
        if (std::optional<HRESULT> answer = Answer(Kind::Step))
            return *answer;
        return m_live.StepProgress(units);
    }
    HRESULT UpdateProgress(LONG percent, LONG step, LPCOLESTR details) override {
        if (std::optional<HRESULT> answer = Answer(Kind::Update))
            return *answer;
        return m_live.UpdateProgress(percent, step, details);
    }
    HRESULT AddOutputFile(LPCOLESTR path) override {
        if (std::optional<HRESULT> answer = Answer(Kind::OutputFile))
            return *answer;
        return m_live.AddOutputFile(path);
    }
    HRESULT Message(LONG reserved, LONG type, LONG code, LPCOLESTR text, LPCOLESTR filePath, LONG line) override {
        if (std::optional<HRESULT> answer = Answer(Kind::Message))
            return *answer;
        return m_live.Message(reserved, type, code, text, filePath, line);
    }

private:
    std::optional<HRESULT> Answer(Kind kind) { return m_cursor.Answer(kind); }

    const CFilterCallRecording& m_recording;
    const std::vector<Call>& m_calls;
    CReplayCursor<Call> m_cursor;
    const std::u16string m_liveFolder;
    IFilterHost& m_live;
};

}  // namespace

// Only IID_IPathFacts with facts given is forwarded; a null `object` is left unwritten.
HRESULT CFilterCallRecording::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr)
        return E_NOTIMPL;
    *object = nullptr;
    if (riid == IID_IPathFacts && m_pathFacts != nullptr)
        return m_pathFacts->QueryInterface(riid, object);
    return E_NOTIMPL;
}

// The stored result is also the answer the filter sees, which is what Replay later compares with
// the live host.
HRESULT CFilterCallRecording::Record(const Call& call) {
    m_calls.push_back(call);
    return call.result;
}

// Offsets rather than pointers, because the buffer may reallocate; the NUL lets TextOf hand out a
// terminated string. For example, keeping "ab" then "c" gives "ab\0c\0" with the second at 3,
// length 1.
CFilterCallRecording::TextRef CFilterCallRecording::Keep(std::u16string_view text) {
    TextRef kept;
    kept.at = static_cast<uint32_t>(m_texts.size());
    kept.length = static_cast<uint32_t>(text.size());
    m_texts.append(text);
    m_texts.push_back(u'\0');
    return kept;
}

// An absent text views as empty and TextOf gives null, so null and empty stay distinct only
// through IsPresent.
std::u16string_view CFilterCallRecording::View(TextRef text) const {
    return text.IsPresent() ? std::u16string_view(m_texts).substr(text.at, text.length) : std::u16string_view();
}

LPCOLESTR CFilterCallRecording::TextOf(TextRef text) const {
    return text.IsPresent() ? m_texts.c_str() + text.at : nullptr;
}

CFilterCallRecording::Call CFilterCallRecording::TextCall(Kind kind, LPCOLESTR text, LPCOLESTR secondText) {
    Call call;
    call.kind = kind;
    if (text != nullptr)
        call.text = Keep(text);
    if (secondText != nullptr)
        call.secondText = text != nullptr && View(call.text) == std::u16string_view(secondText) ? call.text
                                                                                                : Keep(secondText);
    return call;
}

void CFilterCallRecording::Clear() {
    m_calls.clear();
    m_texts.clear();
    m_dependencies.clear();
    m_bytes.clear();
    // The last-details ref would point into the cleared buffer, so it is reset with it.
    m_lastDetails = TextRef();
}

size_t CFilterCallRecording::Capacity() const {
    return m_calls.capacity() * sizeof(Call) + m_texts.capacity() * sizeof(char16_t) +
           m_dependencies.capacity() * sizeof(Dependency) + m_bytes.capacity();
}

// The length is derived by the caller as the size after appending minus this offset.
uint32_t CFilterCallRecording::KeepBytes(std::u16string_view text) {
    const auto at = static_cast<uint32_t>(m_bytes.size());
    leaf::AppendUtf16AsUtf8(m_bytes, text);
    return at;
}

CFilterCallRecording::Call CFilterCallRecording::DependencyCall(LPCOLESTR path, LPCOLESTR mappedPath) {
    const std::u16string_view pathText = path != nullptr ? std::u16string_view(path) : std::u16string_view();
    const std::u16string_view mappedText =
        mappedPath != nullptr ? std::u16string_view(mappedPath) : std::u16string_view();
    // UTF-8 holds no lone surrogate: a text with surrogates is kept as it came, and the
    // host converts it as it would have.
    if (HasSurrogate(pathText) || HasSurrogate(mappedText))
        return TextCall(Kind::Dependency, path, mappedPath);
    Call call;
    call.kind = Kind::Dependency;
    Dependency dependency;
    dependency.pathAt = KeepBytes(pathText);
    dependency.pathLength = static_cast<uint32_t>(m_bytes.size() - dependency.pathAt);
    dependency.nameAt = dependency.pathAt;
    dependency.nameLength = dependency.pathLength;
    // The name gets its own bytes only for a non-empty mapped path that differs; otherwise it
    // shares the path's bytes, and the flags recall what was passed.
    if (!mappedText.empty() && mappedText != pathText) {
        dependency.nameAt = KeepBytes(mappedText);
        dependency.nameLength = static_cast<uint32_t>(m_bytes.size() - dependency.nameAt);
    }
    dependency.nameHash = std::hash<std::string_view>()(dependency.Name(m_bytes));
    m_dependencies.push_back(dependency);
    // Stored as index plus one, so zero marks the UTF-16 form that TextCall leaves with values all
    // zero.
    call.values[0] = static_cast<LONG>(m_dependencies.size());
    call.values[1] = (path != nullptr ? kPathPresent : 0) | (mappedPath != nullptr ? kMappedPresent : 0) |
                     (mappedText.empty() ? kMappedEmpty : 0);
    return call;
}

HRESULT CFilterCallRecording::PerformDependency(IFilterHost& host, IRecordedDependencyTaker* taker,
                                                const Call& call) const {
    // The surrogate case: its texts were kept as UTF-16 and go back unchanged.
    if (call.values[0] == 0)
        return host.AddDependency(TextOf(call.text), TextOf(call.secondText));
    const Dependency& dependency = m_dependencies[static_cast<size_t>(call.values[0] - 1)];
    // A taker gets the UTF-8 texts and hash made on the worker, with no conversion here.
    if (taker != nullptr)
        return taker->AddRecordedDependency(dependency.Path(m_bytes), dependency.Name(m_bytes), dependency.nameHash);
    // Any other host gets the texts as the filter passed them.
    const LONG flags = call.values[1];
    // The strings must outlive the AddDependency call, which receives pointers into them.
    const std::u16string path = leaf::Utf8ToUtf16(dependency.Path(m_bytes));
    const std::u16string mapped =
        (flags & kMappedEmpty) != 0 ? std::u16string() : leaf::Utf8ToUtf16(dependency.Name(m_bytes));
    return host.AddDependency((flags & kPathPresent) != 0 ? path.c_str() : nullptr,
                              (flags & kMappedPresent) != 0 ? mapped.c_str() : nullptr);
}

HRESULT CFilterCallRecording::Perform(IFilterHost& host, IRecordedDependencyTaker* taker, const Call& call,
                                      std::u16string& folder) const {
    switch (call.kind) {
    case Kind::ErrorDetails:
        return host.SetErrorDetails(TextOf(call.text));
    case Kind::Dependency:
        return PerformDependency(host, taker, call);
    case Kind::SourceFolder:
        // Only this kind fills `folder`, which Replay compares with the recorded text.
        return ReadSourceFolder(host, folder);
    case Kind::Step:
        return host.StepProgress(call.values[0]);
    case Kind::Update:
        return host.UpdateProgress(call.values[0], call.values[1], TextOf(call.text));
    case Kind::OutputFile:
        return host.AddOutputFile(TextOf(call.text));
    case Kind::Message:
        return host.Message(call.values[0], call.values[1], call.values[2], TextOf(call.text),
                            TextOf(call.secondText), call.values[3]);
    }
    // Reached only for a kind value outside the enumeration.
    return E_UNEXPECTED;
}

HRESULT CFilterCallRecording::SetErrorDetails(LPCOLESTR text) {
    // A throw while recording (such as a failed allocation) answers E_UNEXPECTED instead of
    // escaping into the filter.
    return leaf::CallWithoutThrowing([&] { return Record(TextCall(Kind::ErrorDetails, text)); }, E_UNEXPECTED);
}

HRESULT CFilterCallRecording::AddDependency(LPCOLESTR path, LPCOLESTR mappedPath) {
    return leaf::CallWithoutThrowing([&] { return Record(DependencyCall(path, mappedPath)); }, E_UNEXPECTED);
}

HRESULT CFilterCallRecording::GetSourceFolder(BSTR* folder) {
    if (folder == nullptr)
        return E_POINTER;
    return leaf::CallWithoutThrowing([&] {
        Call call;
        call.kind = Kind::SourceFolder;
        // The folder given is recorded, so replay can tell when the live host names another.
        call.text = Keep(m_sourceFolder);
        Record(call);
        *folder = SysAllocStringLen(m_sourceFolder.data(), static_cast<UINT>(m_sourceFolder.size()));
        return S_OK;
    }, E_UNEXPECTED);
}

HRESULT CFilterCallRecording::StepProgress(LONG units) {
    return leaf::CallWithoutThrowing([&] {
        Call call;
        call.kind = Kind::Step;
        call.values[0] = units;
        // A relaxed load suffices: the flag only asks the filter to end early, and a late read
        // costs one more step.
        call.result = m_stop.load(std::memory_order_relaxed) ? E_ABORT : S_OK;
        return Record(call);
    }, E_UNEXPECTED);
}

HRESULT CFilterCallRecording::UpdateProgress(LONG percent, LONG step, LPCOLESTR details) {
    return leaf::CallWithoutThrowing([&] {
        // Progress mostly repeats the details of the call before: they are kept once.
        Call call;
        call.kind = Kind::Update;
        if (details != nullptr) {
            // Kept anew only when the text differs from the last update's. For example, ten
            // updates all saying "Linking" store the text once.
            if (!m_lastDetails.IsPresent() || View(m_lastDetails) != std::u16string_view(details))
                m_lastDetails = Keep(details);
            call.text = m_lastDetails;
        }
        call.values[0] = percent;
        call.values[1] = step;
        call.result = m_stop.load(std::memory_order_relaxed) ? E_ABORT : S_OK;
        return Record(call);
    }, E_UNEXPECTED);
}

HRESULT CFilterCallRecording::AddOutputFile(LPCOLESTR path) {
    return leaf::CallWithoutThrowing([&] {
        // The control takes any file with a name that it does not know yet.
        Call call = TextCall(Kind::OutputFile, path);
        // An empty name answers S_FALSE; any other name answers S_OK, whether or not the control
        // already knows it, which Replay then detects.
        call.result = View(call.text).empty() ? S_FALSE : S_OK;
        return Record(call);
    }, E_UNEXPECTED);
}

HRESULT CFilterCallRecording::Message(LONG reserved, LONG type, LONG code, LPCOLESTR text, LPCOLESTR filePath,
                                      LONG line) {
    return leaf::CallWithoutThrowing([&] {
        Call call = TextCall(Kind::Message, text, filePath);
        call.values[0] = reserved;
        call.values[1] = type;
        call.values[2] = code;
        call.values[3] = line;
        return Record(call);
    }, E_UNEXPECTED);
}

HRESULT CFilterCallRecording::Replay(IFilterHost& live, HRESULT recordedResult, const FilterCall& call,
                                     const std::function<void()>& undo) const {
    // The control's host takes dependencies as they were recorded.
    auto* const taker = dynamic_cast<IRecordedDependencyTaker*>(&live);
    for (size_t index = 0; index < m_calls.size(); ++index) {
        std::u16string folder;
        const HRESULT answer = Perform(live, taker, m_calls[index], folder);
        // A folder call matches only when both the answer and the folder text are unchanged.
        const bool same = answer == m_calls[index].result &&
                          (m_calls[index].kind != Kind::SourceFolder || folder == View(m_calls[index].text));
        if (!same) {
            // The undo runs before the rerun, so the rerun's output does not meet what the
            // recorded run left behind.
            if (undo)
                undo();
            // The continuing host refers to this recording's calls and lives only for the rerun.
            CContinuingHost continuing(*this, m_calls, index, answer, std::move(folder), live);
            return call(continuing);
        }
    }
    // Every answer matched, so the filter would have ended as it did on the worker.
    return recordedResult;
}
