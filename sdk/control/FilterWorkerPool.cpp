/*
 * Runs a worker pool's filter calls. Each queued call runs on a worker with that worker's own
 * object of the chosen filter, and records into a recording. The recording is taken from the spare
 * list the pool shares with its outcomes, or made new when none is spare. Each outcome holds that
 * shared list, so its destructor hands the recording back, cleared, on whatever thread drops it.
 * This can happen after the pool is gone.
 */
#include "sdk/control/FilterWorkerPool.h"

#include <algorithm>
#include <cstdlib>

#include "platform/com/ExceptionBarrier.h"

// Members are initialised in declaration order. m_filters is filled before m_spares and m_pool
// read its size, which is the worker count: one filter list per worker. With a window of 8 and 4
// workers, at most 12 recordings are kept spare.
CFilterWorkerPool::CFilterWorkerPool(std::vector<std::vector<leaf::ComPtr<IInputFilter>>> filters,
                                     std::u16string sourceFolder, size_t window, IPathFacts* pathFacts,
                                     size_t weightBudget)
    : m_filters(std::move(filters)),
      m_sourceFolder(std::move(sourceFolder)),
      m_pathFacts(pathFacts),
      // As many as may be done with at once: the window's and one per worker.
      m_spares(std::make_shared<CSpareRecordings>(window + m_filters.size())),
      m_pool(m_filters.size(), window, weightBudget) {}

std::unique_ptr<CFilterCallRecording> CFilterWorkerPool::CSpareRecordings::Take() {
    std::lock_guard lock(m_mutex);
    if (m_spares.empty())
        return nullptr;
    std::unique_ptr<CFilterCallRecording> spare = std::move(m_spares.back());
    m_spares.pop_back();
    return spare;
}

// Clearing happens before the lock, so other threads only wait for the push. When the list is
// already at its limit, the recording is freed as the parameter leaves scope.
void CFilterWorkerPool::CSpareRecordings::Give(std::unique_ptr<CFilterCallRecording> recording) {
    recording->Clear();
    std::lock_guard lock(m_mutex);
    if (m_spares.size() < m_limit)
        m_spares.push_back(std::move(recording));
}

// A set variable is clamped to 0..64, so "100" gives 64 and "-3" gives 0. Text that std::atol
// cannot read also gives 0, which means no pool.
size_t CFilterWorkerPool::WorkerCount() {
    if (const char* text = std::getenv("LEAF_FILTER_WORKERS"); text != nullptr && *text != '\0')
        return static_cast<size_t>(std::clamp(std::atol(text), 0L, 64L));
    return CWorkAheadPool<Outcome>::ProcessorWorkers();
}

void CFilterWorkerPool::Submit(size_t key, std::string identity, size_t filter, Call call, size_t weight) {
    // The closure's operator() is const, so the identity is copied into the outcome, not moved. A
    // throwing call becomes E_UNEXPECTED in the outcome and never leaves the worker. The worker
    // index picks which list of filter objects the call uses.
    m_pool.Submit(key, [this, identity = std::move(identity), filter, call = std::move(call)](
                           size_t worker, const std::atomic<bool>& stop) {
        auto outcome = std::make_unique<Outcome>();
        outcome->identity = identity;
        outcome->spares = m_spares;
        outcome->recording = m_spares->Take();
        if (!outcome->recording)
            outcome->recording = std::make_unique<CFilterCallRecording>(m_sourceFolder, stop, m_pathFacts);
        IInputFilter& object = *m_filters[worker][filter];
        CFilterCallRecording& host = *outcome->recording;
        outcome->result = leaf::CallWithoutThrowing([&] { return call(object, host); }, E_UNEXPECTED);
        return outcome;
    }, weight);
}
