// The emulator jobs' core slots: however many test processes start jobs at
// once (ctest -j runs several), no more emulators run on the machine than
// the cores this process may use. One more would share a core, and a job
// on a shared core runs slow enough to stand still past its timeout.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "dosjobs.h"

TEST(EmulatorSlots, NoMoreJobsAtOnceThanUsableCores) {
    std::atomic<unsigned> running{0}, most{0};
    auto job = [&](size_t) {
        unsigned now = ++running, seen = most;
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        --running;
        return true;
    };
    // Two runs at once, as from two test processes: together twice the
    // workers there are cores, each job holding its slot.
    const size_t count = 2 * usableCores() + 2;
    std::atomic<bool> otherCompleted{false};
    std::thread other([&] { otherCompleted = runOnEveryCore(count, job); });
    EXPECT_TRUE(runOnEveryCore(count, job));
    other.join();
    EXPECT_TRUE(otherCompleted);
    EXPECT_GE(most.load(), 1u);
    EXPECT_LE(most.load(), usableCores());
}
