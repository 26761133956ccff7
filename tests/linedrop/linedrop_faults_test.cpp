// linedrop's failures, made through the fault seam of its test build: what
// each failing step leaves on disk, and a sweep over every file operation.
#include <gtest/gtest.h>
#include <stdio.h>

#include "../../common/filelock.h"
#include "../../common/textfile.h"
#include "faultsweep.h"
#include "linedrop_support.h"

namespace {

// How a report of the error number starts.
std::string reportOf(int error) {
    char start[20];
    snprintf(start, sizeof start, "Runtime error %03d", error);
    return start;
}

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
        bool temporaryCommitted = false;  // the target may be emptied: the only complete copy
    } rows[] = {
        {"opening the target", "open:1:4", 4, "Runtime error 004 at 0001:0001.\r\n", targetUnchanged, false, false},
        {"opening the target's lock", "open:2:4", 4, "Runtime error 004 at 0001:0003.\r\n", targetUnchanged, false, false},
        {"the lock held elsewhere past its minute", "lock:" + std::to_string(lockAttempts) + ":held", 33, "Runtime error 033 at 000A:0004.\r\n",
         targetUnchanged, false, false},
        {"looking for a KRV_COOL.TMP left before", "open:3:5", 5, "Runtime error 005 at 0001:0005.\r\n", targetUnchanged, false, false},
        {"creating the temporary file", "create:1:150", 150, "Runtime error 150 at 0002:0005.\r\n", targetUnchanged, false, false},
        {"reading the target", "read:1:154", 154, "Runtime error 154 at 0003:0007.\r\n", targetUnchanged, true, false},
        {"disk full completing the temporary file", "write:1:short", 101, "Runtime error 101 at 0004:000B.\r\n", targetUnchanged, true, false},
        {"bringing the temporary file's size to the disk", "close:1:162", 162, "Runtime error 162 at 0007:000A.\r\n", targetUnchanged, true, true},
        {"closing the target after the filter pass", "close:2:162", 162, "Runtime error 162 at 0007:000B.\r\n", targetUnchanged, true, true},
        {"opening the target to empty it", "open:4:5", 5, "Runtime error 005 at 0001:000C.\r\n", targetUnchanged, true, true},
        {"opening the temporary file to check it is this run's", "open:5:4", 4, "Runtime error 004 at 0001:000E.\r\n", targetUnchanged, true, true},
        {"measuring the temporary file", "seek:1:162", 162, "Runtime error 162 at 0005:000F.\r\n", targetUnchanged, true, true},
        {"reading the temporary file's trailer", "read:3:162", 162, "Runtime error 162 at 0003:0013.\r\n", targetUnchanged, true, true},
        {"closing the temporary file after the check", "close:3:162", 162, "Runtime error 162 at 0007:0014.\r\n", targetUnchanged, true, true},
        {"committing the temporary file", "write:2:162", 162, "Runtime error 162 at 0004:0015.\r\n", targetUnchanged, true, true},
        {"bringing the commit to the disk", "close:4:162", 162, "Runtime error 162 at 0007:0016.\r\n", targetUnchanged, true, true, true},
        {"emptying the target", "truncate:1:150", 150, "Runtime error 150 at 0006:0017.\r\n", targetUnchanged, true, true, true},
        {"finding the emptied target's size", "seek:5:162", 162, "Runtime error 162 at 0005:0018.\r\n", targetPartial, true, true, true},
        // A drive that does not cut the target short (DOSBox's disk-image
        // drives) still sees it emptied: it is deleted and created anew.
        {"a drive that does not cut the target", "truncate:1:uncut", 0, "", targetComplete, false, false},
        {"closing the emptied target", "close:5:162", 162, "Runtime error 162 at 0007:0019.\r\n", targetPartial, true, true, true},
        {"opening the emptied target again", "open:6:4", 4, "Runtime error 004 at 0001:001A.\r\n", targetPartial, true, true, true},
        {"reading the temporary file from its start", "seek:6:162", 162, "Runtime error 162 at 0005:001B.\r\n", targetPartial, true, true, true},
        {"reading the temporary file in the copy back", "read:4:154", 154, "Runtime error 154 at 0003:001C.\r\n", targetPartial, true, true, true},
        {"disk full in the copy-back pass", "write:3:short", 101, "Runtime error 101 at 0004:001F.\r\n", targetPartial, true, true, true},
        {"completing the target", "close:6:160", 160, "Runtime error 160 at 0007:001E.\r\n", targetComplete, true, true, true},
        {"closing the temporary file after the copy back", "close:7:162", 162, "Runtime error 162 at 0007:001F.\r\n", targetComplete, true, true, true},
        {"deleting the temporary file", "delete:1:5", 5, "Runtime error 005 at 0008:0020.\r\n", targetComplete, true, true, true},
        {"giving the lock back", "unlock:1:6", 6, "Runtime error 006 at 000B:0021.\r\n", targetComplete, false, false},
        {"reading the lock's handle from its start", "seek:7:6", 6, "Runtime error 006 at 0005:0022.\r\n", targetComplete, false, false},
        {"closing the lock's handle", "close:8:6", 6, "Runtime error 006 at 0007:0023.\r\n", targetComplete, false, false},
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
        if (row.temporaryComplete) {
            EXPECT_TRUE(outcome.temporary == temporaryFor(kept, "list.txt", row.temporaryCommitted)) << row.name;
        } else if (row.temporaryLeft) {
            EXPECT_TRUE(kept.compare(0, outcome.temporary.size(), outcome.temporary) == 0) << row.name;
        }
    }
}

