#pragma once

// COnceFlag: runs a piece of learning once for every thread that asks, as std::call_once
// does, but goes to the kernel only when a thread has to wait for another's learning. The
// facts of a run learn tens of thousands of paths once each, and the C library's once
// wakes possible waiters after every one of them.

#include <atomic>

class COnceFlag {
public:
    // Runs `learn` unless it ran already; a thread that calls while another runs it waits
    // for it. When `learn` throws, the exception reaches its caller and the next caller
    // (or one that waited) runs it again.
    template <class Learn>
    void Call(Learn&& learn) {
        int state = m_state.load(std::memory_order_acquire);
        while (state != kDone) {
            if (state == kNew) {
                if (m_state.compare_exchange_weak(state, kLearning, std::memory_order_acquire))
                    return Run(learn);
                continue;
            }
            if (state == kLearning && !m_state.compare_exchange_weak(state, kAwaited, std::memory_order_acquire))
                continue;
            m_state.wait(kAwaited, std::memory_order_acquire);
            state = m_state.load(std::memory_order_acquire);
        }
    }

    // Runs `learn` when nobody ran it or runs it now, and answers true; answers false at
    // once otherwise.
    template <class Learn>
    bool TryCall(Learn&& learn) {
        int state = kNew;
        if (!m_state.compare_exchange_strong(state, kLearning, std::memory_order_acquire))
            return false;
        Run(learn);
        return true;
    }

private:
    enum : int { kNew, kLearning, kAwaited, kDone };

    template <class Learn>
    void Run(Learn& learn) {
        try {
            learn();
        } catch (...) {
            Finish(kNew);
            throw;
        }
        Finish(kDone);
    }
    void Finish(int state) {
        if (m_state.exchange(state, std::memory_order_acq_rel) == kAwaited)
            m_state.notify_all();
    }

    std::atomic<int> m_state{kNew};
};
