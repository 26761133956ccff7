// The nodes of one BBS sharing a rescue record file on drive D:, all
// finishing at once, and linedrop rewriting that file while they append to
// it: every process started at one barrier, then every record counted.
//
// SHARED_ROUNDS sets how many times each case runs (by default a few, more
// for fewer nodes).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <memory>
#include <set>

#include "bytesagree.h"
#include "linedrop_support.h"
#include "node.h"

namespace {

const std::string upresume = UPRESUME_PATH;
const std::string linedrop = LINEDROP_PATH;
const int uploadsPerNode = 5;

// A.TXT's or B.TXT's lines of the tests of two files in one directory:
// every ninth or seventh holds NUKED.
std::string twoFilesList(char name, int lines) {
    const bool first = name == 'A';
    std::string list;
    for (int i = 0; i < lines; ++i) {
        list += std::string(1, name) + std::to_string(i) + ".ZIP  " + std::string(i % (first ? 50 : 40), static_cast<char>(name - 'A' + 'a')) +
                (i % (first ? 9 : 7) ? "" : " NUKED") + "\r\n";
    }
    return list;
}

int rounds(int fallback) { return static_cast<int>(setting("SHARED_ROUNDS", static_cast<unsigned long>(fallback))); }

// A node whose config sends its records to D:\RESCUE.LOG, with five
// rescuable uploads named after the node, and the records they must give.
std::unique_ptr<Node> sharingNode(const TempDir& shared, int index, std::vector<std::string>& records) {
    auto node = std::make_unique<Node>();
    node->environment["DOSDRIVE_D"] = shared.path;
    node->configure("C:\\RESUME\\", "D:\\RESCUE.LOG");
    std::vector<std::string> entries;
    for (int upload = 0; upload < uploadsPerNode; ++upload) {
        std::string name = "N" + std::to_string(index) + "F" + std::to_string(upload) + ".ZIP";
        size_t size = 100 + static_cast<size_t>(index) * 37 + static_cast<size_t>(upload) * 1000;
        entries.push_back(dszEntry('E', static_cast<long>(size), node->upload(name, size)));
        records.push_back(Node::record(name, size));
    }
    node->log(entries);
    return node;
}

// What one case came to over its rounds, as the README's table shows it.
struct Tally {
    size_t records = 0, lost = 0, broken = 0;
    void print(const std::string& what) const {
        std::cout << "[ COUNTED  ] " << what << ": " << lost << " of " << records << " records lost, " << broken
                  << " broken lines\n";
    }
};

// The record file must be the history, then every record, each whole and
// once, in whatever order the nodes came.
void expectHistoryThenRecords(const std::string& file, const std::string& history, std::vector<std::string> records,
                              Tally& tally) {
    tally.records += records.size();
    ASSERT_EQ(file.substr(0, history.size()), history);
    std::vector<std::string> found;
    for (size_t at = history.size(); at < file.size();) {
        size_t end = file.find("\r\n", at);
        end = end == std::string::npos ? file.size() : end + 2;
        found.push_back(file.substr(at, end - at));
        at = end;
    }
    std::sort(found.begin(), found.end());
    std::sort(records.begin(), records.end());
    std::vector<std::string> lost, broken;
    std::set_difference(records.begin(), records.end(), found.begin(), found.end(), std::back_inserter(lost));
    std::set_difference(found.begin(), found.end(), records.begin(), records.end(), std::back_inserter(broken));
    tally.lost += lost.size();
    tally.broken += broken.size();
    EXPECT_EQ(found, records);
}

TEST(SharedNodes, NoRecordIsLostHoweverManyNodesFinishAtOnce) {
    struct History {
        const char* name;
        std::string bytes;  // what the file holds before; absent when empty
        std::string kept;   // what of it stays
    } histories[] = {
        {"history ending CR LF", "EARLIER 1\r\nEARLIER 2\r\n", "EARLIER 1\r\nEARLIER 2\r\n"},
        {"history ending Ctrl-Z", "EARLIER 1\r\nEARLIER 2\r\n\x1a", "EARLIER 1\r\nEARLIER 2\r\n"},
        {"no record file yet", "", ""},
    };
    for (int nodes : {2, 8, 32}) {
        for (const auto& history : histories) {
            Tally tally;
            for (int round = 0; round < rounds(std::max(2, 16 / nodes)); ++round) {
                SCOPED_TRACE(std::to_string(nodes) + " nodes, " + history.name + ", round " + std::to_string(round));
                TempDir shared;
                if (!history.bytes.empty()) writeFile(shared.file("RESCUE.LOG"), history.bytes);
                std::vector<std::string> records;
                std::vector<std::unique_ptr<Node>> group;
                std::vector<Launch> launches;
                for (int i = 0; i < nodes; ++i) {
                    group.push_back(sharingNode(shared, i, records));
                    launches.push_back(group.back()->launch(upresume));
                }
                for (const RunResult& run : runTogether(launches)) {
                    EXPECT_EQ(run.exitCode, 0) << run.out;
                    EXPECT_EQ(run.out, "");
                }
                expectHistoryThenRecords(readFile(shared.file("RESCUE.LOG")), history.kept, records, tally);
            }
            tally.print(std::to_string(nodes) + " nodes, " + history.name);
        }
    }
}

// A rewrite of a large record file takes many milliseconds: nodes finishing
// meanwhile wait for it, and their records follow the kept lines.
TEST(SharedNodes, LinedropOnTheRecordFileLosesNoAppendedRecord) {
    std::string history;
    for (int i = 0; history.size() < (16u << 20); ++i) {
        history += Node::record("OLD" + std::to_string(i) + (i % 10 == 0 ? ".RESUMED" : ".ZIP"), 1000 + i % 5000);
    }
    const std::string kept = expectedAfterDrop(history, ".RESUMED");
    Tally tally;
    for (int round = 0; round < rounds(3); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir shared;
        writeFile(shared.file("RESCUE.LOG"), history);
        std::vector<std::string> records;
        std::vector<std::unique_ptr<Node>> group;
        std::vector<Launch> launches = {{linedrop, {"RESCUE.LOG", ".RESUMED"}, shared.path, {}}};
        for (int i = 0; i < 8; ++i) {
            group.push_back(sharingNode(shared, i, records));
            launches.push_back(group.back()->launch(upresume));
        }
        for (const RunResult& run : runTogether(launches)) {
            EXPECT_EQ(run.exitCode, 0) << run.out;
            EXPECT_EQ(run.out, "");
        }
        expectHistoryThenRecords(readFile(shared.file("RESCUE.LOG")), kept, records, tally);
        EXPECT_FALSE(fileExists(shared.file(temporaryName)));
    }
    tally.print("linedrop and 8 nodes");
}

// Two linedrops at once in one directory on different files (two nodes'
// batch files, a sysop's run beside a nightly event) take turns in one
// KRV_LOCK.TMP. Each ends with 0 and its file rewritten, or stops with a report and
// its file as it was: never 0 with a kept line of its own in no file.
TEST(SharedDirectory, TwoLinedropsOnDifferentFilesLoseNothing) {
    const std::string a = twoFilesList('A', 3000), b = twoFilesList('B', 3000);
    const std::string keptA = expectedAfterDrop(a, "NUKED"), keptB = expectedAfterDrop(b, "NUKED");
    int completed = 0, rounds = static_cast<int>(setting("SHARED_ROUNDS", 200));
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir shared;
        writeFile(shared.file("A.TXT"), a);
        writeFile(shared.file("B.TXT"), b);
        std::vector<RunResult> runs = runTogether({{linedrop, {"A.TXT", "NUKED"}, shared.path, {}},
                                                   {linedrop, {"B.TXT", "NUKED"}, shared.path, {}}});
        const std::string afterA = readFile(shared.file("A.TXT")), afterB = readFile(shared.file("B.TXT"));
        EXPECT_TRUE(bytesAgree(afterA, runs[0].exitCode == 0 ? keptA : a)) << runs[0].exitCode << " " << runs[0].out;
        EXPECT_TRUE(bytesAgree(afterB, runs[1].exitCode == 0 ? keptB : b)) << runs[1].exitCode << " " << runs[1].out;
        completed += (runs[0].exitCode == 0) + (runs[1].exitCode == 0);
        if (HasFailure()) return;
    }
    EXPECT_GE(completed, rounds);  // at least one of each pair completes
}

