// The DOS programs' start-up, on every CPU and DOS they may meet: the
// premises of the build, a critical error, a fault in the program's own
// code, too little memory, a CPU before the 386 (for the 386 images), a DOS
// before 3.1, Ctrl-Break on an 8086, and the 8086 route's probes.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "bytesagree.h"
#include "dosbox.h"
#include "dosboxx.h"
#include "dostier.h"
#include "linedrop_support.h"
#include "node.h"
#include "reports.h"

namespace {

// A start-up row: batch lines, then a command on a C: holding LIST.TXT.
// One that ends with 254 has refused to start and left LIST.TXT as it was;
// one that ends with 0 has run (linedrop has dropped the line "x").
struct StartRow {
    std::vector<std::string> before;
    std::string command;
    int exitCode;
    std::string out;
};

void expectStartOrRefusal(const std::vector<StartRow>& rows, const std::function<bool(std::vector<DosJob>&)>& run) {
    std::vector<TempDir> dirs(rows.size());
    std::vector<DosJob> jobs;
    for (size_t i = 0; i < dirs.size(); ++i) {
        writeFile(dirs[i].file("LIST.TXT"), "a\r\nx\r\n");
        std::vector<std::string> batch = rows[i].before;
        for (const auto& line : dosCommand(rows[i].command)) batch.push_back(line);
        jobs.push_back({dirs[i].path, batch});
    }
    ASSERT_TRUE(run(jobs));
    for (size_t i = 0; i < dirs.size(); ++i) {
        SCOPED_TRACE((rows[i].before.empty() ? "" : rows[i].before[0] + ": ") + rows[i].command);
        DosOutcome outcome = outcomeIn(dirs[i].path);
        EXPECT_EQ(outcome.exitCode, rows[i].exitCode);
        EXPECT_EQ(outcome.out, rows[i].out);
        EXPECT_EQ(readFile(dirs[i].file("LIST.TXT")), rows[i].exitCode == 0 ? "a\r\n" : "a\r\nx\r\n");
        EXPECT_FALSE(fileExists(dirs[i].file(temporaryName)));
    }
}

bool onDirectoryWith386Tools(const Tier& tier) { return isDirectoryTier(tier) && runs386Tools(tier); }
bool givesLittleMemory(const Tier& tier) { return tier.emulator != &dosBox; }
DOS_TIER_SUITE(DosProbes, onDirectoryWith386Tools);
DOS_TIER_SUITE(DosFaults, runs386Tools);
DOS_TIER_SUITE(DosLowMemory, givesLittleMemory);

TEST_P(DosProbes, PremisesOfTheBuildHold) {
    DosOutcome outcome = runAlone("D:\\PREMISES.COM");
    EXPECT_EQ(outcome.out, "PREMISES OK\r\n");
    EXPECT_EQ(outcome.exitCode, 0);
}

TEST_P(DosProbes, CriticalErrorFailsTheCallWithoutAsking) {
    DosOutcome outcome = runAlone("D:\\CRITICAL.COM");
    EXPECT_EQ(outcome.out, "File: NOFILE.XYZ\r\nRuntime error 002 at 0001:0001.\r\n");
    EXPECT_EQ(outcome.exitCode, 2);
}

// A fault in the program's own code (INT 0, INT 6) says so and ends with
// exit code 200, rather than hang or run on.
TEST_P(DosFaults, AFaultInTheProgramsOwnCodeEndsWith200) {
    const struct {
        const char* command;
        const char* message;
    } rows[] = {
        {"D:\\CRASH.COM DIVIDE", "\r\nInternal error: division by zero.\r\n"},
        {"D:\\CRASH.COM OPCODE", "\r\nInternal error: invalid instruction.\r\n"},
    };
    std::vector<TempDir> dirs(std::size(rows));
    std::vector<DosJob> jobs;
    for (size_t i = 0; i < dirs.size(); ++i) jobs.push_back({dirs[i].path, dosCommand(rows[i].command)});
    ASSERT_TRUE(run(jobs));
    for (size_t i = 0; i < dirs.size(); ++i) {
        DosOutcome outcome = outcomeIn(dirs[i].path);
        EXPECT_EQ(outcome.exitCode, 200) << rows[i].command;
        EXPECT_EQ(outcome.out, rows[i].message) << rows[i].command;
    }
}

// Given less than its 64 KiB segment (what a PC whose resident programs
// have taken the rest gives), a program says so and ends with 254 before it
// touches a file; given the whole segment it runs. LOWMEM.COM gives it only
// so many paragraphs, and ends with 252 when the program wrote past them:
// given a block that ends before the program's zeroed data does, the
// start-up must refuse before it clears any of it.
TEST_P(DosLowMemory, TooLittleMemoryStopsBothProgramsWith254) {
    auto lowMemory = [](unsigned paragraphs, const std::string& command) {
        return "D:\\LOWMEM.COM " + std::to_string(paragraphs) + " D:\\" + command;
    };
    // The paragraphs that end 32 bytes or more short of the program's .bss
    // end, where the image itself still fits.
    auto shortOfItsZeroedData = [&](const std::string& program) {
        const std::string elf = std::string(eightySixImages() ? DOS8086_PROGRAMS_DIR : DOS_PROGRAMS_DIR) + "/" + program + ".elf";
        std::map<std::string, unsigned> symbols;
        FILE* listing = popen(("nm " + elf).c_str(), "r");
        char line[256];
        while (listing != nullptr && fgets(line, sizeof line, listing) != nullptr) {
            char name[200];
            unsigned value;
            if (sscanf(line, "%x %*s %199s", &value, name) == 2) symbols[name] = value;
        }
        if (listing != nullptr) pclose(listing);
        unsigned paragraphs = symbols["bssEnd"] / 16 - 2;
        EXPECT_GT(paragraphs * 16, symbols["imageEnd"] + 32) << program << ": no block holds its image but not its .bss";
        return paragraphs;
    };
    const std::string refusal = "Not enough memory.\r\n";
    std::vector<StartRow> rows = {{{}, lowMemory(40 * 64, "LINEDROP.COM LIST.TXT x"), 254, refusal},
                                  {{}, lowMemory(40 * 64, "UPRESUME.COM NODE1.CFG"), 254, refusal},
                                  {{}, lowMemory(shortOfItsZeroedData("LINEDROP.COM"), "LINEDROP.COM LIST.TXT x"), 254, refusal},
                                  {{}, lowMemory(64 * 64, "LINEDROP.COM LIST.TXT x"), 0, ""}};
    // DOSBox-X loads a .COM image only with 256 bytes for the stack past it,
    // more than UPRESUME.COM's 8086 image leaves before its .bss ends.
    if (!onDosBoxX()) {
        rows.push_back({{}, lowMemory(shortOfItsZeroedData("UPRESUME.COM"), "UPRESUME.COM NODE1.CFG"), 254, refusal});
    }
    expectStartOrRefusal(rows, [&](std::vector<DosJob>& jobs) { return run(jobs); });
}

// The start-up on a CPU that really lacks the 386 (DOSBox-X at cputype
// 8086 and 286; DOSBox and QEMU run every 386 instruction whatever they are
// told): both programs say so and stop with 254 before they touch a file.
// On a 386 the same job runs.
TEST(DosBoxX, AnEightySixOrTwoEightySixStopsBothProgramsWith254) {
    std::string why;
    if (!dosBoxXAvailable(&why)) GTEST_SKIP() << why;
    DosPrograms programs{{"LINEDROP.COM", "UPRESUME.COM"}};
    struct Row {
        const char* cputype;
        const char* command;
        int exitCode;
        std::string out;
    } rows[] = {
        {"8086", "D:\\LINEDROP.COM LIST.TXT x", 254, "This program needs an 80386 or later.\r\n"},
        {"8086", "D:\\UPRESUME.COM NODE1.CFG", 254, "This program needs an 80386 or later.\r\n"},
        {"286", "D:\\UPRESUME.COM NODE1.CFG", 254, "This program needs an 80386 or later.\r\n"},
        {"386", "D:\\LINEDROP.COM LIST.TXT x", 0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.cputype) + " " + row.command);
        TempDir dir;
        writeFile(dir.file("LIST.TXT"), "a\r\nx\r\n");
        std::vector<DosJob> jobs = {{dir.path, dosCommand(row.command)}};
        ASSERT_TRUE(runInDosBoxX(jobs, programs.dir.path, row.cputype));
        DosOutcome outcome = outcomeIn(dir.path);
        EXPECT_EQ(outcome.exitCode, row.exitCode);
        EXPECT_EQ(outcome.out, row.out);
        EXPECT_EQ(readFile(dir.file("LIST.TXT")), row.exitCode == 0 ? "a\r\n" : "a\r\nx\r\n");
    }
}

