// The DOS programs against the Linux build on the same rows, on every
// tier: the same files must come out, byte for byte, with the same
// standard output and exit codes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "dostier.h"
#include "linedrop_support.h"
#include "noderows.h"

namespace {

const std::string linuxLinedrop = LINEDROP_PATH;
const std::string linuxUpresume = UPRESUME_PATH;

std::string joined(const std::vector<std::string>& args) {
    std::string line;
    for (const auto& arg : args) line += " " + arg;
    return line;
}

DOS_TIER_SUITE(DosAgainstLinux, everyTier);

// A linedrop case: the bytes of LIST.TXT, what else lies in the directory
// first, and the whole command line.
struct DropCase {
    std::string name;
    std::string before;
    std::vector<std::string> args;  // the target, then the drop text
    std::function<void(const std::string&)> prepare;
    bool asNobody = false;        // DOSBox honours read-only files only for a user
    bool realKernelOnly = false;  // DOSBox answers otherwise than DOS
};

TEST_P(DosAgainstLinux, LinedropMatchesTheLinuxBuild) {
    std::vector<DropCase> cases;
    for (const auto& row : dropRows()) {
        std::vector<std::string> args = {"LIST.TXT"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        cases.push_back({row.name, row.before, args, nullptr});
    }
    cases.push_back({"fewer than two arguments", "a\r\n", {}, nullptr});
    cases.push_back({"missing target", "a\r\n", {"LIST.TXT", "x"},
                     [](const std::string& d) { std::remove((d + "/LIST.TXT").c_str()); }});
    cases.push_back({"old temporary file", "a\r\nx\r\n", {"LIST.TXT", "x"},
                     [](const std::string& d) { writeFile(d + "/" + temporaryName, "old\r\n"); }});
    // The target is opened for writing to be emptied: a read-only one is 5.
    cases.push_back({"read-only target", "a\r\nx\r\n", {"LIST.TXT", "x"},
                     [](const std::string& d) { chmod((d + "/LIST.TXT").c_str(), 0444); }, true});
    // Creating over a read-only file: DOS refuses with 5, DOSBox's host
    // directories with 2.
    cases.push_back({"read-only temporary file", "a\r\nx\r\n", {"LIST.TXT", "x"},
                     [](const std::string& d) {
                         writeFile(d + "/" + temporaryName, "old\r\n");
                         chmod((d + "/" + temporaryName).c_str(), 0444);
                     },
                     true, true});
    // What a run cut off in its copy back leaves: the target holds the first
    // part of KRV_COOL.TMP's kept lines (or nothing, after a power cut); the
    // next run finishes the copy back. Another file's stops the run.
    cases.push_back({"KRV_COOL.TMP left by a cut-off copy back", "a\r\nb", {"LIST.TXT", "x"},
                     [](const std::string& d) {
                         writeFile(d + "/" + temporaryName, temporaryFor("a\r\nb\r\nx\r\nc\r\n", "LIST.TXT"));
                     }});
    cases.push_back({"KRV_COOL.TMP left over an emptied target", "", {"LIST.TXT", "x"},
                     [](const std::string& d) { writeFile(d + "/" + temporaryName, temporaryFor("a\r\n", "LIST.TXT")); }});
    cases.push_back({"another file's KRV_COOL.TMP", "a\r\n", {"LIST.TXT", "x"},
                     [](const std::string& d) { writeFile(d + "/" + temporaryName, temporaryFor("z\r\n", "B.TXT")); }});
    cases.push_back({"the target is the temporary file", "a\r\nx\r\n", {temporaryName, "x"},
                     [](const std::string& d) { writeFile(d + "/" + temporaryName, "a\r\nx\r\n"); }});

    keepRunnable(cases);
    std::vector<TempDir> host(cases.size()), dos(cases.size());
    std::vector<DosJob> jobs;
    for (size_t i = 0; i < cases.size(); ++i) {
        const DropCase& c = cases[i];
        for (const TempDir* dir : {&host[i], &dos[i]}) {
            writeFile(dir->file("LIST.TXT"), c.before);
            if (c.prepare) c.prepare(dir->path);
        }
        RunResult run = runProgram(linuxLinedrop, c.args, host[i].path);
        writeFile(host[i].file("OUT.TXT"), run.out);
        writeFile(host[i].file("RC.TXT"), std::to_string(run.exitCode) + "\r\n");
        jobs.push_back({dos[i].path, dosCommand("D:\\LINEDROP.COM" + joined(c.args)), {c.asNobody}});
    }
    ASSERT_TRUE(run(jobs));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        DosOutcome onDos = outcomeIn(dos[i].path);
        DosOutcome onLinux = outcomeIn(host[i].path);
        EXPECT_EQ(onDos.exitCode, onLinux.exitCode);
        EXPECT_EQ(onDos.out, onLinux.out);
        EXPECT_EQ(describeDifference(dosFilesBelow(dos[i].path), dosFilesBelow(host[i].path)), "");
    }
}

// The rows of the table marked for the DOS tiers.
TEST_P(DosAgainstLinux, UpresumeMatchesTheLinuxBuild) {
    std::vector<NodeRow> cases;
    for (const NodeRow& row : nodeRows()) {
        if (row.longEnvironment && onFreeDos()) {
            std::cout << "[ SKIPPED ROW ] " << row.name << ": FreeDOS's shell sets no value of more than 255 characters\n";
        } else if (row.dos) {
            cases.push_back(row);
        }
    }
    keepRunnable(cases);
    std::vector<Node> host(cases.size()), dos(cases.size());
    std::vector<DosJob> jobs;
    for (size_t i = 0; i < cases.size(); ++i) {
        cases[i].prepare(host[i]);
        cases[i].prepare(dos[i]);
        std::vector<std::string> args;
        if (!cases[i].args.empty()) args.push_back(cases[i].args);  // one word in every DOS row
        RunResult run = host[i].run(linuxUpresume, args);
        writeFile(host[i].path("OUT.TXT"), run.out);
        writeFile(host[i].path("RC.TXT"), std::to_string(run.exitCode) + "\r\n");
        std::vector<std::string> batch = dos[i].environmentBatch();
        for (const auto& line : dosCommand("D:\\UPRESUME.COM " + cases[i].args)) batch.push_back(line);
        jobs.push_back({dos[i].dir.path, batch, {cases[i].asNobody}});
        std::error_code none;
        jobs.back().dosBox.createsOverAFile = !std::filesystem::is_empty(dos[i].path("RESUME"), none) && !none;
    }
    ASSERT_TRUE(run(jobs));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        DosOutcome onDos = outcomeIn(dos[i].dir.path);
        DosOutcome onLinux = outcomeIn(host[i].dir.path);
        EXPECT_EQ(onDos.exitCode, onLinux.exitCode);
        EXPECT_EQ(onDos.out, onLinux.out);
        EXPECT_EQ(describeDifference(dosFilesBelow(dos[i].dir.path), dosFilesBelow(host[i].dir.path)), "");
    }
}

}  // namespace