// Two linedrops in one directory, interleaved at every step: run A waits
// before its Nth file operation (the fault seam's pause, for every N)
// while B runs on another file there, or on the same file spelled from
// another directory; then A goes on, or is cut. And A waits before it
// takes KRV_LOCK.TMP while B is cut at each of its own steps, then goes
// on. Then each command as the batch runs it again. Every run that ends
// with 0 leaves its file rewritten; the reruns leave both files rewritten
// and nothing behind, or stop with 80 beside a KRV_COOL.TMP that holds the
// kept lines (a cut between its commit and the emptying); never a kept
// line lost.
TEST(SharedDirectory, TwoLinedropsInterleavedAtEveryStepLoseNothing) {
    const std::string a = twoFilesList('A', 2000), b = twoFilesList('B', 2000);
    const std::string keptA = expectedAfterDrop(a, "NUKED"), keptB = expectedAfterDrop(b, "NUKED");
    const std::string faults = LINEDROP_FAULTS_PATH;
    // B waits no minute for A's lock of the directory: it stops with 33 at once.
    const std::map<std::string, std::string> noWait = {{"DOSFAULT", "lock:1:nowait"}};
    enum Other { anotherFile, sameFileElsewhere, cutAtEachStep };
    struct Case {
        Other other;
        int signal;  // what A gets after B: go on, or be cut
    } cases[] = {{anotherFile, SIGUSR1}, {anotherFile, SIGKILL}, {sameFileElsewhere, SIGUSR1},
                 {sameFileElsewhere, SIGKILL}, {cutAtEachStep, SIGUSR1}};
    int interleavings = 0;
    for (const Case& c : cases) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE("case " + std::to_string(c.other) + ", signal " + std::to_string(c.signal) + ", N " + std::to_string(n));
            TempDir shared, outputs;
            mkdir(shared.file("work").c_str(), 0755);
            writeFile(shared.file("A.TXT"), a);
            writeFile(shared.file("B.TXT"), b);
            // A waits before its Nth operation; in the cut case, before it takes the directory.
            const std::string pause = c.other == cutAtEachStep ? "directory:1:pause" : "any:" + std::to_string(n) + ":pause";
            StartedRun first = startProgram({faults, {"A.TXT", "NUKED"}, shared.path, {{"DOSFAULT", pause}}}, outputs, "a");
            if (!waitForPause(first)) {
                RunResult whole = endRun(first, 0);
                EXPECT_EQ(whole.exitCode, 0);
                break;  // past A's last operation
            }
            RunResult other;
            if (c.other == anotherFile) other = runProgram(faults, {"B.TXT", "NUKED"}, shared.path, noWait);
            if (c.other == sameFileElsewhere) other = runProgram(faults, {"..\\A.TXT", "NUKED"}, shared.file("work"), noWait);
            if (c.other == cutAtEachStep) {
                other = runProgram(faults, {"B.TXT", "NUKED"}, shared.path, {{"DOSFAULT", "any:" + std::to_string(n) + ":crash"}});
            }
            const std::string otherTarget = c.other == anotherFile || c.other == cutAtEachStep ? "B.TXT" : "A.TXT";
            if (other.exitCode == 0) {
                EXPECT_TRUE(bytesAgree(readFile(shared.file(otherTarget)), otherTarget == "A.TXT" ? keptA : keptB));
            }
            RunResult firstEnd = endRun(first, c.signal);
            if (firstEnd.exitCode == 0) EXPECT_TRUE(bytesAgree(readFile(shared.file("A.TXT")), keptA));
            ++interleavings;
            // The batch's runs again, one after the other: one that stops
            // beside the other file's KRV_COOL.TMP is run again after it;
            // beside a KRV_LOCK.TMP that a kill left before its mark, which
            // nothing tells from a DOS run's, the sysop frees it first, as
            // the manual says.
            std::set<std::string> pending = {"A.TXT", "B.TXT"};
            for (int pass = 0; pass < 4 && !pending.empty(); ++pass) {
                for (const std::string target : std::set<std::string>(pending)) {
                    RunResult rerun = runProgram(LINEDROP_PATH, {target, "NUKED"}, shared.path);
                    const std::string after = readFile(shared.file(target)), kept = target[0] == 'A' ? keptA : keptB;
                    const std::string owner = "KRV_COOL.TMP holds the kept lines of ";
                    if (rerun.exitCode == 80 && startsWith(rerun.out, heldDirectoryLine)) {
                        EXPECT_TRUE(c.signal == SIGKILL || c.other == cutAtEachStep) << rerun.out;
                        EXPECT_TRUE(filesBelow(shared.path).count(temporaryName) == 0);  // nothing in it
                        writeFile(shared.file(claimName), "");
                        continue;
                    }
                    if (rerun.exitCode == 80 && !startsWith(rerun.out, owner + target)) {
                        EXPECT_TRUE(startsWith(rerun.out, owner)) << rerun.out;
                        continue;
                    }
                    pending.erase(target);
                    if (rerun.exitCode == 80) {  // its own, beside the whole file: the cut came after the commit
                        EXPECT_TRUE(bytesAgree(after, target[0] == 'A' ? a : b));
                        EXPECT_TRUE(bytesAgree(withoutStamp(readFile(shared.file(temporaryName))), temporaryFor(kept, target)));
                        pending.clear();
                        break;
                    }
                    EXPECT_EQ(rerun.exitCode, 0) << target << ": " << rerun.out;
                    EXPECT_TRUE(bytesAgree(after, kept)) << target;
                }
            }
            EXPECT_TRUE(pending.empty());
            if (c.other == cutAtEachStep && other.exitCode != 128 + SIGKILL) break;  // past B's last operation
            if (HasFailure()) return;
        }
    }
    std::cout << "[ COUNTED  ] " << interleavings << " interleavings\n";
}

