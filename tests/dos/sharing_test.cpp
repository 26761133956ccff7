// Files that several nodes share: the lock path under a stand-in for
// SHARE, and two DOSBox instances running linedrop in one directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <iostream>
#include <map>
#include <thread>

#include "../../common/filelock.h"
#include "bytesagree.h"
#include "dosbox.h"
#include "dostier.h"
#include "linedrop_support.h"
#include "locklog.h"
#include "node.h"
#include "reports.h"

namespace {

DOS_TIER_SUITE(DosSharing, everyTier);

// A file list of at least size bytes, its lines named after name, every
// eighth holding NUKED.
std::string nukedList(const std::string& name, size_t size) {
    std::string list;
    for (int i = 0; list.size() < size; ++i) {
        list += name + std::to_string(i) + ".ZIP  " + std::string(i % 50, 'd') + (i % 8 ? "" : " NUKED") + "\r\n";
    }
    return list;
}

// The lock path of the DOS build, under LOCKS.COM, a stand-in for SHARE:
// the byte locked is 7FFFFFFFh (CX:DX) for one byte (SI:DI), a lock held
// elsewhere is tried again, and past the bound ends with 33; on every way
// out every lock is given back before its handle is closed, and none is
// held when the program ends.
TEST_P(DosSharing, TheLockPathUnderAShareStandIn) {
    Node heldPastTheBound;  // the report, as the Linux build gives it for a lock held a minute
    heldPastTheBound.log({heldPastTheBound.broken("A.ZIP", 900)});
    const std::string boundReport =
        heldPastTheBound.run(UPRESUME_FAULTS_PATH, {"NODE1.CFG"}, "lock:" + std::to_string(lockAttempts) + ":held").out;
    ASSERT_EQ(boundReport.substr(0, 51), "File: C:\\PCB\\RESCUE.LOG\r\nRuntime error 033 at 000A:");
    const unsigned dosLockAttempts = 1092;  // a minute of BIOS timer ticks
    struct Row {
        const char* name;
        const char* held;  // LOCKS.COM's count
        bool linedrop;
        std::function<void(Node&)> prepare;
        int exitCode;
        std::string out;
        unsigned lockCalls;
    } rows[] = {
        {"upresume's record", "0", false, nullptr, 0, "", 1},
        {"upresume's record, the lock held for five attempts", "5", false, nullptr, 0, "", 6},
        {"upresume's record, the lock held past the bound", "65535", false, nullptr, 33, boundReport, dosLockAttempts},
        {"linedrop's rewrite", "0", true, nullptr, 0, "", 1},
        {"linedrop stopped by its report after the lock (error 80)", "0", true,
         [](Node& n) { leaveAStoppedRun(n.dir.path, temporaryFor("z\r\n", "B.TXT")); },
         80, "KRV_COOL.TMP holds the kept lines of B.TXT\r\n" + report(80, linedropStep::refuseALeftover, temporaryDosName), 1},
    };
    std::vector<Node> nodes(std::size(rows));
    std::vector<DosJob> jobs;
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node& node = nodes[i];
        node.log({node.broken("A.ZIP", 900)});
        node.put("LIST.TXT", "a\r\nb");
        if (rows[i].prepare) rows[i].prepare(node);
        std::vector<std::string> batch = node.environmentBatch();
        batch.push_back(std::string("D:\\LOCKS.COM ") + rows[i].held);
        for (const auto& line : dosCommand(rows[i].linedrop ? "D:\\LINEDROP.COM LIST.TXT x" : "D:\\UPRESUME.COM NODE1.CFG")) {
            batch.push_back(line);
        }
        batch.push_back("D:\\LOCKS.COM LOG");
        jobs.push_back({node.dir.path, batch});
    }
    ASSERT_TRUE(run(jobs));
    for (size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        DosOutcome outcome = outcomeIn(nodes[i].dir.path);
        EXPECT_EQ(outcome.exitCode, rows[i].exitCode);
        EXPECT_EQ(outcome.out, rows[i].out);
        LockLog log(nodes[i].get("LOCKS.LOG"));
        EXPECT_EQ(log.lockCalls, rows[i].lockCalls);
        expectLocksGivenBack(log);
        if (rows[i].exitCode == 0 && !rows[i].linedrop) EXPECT_EQ(nodes[i].get("PCB/RESCUE.LOG"), Node::record("A.ZIP", 900));
        if (rows[i].exitCode == 0 && rows[i].linedrop) EXPECT_EQ(nodes[i].get("LIST.TXT"), "a\r\nb\r\n");
    }
}

