// The DOS programs on the rows the Linux build is held to, on every tier:
// the same files must come out, byte for byte, with the same standard
// output and exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "dostier.h"
#include "linedrop_support.h"
#include "noderows.h"

namespace {

const std::string linuxUpresume = UPRESUME_PATH;

std::string joined(const std::vector<std::string>& args) {
    std::string line;
    for (const auto& arg : args) line += " " + arg;
    return line;
}

DOS_TIER_SUITE(DosAgainstLinux, everyTier);

// linedrop's table, refusals and leftovers among its rows: the answer and
// the files of each, as the Linux build gives them.
TEST_P(DosAgainstLinux, LinedropGivesTheRowsOfTheTable) {
    std::vector<DropRow> rows = dropRows();
    keepRunnable(rows);
    std::vector<TempDir> dirs(rows.size());
    std::vector<DosJob> jobs;
    for (size_t i = 0; i < rows.size(); ++i) {
        writeFile(dirs[i].file("LIST.TXT"), rows[i].before);
        if (rows[i].prepare) rows[i].prepare(dirs[i].path);
        jobs.push_back({dirs[i].path, dosCommand("D:\\LINEDROP.COM" + joined(rows[i].args)), {rows[i].asNobody}});
    }
    ASSERT_TRUE(run(jobs));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        DosOutcome outcome = outcomeIn(dirs[i].path);
        EXPECT_EQ(outcome.exitCode, rows[i].exitCode);
        EXPECT_EQ(outcome.out, rows[i].out);
        EXPECT_EQ(describeDifference(dosFilesBelow(dirs[i].path), rows[i].after), "");
    }
}

// The rows of the table marked for the DOS tiers.
TEST_P(DosAgainstLinux, UpresumeMatchesTheLinuxBuild) {
    std::vector<NodeRow> cases;
    for (const NodeRow& row : nodeRows()) {
        // FreeDOS's shell sets no value of more than 255 characters.
        if (!row.dos || (row.longEnvironment && onFreeDos())) continue;
        if (row.imagesAndFreeDosOnly && !onFreeDos() && isDirectoryTier(GetParam())) continue;
        cases.push_back(row);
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