// The 8086 route's probes, plain 8086 code: PROBE.COM, upresume's entry
// parsing compiled for the MSP430 and translated, and ARITH.COM, the
// arithmetic mspabi.S's helpers do, must write what the same probes built
// for the host write; BYTES.COM checks the byte routines in 8086 assembly
// against plain loops. In DOSBox, and on DOSBox-X's 8086, which has no
// instruction an 8086 lacks.
void expectTheProbesWriteWhatTheyShould(const std::function<bool(std::vector<DosJob>&, const std::string&)>& run) {
    TempDir programs, probe, arith, bytes;
    for (const std::string name : {"PROBE.COM", "ARITH.COM", "BYTES.COM"}) {
        writeFile(programs.file(name), readFile(std::string(DOS8086_PROGRAMS_DIR) + "/" + name));
    }
    std::vector<DosJob> jobs = {{probe.path, dosCommand("D:\\PROBE.COM")}, {arith.path, dosCommand("D:\\ARITH.COM")},
                                {bytes.path, dosCommand("D:\\BYTES.COM")}};
    ASSERT_TRUE(run(jobs, programs.path));
    for (const auto& [dir, host] : {std::make_pair(&probe, ENTRYPROBE_HOST_PATH), std::make_pair(&arith, ARITHPROBE_HOST_PATH)}) {
        SCOPED_TRACE(host);
        RunResult onHost = runProgram(host, {}, dir->path);
        ASSERT_EQ(onHost.exitCode, 0);
        DosOutcome outcome = outcomeIn(dir->path);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.out, onHost.out);
    }
    EXPECT_NE(runProgram(ENTRYPROBE_HOST_PATH, {}, probe.path).out.find("C:\\UP\\GAME.ZIP|0000B5C4"), std::string::npos);
    EXPECT_EQ(outcomeIn(bytes.path).out, "BYTES OK\r\n");
}