// A node takes over what a cut-off run of its own left in KRV_LOCK.TMP:
// its KRV_NODE.TMP names the node (PCBNODE), and a node runs one program
// at a time. The run finishes the cut copy back and does its own work.
// Another node's mark, a host's mark beside it, or no PCBNODE leave the
// run stopping beside it, every file as it was.
TEST_P(DosSharing, ANodeTakesOverWhatItsOwnCutRunLeft) {
    const std::string keptCopy = temporaryFor("a\r\nb\r\n", "LIST.TXT");
    const std::string held = heldDirectoryLine + report(80, linedropStep::refuseAHeldDirectory, workDirectory);
    struct Row {
        const char* name;
        const char* mark;  // KRV_NODE.TMP's text
        bool hostMark;
        const char* node;  // PCBNODE
        bool taken;
        bool claim = false;  // KRV_FREE.TMP there too
    } rows[] = {
        {"this node's cut-off run", "1", false, "1", true},
        {"a node of several digits", "12", false, "12", true},
        {"another node's run", "2", false, "1", false},
        {"a node whose number is part of the mark's", "12", false, "1", false},
        {"no PCBNODE", "1", false, "", false},
        {"this node's mark beside a host's", "1", true, "1", false},
        // A host's cut run, freed: only the host build's next run takes it.
        {"a host's mark beside a claim", "", true, "", false, true},
    };
    std::vector<Node> nodes(std::size(rows));
    std::vector<DosJob> jobs;
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node& node = nodes[i];
        node.put("LIST.TXT", "a\r\n");  // a first part of the kept lines: the cut came in the copy back
        mkdir(node.path(workDirectory).c_str(), 0755);
        node.put(temporaryName, keptCopy);
        if (*rows[i].mark != '\0') node.put(nodeMarkName, rows[i].mark);
        if (rows[i].hostMark) node.put(hostMarkName, "");
        if (rows[i].claim) node.put(claimName, "");
        std::vector<std::string> batch;
        if (*rows[i].node != '\0') batch.push_back(std::string("set PCBNODE=") + rows[i].node);
        for (const auto& line : dosCommand("D:\\LINEDROP.COM LIST.TXT x")) batch.push_back(line);
        jobs.push_back({node.dir.path, batch});
    }
    ASSERT_TRUE(run(jobs));
    for (size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const Node& node = nodes[i];
        DosOutcome outcome = outcomeIn(node.dir.path);
        if (rows[i].taken) {
            EXPECT_EQ(outcome.exitCode, 0) << outcome.out;
            EXPECT_EQ(node.get("LIST.TXT"), "a\r\nb\r\n");
            EXPECT_FALSE(fileExists(node.path(workDirectory)));
        } else {
            EXPECT_EQ(outcome.exitCode, 80);
            EXPECT_EQ(outcome.out, held);
            EXPECT_EQ(node.get("LIST.TXT"), "a\r\n");
            EXPECT_EQ(node.get(temporaryName), keptCopy);
            if (*rows[i].mark != '\0') EXPECT_EQ(node.get(nodeMarkName), rows[i].mark);
            EXPECT_EQ(node.has(hostMarkName), rows[i].hostMark);
            EXPECT_EQ(node.has(claimName), rows[i].claim);
        }
    }
}

