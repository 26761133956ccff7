// upresume's failures that real files can't make, through the fault seam of
// its test build, and a sweep over every file operation of a run.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <regex>

#include "../../common/filelock.h"
#include "bytesagree.h"
#include "faultsweep.h"
#include "node.h"
#include "reports.h"

namespace {

const std::string program = UPRESUME_FAULTS_PATH;

// Two rescues and a refused entry.
void layOut(const Node& node) {
    node.put("PCB/RESCUE.LOG", "EARLIER\r\n");
    node.log({node.broken("A.ZIP", 5000), node.broken("B.ZIP", 8, 7, 'L'),
              node.broken("C.ZIP", 2048)});
}

// Another process (flock(1)) really holds the record file's lock. Held for
// half a second or two seconds, the node waits and completes once it is
// given back: the
// peer has ended before the node does. Held past the bound (the waits made
// to take no time through the seam), the node ends with 33 and records
// nothing, and the peer still holds the lock.
TEST(UpresumeFaults, APeerReallyHoldingTheLock) {
    struct Row {
        const char* name;
        const char* holdSeconds;
        const char* fault;
        int exitCode;
        const char* report;
    } rows[] = {
        {"given back after half a second", "0.5", "", 0, ""},
        {"given back after two seconds: the wait is a minute's", "2", "", 0, ""},
        {"held past the bound", "60", "lock:1:nowait", 33, "File: C:\\PCB\\RESCUE.LOG\r\nRuntime error 033 at 000A:0022.\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Node node;
        layOut(node);
        pid_t peer = fork();
        if (peer == 0) {
            setpgid(0, 0);  // flock and its command, to be ended together
            std::string hold = "touch " + shellQuoted(node.path("HELD")) + " && sleep " + row.holdSeconds;
            execlp("flock", "flock", "-x", node.path("PCB/RESCUE.LOG").c_str(), "sh", "-c", hold.c_str(), nullptr);
            _exit(127);
        }
        setpgid(peer, peer);
        for (int i = 0; i < 500 && !node.has("HELD"); ++i) usleep(10000);
        ASSERT_TRUE(node.has("HELD"));  // the peer holds the lock now
        RunResult run = node.run(program, {"NODE1.CFG"}, row.fault);
        bool peerEnded = waitpid(peer, nullptr, WNOHANG) == peer;
        EXPECT_EQ(peerEnded, row.exitCode == 0);
        if (!peerEnded) {
            kill(-peer, SIGTERM);
            waitpid(peer, nullptr, 0);
        }
        EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
        EXPECT_EQ(run.out, row.report);
        EXPECT_EQ(node.get("PCB/RESCUE.LOG"),
                  "EARLIER\r\n" + (row.exitCode == 0 ? Node::record("A.ZIP", 5000) + Node::record("C.ZIP", 2048)
                                                     : std::string()));
    }
}

// A record file the run creates is locked and searched for its end like an
// existing one: another node may have appended between the create and the
// lock. A failing lock, or a failing search, must therefore be met.
TEST(UpresumeFaults, ACreatedRecordFileIsLockedAndSearched) {
    struct Row {
        const char* fault;
        int exitCode;
        const char* report;
    } rows[] = {
        {"lock:1:5", 5, "File: C:\\PCB\\RESCUE.LOG\r\nRuntime error 005 at 000A:0022.\r\n"},
        {"seek:5:5", 5, "File: C:\\PCB\\RESCUE.LOG\r\nRuntime error 005 at 0005:0023.\r\n"},
    };
    for (const auto& row : rows) {
        Node node;
        layOut(node);
        std::remove(node.path("PCB/RESCUE.LOG").c_str());
        RunResult run = node.run(program, {"NODE1.CFG"}, row.fault);
        EXPECT_EQ(run.exitCode, row.exitCode) << row.fault;
        EXPECT_EQ(run.out, row.report) << row.fault;
        EXPECT_EQ(node.get("PCB/RESCUE.LOG"), "") << row.fault;  // created, and nothing written
    }
}

// Whatever ends the run in the middle of a copy, the incomplete copy goes
// with it: it would stand in the resume directory without a record.
TEST(UpresumeFaults, AnInterruptedCopyIsDeleted) {
    struct Row {
        const char* fault;
        const char* report;
    } rows[] = {
        {"write:2:short", "File: C:\\RESUME\\A.ZIP\r\nRuntime error 101 at 0004:0019.\r\n"},  // the second block of A.ZIP: disk full
        {"read:6:154", "File: C:\\UP\\A.ZIP\r\nRuntime error 154 at 0003:0018.\r\n"},  // its second read: data error
        {"write:2:162", "File: C:\\RESUME\\A.ZIP\r\nRuntime error 162 at 0004:0019.\r\n"},
        {"commit:1:160", "File: C:\\RESUME\\A.ZIP\r\nRuntime error 160 at 000D:001D.\r\n"},  // not brought to the disk
        {"close:7:160", "File: C:\\RESUME\\A.ZIP\r\nRuntime error 160 at 0007:001F.\r\n"},  // the copy's close: a write fault
    };
    for (const auto& row : rows) {
        Node node;
        layOut(node);
        RunResult run = node.run(program, {"NODE1.CFG"}, row.fault);
        EXPECT_EQ(run.out, row.report) << row.fault;
        EXPECT_EQ(run.exitCode, std::stoi(strstr(row.report, "error ") + 6)) << row.fault;
        EXPECT_TRUE(bytesAgree(node.get("UP/A.ZIP"), partialBytes(5000))) << row.fault;
        EXPECT_FALSE(node.has("RESUME/A.ZIP")) << row.fault;
        EXPECT_EQ(node.get("PCB/RESCUE.LOG"), "EARLIER\r\n") << row.fault;
    }
}

TEST(UpresumeFaults, DiskFullDuringTheRecordLeavesNoHalfLine) {
    Node node;
    layOut(node);
    // Three blocks copy A.ZIP; the fourth write is its record.
    RunResult run = node.run(program, {"NODE1.CFG"}, "write:4:short");
    EXPECT_EQ(run.exitCode, 101);
    EXPECT_EQ(node.get("PCB/RESCUE.LOG"), "EARLIER\r\n");
    EXPECT_TRUE(bytesAgree(node.get("RESUME/A.ZIP"), partialBytes(5000)));  // the copy stays, without a record
}

// A drive that does not cut the record file at its Ctrl-Z (DOSBox's
// disk-image drives) keeps the old tail past a shorter record: a Ctrl-Z
// after the record ends the text there, as the cut would have.
TEST(UpresumeFaults, AnUncutCtrlZTailStaysBehindACtrlZ) {
    Node node;
    node.log({node.broken("A.ZIP", 900)});
    const std::string before = "OLD\r\n\x1a" + std::string(120, 'j');
    node.put("PCB/RESCUE.LOG", before);
    RunResult run = node.run(program, {"NODE1.CFG"}, "truncate:1:uncut");
    EXPECT_EQ(run.exitCode, 0);
    const std::string record = Node::record("A.ZIP", 900);
    EXPECT_EQ(node.get("PCB/RESCUE.LOG"), "OLD\r\n" + record + "\x1a" + before.substr(5 + record.size() + 1));
}

TEST(UpresumeFaults, AFailedPresenceTestNeverEmptiesTheRecordFile) {
    Node node;
    layOut(node);
    // Opens: config, hand-off, log presence, log, PCBOARD.SYS, A.ZIP twice,
    // then the record file's presence test.
    RunResult run = node.run(program, {"NODE1.CFG"}, "open:8:4");
    EXPECT_EQ(run.err, "dosfault: open #8\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(node.get("PCB/RESCUE.LOG"), "EARLIER\r\n" + Node::record("A.ZIP", 5000) + Node::record("C.ZIP", 2048));
}

TEST(UpresumeFaults, DeviceErrorsAndNoFreeHandleGiveTheirNumbers) {
    struct Row {
        std::string fault;
        int exitCode;
        std::string report;
    } rows[] = {
        {"open:1:152", 152, report(152, upresumeStep::openConfig, "NODE1.CFG")},      // the config file: drive not ready
        {"create:1:150", 150, report(150, upresumeStep::createCopy, "C:\\RESUME\\A.ZIP")},      // the first copy: write-protected disk
        {"open:4:4", 4, report(4, upresumeStep::openLog, "C:\\PCB\\DSZLOG.1")},             // the transfer log (after the presence test)
        {"read:3:154", 154, report(154, upresumeStep::readLog, "C:\\PCB\\DSZLOG.1")},         // the transfer log's first read: data error
        {"write:4:short", 101, "File: C:\\PCB\\RESCUE.LOG\r\nRuntime error 101 at 0004:0029.\r\n"},  // the first record, after the copy: disk full
        // The record file's lock, held by another node for a minute of
        // attempts, or for one attempt fewer; then failing to be given back.
        {"lock:" + std::to_string(lockAttempts) + ":held", 33, "File: C:\\PCB\\RESCUE.LOG\r\nRuntime error 033 at 000A:0022.\r\n"},
        {"lock:" + std::to_string(lockAttempts - 1) + ":held", 0, ""},
        {"unlock:1:6", 6, "File: C:\\PCB\\RESCUE.LOG\r\nRuntime error 006 at 000B:0029.\r\n"},
        {"delete:1:150", 150, report(150, upresumeStep::deleteHandoff, "C:\\PCB\\CONFKRV.1")},  // the hand-off file
        // The number is the exit code from 2 to 254. One no exit code can
        // carry, or that would end the run like a refusal (1) or like
        // Ctrl-Break (255), is 199 in the report and the exit code alike: 1
        // (invalid function), 255, 256 and up (DOSBox left AX = 3F00h after
        // a failed read).
        {"open:1:1", 199, report(199, upresumeStep::openConfig, "NODE1.CFG")},
        {"open:1:2", 2, report(2, upresumeStep::openConfig, "NODE1.CFG")},
        {"open:1:254", 254, report(254, upresumeStep::openConfig, "NODE1.CFG")},
        {"open:1:255", 199, report(199, upresumeStep::openConfig, "NODE1.CFG")},
        {"open:1:256", 199, report(199, upresumeStep::openConfig, "NODE1.CFG")},
        {"read:1:16128", 199, report(199, upresumeStep::readConfig, "NODE1.CFG")},
        {"open:1:65535", 199, report(199, upresumeStep::openConfig, "NODE1.CFG")},
    };
    for (const auto& row : rows) {
        Node node;
        layOut(node);
        RunResult run = node.run(program, {"NODE1.CFG"}, row.fault);
        EXPECT_EQ(run.exitCode, row.exitCode) << row.fault << run.err;
        EXPECT_EQ(run.out, row.report) << row.fault;
        EXPECT_TRUE(bytesAgree(node.get("UP/A.ZIP"), partialBytes(5000))) << row.fault;
    }
}

// Whichever single file operation fails, no partial upload changes, earlier
// records stay, every record describes a whole copy, and the report gives
// the error. A failing presence test means no transfer log (exit code 1),
// or, for the record file, nothing: the file is appended to all the same.
TEST(UpresumeFaults, NoSingleFailureHarmsAnUploadOrARecord) {
    for (const std::string what : {"162", "short"}) {
        bool completed = sweepEveryOperation(what == "short" ? "write" : "any", what, [&](const std::string& fault) {
            Node node;
            layOut(node);
            RunResult run = node.run(program, {"NODE1.CFG"}, fault);
            EXPECT_TRUE(bytesAgree(node.get("UP/A.ZIP"), partialBytes(5000)));
            EXPECT_TRUE(bytesAgree(node.get("UP/B.ZIP"), partialBytes(8)));
            EXPECT_TRUE(bytesAgree(node.get("UP/C.ZIP"), partialBytes(2048)));
            std::string records = node.get("PCB/RESCUE.LOG");
            EXPECT_EQ(records.substr(0, 9), "EARLIER\r\n");
            for (const auto& [name, size] : {std::pair<std::string, size_t>{"A.ZIP", 5000}, {"C.ZIP", 2048}}) {
                // A copy is whole or gone, with or without its record.
                if (node.has("RESUME/" + name)) EXPECT_TRUE(bytesAgree(node.get("RESUME/" + name), partialBytes(size))) << name;
                if (records.find(Node::record(name, size)) != std::string::npos) {
                    EXPECT_TRUE(node.has("RESUME/" + name)) << name;
                }
            }
            if (run.exitCode == 0) {  // also when only a presence test failed
                EXPECT_EQ(records, "EARLIER\r\n" + Node::record("A.ZIP", 5000) + Node::record("C.ZIP", 2048));
            } else if (run.exitCode == 1) {
                EXPECT_EQ(run.out, "");
                EXPECT_EQ(records, "EARLIER\r\n");
            } else {
                EXPECT_EQ(run.exitCode, what == "short" ? 101 : 162);
                // The line before the report names one of the run's files.
                const std::string files =
                    "(NODE1\\.CFG|C:\\\\(PCB\\\\(CONFKRV\\.1|DSZLOG\\.1|PCBOARD\\.SYS|RESCUE\\.LOG)|(UP|RESUME)\\\\[ABC]\\.ZIP))";
                const std::regex report("File: " + files + "\r\nRuntime error " + (what == "short" ? "101" : "162") +
                                        " at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
                EXPECT_TRUE(std::regex_match(run.out, report)) << run.out;
            }
            return run;
        });
        EXPECT_TRUE(completed) << what;
    }
}

// Wherever the process is killed (nothing written out, closed, deleted or
// unlocked by it), and then run again as the batch file would, with the
// hand-off file the BBS leaves again: no upload changes, no record is lost
// or broken, and every record has its whole copy. A copy cut off by the
// kill stands without a record until the rerun makes it whole again.
TEST(UpresumeFaults, ACrashAnywhereAndTheRerunLoseNothing) {
    const std::vector<std::pair<std::string, size_t>> rescued = {{"A.ZIP", 5000}, {"C.ZIP", 2048}};
    bool completed = sweepEveryOperation("any", "crash", [&](const std::string& fault) {
        Node node;
        layOut(node);
        RunResult crashed = node.run(program, {"NODE1.CFG"}, fault);
        if (crashed.err.empty()) {
            EXPECT_EQ(crashed.exitCode, 0);
            return crashed;
        }
        EXPECT_EQ(crashed.exitCode, 128 + 9);
        node.put("PCB/CONFKRV.1", "HANDOFF 2\r\n");
        RunResult rerun = node.run(UPRESUME_PATH);
        EXPECT_EQ(rerun.exitCode, 0) << rerun.out;
        EXPECT_TRUE(bytesAgree(node.get("UP/A.ZIP"), partialBytes(5000)));
        EXPECT_TRUE(bytesAgree(node.get("UP/B.ZIP"), partialBytes(8)));
        EXPECT_TRUE(bytesAgree(node.get("UP/C.ZIP"), partialBytes(2048)));
        for (const auto& [name, size] : rescued) EXPECT_TRUE(bytesAgree(node.get("RESUME/" + name), partialBytes(size))) << name;
        // The earlier history, what the killed run recorded (whole records
        // of A.ZIP, then C.ZIP), then the rerun's two.
        std::string records = node.get("PCB/RESCUE.LOG");
        std::string second = Node::record("A.ZIP", 5000, "HANDOFF 2") + Node::record("C.ZIP", 2048, "HANDOFF 2");
        std::vector<std::string> possible;
        for (size_t done = 0; done <= rescued.size(); ++done) {
            std::string first;
            for (size_t i = 0; i < done; ++i) first += Node::record(rescued[i].first, rescued[i].second);
            possible.push_back("EARLIER\r\n" + first + second);
        }
        EXPECT_NE(std::find(possible.begin(), possible.end(), records), possible.end()) << records;
        return crashed;
    });
    EXPECT_TRUE(completed);
}

TEST(UpresumeFaults, CtrlBreakEndsWith255AndNoReport) {
    // Before the read of PCBOARD.SYS, before the open of the missing upload
    // itself, and before the hand-off file is closed.
    for (const char* fault : {"read:4:break", "open:6:break", "close:2:break"}) {
        Node node;
        layOut(node);
        std::remove(node.path("UP/A.ZIP").c_str());  // a report would be due at the first entry
        RunResult run = node.run(program, {"NODE1.CFG"}, fault);
        EXPECT_EQ(run.exitCode, 255) << fault;
        EXPECT_EQ(run.out, "") << fault;
    }
    // In the middle of a copy: the copy and its record are completed, and
    // the break is taken up at the screen line that follows.
    Node node;
    layOut(node);
    RunResult run = node.run(program, {"NODE1.CFG"}, "write:2:break");
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_TRUE(bytesAgree(node.get("RESUME/A.ZIP"), partialBytes(5000)));
    EXPECT_EQ(node.get("PCB/RESCUE.LOG"), "EARLIER\r\n" + Node::record("A.ZIP", 5000));
}

}  // namespace
