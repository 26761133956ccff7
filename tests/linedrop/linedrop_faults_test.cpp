// linedrop's failures, made through the fault seam of its test build: what
// each failing step leaves on disk, and a sweep over every file operation.
#include <gtest/gtest.h>
#include <stdio.h>

#include "../../common/filelock.h"
#include "../../common/textfile.h"
#include "bytesagree.h"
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
    enum Target { targetUnchanged, targetPartial, targetComplete };
    // The kept lines, their Ctrl-Z and the target's name, left under the
    // name they were written to, renamed to KRV_COOL.TMP, or that with the
    // CR LF that let the target be emptied.
    enum Temporary { nothingLeft, stagingLeft, uncommittedLeft, committedLeft };
    struct Row {
        const char* name;
        std::string fault;
        int exitCode;
        const char* report;
        Target target;
        Temporary temporary;
    } rows[] = {
        {"opening the target", "open:1:4", 4, "Runtime error 004 at 0001:0001.\r\n", targetUnchanged, nothingLeft},
        {"opening the target's lock", "open:2:4", 4, "Runtime error 004 at 0001:0003.\r\n", targetUnchanged, nothingLeft},
        {"the lock held elsewhere past its minute", "lock:" + std::to_string(lockAttempts) + ":held", 33,
         "Runtime error 033 at 000A:0004.\r\n", targetUnchanged, nothingLeft},
        {"looking for a KRV_COOL.TMP left before", "open:3:5", 5, "Runtime error 005 at 0001:0005.\r\n", targetUnchanged, nothingLeft},
        {"deleting a file the kept lines were written to before", "delete:1:5", 5, "Runtime error 005 at 0008:0005.\r\n",
         targetUnchanged, nothingLeft},
        {"creating the file for the kept lines", "create:1:150", 150, "Runtime error 150 at 0002:0006.\r\n", targetUnchanged, nothingLeft},
        {"reading the target", "read:1:154", 154, "Runtime error 154 at 0003:0008.\r\n", targetUnchanged, nothingLeft},
        {"closing the target after the filter pass", "close:1:162", 162, "Runtime error 162 at 0007:000A.\r\n", targetUnchanged, nothingLeft},
        {"opening the target to empty it", "open:4:5", 5, "Runtime error 005 at 0001:000B.\r\n", targetUnchanged, nothingLeft},
        {"disk full completing the kept lines", "write:1:short", 101, "Runtime error 101 at 0004:000F.\r\n", targetUnchanged, nothingLeft},
        {"closing the kept lines' file", "close:2:162", 162, "Runtime error 162 at 0007:000E.\r\n", targetUnchanged, stagingLeft},
        {"renaming it to KRV_COOL.TMP", "rename:1:162", 162, "Runtime error 162 at 000C:000F.\r\n", targetUnchanged, stagingLeft},
        {"opening KRV_COOL.TMP to commit it", "open:5:4", 4, "Runtime error 004 at 0001:0010.\r\n", targetUnchanged, uncommittedLeft},
        {"finding its end", "seek:1:162", 162, "Runtime error 162 at 0005:0012.\r\n", targetUnchanged, uncommittedLeft},
        {"opening it to check it is this run's", "open:6:4", 4, "Runtime error 004 at 0001:0013.\r\n", targetUnchanged, uncommittedLeft},
        {"measuring it", "seek:2:162", 162, "Runtime error 162 at 0005:0014.\r\n", targetUnchanged, uncommittedLeft},
        {"reading its trailer", "read:3:162", 162, "Runtime error 162 at 0003:0018.\r\n", targetUnchanged, uncommittedLeft},
        {"closing it after the check", "close:3:162", 162, "Runtime error 162 at 0007:0019.\r\n", targetUnchanged, uncommittedLeft},
        {"committing it", "write:2:162", 162, "Runtime error 162 at 0004:001A.\r\n", targetUnchanged, uncommittedLeft},
        {"bringing the commit to the disk", "close:4:162", 162, "Runtime error 162 at 0007:001B.\r\n", targetUnchanged, committedLeft},
        {"emptying the target", "truncate:1:150", 150, "Runtime error 150 at 0006:001C.\r\n", targetUnchanged, committedLeft},
        {"finding the emptied target's size", "seek:6:162", 162, "Runtime error 162 at 0005:001D.\r\n", targetPartial, committedLeft},
        // A drive that does not cut the target short (DOSBox's disk-image
        // drives) still sees it emptied: it is deleted and created anew.
        {"a drive that does not cut the target", "truncate:1:uncut", 0, "", targetComplete, nothingLeft},
        {"closing the emptied target", "close:5:162", 162, "Runtime error 162 at 0007:001E.\r\n", targetPartial, committedLeft},
        {"opening the emptied target again", "open:7:4", 4, "Runtime error 004 at 0001:001F.\r\n", targetPartial, committedLeft},
        {"reading KRV_COOL.TMP from its start", "seek:7:162", 162, "Runtime error 162 at 0005:0020.\r\n", targetPartial, committedLeft},
        {"reading it in the copy back", "read:4:154", 154, "Runtime error 154 at 0003:0021.\r\n", targetPartial, committedLeft},
        {"disk full in the copy-back pass", "write:3:short", 101, "Runtime error 101 at 0004:0024.\r\n", targetPartial, committedLeft},
        {"completing the target", "close:6:160", 160, "Runtime error 160 at 0007:0023.\r\n", targetComplete, committedLeft},
        {"closing KRV_COOL.TMP after the copy back", "close:7:162", 162, "Runtime error 162 at 0007:0024.\r\n", targetComplete, committedLeft},
        {"deleting it", "delete:2:5", 5, "Runtime error 005 at 0008:0025.\r\n", targetComplete, committedLeft},
        {"giving the lock back", "unlock:1:6", 6, "Runtime error 006 at 000B:0026.\r\n", targetComplete, nothingLeft},
        {"reading the lock's handle from its start", "seek:8:6", 6, "Runtime error 006 at 0005:0027.\r\n", targetComplete, nothingLeft},
        {"closing the lock's handle", "close:8:6", 6, "Runtime error 006 at 0007:0028.\r\n", targetComplete, nothingLeft},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        DropOutcome outcome = runLinedrop(program, dir, before, {"list.txt", "OLD"}, row.fault);
        EXPECT_EQ(outcome.run.exitCode, row.exitCode);
        EXPECT_EQ(outcome.run.out, row.report);
        switch (row.target) {
            case targetUnchanged: EXPECT_TRUE(bytesAgree(outcome.target, before)); break;
            case targetPartial:
                EXPECT_LT(outcome.target.size(), kept.size());
                EXPECT_TRUE(bytesAgree(outcome.target, kept.substr(0, outcome.target.size())));
                break;
            case targetComplete: EXPECT_TRUE(bytesAgree(outcome.target, kept)); break;
        }
        EXPECT_EQ(outcome.temporaryLeft, row.temporary == uncommittedLeft || row.temporary == committedLeft);
        if (outcome.temporaryLeft) {
            EXPECT_TRUE(bytesAgree(outcome.temporary, temporaryFor(kept, "list.txt", row.temporary == committedLeft)));
        }
        ASSERT_EQ(outcome.othersLeft.size(), row.temporary == stagingLeft ? 1u : 0u);
        if (row.temporary == stagingLeft) {
            EXPECT_TRUE(bytesAgree(readFile(dir.file(outcome.othersLeft[0])), temporaryFor(kept, "list.txt", false)));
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
                EXPECT_TRUE(bytesAgree(outcome.target, kept));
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
                    EXPECT_TRUE(bytesAgree(target, outcome.target));
                    EXPECT_TRUE(bytesAgree(readFile(dir.file(temporaryName)), committed));
                } else {
                    EXPECT_EQ(rerun.exitCode, 0) << rerun.out;
                    EXPECT_TRUE(bytesAgree(target, expectedAfterDrop(onlyCopy ? kept : outcome.target, text)));
                    EXPECT_FALSE(fileExists(dir.file(temporaryName)));
                    EXPECT_TRUE(othersLeftIn(dir.path).empty());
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
    EXPECT_TRUE(bytesAgree(readFile(dir.file("list.txt")), expectedAfterDrop(kept, "FILE1")));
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
