// The recording host and the worker pool on their own: a replay makes each call of the
// filter once on the control's host, in order; a call the host answers otherwise makes
// the filter run again from there without repeating what the host has seen; the pool
// hands results over by key and stops what still runs when it goes.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/TextEncoding.h"
#include "platform/com/ComObject.h"
#include "sdk/control/FilterCallRecording.h"
#include "sdk/control/FilterWorkerPool.h"

namespace {

// A host that logs every call and refuses the output files it is told to.
class LoggingHost final : public IFilterHost {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
    ULONG AddRef() override { return 0; }
    ULONG Release() override { return 0; }
    HRESULT SetErrorDetails(LPCOLESTR text) override { return Log("details " + leaf::Utf16ToUtf8(text), S_OK); }
    HRESULT AddDependency(LPCOLESTR path, LPCOLESTR) override { return Log("dependency " + leaf::Utf16ToUtf8(path), S_OK); }
    HRESULT GetSourceFolder(BSTR* folder) override {
        *folder = SysAllocString(u"/book");
        return Log("folder", S_OK);
    }
    HRESULT StepProgress(LONG units) override { return Log("step " + std::to_string(units), S_OK); }
    HRESULT UpdateProgress(LONG, LONG, LPCOLESTR) override { return Log("update", S_OK); }
    HRESULT AddOutputFile(LPCOLESTR path) override {
        const std::string name = leaf::Utf16ToUtf8(path);
        return Log("output " + name, name == refused ? S_FALSE : S_OK);
    }
    HRESULT Message(LONG, LONG, LONG, LPCOLESTR, LPCOLESTR, LONG) override { return Log("message", S_OK); }

    std::vector<std::string> calls;
    std::string refused;

private:
    HRESULT Log(std::string call, HRESULT answer) {
        calls.push_back(std::move(call));
        return answer;
    }
};

// A filter call that adds an output file and, when the host refuses it, says so.
int g_runs = 0;
HRESULT AddsOutput(IFilterHost& host) {
    ++g_runs;
    host.StepProgress(10);
    BSTR folder = nullptr;
    host.GetSourceFolder(&folder);
    SysFreeString(folder);
    if (host.AddOutputFile(u"extra.css") == S_FALSE)
        host.SetErrorDetails(u"refused");
    host.StepProgress(20);
    return S_OK;
}

TEST(FilterCallRecording, AReplayMakesEachCallOnceInOrderAndReRunsOnlyWhereTheAnswerDiffers) {
    for (const bool refuse : {false, true}) {
        std::atomic<bool> stop{false};
        CFilterCallRecording recording(u"/book", stop);
        g_runs = 0;
        ASSERT_EQ(S_OK, AddsOutput(recording));
        LoggingHost live;
        if (refuse)
            live.refused = "extra.css";
        EXPECT_EQ(S_OK, recording.Replay(live, S_OK, AddsOutput));
        std::vector<std::string> expected = {"step 10", "folder", "output extra.css"};
        if (refuse)
            expected.push_back("details refused");
        expected.push_back("step 20");
        EXPECT_EQ(expected, live.calls) << refuse;
        EXPECT_EQ(refuse ? 2 : 1, g_runs);
    }
}

// A host that keeps the texts of the dependencies and progress it is given as they came.
class TextHost : public IFilterHost {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
    ULONG AddRef() override { return 0; }
    ULONG Release() override { return 0; }
    HRESULT SetErrorDetails(LPCOLESTR) override { return S_OK; }
    HRESULT AddDependency(LPCOLESTR path, LPCOLESTR mappedPath) override {
        wide.emplace_back(TextOf(path), TextOf(mappedPath));
        return S_OK;
    }
    HRESULT GetSourceFolder(BSTR*) override { return E_NOTIMPL; }
    HRESULT StepProgress(LONG) override { return S_OK; }
    HRESULT UpdateProgress(LONG percent, LONG, LPCOLESTR details) override {
        updates.emplace_back(percent, TextOf(details));
        return S_OK;
    }
    HRESULT AddOutputFile(LPCOLESTR) override { return S_OK; }
    HRESULT Message(LONG, LONG, LONG, LPCOLESTR, LPCOLESTR, LONG) override { return S_OK; }

    using Text = std::optional<std::u16string>;
    static Text TextOf(LPCOLESTR text) { return text != nullptr ? Text(text) : std::nullopt; }