// Two nodes that share a current directory, each with a D: of its own:
// one command names two files. Run at once, each rewrites its own; and
// where node 1 was cut in its copy back, node 2's identical command does
// its own work and leaves node 1's kept lines alone, which node 1's next
// run then finishes.
TEST(SharedDirectory, OneNameOnTwoNodesDrivesNamesTwoFiles) {
    std::string one, two;
    for (int i = 0; i < 2000; ++i) {
        one += "ONE" + std::to_string(i) + " " + std::string(i % 30, 'o') + (i % 5 ? "" : " NUKED") + "\r\n";
        two += "TWO" + std::to_string(i) + " " + std::string(i % 20, 't') + (i % 3 ? "" : " NUKED") + "\r\n";
    }
    const std::string keptOne = expectedAfterDrop(one, "NUKED"), keptTwo = expectedAfterDrop(two, "NUKED");
    const std::vector<std::string> command = {"D:\\NODE.LOG", "NUKED"};
    const int rounds = static_cast<int>(setting("SHARED_ROUNDS", 200));
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir shared, d1, d2;
        writeFile(d1.file("NODE.LOG"), one);
        writeFile(d2.file("NODE.LOG"), two);
        std::vector<RunResult> runs = runTogether({{linedrop, command, shared.path, {{"DOSDRIVE_D", d1.path}}},
                                                   {linedrop, command, shared.path, {{"DOSDRIVE_D", d2.path}}}});
        EXPECT_EQ(runs[0].exitCode, 0) << runs[0].out;
        EXPECT_EQ(runs[1].exitCode, 0) << runs[1].out;
        EXPECT_TRUE(bytesAgree(readFile(d1.file("NODE.LOG")), keptOne));
        EXPECT_TRUE(bytesAgree(readFile(d2.file("NODE.LOG")), keptTwo));
        if (HasFailure()) return;
    }
    TempDir shared, d1, d2;
    writeFile(d1.file("NODE.LOG"), one);
    writeFile(d2.file("NODE.LOG"), two);
    RunResult cut = runProgram(LINEDROP_FAULTS_PATH, command, shared.path, {{"DOSDRIVE_D", d1.path}, {"DOSFAULT", "write:2:crash"}});
    ASSERT_EQ(cut.exitCode, 128 + SIGKILL);
    const std::string left = readFile(d1.file(temporaryName));
    RunResult other = runProgram(linedrop, command, shared.path, {{"DOSDRIVE_D", d2.path}});
    EXPECT_EQ(other.exitCode, 0) << other.out;
    EXPECT_TRUE(bytesAgree(readFile(d2.file("NODE.LOG")), keptTwo));
    EXPECT_EQ(readFile(d1.file(temporaryName)), left);
    RunResult again = runProgram(linedrop, command, shared.path, {{"DOSDRIVE_D", d1.path}});
    EXPECT_EQ(again.exitCode, 0) << again.out;
    EXPECT_TRUE(bytesAgree(readFile(d1.file("NODE.LOG")), keptOne));
    EXPECT_FALSE(fileExists(d1.file(workDirectory)));
}

}  // namespace