// Two DOSBox instances, two nodes of a board, run linedrop in one shared
// directory on different files, over and over: each run ends with 0 and
// its file rewritten, or stops with a report (KRV_LOCK.TMP held by the
// other) and its file as it was, and no run leaves a file behind. DOSBox
// has no locks, and its "create only if none exists" is a question, then a
// create: the directory the host makes in one step keeps the runs apart.
// DOSBOX_SHARED_ROUNDS=200 runs longer.
TEST(DosBox, TwoInstancesRunningLinedropInOneDirectoryLoseNothing) {
    if (!dosBoxAvailable()) GTEST_SKIP() << "dosbox is not installed";
    DosPrograms programs{{"LINEDROP.COM"}, DOS8086_PROGRAMS_DIR};
    TempDir shared;
    std::map<std::string, std::string> before;
    for (const char* name : {"A", "B"}) {
        before[name] = nukedList(name, 60 * 1024);
        writeFile(shared.file(std::string(name) + ".ORG"), before[name]);
    }
    const int rounds = static_cast<int>(setting("DOSBOX_SHARED_ROUNDS", 20));
    std::vector<TempDir> own(2);
    std::vector<DosJob> jobs;
    for (const char* name : {"A", "B"}) {
        const std::string n = name;
        DosJob job{own[jobs.size()].path, {}};
        job.dosBox.sharedDrive = shared.path;
        for (int i = 0; i < rounds; ++i) {
            const std::string round = std::to_string(i);
            job.batch.insert(job.batch.end(), {"E:", "copy " + n + ".ORG " + n + ".TXT > NUL",
                                               "D:\\LINEDROP.COM " + n + ".TXT NUKED > C:\\OUT" + round + ".TXT", "C:",
                                               "call D:\\RC.BAT", "ren RC.TXT RC" + round + ".TXT",
                                               "copy E:\\" + n + ".TXT C:\\" + n + round + ".TXT > NUL"});
        }
        jobs.push_back(job);
    }
    writeFile(programs.dir.file("RC.BAT"), dosExitCodeBatch());
    ASSERT_TRUE(runInDosBox(jobs, programs.dir.path));
    int completed = 0;
    for (size_t j = 0; j < jobs.size(); ++j) {
        const std::string n = j == 0 ? "A" : "B";
        const std::string kept = expectedAfterDrop(before[n], "NUKED");
        for (int i = 0; i < rounds; ++i) {
            SCOPED_TRACE(n + " round " + std::to_string(i));
            const std::string dir = own[j].path + "/";
            int exitCode = std::stoi(readFile(dir + "RC" + std::to_string(i) + ".TXT"));
            std::string after = readFile(dir + n + std::to_string(i) + ".TXT");
            EXPECT_TRUE(bytesAgree(after, exitCode == 0 ? kept : before[n])) << exitCode << " " << readFile(dir + "OUT" + std::to_string(i) + ".TXT");
            completed += exitCode == 0;
        }
    }
    EXPECT_GT(completed, 0);
    std::cout << "[ COUNTED  ] " << completed << " of " << 2 * rounds << " runs completed, the others stopped\n";
    std::map<std::string, std::string> left = dosFilesBelow(shared.path);
    EXPECT_EQ(left.size(), 4u) << describeDifference(left, {});
}

// Two DOSBox instances, two nodes that share a current directory (E:),
// each with a C: of its own, both running LINEDROP C:\NODE.LOG at once,
// over and over: one command, two files; each run rewrites its own, and
// nothing is left in the shared directory. DOSBOX_SHARED_ROUNDS=200 runs
// longer.
TEST(DosBox, TwoInstancesWithOneNameOnTheirOwnDrivesRewriteTheirOwnFiles) {
    if (!dosBoxAvailable()) GTEST_SKIP() << "dosbox is not installed";
    DosPrograms programs{{"LINEDROP.COM"}, DOS8086_PROGRAMS_DIR};
    TempDir shared;
    const int rounds = static_cast<int>(setting("DOSBOX_SHARED_ROUNDS", 20));
    std::vector<TempDir> own(2);
    std::vector<std::string> before(2);
    std::vector<DosJob> jobs;
    for (size_t j = 0; j < own.size(); ++j) {
        for (int i = 0; before[j].size() < 40 * 1024; ++i) {
            before[j] += "N" + std::to_string(j) + "_" + std::to_string(i) + " " + std::string(i % 40, 'n') +
                         (i % (5 + j) ? "" : " NUKED") + "\r\n";
        }
        writeFile(own[j].file("NODE.ORG"), before[j]);
        DosJob job{own[j].path, {}};
        job.dosBox.sharedDrive = shared.path;
        for (int i = 0; i < rounds; ++i) {
            const std::string round = std::to_string(i);
            job.batch.insert(job.batch.end(), {"copy C:\\NODE.ORG C:\\NODE.LOG > NUL", "E:",
                                               "D:\\LINEDROP.COM C:\\NODE.LOG NUKED > C:\\OUT" + round + ".TXT", "C:",
                                               "call D:\\RC.BAT", "ren RC.TXT RC" + round + ".TXT",
                                               "copy C:\\NODE.LOG C:\\NODE" + round + ".TXT > NUL"});
        }
        jobs.push_back(job);
    }
    writeFile(programs.dir.file("RC.BAT"), dosExitCodeBatch());
    ASSERT_TRUE(runInDosBox(jobs, programs.dir.path));
    for (size_t j = 0; j < jobs.size(); ++j) {
        for (int i = 0; i < rounds; ++i) {
            SCOPED_TRACE("node " + std::to_string(j) + " round " + std::to_string(i));
            const std::string round = std::to_string(i);
            EXPECT_EQ(readFile(own[j].file("RC" + round + ".TXT")), "0\r\n") << readFile(own[j].file("OUT" + round + ".TXT"));
            EXPECT_TRUE(bytesAgree(readFile(own[j].file("NODE" + round + ".TXT")), expectedAfterDrop(before[j], "NUKED")));
        }
        EXPECT_FALSE(fileExists(own[j].file(workDirectory)));
    }
    EXPECT_TRUE(dosFilesBelow(shared.path).empty()) << describeDifference(dosFilesBelow(shared.path), {});
}

