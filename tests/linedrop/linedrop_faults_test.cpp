// linedrop's failures, made through the fault seam of its test build: what
// each failing step leaves on disk, and a sweep over every file operation.
#include <gtest/gtest.h>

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
        Left target;
        bool temporaryLeft;
        bool temporaryComplete;
    } rows[] = {
        {"opening the target", "open:1:4", 4, targetUnchanged, false, false},
        {"creating the temporary file", "create:1:150", 150, targetUnchanged, false, false},
        {"reading the target", "read:1:154", 154, targetUnchanged, true, false},
        {"disk full completing the temporary file", "write:1:short", 101, targetUnchanged, true, false},
        {"closing the temporary file", "close:1:162", 162, targetUnchanged, true, true},
        {"opening the target to empty it", "open:2:5", 5, targetUnchanged, true, true},
        {"emptying the target", "truncate:1:150", 150, targetUnchanged, true, true},
        {"opening the temporary file again", "open:3:4", 4, targetPartial, true, true},
        {"disk full in the copy-back pass", "write:2:short", 101, targetPartial, true, true},
        {"completing the target", "close:3:160", 160, targetComplete, true, true},
        {"deleting the temporary file", "delete:1:5", 5, targetComplete, true, true},
    };
    for (const auto& row : rows) {
        TempDir dir;
        DropOutcome outcome = runLinedrop(program, dir, before, {"list.txt", "OLD"}, row.fault);
        EXPECT_EQ(outcome.run.exitCode, row.exitCode) << row.name;
        EXPECT_EQ(outcome.run.out.substr(0, 14), "Runtime error ") << row.name;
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
