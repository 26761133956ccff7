// linedrop's failures, made through the fault seam of its test build: what
// each failing step leaves on disk, and a sweep over every file operation.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <regex>

#include "../../common/filelock.h"
#include "../../common/textfile.h"
#include "bytesagree.h"
#include "faultsweep.h"
#include "linedrop_support.h"
#include "reports.h"

namespace {

// How a report of the error number starts.
std::string reportOf(int error) {
    char start[20];
    snprintf(start, sizeof start, "Runtime error %03d", error);
    return start;
}

const std::string program = LINEDROP_FAULTS_PATH;

// A whole report on one of the run's files, of the error number.
bool isReportOf(int error, const std::string& out) {
    const std::regex report("File: (list\\.txt|KRV_COOL\\.TMP|KRV_LOCK\\.TMP|KRV_LOCK\\.TMP\\\\KRV_COOL\\.TMP)\r\n" +
                            reportOf(error) + " at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
    return std::regex_match(out, report);
}

// A file list of lines lines, every seventh to be dropped.
std::string fileList(int lines) {
    std::string bytes;
    for (int i = 0; i < lines; ++i) {
        bytes += "FILE" + std::to_string(i) + ".ZIP  " + std::string(i % 30, 'd') + (i % 7 == 0 ? " OLD" : "") + "\r\n";
    }
    return bytes;
}

// Smaller than one buffer: each pass writes once, when its file is completed.
std::string smallList() { return fileList(100); }

// Both passes write through the buffer several times; a dropped line longer
// than two buffers is read through, and a kept one over a buffer is read
// twice.
std::string bigList() {
    const std::string list = fileList(3000);
    return list + std::string(textBufferSize * 5 / 2, 'L') + " OLD\r\n" + list +
           std::string(textBufferSize * 3 / 2, 'K') + "\r\nlast";
}

TEST(LinedropFaults, EachFailingStepLeavesWhatItShould) {
    const std::string before = smallList();
    const std::string kept = expectedAfterDrop(before, "OLD");
    enum Target { targetUnchanged, targetPartial, targetComplete };
    // Nothing left, or KRV_COOL.TMP committed in KRV_LOCK.TMP, left free
    // for the next run with KRV_FREE.TMP.
    enum Temporary { nothingLeft, committedLeft };
    // Each row: the fault, the exit code, the step whose report it gives, and
    // what the target and the temporary files are afterwards.
    const std::string listTxt = "list.txt";
    struct Row {
        std::string fault;
        int exitCode;
        Step step;
        const std::string& file;  // the one the report names
        Target target;
        Temporary temporary;
    } rows[] = {
        {"open:1:4", 4, linedropStep::openTarget, listTxt, targetUnchanged, nothingLeft},
        {"open:2:4", 4, linedropStep::lookForAnOlderLeftover, olderTemporaryName, targetUnchanged, nothingLeft},
        {"directory:1:5", 5, linedropStep::takeTheDirectory, workDirectory, targetUnchanged, nothingLeft},
        // The host's mark in KRV_LOCK.TMP: the end gives the directory back.
        {"create:1:150", 150, linedropStep::takeTheDirectory, workDirectory, targetUnchanged, nothingLeft},
        {"open:3:4", 4, linedropStep::openTargetsLock, listTxt, targetUnchanged, nothingLeft},
        {"lock:" + std::to_string(lockAttempts) + ":held", 33, linedropStep::takeTargetsLock, listTxt, targetUnchanged, nothingLeft},
        {"open:4:5", 5, linedropStep::lookForALeftover, temporaryDosName, targetUnchanged, nothingLeft},
        {"create:2:150", 150, linedropStep::createTemporaryFile, temporaryDosName, targetUnchanged, nothingLeft},
        {"read:1:154", 154, linedropStep::readTarget, listTxt, targetUnchanged, nothingLeft},
        {"close:1:162", 162, linedropStep::closeTargetAfterFilter, listTxt, targetUnchanged, nothingLeft},
        {"open:5:5", 5, linedropStep::openTargetToRewrite, listTxt, targetUnchanged, nothingLeft},
        {"write:1:short", 101, linedropStep::writeKeptLines, temporaryDosName, targetUnchanged, nothingLeft},
        {"commit:1:162", 162, linedropStep::bringTheCommitToTheDisk, temporaryDosName, targetUnchanged, nothingLeft},
        {"truncate:1:150", 150, linedropStep::emptyTarget, listTxt, targetUnchanged, committedLeft},
        {"seek:1:162", 162, linedropStep::findEmptiedTargetsSize, listTxt, targetPartial, committedLeft},
        // A drive that does not cut the target short (DOSBox's disk-image
        // drives) still sees it emptied: it is deleted and created anew.
        {"truncate:1:uncut", 0, linedropStep::emptyTarget, listTxt, targetComplete, nothingLeft},
        {"commit:2:162", 162, linedropStep::bringTheEmptiedTargetToTheDisk, listTxt, targetPartial, committedLeft},
        {"seek:2:162", 162, linedropStep::rewindTemporaryFile, temporaryDosName, targetPartial, committedLeft},
        {"read:3:154", 154, linedropStep::readInTheCopyBack, temporaryDosName, targetPartial, committedLeft},
        {"write:2:short", 101, linedropStep::writeInTheCopyBack, listTxt, targetPartial, committedLeft},
        {"commit:3:160", 160, linedropStep::bringTheTargetToTheDisk, listTxt, targetComplete, committedLeft},
        {"close:2:160", 160, linedropStep::completeTarget, listTxt, targetComplete, committedLeft},
        {"close:3:162", 162, linedropStep::closeTemporaryAfterCopyBack, temporaryDosName, targetComplete, committedLeft},
        {"delete:1:5", 5, linedropStep::deleteTemporaryFile, temporaryDosName, targetComplete, committedLeft},
        {"unlock:1:6", 6, linedropStep::giveTheLockBack, listTxt, targetComplete, nothingLeft},
        {"seek:3:6", 6, linedropStep::rewindTheLocksHandle, listTxt, targetComplete, nothingLeft},
        {"close:4:6", 6, linedropStep::closeTheLocksHandle, listTxt, targetComplete, nothingLeft},
        {"directory:2:5", 5, linedropStep::giveTheDirectoryBack, workDirectory, targetComplete, nothingLeft},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fault);
        TempDir dir;
        DropOutcome outcome = runLinedrop(program, dir, before, {"list.txt", "OLD"}, row.fault);
        EXPECT_EQ(outcome.run.exitCode, row.exitCode);
        EXPECT_EQ(outcome.run.out, row.exitCode == 0 ? "" : report(row.exitCode, row.step, row.file));
        switch (row.target) {
            case targetUnchanged: EXPECT_TRUE(bytesAgree(outcome.target, before)); break;
            case targetPartial:
                EXPECT_LT(outcome.target.size(), kept.size());
                EXPECT_TRUE(bytesAgree(outcome.target, kept.substr(0, outcome.target.size())));
                break;
            case targetComplete: EXPECT_TRUE(bytesAgree(outcome.target, kept)); break;
        }
        EXPECT_EQ(outcome.temporaryLeft, row.temporary == committedLeft);
        if (outcome.temporaryLeft) EXPECT_TRUE(bytesAgree(outcome.temporary, temporaryFor(kept, "list.txt")));
        // KRV_LOCK.TMP stays, free, only where it holds KRV_COOL.TMP.
        EXPECT_EQ(outcome.directoryLeft, row.temporary == committedLeft);
        EXPECT_EQ(outcome.claimLeft, row.temporary == committedLeft);
        EXPECT_TRUE(outcome.othersLeft.empty());
    }
}

// Whichever single file operation fails, or wherever the process is
// killed, the kept lines survive in full in the target or in the temporary
// file, and the report gives the error. And the next run, the same command
// or one with another drop text as a batch file would make it, puts the
// file right and does its own work: it finishes a cut copy back, and
// beside a committed KRV_COOL.TMP and the whole old file (the cut came
// between the commit and the emptying), which its size, date and time
// tell, it finishes the copy back too. A line added since makes the file
// another: the run stops with error 80, both files untouched; so does a
// KRV_LOCK.TMP that a kill left before its mark, which nothing tells from
// a DOS run's.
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
            if (sweep.exitCode < 128) EXPECT_TRUE(isReportOf(sweep.exitCode, outcome.run.out)) << outcome.run.out;
            bool targetWhole = outcome.target == before || outcome.target == kept;
            bool onlyCopy = outcome.temporaryLeft && outcome.temporary == committed;
            EXPECT_TRUE(targetWhole || onlyCopy);