// A DOSBox node and the Linux build in one host directory. The host's
// run cut in its copy back leaves KRV_LOCK.TMP marked as a host run's: the
// DOS build stops beside it (it cannot tell that run has ended), and the
// host's next run takes it over and finishes. Then both at once, over and
// over, on two files: each run ends with 0 and its file rewritten, or
// stops (80, or 33 past the host's wait) with its file as it was, and
// nothing is left behind.
TEST(DosBox, AnInstanceAndTheHostBuildInOneDirectoryLoseNothing) {
    if (!dosBoxAvailable()) GTEST_SKIP() << "dosbox is not installed";
    DosPrograms programs{{"LINEDROP.COM"}, DOS8086_PROGRAMS_DIR};
    writeFile(programs.dir.file("RC.BAT"), dosExitCodeBatch());
    std::map<std::string, std::string> before, kept;
    for (const char* name : {"A", "B"}) {
        before[name] = nukedList(name, 60 * 1024);
        kept[name] = expectedAfterDrop(before[name], "NUKED");
    }
    TempDir shared, own;
    writeFile(shared.file("A.TXT"), before["A"]);
    RunResult cut = runProgram(LINEDROP_FAULTS_PATH, {"A.TXT", "NUKED"}, shared.path, {{"DOSFAULT", "write:2:crash"}});
    ASSERT_EQ(cut.exitCode, 128 + 9);
    ASSERT_TRUE(fileExists(shared.file(hostMarkName)));
    const std::string partial = readFile(shared.file("A.TXT"));
    DosJob beside{own.path, {"E:", "D:\\LINEDROP.COM A.TXT NUKED > C:\\OUT.TXT", "C:", "call D:\\RC.BAT"}};
    beside.dosBox.sharedDrive = shared.path;
    std::vector<DosJob> one = {beside};
    ASSERT_TRUE(runInDosBox(one, programs.dir.path));
    EXPECT_EQ(readFile(own.file("RC.TXT")), "80\r\n");
    EXPECT_TRUE(startsWith(readFile(own.file("OUT.TXT")), heldDirectoryLine));
    EXPECT_EQ(readFile(shared.file("A.TXT")), partial);
    RunResult taken = runProgram(LINEDROP_PATH, {"A.TXT", "NUKED"}, shared.path);
    EXPECT_EQ(taken.exitCode, 0) << taken.out;
    EXPECT_TRUE(bytesAgree(readFile(shared.file("A.TXT")), kept["A"]));

    writeFile(shared.file("A.ORG"), before["A"]);
    const int rounds = static_cast<int>(setting("DOSBOX_SHARED_ROUNDS", 20));
    TempDir dosSide;
    DosJob job{dosSide.path, {}};
    job.dosBox.sharedDrive = shared.path;
    for (int i = 0; i < rounds; ++i) {
        const std::string round = std::to_string(i);
        job.batch.insert(job.batch.end(), {"E:", "copy A.ORG A.TXT > NUL", "D:\\LINEDROP.COM A.TXT NUKED > C:\\OUT" + round + ".TXT",
                                           "C:", "call D:\\RC.BAT", "ren RC.TXT RC" + round + ".TXT",
                                           "copy E:\\A.TXT C:\\A" + round + ".TXT > NUL"});
    }
    std::vector<DosJob> jobs = {job};
    std::atomic<bool> dosDone{false};
    int hostRuns = 0, hostCompleted = 0;
    std::thread host([&] {
        while (!dosDone) {
            writeFile(shared.file("B.TXT"), before["B"]);
            RunResult run = runProgram(LINEDROP_PATH, {"B.TXT", "NUKED"}, shared.path);
            const std::string after = readFile(shared.file("B.TXT"));
            EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 80 || run.exitCode == 33) << run.out;
            EXPECT_TRUE(bytesAgree(after, run.exitCode == 0 ? kept["B"] : before["B"])) << run.exitCode;
            ++hostRuns;
            hostCompleted += run.exitCode == 0;
        }
    });
    EXPECT_TRUE(runInDosBox(jobs, programs.dir.path));
    dosDone = true;
    host.join();
    int dosCompleted = 0;
    for (int i = 0; i < rounds; ++i) {
        SCOPED_TRACE("DOS round " + std::to_string(i));
        const std::string round = std::to_string(i);
        const int exitCode = std::stoi(readFile(dosSide.file("RC" + round + ".TXT")));
        EXPECT_TRUE(exitCode == 0 || exitCode == 80) << readFile(dosSide.file("OUT" + round + ".TXT"));
        EXPECT_TRUE(bytesAgree(readFile(dosSide.file("A" + round + ".TXT")), exitCode == 0 ? kept["A"] : before["A"]));
        dosCompleted += exitCode == 0;
    }
    EXPECT_GT(hostCompleted, 0);
    std::cout << "[ COUNTED  ] " << dosCompleted << " of " << rounds << " DOS runs and " << hostCompleted << " of "
              << hostRuns << " host runs completed, the others stopped\n";
    EXPECT_FALSE(fileExists(shared.file(workDirectory)));
}