    std::vector<std::pair<Text, Text>> wide;
    std::vector<std::pair<LONG, Text>> updates;
};

// The same host taking recorded dependencies in UTF-8 as well.
class TakingHost final : public TextHost, public IRecordedDependencyTaker {
public:
    HRESULT AddRecordedDependency(std::string_view path, std::string_view name, size_t nameHash) override {
        EXPECT_EQ(std::hash<std::string_view>()(name), nameHash) << name;
        utf8.emplace_back(std::string(path), std::string(name));
        return S_OK;
    }

    std::vector<std::pair<std::string, std::string>> utf8;
};

// A dependency reaches a plain host with the texts the filter passed (null, empty, the
// same text twice, other scripts), and a taker with its path and name in UTF-8 and the
// name's hash; a text that UTF-8 cannot hold (a lone surrogate) reaches even a taker as
// it came. A recording cleared and filled again replays only what it holds since.
TEST(FilterCallRecording, DependenciesReachEachHostInTheFormItTakes) {
    struct Case {
        const char16_t* path;
        const char16_t* mapped;
        const char* utf8Path;
        const char* utf8Name;  // null: the taker gets the UTF-16 texts
    };
    const char16_t loneSurrogate[] = {u'/', 0xD800, u'x', 0};
    const Case cases[] = {
        {u"/book/a.htm", nullptr, "/book/a.htm", "/book/a.htm"},
        {u"/book/a.htm", u"", "/book/a.htm", "/book/a.htm"},
        {u"/book/a.htm", u"/book/a.htm", "/book/a.htm", "/book/a.htm"},
        {u"/book/a.htm", u"pics/b.png", "/book/a.htm", "pics/b.png"},
        {u"/book/caf\u00e9 long name.htm", u"\u00e9t\u00e9/\u20ac.png", "/book/caf\xC3\xA9 long name.htm",
         "\xC3\xA9t\xC3\xA9/\xE2\x82\xAC.png"},
        {u"", u"x.png", "", "x.png"},
        {nullptr, nullptr, "", ""},
        {loneSurrogate, nullptr, nullptr, nullptr},
        {u"/a", loneSurrogate, nullptr, nullptr},
    };
    std::atomic<bool> stop{false};
    CFilterCallRecording recording(u"/book", stop);
    // Calls that the clearing must forget.
    recording.AddDependency(u"/book/forgotten.htm", nullptr);
    recording.UpdateProgress(1, 1, u"forgotten");
    const size_t filledCapacity = recording.Capacity();
    recording.Clear();
    EXPECT_EQ(0u, recording.CallCount());
    EXPECT_EQ(filledCapacity, recording.Capacity()) << "clearing keeps the buffers";
    for (const Case& test : cases)
        recording.AddDependency(test.path, test.mapped);
    // Progress details repeat; each update still reaches the host with its own.
    const char16_t* details[] = {u"a.htm", u"a.htm", nullptr, u"b.htm", u"a.htm", u""};
    for (size_t i = 0; i < std::size(details); ++i)
        recording.UpdateProgress(static_cast<LONG>(i), 1, details[i]);

    TextHost plainTexts;
    EXPECT_EQ(S_OK, recording.Replay(plainTexts, S_OK, nullptr));
    TakingHost taker;
    EXPECT_EQ(S_OK, recording.Replay(taker, S_OK, nullptr));

    ASSERT_EQ(std::size(cases), plainTexts.wide.size());
    size_t utf8Index = 0;
    size_t wideIndex = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& test = cases[i];
        EXPECT_EQ(TextHost::TextOf(test.path), plainTexts.wide[i].first) << i;
        EXPECT_EQ(TextHost::TextOf(test.mapped), plainTexts.wide[i].second) << i;
        if (test.utf8Name != nullptr) {
            ASSERT_LT(utf8Index, taker.utf8.size());
            EXPECT_EQ(test.utf8Path, taker.utf8[utf8Index].first) << i;
            EXPECT_EQ(test.utf8Name, taker.utf8[utf8Index].second) << i;
            ++utf8Index;
        } else {
            ASSERT_LT(wideIndex, taker.wide.size());
            EXPECT_EQ(TextHost::TextOf(test.path), taker.wide[wideIndex].first) << i;
            EXPECT_EQ(TextHost::TextOf(test.mapped), taker.wide[wideIndex].second) << i;
            ++wideIndex;
        }
    }
    EXPECT_EQ(utf8Index, taker.utf8.size());
    EXPECT_EQ(wideIndex, taker.wide.size());
    ASSERT_EQ(std::size(details), plainTexts.updates.size());
    for (size_t i = 0; i < std::size(details); ++i) {
        EXPECT_EQ(static_cast<LONG>(i), plainTexts.updates[i].first);
        EXPECT_EQ(TextHost::TextOf(details[i]), plainTexts.updates[i].second) << i;
    }
}

