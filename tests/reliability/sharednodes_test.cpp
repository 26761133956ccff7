// The nodes of one BBS sharing a rescue record file on drive D:, all
// finishing at once, and linedrop rewriting that file while they append to
// it: every process started at one barrier, then every record counted.
//
// SHARED_ROUNDS sets how many times each case runs (by default a few, more
// for fewer nodes).
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <memory>

#include "bytesagree.h"
#include "linedrop_support.h"
#include "node.h"

namespace {

const std::string upresume = UPRESUME_PATH;
const std::string linedrop = LINEDROP_PATH;
const int uploadsPerNode = 5;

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
// batch files, a sysop's run beside a nightly event) share KRV_COOL.TMP's
// name. Each ends with 0 and its file rewritten, or stops with a report and
// its file as it was: never 0 with a kept line of its own in no file.
TEST(SharedDirectory, TwoLinedropsOnDifferentFilesLoseNothing) {
    std::string a, b;
    for (int i = 0; i < 3000; ++i) {
        a += "A" + std::to_string(i) + ".ZIP  " + std::string(i % 50, 'a') + (i % 9 ? "" : " NUKED") + "\r\n";
        b += "B" + std::to_string(i) + ".ZIP  " + std::string(i % 40, 'b') + (i % 7 ? "" : " NUKED") + "\r\n";
    }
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

}  // namespace