// Two DOSBox instances on one shared directory, interleaved at chosen
// steps: HOLD.COM holds instance A's linedrop on entry to a DOS call
// (making KRV_LOCK.TMP, an open, creating KRV_COOL.TMP, each write and
// commit, the delete, removing KRV_LOCK.TMP, the end) while instance B
// runs on another file there, or on the same file from a subdirectory;
// then A goes on, or is cut there (DOS ends it: nothing of its own end
// runs). After a cut B runs A's command again: it stops beside the
// KRV_LOCK.TMP the cut left, and, freed as the manual says, finishes.
// Each run ends with 0 and its file rewritten or stops with 80
// (KRV_LOCK.TMP held), its file as it was; nothing is left.
TEST(DosBox, TwoInstancesInterleavedAtEachStepLoseNothing) {
    if (!dosBoxAvailable()) GTEST_SKIP() << "dosbox is not installed";
    DosPrograms programs{{"LINEDROP.COM", "HOLD.COM"}};
    writeFile(programs.dir.file("RC.BAT"), dosExitCodeBatch());
    std::map<std::string, std::string> before, kept;
    for (const char* name : {"A", "B"}) {
        before[name] = nukedList(name, 40 * 1024);
        kept[name] = expectedAfterDrop(before[name], "NUKED");
    }
    const std::vector<std::string> holds = {"39 1", "3D 2", "5B 1", "40 1", "40 3", "68 1", "40 4", "68 2",
                                            "40 6", "68 3", "41 1", "3A 1", "4C 1"};
    struct Pair {
        std::string hold;
        bool sameFile;
        bool cut;
    };
    std::vector<Pair> pairs;
    for (const std::string& hold : holds) {
        for (bool sameFile : {false, true}) {
            pairs.push_back({hold, sameFile, false});
            // Cut once it holds KRV_LOCK.TMP, and before it has given it back.
            if (hold != "39 1" && hold != "3D 2" && hold != "4C 1") pairs.push_back({hold, sameFile, true});
        }
    }
    std::vector<TempDir> shared(pairs.size()), a(pairs.size()), b(pairs.size());
    for (size_t p = 0; p < pairs.size(); ++p) {
        writeFile(shared[p].file("A.TXT"), before["A"]);
        writeFile(shared[p].file("B.TXT"), before["B"]);
        mkdir(shared[p].file("SUB").c_str(), 0755);
        DosJob first{a[p].path, {"D:\\HOLD.COM " + pairs[p].hold + (pairs[p].cut ? " C" : ""), "E:",
                                 "D:\\LINEDROP.COM A.TXT NUKED > C:\\OUT.TXT", "C:", "call D:\\RC.BAT",
                                 "echo done> E:\\ADONE.TXT"}};
        DosJob second{b[p].path, {"D:\\HOLD.COM W", "E:", pairs[p].sameFile ? "cd \\SUB" : "cd \\",
                                  std::string("D:\\LINEDROP.COM ") + (pairs[p].sameFile ? "..\\A.TXT" : "B.TXT") +
                                      " NUKED > C:\\OUT.TXT",
                                  "cd \\", "C:", "call D:\\RC.BAT", "echo go> E:\\GO.TXT"}};
        if (pairs[p].cut) {
            second.batch.insert(second.batch.end(), {"D:\\HOLD.COM D", "ren RC.TXT B.RC", "E:",
                                                     "D:\\LINEDROP.COM A.TXT NUKED > C:\\HELD.OUT", "C:",
                                                     "call D:\\RC.BAT", "ren RC.TXT HELD.RC", "E:", freeTheDirectory,
                                                     "D:\\LINEDROP.COM A.TXT NUKED > C:\\RERUN.OUT", "C:",
                                                     "call D:\\RC.BAT", "ren RC.TXT RERUN.RC", "ren B.RC RC.TXT"});
        }
        first.dosBox.sharedDrive = second.dosBox.sharedDrive = shared[p].path;
        // A pair at a time: both instances of a pair must run at once.
        std::vector<DosJob> pair = {first, second};
        ASSERT_TRUE(runInDosBox(pair, programs.dir.path)) << pairs[p].hold;
    }
    for (size_t p = 0; p < pairs.size(); ++p) {
        SCOPED_TRACE("A held at " + pairs[p].hold + (pairs[p].cut ? " and cut" : "") +
                     (pairs[p].sameFile ? ", B on the same file" : ", B on another file"));
        const int first = std::stoi(readFile(a[p].file("RC.TXT"))), second = std::stoi(readFile(b[p].file("RC.TXT")));
        EXPECT_TRUE(first == 0 || first == 80 || (pairs[p].cut && first == 99)) << readFile(a[p].file("OUT.TXT"));
        EXPECT_TRUE(second == 0 || second == 80) << readFile(b[p].file("OUT.TXT"));
        EXPECT_TRUE(fileExists(shared[p].file("HELD.TXT"))) << "never held";
        bool rewritten = first == 0 || (pairs[p].sameFile && second == 0);
        bool keptCopyLeft = false;
        if (pairs[p].cut) {
            EXPECT_EQ(first, 99);
            EXPECT_EQ(readFile(b[p].file("HELD.RC")), "80\r\n");
            EXPECT_TRUE(startsWith(readFile(b[p].file("HELD.OUT")), heldDirectoryLine)) << readFile(b[p].file("HELD.OUT"));
            // It finishes, or the cut came between the commit and the
            // emptying: the whole file, and its kept lines committed.
            const std::string rerun = readFile(b[p].file("RERUN.RC")), out = readFile(b[p].file("RERUN.OUT"));
            keptCopyLeft = rerun == "80\r\n";
            EXPECT_TRUE(rerun == "0\r\n" || startsWith(out, "KRV_COOL.TMP holds the kept lines of A.TXT\r\n")) << out;
            rewritten = !keptCopyLeft;
        }
        const std::string afterA = readFile(shared[p].file("A.TXT")), afterB = readFile(shared[p].file("B.TXT"));
        EXPECT_TRUE(bytesAgree(afterA, rewritten ? kept["A"] : before["A"]));
        EXPECT_TRUE(bytesAgree(afterB, !pairs[p].sameFile && second == 0 ? kept["B"] : before["B"]));
        if (keptCopyLeft) {
            EXPECT_TRUE(bytesAgree(withoutStamp(readFile(shared[p].file(temporaryName))), temporaryFor(kept["A"], "A.TXT")));
        } else {
            EXPECT_FALSE(fileExists(shared[p].file(workDirectory)));
        }
        EXPECT_FALSE(fileExists(shared[p].file("SUB/" + workDirectory)));
    }
}

}  // namespace