TEST(DosBox, TheEightySixProbesWriteWhatTheyShould) {
    if (!dosBoxAvailable()) GTEST_SKIP() << "dosbox is not installed";
    expectTheProbesWriteWhatTheyShould(runInDosBox);
}

TEST(DosBoxX, TheEightySixProbesOnAnEightySixWriteWhatTheyShould) {
    std::string why;
    if (!dosBoxXAvailable(&why)) GTEST_SKIP() << why;
    expectTheProbesWriteWhatTheyShould(
        [](std::vector<DosJob>& jobs, const std::string& folder) { return runInDosBoxX(jobs, folder, "8086"); });
}

// Ctrl-Break typed on DOSBox-X's 8086 while the 8086 UPRESUME.COM copies a
// large upload: the copy and its record are completed, "^C" shows under
// the banner, and the run ends with 255. (DOSBox's
// own DOS acts on no Ctrl-Break or Ctrl-C during file calls, so linedrop's
// and Ctrl-C's rows are FreeDOS's: FreeDos.CtrlBreakAndCtrlC...)
TEST(DosBoxX, CtrlBreakDuringACopyOnAnEightySix) {
    std::string why;
    if (!dosBoxXAvailable(&why)) GTEST_SKIP() << why;
    DosPrograms programs{{"UPRESUME.COM", "SCREEN.COM"}, DOS8086_PROGRAMS_DIR};
    const size_t size = 24 << 20;
    Node node;
    node.log({dszEntry('E', static_cast<long>(size), node.upload("A.ZIP", size))});
    DosJob job{node.dir.path, node.environmentBatch()};
    for (const auto& line : dosCommand("D:\\UPRESUME.COM NODE1.CFG")) job.batch.push_back(line);
    job.batch.push_back("D:\\SCREEN.COM");
    job.dosBoxX.typedKeys = "RESUME/A.ZIP,0,ctrl-pause";  // once the copy has begun
    job.dosBoxX.cycles = "fixed 1000";  // a copy that lasts a while: a few times an XT's speed
    std::vector<DosJob> jobs = {job};
    ASSERT_TRUE(runInDosBoxX(jobs, programs.dir.path, "8086"));
    DosOutcome outcome = outcomeIn(node.dir.path);
    EXPECT_EQ(outcome.exitCode, 255);
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(bytesAgree(node.get("RESUME/A.ZIP"), partialBytes(size)));
    EXPECT_EQ(node.get("PCB/RESCUE.LOG"), Node::record("A.ZIP", size));
    expectBreakShownAfterBanner(node.get("SCREEN.BIN"));
}

// Both programs need DOS 3.1 (create new file, region locks, TRUENAME):
// under an older DOS they say so and end with 254 before they touch a
// file; DOS 3.1 itself runs them. DOSBox can report any version. Both
// builds' start-ups, each its own.
TEST(DosVersion, BelowThreeOneTheProgramsStopWith254) {
    if (!dosBoxAvailable()) GTEST_SKIP() << "dosbox is not installed";
    for (const char* build : {DOS_PROGRAMS_DIR, DOS8086_PROGRAMS_DIR}) {
        SCOPED_TRACE(build);
        DosPrograms programs{{"LINEDROP.COM", "UPRESUME.COM"}, build};
        const std::string needsThreeOne = "This program needs DOS 3.1 or later.\r\n";
        // 3.10 is the first that runs: its minor version is 10, not 1.
        expectStartOrRefusal({{{"ver set 2 11"}, "D:\\LINEDROP.COM LIST.TXT x", 254, needsThreeOne},
                              {{"ver set 3 0"}, "D:\\UPRESUME.COM NODE1.CFG", 254, needsThreeOne},
                              {{"ver set 3 9"}, "D:\\LINEDROP.COM LIST.TXT x", 254, needsThreeOne},
                              {{"ver set 3 9"}, "D:\\UPRESUME.COM NODE1.CFG", 254, needsThreeOne},
                              {{"ver set 3 10"}, "D:\\LINEDROP.COM LIST.TXT x", 0, ""},
                              {{"ver set 3 10"}, "D:\\UPRESUME.COM NODE1.CFG", 2, report(2, upresumeStep::openConfig, "NODE1.CFG")}},
                             [&](std::vector<DosJob>& jobs) { return runInDosBox(jobs, programs.dir.path); });
    }
}

}  // namespace
