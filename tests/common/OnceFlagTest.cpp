// A once-flag runs its learning once for all the threads that ask, makes them wait for
// it, and lets the next caller try again when the learning failed.

#include <atomic>
#include <chrono>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/OnceFlag.h"

namespace {

// Threads that ask at once: one learns, every other returns only once it has learnt. A
// failed learning is learnt again by a thread that waited for it.
TEST(OnceFlagTest, ThreadsWaitForOneLearningAndRetryAFailedOne) {
    for (const int failures : {0, 1, 3}) {
        COnceFlag flag;
        std::atomic<int> attempts{0};
        std::atomic<bool> learnt{false};
        std::atomic<int> thrown{0};
        std::latch start(8);
        std::vector<std::thread> threads;
        for (int thread = 0; thread < 8; ++thread)
            threads.emplace_back([&] {
                start.arrive_and_wait();
                try {
                    flag.Call([&] {
                        // Slow enough for the other threads to find it learning.
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                        if (attempts++ < failures)
                            throw std::runtime_error("cannot learn");
                        learnt = true;
                    });
                    EXPECT_TRUE(learnt.load());
                } catch (const std::runtime_error&) {
                    ++thrown;
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(failures + 1, attempts.load()) << failures;
        EXPECT_EQ(failures, thrown.load()) << failures;
        // Learnt once, it is never learnt again.
        flag.Call([&] { ++attempts; });
        EXPECT_EQ(failures + 1, attempts.load()) << failures;
    }
}

}  // namespace
