// linedrop's failures, made through the fault seam of its test build: what
// each failing step leaves on disk, and a sweep over every file operation.
#include <gtest/gtest.h>

#include "../../common/filelock.h"
#include "../../common/textfile.h"
#include "linedrop_support.h"

namespace {

const std::string program = LINEDROP_FAULTS_PATH;

// A file list of lines lines, every seventh to be dropped.
std::string fileList(int lines) {
    std::string bytes;
    for (int i = 0; i < lines; ++i) {
        bytes += "FILE" + std::to_string(i) + ".ZIP  " + std::string(i % 90, 'd') + (i % 7 == 0 ? " OLD" : "") + "\r\n";
    }
    return bytes;
}

// Smaller than one buffer: each pass writes once, when its file is completed.
std::string smallList() { return fileList(100); }

// Both passes write through the buffer several times, and a dropped line
// longer than two buffers is taken back from the temporary file.
std::string bigList() {
    const std::string list = fileList(3000);
    return list + std::string(textBufferSize * 5 / 2, 'L') + " OLD\r\n" + list + "last";
}

TEST(LinedropFaults, EachFailingStepLeavesWhatItShould) {
    const std::string before = smallList();
    const std::string kept = expectedAfterDrop(before, "OLD");
    enum Left { targetUnchanged, targetPartial, targetComplete };
    struct Row {
        const char* name;
        std::string fault;
        int exitCode;
        const char* report;
        Left target;
        bool temporaryLeft;
        bool temporaryComplete;
    } rows[] = {
        {"opening the target", "open:1:4", 4, "Runtime error 004 at 0001:0001.\r\n", targetUnchanged, false, false},
        {"opening the target's lock", "open:2:4", 4, "Runtime error 004 at 0001:0003.\r\n", targetUnchanged, false, false},
        {"the lock held elsewhere past its minute", "lock:" + std::to_string(lockAttempts) + ":held", 33, "Runtime error 033 at 000A:0004.\r\n",
         targetUnchanged, false, false},
        {"creating the temporary file", "create:1:150", 150, "Runtime error 150 at 0002:0005.\r\n", targetUnchanged, false, false},
        {"reading the target", "read:1:154", 154, "Runtime error 154 at 0003:0007.\r\n", targetUnchanged, true, false},
        {"disk full completing the temporary file", "write:1:short", 101, "Runtime error 101 at 0004:000B.\r\n",
         targetUnchanged, true, false},
        {"closing the temporary file", "close:1:162", 162, "Runtime error 162 at 0007:000A.\r\n", targetUnchanged, true, true},
        {"opening the target to empty it", "open:3:5", 5, "Runtime error 005 at 0001:000C.\r\n", targetUnchanged, true, true},
        {"emptying the target", "truncate:1:150", 150, "Runtime error 150 at 0006:000D.\r\n", targetUnchanged, true, true},
        {"opening the temporary file again", "open:4:4", 4, "Runtime error 004 at 0001:000F.\r\n", targetPartial, true, true},
        {"disk full in the copy-back pass", "write:2:short", 101, "Runtime error 101 at 0004:0014.\r\n", targetPartial, true, true},
        {"completing the target", "close:3:160", 160, "Runtime error 160 at 0007:0013.\r\n", targetComplete, true, true},
        {"deleting the temporary file", "delete:1:5", 5, "Runtime error 005 at 0008:0015.\r\n", targetComplete, true, true},
        {"giving the lock back", "unlock:1:6", 6, "Runtime error 006 at 000B:0016.\r\n", targetComplete, false, false},
        {"closing the lock's handle", "close:5:6", 6, "Runtime error 006 at 0007:0017.\r\n", targetComplete, false, false},
    };
    for (const auto& row : rows) {
        TempDir dir;
        DropOutcome outcome = runLinedrop(program, dir, before, {"list.txt", "OLD"}, row.fault);
        EXPECT_EQ(outcome.run.exitCode, row.exitCode) << row.name;
        EXPECT_EQ(outcome.run.out, row.report) << row.name;
        switch (row.target) {
            case targetUnchanged: EXPECT_TRUE(outcome.target == before) << row.name; break;
            case targetPartial:
                EXPECT_LT(outcome.target.size(), kept.size()) << row.name;
                EXPECT_TRUE(outcome.target == kept.substr(0, outcome.target.size())) << row.name;
                break;
            case targetComplete: EXPECT_TRUE(outcome.target == kept) << row.name; break;
        }
        EXPECT_EQ(outcome.temporaryLeft, row.temporaryLeft) << row.name;
        if (row.temporaryComplete) EXPECT_TRUE(outcome.temporary == kept) << row.name;
    }
}

// Whichever single file operation fails, the kept lines survive in full in
// the target or in the temporary file, and the report gives the error.
TEST(LinedropFaults, NoSingleFailureLosesAKeptLine) {
    const std::string before = bigList();
    const std::string kept = expectedAfterDrop(before, "OLD");
    for (const char* what : {"162", "short"}) {
        bool completed = false;
        for (int n = 1; n < 200 && !completed; ++n) {
            TempDir dir;
            std::string fault = std::string(what == std::string("short") ? "write" : "any") + ":" +
                                std::to_string(n) + ":" + what;
            DropOutcome outcome = runLinedrop(program, dir, before, {"list.txt", "OLD"}, fault);
            if (outcome.run.err.empty()) {  // no operation left to fail: a clean run
                EXPECT_EQ(outcome.run.exitCode, 0);
                EXPECT_TRUE(outcome.target == kept);
                EXPECT_FALSE(outcome.temporaryLeft);
                completed = true;
                continue;
            }
            SCOPED_TRACE(fault);
            EXPECT_EQ(outcome.run.exitCode, what == std::string("short") ? 101 : 162);
            EXPECT_EQ(outcome.run.out.substr(0, 17), what == std::string("short") ? "Runtime error 101" : "Runtime error 162");
            bool safe = outcome.target == before || outcome.target == kept ||
                        (outcome.temporaryLeft && outcome.temporary == kept);
            EXPECT_TRUE(safe);
        }
        EXPECT_TRUE(completed) << what;
    }
}

TEST(LinedropFaults, CtrlCStopsAtOnceWithExitCode255) {
    TempDir dir;
    DropOutcome outcome = runLinedrop(program, dir, smallList(), {"list.txt", "OLD"}, "read:1:break");
    EXPECT_EQ(outcome.run.exitCode, 255);
    EXPECT_EQ(outcome.run.out, "");
    EXPECT_EQ(outcome.target, smallList());
}

}  // namespace