// Whichever single file operation fails, or wherever the process is
// killed, the kept lines survive in full in the target or in the temporary
// file, and the report gives the error. And the next run, the same command
// or one with another drop text as a batch file would make it, never
// destroys what the cut-off one left: it finishes a cut copy back and does
// its own work, or, beside a committed KRV_COOL.TMP and a target it cannot
// tell from a changed one (the whole old file: the cut came between the
// commit and the emptying), stops with error 80, both files untouched.
TEST(LinedropFaults, NoFailureOrCrashLosesAKeptLineInThisRunOrTheNext) {
    const std::string before = bigList();
    const std::string kept = expectedAfterDrop(before, "OLD");
    const std::string committed = temporaryFor(kept, "list.txt");
    struct Sweep {
        const char* kind;
        const char* what;
        int exitCode;
    } sweeps[] = {{"any", "162", 162}, {"write", "short", 101}, {"any", "crash", 128 + 9}};
    for (const auto& sweep : sweeps) {
        bool completed = sweepEveryOperation(sweep.kind, sweep.what, [&](const std::string& fault) {
            TempDir dir;
            DropOutcome outcome = runLinedrop(program, dir, before, {"list.txt", "OLD"}, fault);
            if (outcome.run.err.empty()) {  // no operation left to fail: a clean run
                EXPECT_EQ(outcome.run.exitCode, 0);
                EXPECT_TRUE(outcome.target == kept);
                EXPECT_FALSE(outcome.temporaryLeft);
                return outcome.run;
            }
            EXPECT_EQ(outcome.run.exitCode, sweep.exitCode);
            if (sweep.exitCode < 128) EXPECT_EQ(outcome.run.out.substr(0, 17), reportOf(sweep.exitCode));
            bool targetWhole = outcome.target == before || outcome.target == kept;
            bool onlyCopy = outcome.temporaryLeft && outcome.temporary == committed;
            EXPECT_TRUE(targetWhole || onlyCopy);

            for (const char* text : {"OLD", "FILE1"}) {
                SCOPED_TRACE(std::string("rerun dropping ") + text);
                writeFile(dir.file("list.txt"), outcome.target);
                std::remove(dir.file(temporaryName).c_str());
                if (outcome.temporaryLeft) writeFile(dir.file(temporaryName), outcome.temporary);
                RunResult rerun = runProgram(LINEDROP_PATH, {"list.txt", text}, dir.path);
                std::string target = readFile(dir.file("list.txt"));
                if (rerun.exitCode == 80) {
                    EXPECT_EQ(rerun.out, "KRV_COOL.TMP holds the kept lines of list.txt\r\n" + reportOf(80) +
                                             rerun.out.substr(rerun.out.find(" at 0002:")));
                    EXPECT_TRUE(onlyCopy && outcome.target == before);
                    EXPECT_TRUE(target == outcome.target);
                    EXPECT_TRUE(readFile(dir.file(temporaryName)) == committed);
                } else {
                    EXPECT_EQ(rerun.exitCode, 0) << rerun.out;
                    EXPECT_TRUE(target == expectedAfterDrop(onlyCopy ? kept : outcome.target, text));
                    EXPECT_FALSE(fileExists(dir.file(temporaryName)));
                }
            }
            return outcome.run;
        });
        EXPECT_TRUE(completed) << sweep.what;
    }
}

// A disk that fills up in the copy back (lone LF line ends grow by a CR
// each): every next run on the file finishes the copy back itself, or,
// still short of room, stops again with 101, KRV_COOL.TMP kept whole; no
// step of the recovery is the one that loses the lines.
TEST(LinedropFaults, AFullDiskInTheCopyBackIsFinishedByALaterRun) {
    const std::string before = smallList();
    const std::string kept = expectedAfterDrop(before, "OLD");
    TempDir dir;
    // The writes: the kept lines with their trailer, the commit, the copy back.
    DropOutcome full = runLinedrop(program, dir, before, {"list.txt", "OLD"}, "write:3:short");
    ASSERT_EQ(full.run.exitCode, 101);
    ASSERT_EQ(full.temporary, temporaryFor(kept, "list.txt"));
    RunResult stillFull = runProgram(program, {"list.txt", "FILE1"}, dir.path, {{"DOSFAULT", "write:1:short"}});
    EXPECT_EQ(stillFull.exitCode, 101);
    EXPECT_EQ(readFile(dir.file(temporaryName)), temporaryFor(kept, "list.txt"));
    const std::string partial = readFile(dir.file("list.txt"));
    EXPECT_TRUE(partial.size() < kept.size() && kept.compare(0, partial.size(), partial) == 0);
    RunResult room = runProgram(LINEDROP_PATH, {"list.txt", "FILE1"}, dir.path);
    EXPECT_EQ(room.exitCode, 0) << room.out;
    EXPECT_TRUE(readFile(dir.file("list.txt")) == expectedAfterDrop(kept, "FILE1"));
    EXPECT_FALSE(fileExists(dir.file(temporaryName)));
}

TEST(LinedropFaults, CtrlCStopsAtOnceWithExitCode255) {
    TempDir dir;
    DropOutcome outcome = runLinedrop(program, dir, smallList(), {"list.txt", "OLD"}, "read:1:break");
    EXPECT_EQ(outcome.run.exitCode, 255);
    EXPECT_EQ(outcome.run.out, "");
    EXPECT_EQ(outcome.target, smallList());
}

}  // namespace