            const std::map<std::string, std::string> left = filesBelow(dir.path);
            // A kill between the make of KRV_LOCK.TMP and its host mark
            // leaves it empty and unmarked: a DOS run's just made, for all
            // a host can tell, so the next run stops beside it (the sysop
            // frees it).
            const bool unmarked = left.count(workDirectory + "/") != 0 && left.size() == 2;
            struct stat targetLeft;
            stat(dir.file("list.txt").c_str(), &targetLeft);
            for (const char* text : {"OLD", "FILE1", "<a line added>"}) {
                SCOPED_TRACE(std::string("rerun dropping ") + text);
                putBack(dir.path, left);
                const bool added = text[0] == '<';
                if (added) {
                    writeFile(dir.file("list.txt"), outcome.target + "NEW\r\n");
                } else {  // the file as the cut left it, its date and time too
                    const struct timespec times[2] = {targetLeft.st_atim, targetLeft.st_mtim};
                    utimensat(AT_FDCWD, dir.file("list.txt").c_str(), times, 0);
                }
                RunResult rerun = runProgram(LINEDROP_PATH, {"list.txt", added ? "OLD" : text}, dir.path);
                std::string target = readFile(dir.file("list.txt"));
                if (unmarked) {
                    EXPECT_EQ(rerun.exitCode, 80);
                    EXPECT_TRUE(startsWith(rerun.out, heldDirectoryLine)) << rerun.out;
                    EXPECT_TRUE(bytesAgree(target, added ? outcome.target + "NEW\r\n" : outcome.target));
                } else if (added && onlyCopy) {
                    EXPECT_EQ(rerun.exitCode, 80);
                    EXPECT_TRUE(startsWith(rerun.out, "KRV_COOL.TMP holds the kept lines of list.txt\r\n" +
                                                          reportStart(80, operationCreate, temporaryDosName)));
                    EXPECT_TRUE(bytesAgree(target, outcome.target + "NEW\r\n"));
                    EXPECT_TRUE(bytesAgree(withoutStamp(readFile(dir.file(temporaryName))), committed));
                } else {
                    const std::string from = added ? outcome.target + "NEW\r\n" : onlyCopy ? kept : outcome.target;
                    EXPECT_EQ(rerun.exitCode, 0) << rerun.out;
                    EXPECT_TRUE(bytesAgree(target, expectedAfterDrop(from, added ? "OLD" : text)));
                    EXPECT_FALSE(fileExists(dir.file(workDirectory)));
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
    // The writes: the kept lines with their trailer and the commit, the copy back.
    DropOutcome full = runLinedrop(program, dir, before, {"list.txt", "OLD"}, "write:2:short");
    ASSERT_EQ(full.run.exitCode, 101);
    ASSERT_EQ(full.temporary, temporaryFor(kept, "list.txt"));
    RunResult stillFull = runProgram(program, {"list.txt", "FILE1"}, dir.path, {{"DOSFAULT", "write:1:short"}});
    EXPECT_EQ(stillFull.exitCode, 101);
    EXPECT_EQ(withoutStamp(readFile(dir.file(temporaryName))), temporaryFor(kept, "list.txt"));
    const std::string partial = readFile(dir.file("list.txt"));
    EXPECT_TRUE(partial.size() < kept.size() && kept.compare(0, partial.size(), partial) == 0);
    RunResult room = runProgram(LINEDROP_PATH, {"list.txt", "FILE1"}, dir.path);
    EXPECT_EQ(room.exitCode, 0) << room.out;
    EXPECT_TRUE(bytesAgree(readFile(dir.file("list.txt")), expectedAfterDrop(kept, "FILE1")));
    EXPECT_FALSE(fileExists(dir.file(workDirectory)));
}

TEST(LinedropFaults, CtrlCStopsAtOnceWithExitCode255) {
    TempDir dir;
    DropOutcome outcome = runLinedrop(program, dir, smallList(), {"list.txt", "OLD"}, "read:1:break");
    EXPECT_EQ(outcome.run.exitCode, 255);
    EXPECT_EQ(outcome.run.out, "");
    EXPECT_EQ(outcome.target, smallList());
}

}  // namespace
