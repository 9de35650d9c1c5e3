#pragma once

// CFilterWorkerPool: runs filter calls of a run (preparing or converting the book's
// files) ahead of time on worker threads, each worker with filter objects of its own,
// while the client's thread goes through the files in order and takes each result when
// it reaches its file. A result is a recording of the calls the filter made on its host
// (see CFilterCallRecording), which the client's thread replays on the control's host,
// so that every event is still fired there and in the order of the files.
//
// At most `window` calls run or wait ahead of the one the client's thread takes last
// (CWorkAheadPool), and beyond them as many as weigh no more than a budget (calls weigh
// what they read), so the recordings held stay bounded whatever the size of the book.
// Destroying the pool stops the calls that are running (their progress answers abort)
// and waits for them.
//
// A recording goes back to the pool when its outcome is done with, wherever that is,
// and a later call records into it: its buffers, grown once, are not freed on the
// client's thread and grown afresh in new memory on a worker for every call.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/InputFilter.h"
#include "common/PathFacts.h"
#include "common/WorkAheadPool.h"
#include "platform/com/Unknown.h"
#include "sdk/control/FilterCallRecording.h"

class CFilterWorkerPool {
public:
    // A filter call: what it does with its filter and host.
    using Call = std::function<HRESULT(IInputFilter& filter, IFilterHost& host)>;

    // Recordings done with, kept for later calls (shared by the pool and its outcomes).
    class CSpareRecordings {
    public:
        explicit CSpareRecordings(size_t limit) : m_limit(limit) {}
        // A cleared recording, or null when none is spare.
        std::unique_ptr<CFilterCallRecording> Take();
        void Give(std::unique_ptr<CFilterCallRecording> recording);

    private:
        const size_t m_limit;
        std::mutex m_mutex;
        std::vector<std::unique_ptr<CFilterCallRecording>> m_spares;
    };

    struct Outcome {
        std::string identity;  // what the call was for (the job's identity)
        HRESULT result = E_FAIL;
        std::unique_ptr<CFilterCallRecording> recording;
        std::shared_ptr<CSpareRecordings> spares;  // where the recording goes back to

        Outcome() = default;
        Outcome(const Outcome&) = delete;
        Outcome& operator=(const Outcome&) = delete;
        ~Outcome() {
            if (spares && recording)
                spares->Give(std::move(recording));
        }
    };

    // filters[w][s]: worker w's own object of filter s (one list per worker, all of the
    // same length). pathFacts: what the workers' hosts answer for IID_IPathFacts (may be
    // null); it must outlive the pool.
    // weightBudget: see CWorkAheadPool (0: no call starts beyond the window).
    CFilterWorkerPool(std::vector<std::vector<leaf::ComPtr<IInputFilter>>> filters, std::u16string sourceFolder,
                      size_t window, IPathFacts* pathFacts = nullptr, size_t weightBudget = 0);

    // Queues a call for filter s under a key; keys rise with every call queued. weight:
    // what the call reads (its file's bytes, say).
    void Submit(size_t key, std::string identity, size_t filter, Call call, size_t weight = 0);

    // The outcome of the call queued under the key, once it has run; null when none was.
    // Keys are taken in rising order.
    std::unique_ptr<Outcome> Take(size_t key) { return m_pool.Take(key); }

    // The number of workers a pool of the build gets (the filter calls' and the compile
    // step's): one per processor, at most 8; the environment variable LEAF_FILTER_WORKERS
    // sets another number (1 runs every call on the client's thread, as tests and
    // benchmarks compare). 0 or 1 means no pool.
    static size_t WorkerCount();

private:
    const std::vector<std::vector<leaf::ComPtr<IInputFilter>>> m_filters;
    const std::u16string m_sourceFolder;
    IPathFacts* const m_pathFacts;
    const std::shared_ptr<CSpareRecordings> m_spares;
    CWorkAheadPool<Outcome> m_pool;  // last: its workers end before the filters go
};
