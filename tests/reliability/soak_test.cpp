// A random fault soak over the real programs: random inputs, and in each run
// one file operation, chosen at random, fails with a random DOS error, a
// disk that fills up, or a Ctrl-C just before it. After every run the
// promises of the failure tables must hold.
//
// SOAK_SEED (default 1) and SOAK_RUNS (default 300) choose the runs; run i
// uses seed SOAK_SEED + i. A failure names its seed: SOAK_SEED=that
// SOAK_RUNS=1 repeats exactly that run.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

#include "bytesagree.h"
#include "linedrop_support.h"
#include "node.h"

namespace {

std::string randomFault(std::mt19937& random) {
    const char* kinds[] = {"any",   "open",   "create", "read", "write",  "seek",  "truncate",
                           "close", "delete", "device", "lock", "unlock", "commit", "directory"};
    const char* what[] = {"2", "3", "4", "5", "150", "152", "154", "160", "161", "162", "short", "break"};
    return std::string(kinds[random() % std::size(kinds)]) + ":" + std::to_string(1 + random() % 24) + ":" + what[random() % 12];
}

// The exit code a run with that fault may end with, besides 0.
int faultExitCode(const std::string& fault) {
    std::string what = fault.substr(fault.rfind(':') + 1);
    if (what == "short") return 101;
    if (what == "break") return 255;
    return std::stoi(what);
}

TEST(Soak, LinedropNeverLosesAKeptLine) {
    const std::string program = LINEDROP_FAULTS_PATH;
    const unsigned long first = setting("SOAK_SEED", 1), runs = setting("SOAK_RUNS", 300);
    const std::string pieces[] = {"\r\n", "\r", "\n", "DROP", "FILE.ZIP ", "\xff", "abc", "\x1a"};
    for (unsigned long seed = first; seed < first + runs; ++seed) {
        std::mt19937 random(static_cast<unsigned>(seed));
        std::string before;
        size_t size = random() % 4 == 0 ? random() % (3 * textBufferSize) : random() % 2000;
        while (before.size() < size) {
            before += random() % 40 == 0 ? std::string(random() % (2 * textBufferSize), 'w') : pieces[random() % 7];
        }
        for (int i = 0, n = random() % 3 == 0 ? 1 + random() % 3 : 0; i < n; ++i) {
            placeAtBufferEdge(random, before, pieces[random() % 4 == 0 ? 7 : random() % 4], 8);
        }
        if (random() % 8 == 0) before += pieces[7] + "after";
        const std::string fault = randomFault(random);
        const std::string kept = expectedAfterDrop(before, "DROP");
        TempDir dir;
        DropOutcome outcome = runLinedrop(program, dir, before, {"list.txt", "DROP"}, fault);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", DOSFAULT=" + fault);
        bool ok = outcome.target == before || outcome.target == kept ||
                  (outcome.temporaryLeft && outcome.temporary == temporaryFor(kept, "list.txt"));
        EXPECT_TRUE(ok);
        if (outcome.run.exitCode == 0) {
            EXPECT_TRUE(outcome.target == kept && !outcome.temporaryLeft);
        } else {
            EXPECT_EQ(outcome.run.exitCode, faultExitCode(fault));
            EXPECT_EQ(outcome.run.out.empty(), outcome.run.exitCode == 255) << outcome.run.out;
        }
        if (HasFailure()) return;
    }
}

TEST(Soak, UpresumeNeverHarmsAnUploadOrARecord) {
    const std::string program = UPRESUME_FAULTS_PATH;
    const unsigned long first = setting("SOAK_SEED", 1), runs = setting("SOAK_RUNS", 300);
    for (unsigned long seed = first; seed < first + runs; ++seed) {
        std::mt19937 random(static_cast<unsigned>(seed));
        Node node;
        std::vector<std::string> log;
        std::vector<std::pair<std::string, size_t>> uploads;
        std::vector<std::string> records;  // what a run without a fault appends, in order
        for (int i = 0, entries = 1 + random() % 4; i < entries; ++i) {
            std::string name = std::string(1, static_cast<char>('A' + i)) + ".ZIP";
            size_t size = random() % 3 == 0 ? random() % 10000 : random() % 100;
            bool matches = random() % 4 != 0;
            char status = "ELZe"[random() % 4];
            log.push_back(dszEntry(status, matches ? static_cast<long>(size) : static_cast<long>(size) + 1, node.upload(name, size)));
            uploads.push_back({name, size});
            if (matches && status != 'Z') records.push_back(Node::record(name, size));
        }
        node.log(log);
        std::string earlier;
        if (random() % 2 == 0) {
            for (int i = 0, n = random() % 300; i < n; ++i) earlier += "REC\r\n\x1a"[random() % 6];
            node.put("PCB/RESCUE.LOG", earlier);
        }
        const std::string fault = randomFault(random);
        RunResult run = node.run(program, {"NODE1.CFG"}, fault);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", DOSFAULT=" + fault);

        for (const auto& [name, size] : uploads) EXPECT_TRUE(bytesAgree(node.get("UP/" + name), partialBytes(size))) << name;
        // Each append cuts the file at a Ctrl-Z among its last 128 bytes and
        // adds one whole record, on a line of its own unless it continues
        // the line before a Ctrl-Z. The file must stand where a run stopped
        // with no fault or between a cut and its record: never half a record.
        std::string now = node.has("PCB/RESCUE.LOG") ? node.get("PCB/RESCUE.LOG") : "";
        std::vector<std::string> states = {earlier};
        for (const auto& record : records) {
            std::string before = states.back();
            states.push_back(textBeforeAppend(before));
            states.push_back(textAfterAppend(before, record));
        }
        bool between = std::find(states.begin(), states.end(), now) != states.end() || (!node.has("PCB/RESCUE.LOG") && earlier.empty());
        EXPECT_TRUE(between) << now.size() << " bytes";
        for (const auto& [name, size] : uploads) {
            // A copy is whole or gone, and a record has its copy.
            if (node.has("RESUME/" + name)) EXPECT_TRUE(bytesAgree(node.get("RESUME/" + name), partialBytes(size))) << name;
            if (now.find(Node::record(name, size)) != std::string::npos) EXPECT_TRUE(node.has("RESUME/" + name)) << name;
        }
        if (run.exitCode == 0) {
            EXPECT_TRUE(bytesAgree(now, states.back()));
        } else if (run.exitCode == 1) {
            // Only a failing presence test of the transfer log (the third
            // open and close of a run) hides it: nothing is done.
            bool presenceTest = fault.rfind("open:3:", 0) == 0 || fault.rfind("close:3:", 0) == 0 ||
                                (fault.rfind("any:", 0) == 0 && (run.err.rfind("dosfault: open", 0) == 0 ||
                                                                  run.err.rfind("dosfault: close", 0) == 0));
            EXPECT_TRUE(presenceTest) << run.err;
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(now, earlier);
        } else {
            EXPECT_EQ(run.exitCode, faultExitCode(fault));
            EXPECT_EQ(run.out.empty(), run.exitCode == 255) << run.out;
        }
        if (HasFailure()) return;
    }
}

}  // namespace