// A filter object for the pool's workers; the calls below never use it.
class IdleFilter final : public leaf::ComObject<IdleFilter, IInputFilter> {
public:
    HRESULT Initialize() override { return S_OK; }
    HRESULT Prepare(LPCOLESTR, LPCOLESTR, IFilterHost*) override { return E_NOTIMPL; }
    HRESULT Convert(LPCOLESTR, LPCOLESTR, LONG, IFilterHost*) override { return E_NOTIMPL; }
    HRESULT GetSize(LPCOLESTR, LONG, LONG*) override { return E_NOTIMPL; }
};

TEST(FilterWorkerPool, HandsOverResultsByKeyAndStopsWhatRunsWhenItGoes) {
    std::vector<std::vector<leaf::ComPtr<IInputFilter>>> filters(3);
    for (auto& objects : filters)
        objects.emplace_back(new IdleFilter());
    std::atomic<int> stopped{0};
    std::atomic<bool> started{false};
    {
        CFilterWorkerPool pool(std::move(filters), u"/book", 4);
        for (size_t key : {0, 2, 3, 5})
            pool.Submit(key, "job " + std::to_string(key), 0, [key, &stopped, &started](IInputFilter&, IFilterHost& host) {
                if (key == 5) {
                    started = true;
                    // Steps until the pool stops it.
                    while (host.StepProgress(1) == S_OK) {
                    }
                    ++stopped;
                    return E_ABORT;
                }
                host.StepProgress(static_cast<LONG>(key));
                return static_cast<HRESULT>(key);
            });
        EXPECT_EQ(nullptr, pool.Take(1));  // nothing was queued under it
        std::unique_ptr<CFilterWorkerPool::Outcome> outcome = pool.Take(2);
        ASSERT_NE(nullptr, outcome);
        EXPECT_EQ("job 2", outcome->identity);
        EXPECT_EQ(2, outcome->result);
        LoggingHost live;
        EXPECT_EQ(2, outcome->recording->Replay(live, outcome->result, nullptr));
        EXPECT_EQ(std::vector<std::string>{"step 2"}, live.calls);
        // Key 3 is passed over; key 5 still runs when the pool goes.
        while (!started)
            std::this_thread::yield();
    }
    EXPECT_EQ(1, stopped.load());
}

// A recording done with goes back to the pool, and a call started later records into it
// (with the room its earlier calls made) from the start.
TEST(FilterWorkerPool, ACallStartedLaterRecordsIntoARecordingDoneWith) {
    std::vector<std::vector<leaf::ComPtr<IInputFilter>>> filters(1);
    filters[0].emplace_back(new IdleFilter());
    CFilterWorkerPool pool(std::move(filters), u"/book", 1);
    constexpr LONG kManySteps = 1000;
    for (size_t key = 0; key < 3; ++key)
        pool.Submit(key, "job " + std::to_string(key), 0, [key](IInputFilter&, IFilterHost& host) {
            const LONG steps = key == 0 ? kManySteps : 2;
            for (LONG step = 0; step < steps; ++step)
                host.StepProgress(static_cast<LONG>(key) * 10 + step);
            return S_OK;
        });
    std::unique_ptr<CFilterWorkerPool::Outcome> first = pool.Take(0);
    ASSERT_NE(nullptr, first);
    const size_t manyStepsCapacity = first->recording->Capacity();
    first.reset();  // done with: its recording goes back
    // One worker and a window of one: the second call may have started before the first
    // went back, the third starts once the second is taken. One of them records into it.
    std::unique_ptr<CFilterWorkerPool::Outcome> second = pool.Take(1);
    std::unique_ptr<CFilterWorkerPool::Outcome> third = pool.Take(2);
    ASSERT_NE(nullptr, second);
    ASSERT_NE(nullptr, third);
    const CFilterWorkerPool::Outcome& reused =
        second->recording->Capacity() >= manyStepsCapacity ? *second : *third;
    EXPECT_GE(reused.recording->Capacity(), manyStepsCapacity);
    LoggingHost live;
    EXPECT_EQ(S_OK, reused.recording->Replay(live, S_OK, nullptr));
    const std::string key = &reused == second.get() ? "1" : "2";
    EXPECT_EQ((std::vector<std::string>{"step " + key + "0", "step " + key + "1"}), live.calls);
}

}  // namespace
