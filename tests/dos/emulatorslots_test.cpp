// The emulator jobs' core slots: however many test processes start jobs at
// once (ctest -j runs several), no more emulators run on the machine than
// the cores this process may use. One more would share a core, and a job
// on a shared core runs slow enough to stand still past its timeout.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "dosjobs.h"

TEST(EmulatorSlots, NoMoreJobsAtOnceThanUsableCoresInTwoProcesses) {
    // The slots in a folder of this test's own, so that no job of another
    // test process takes one while this test counts; two processes, as two
    // test processes start jobs, counting in memory they share.
    TempDir slots;
    takeCoreSlotsIn(slots.path);
    struct Counts {
        std::atomic<unsigned> running, most;
    };
    void* memory = mmap(nullptr, sizeof(Counts), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    Counts* counts = new (memory) Counts{{0}, {0}};
    auto job = [counts](size_t) {
        unsigned now = ++counts->running, seen = counts->most;
        while (now > seen && !counts->most.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        --counts->running;
        return true;
    };
    // Together twice the workers there are cores, each job holding its slot.
    const size_t count = 2 * usableCores() + 2;
    pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) _exit(runOnEveryCore(count, job) ? 0 : 1);
    EXPECT_TRUE(runOnEveryCore(count, job));
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_GE(counts->most.load(), 1u);
    EXPECT_LE(counts->most.load(), usableCores());
    munmap(memory, sizeof(Counts));
}
