// The DOS programs inside DOSBox and on FreeDOS under QEMU, against the
// Linux build on the same rows: the same files must come out, byte for
// byte, with the same standard output and exit codes. What only a real
// kernel shows (device errors, a full disk, Ctrl-C) is in freedos_test.cpp.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>

#include "../../common/filelock.h"
#include "bytesagree.h"
#include "dosbox.h"
#include "dosboxx.h"
#include "freedos.h"
#include "linedrop_support.h"
#include "locklog.h"
#include "namebytes.h"
#include "noderows.h"
#include "reports.h"

namespace {

const std::string linuxLinedrop = LINEDROP_PATH;
const std::string linuxUpresume = UPRESUME_PATH;

std::string joined(const std::vector<std::string>& args) {
    std::string line;
    for (const auto& arg : args) line += " " + arg;
    return line;
}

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

// The three emulators in one shape: a name, whether it is here (and why
// not), and a run of jobs whose result carries each failed job's account.
struct Emulator {
    const char* name;
    bool (*available)(std::string* why);
    testing::AssertionResult (*run)(std::vector<DosJob>& jobs, const std::string& programFolder);
};
bool dosBoxHere(std::string* why) {
    *why = "dosbox is not installed";
    return dosBoxAvailable();
}
bool freeDosHere(std::string* why) { return !freeDosFloppy(why).empty(); }
testing::AssertionResult runOnFreeDos(std::vector<DosJob>& jobs, const std::string& programFolder) {
    std::vector<FreeDosJob> freeDosJobs;
    for (const auto& job : jobs) freeDosJobs.push_back({job, {}, {}});
    return runInFreeDos(freeDosJobs, programFolder);
}
testing::AssertionResult runOnDosBoxX8086(std::vector<DosJob>& jobs, const std::string& programFolder) {
    return runInDosBoxX(jobs, programFolder, "8086");
}
const Emulator dosBox = {"DOSBox", dosBoxHere, runInDosBox};
const Emulator freeDos = {"FreeDOS", freeDosHere, runOnFreeDos};
const Emulator dosBoxX8086 = {"DOSBox-X on an 8086", dosBoxXAvailable, runOnDosBoxX8086};

// Where a row runs: the 386 images in DOSBox and on FreeDOS, the 8086
// images there too, and the 8086 images on DOSBox-X's 8086, a CPU that
// really has nothing of the 386; and both builds' images in DOSBox on C:
// as a disk image (a floppy, a hard disk), which DOSBox's own FAT code
// reads and writes, where a mounted directory is the host's.
struct Tier {
    const char* name;
    const Emulator* emulator;
    bool eightySixImages;
    DosDrive drive;
};
const Tier tiers[] = {
    {"DOSBox", &dosBox, false, DosDrive::hostDirectory},
    {"FreeDOS", &freeDos, false, DosDrive::hostDirectory},
    {"DOSBox_8086images", &dosBox, true, DosDrive::hostDirectory},
    {"FreeDOS_8086images", &freeDos, true, DosDrive::hostDirectory},
    {"DOSBoxX_8086cpu", &dosBoxX8086, true, DosDrive::hostDirectory},
    {"DOSBoxFloppyImage", &dosBox, false, DosDrive::floppyImage},
    {"DOSBoxHardDiskImage", &dosBox, false, DosDrive::hardDiskImage},
    {"DOSBoxFloppyImage_8086images", &dosBox, true, DosDrive::floppyImage},
    {"DOSBoxHardDiskImage_8086images", &dosBox, true, DosDrive::hardDiskImage},
};
void PrintTo(const Tier& tier, std::ostream* out) { *out << tier.name; }

class Dos : public testing::TestWithParam<Tier> {
  protected:
    void SetUp() override {
        std::string why;
        if (!GetParam().emulator->available(&why)) GTEST_SKIP() << why;
        if (onImage() && system("command -v mcopy fsck.fat > /dev/null 2>&1") != 0) {
            GTEST_SKIP() << "mtools or dosfstools is not installed";
        }
        if (!eightySixImages()) return;
        // The 8086 images in place of the 386 ones; on the 8086 CPU the test
        // tools that have an 8086 build too.
        std::vector<std::string> eightySix = {"LINEDROP.COM", "UPRESUME.COM"};
        if (onDosBoxX()) eightySix.insert(eightySix.end(), {"SCREEN.COM", "NAMES.COM"});
        for (const auto& name : eightySix) {
            writeFile(programs.dir.file(name), readFile(std::string(DOS8086_PROGRAMS_DIR) + "/" + name));
        }
    }
    bool eightySixImages() const { return GetParam().eightySixImages; }
    DosDrive drive() const { return GetParam().drive; }
    bool onImage() const { return drive() != DosDrive::hostDirectory; }
    bool onFreeDos() const { return GetParam().emulator == &freeDos; }
    bool onDosBox() const { return GetParam().emulator == &dosBox; }
    bool onDosBoxX() const { return GetParam().emulator == &dosBoxX8086; }

    // Leaves out the cases this tier cannot run: those where DOSBox (or
    // DOSBox-X) answers otherwise than DOS, and those that need DOSBox run
    // as nobody when the tests do not run as root (setpriv needs root) or
    // DOSBox-X (its files have no owner), each named.
    template <typename Case>
    void keepRunnable(std::vector<Case>& cases) {
        auto runnable = [&](const Case& c) {
            if (onFreeDos()) return true;
            if (c.realKernelOnly) return false;
            if (c.asNobody && onImage()) {
                std::cout << "[ SKIPPED ROW ] " << c.name << ": DOSBox keeps no read-only mark on an image\n";
                return false;
            }
            if (c.asNobody && (onDosBoxX() || geteuid() != 0)) {
                std::cout << "[ SKIPPED ROW ] " << c.name << ": it runs DOSBox as nobody\n";
                return false;
            }
            return true;
        };
        cases.erase(std::remove_if(cases.begin(), cases.end(), [&](const Case& c) { return !runnable(c); }), cases.end());
    }
    DosPrograms programs{{"LINEDROP.COM", "UPRESUME.COM", "SCREEN.COM", "PREMISES.COM", "CRITICAL.COM", "NAMES.COM",
                          "CRASH.COM", "LOCKS.COM", "LOWMEM.COM"}};

    testing::AssertionResult run(std::vector<DosJob>& jobs) {
        for (auto& job : jobs) job.dosBox.drive = drive();
        return GetParam().emulator->run(jobs, programs.dir.path);
    }

    // Runs one command in an empty C:.
    DosOutcome runAlone(const std::string& command) {
        TempDir dir;
        std::vector<DosJob> jobs = {{dir.path, dosCommand(command)}};
        EXPECT_TRUE(run(jobs));
        return outcomeIn(dir.path);
    }
};

INSTANTIATE_TEST_SUITE_P(, Dos, testing::ValuesIn(tiers),
                         [](const testing::TestParamInfo<Tier>& info) { return std::string(info.param.name); });

TEST_P(Dos, PremisesOfTheBuildHold) {
    if (onImage()) GTEST_SKIP() << "it writes no file that matters: the image tiers run the rows that do";
    if (onDosBoxX()) GTEST_SKIP() << "its test tool has inline 386 code: no 8086 build";
    DosOutcome outcome = runAlone("D:\\PREMISES.COM");
    EXPECT_EQ(outcome.out, "PREMISES OK\r\n");
    EXPECT_EQ(outcome.exitCode, 0);
}

TEST_P(Dos, CriticalErrorFailsTheCallWithoutAsking) {
    if (onImage()) GTEST_SKIP() << "it writes no file that matters: the image tiers run the rows that do";
    if (onDosBoxX()) GTEST_SKIP() << "its test tool has inline 386 code: no 8086 build";
    DosOutcome outcome = runAlone("D:\\CRITICAL.COM");
    EXPECT_EQ(outcome.out, "Runtime error 002 at 0001:0001.\r\n");
    EXPECT_EQ(outcome.exitCode, 2);
}

// The lock path of the DOS build, under LOCKS.COM, a stand-in for SHARE:
// the byte locked is 7FFFFFFFh (CX:DX) for one byte (SI:DI), a lock held
// elsewhere is tried again, and past the bound ends with 33; on every way
// out every lock is given back before its handle is closed, and none is
// held when the program ends.
TEST_P(Dos, TheLockPathUnderAShareStandIn) {
    Node heldPastTheBound;  // the report, as the Linux build gives it for a lock held a minute
    heldPastTheBound.log({heldPastTheBound.broken("A.ZIP", 900)});
    const std::string boundReport =
        heldPastTheBound.run(UPRESUME_FAULTS_PATH, {"NODE1.CFG"}, "lock:" + std::to_string(lockAttempts) + ":held").out;
    ASSERT_EQ(boundReport.substr(0, 26), "Runtime error 033 at 000A:");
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
         [](Node& n) { n.put(temporaryName, temporaryFor("z\r\n", "B.TXT")); }, 80,
         "KRV_COOL.TMP holds the kept lines of B.TXT\r\n" + report(80, linedropStep::refuseALeftover), 1},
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

// A fault in the program's own code (INT 0, INT 6) says so and ends with
// exit code 200, rather than hang or run on.
TEST_P(Dos, AFaultInTheProgramsOwnCodeEndsWith200) {
    if (onDosBoxX()) GTEST_SKIP() << "its test tool has inline 386 code: no 8086 build";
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
TEST_P(Dos, TooLittleMemoryStopsBothProgramsWith254) {
    if (onDosBox()) GTEST_SKIP() << "DOSBox gives a .COM program its whole segment, whatever memory is free";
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

TEST_P(Dos, LinedropMatchesTheLinuxBuild) {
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
                              {{"ver set 3 10"}, "D:\\UPRESUME.COM NODE1.CFG", 2, report(2, upresumeStep::openConfig)}},
                             [&](std::vector<DosJob>& jobs) { return runInDosBox(jobs, programs.dir.path); });
    }
}

// Two DOSBox instances, two nodes of a board, run linedrop in one shared
// directory on different files, over and over: each run ends with 0 and
// its file rewritten, or stops with a report and its file as it was, and
// no run leaves a file behind. DOSBox has no locks, and its "create only
// if none exists" is a question, then a create: only the files themselves
// keep the runs apart. DOSBOX_SHARED_ROUNDS=200 runs longer.
TEST(DosBox, TwoInstancesRunningLinedropInOneDirectoryLoseNothing) {
    if (!dosBoxAvailable()) GTEST_SKIP() << "dosbox is not installed";
    DosPrograms programs{{"LINEDROP.COM"}, DOS8086_PROGRAMS_DIR};
    TempDir shared;
    std::map<std::string, std::string> before;
    for (const char* name : {"A", "B"}) {
        std::string list;
        for (int i = 0; list.size() < 60 * 1024; ++i) {
            list += std::string(name) + std::to_string(i) + ".ZIP  " + std::string(i % 50, 'd') + (i % 8 ? "" : " NUKED") + "\r\n";
        }
        before[name] = list;
        writeFile(shared.file(std::string(name) + ".ORG"), list);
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

// The reports that the manual's TROUBLESHOOTING table names, each as
// "NNN at KKKK:CCCC" with the program whose part of the table it stands in
// ("002 or 005 at ..." is two); CCCC is "...." where the row gives no
// count (how far a run has come then depends on its files).
using TableReports = std::vector<std::pair<std::string, std::string>>;
TableReports troubleshootingReports(const std::string& manual) {
    size_t start = manual.find("\r\nTROUBLESHOOTING\r\n");
    size_t end = manual.find("\r\n  Both programs:");
    TableReports reports;
    if (start == std::string::npos || end == std::string::npos) return reports;
    const std::regex row("    ([0-9]{3})(?: or ([0-9]{3}))? at ([0-9A-F]{4}:(?:[0-9A-F]{4}|\\.{4})) .*");
    std::string program;
    std::istringstream lines(manual.substr(start, end - start));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("  UPRESUME ", 0) == 0) program = "UPRESUME";
        if (line.rfind("  LINEDROP ", 0) == 0) program = "LINEDROP";
        std::smatch match;
        if (!std::regex_match(line, match, row)) continue;
        for (int number : {1, 2}) {
            if (match[number].matched) reports.push_back({program, match[number].str() + " at " + match[3].str()});
        }
    }
    return reports;
}

// Those of the release's manual, either the rows with a count or those without.
TableReports troubleshootingReportsOfTheRelease(bool withACount) {
    TempDir unpacked;
    EXPECT_EQ(system(("unzip -q " RELEASE_ZIP " UPRESUME.DOC -d " + unpacked.path).c_str()), 0);
    TableReports reports = troubleshootingReports(readFile(unpacked.file("UPRESUME.DOC")));
    auto other = [&](const auto& row) { return (row.second.find("....") == std::string::npos) != withACount; };
    reports.erase(std::remove_if(reports.begin(), reports.end(), other), reports.end());
    return reports;
}

// The rows of the TROUBLESHOOTING table without a count: the kind of file
// operation each names is the one the program reports, and each report
// of these causes stands in the table. The programs' own code decides the
// kind, the same on every build: the Linux build makes each cause with its
// fault seam (a lock held past the minute, a disk that fills, a
// KRV_hhhh.TMP that another run made a moment before).
TEST(Manual, TheTroubleshootingRowsWithoutACountNameTheOperationReported) {
    struct Cause {
        const char* name;
        const char* program;
        std::string fault;
    };
    const std::string heldPastTheBound = "lock:" + std::to_string(lockAttempts) + ":held";
    const Cause causes[] = {
        {"the record file held past the bound", "UPRESUME", heldPastTheBound},
        {"a full disk under the copy", "UPRESUME", "write:1:short"},
        {"the file held past the bound", "LINEDROP", heldPastTheBound},
        {"KRV_hhhh.TMP made by another run", "LINEDROP", "create:1:80"},
        {"a full disk under the kept lines", "LINEDROP", "write:1:short"},
    };
    TableReports made;
    for (const Cause& cause : causes) {
        SCOPED_TRACE(cause.name);
        Node node;
        node.log({node.broken("A.ZIP", 900)});
        node.put("LIST.TXT", "a\r\nx\r\n");
        const bool upresume = std::string(cause.program) == "UPRESUME";
        RunResult result = upresume ? node.run(UPRESUME_FAULTS_PATH, {"NODE1.CFG"}, cause.fault)
                                    : node.run(LINEDROP_FAULTS_PATH, {"LIST.TXT", "x"}, cause.fault);
        std::smatch report;
        ASSERT_TRUE(std::regex_search(result.out, report, std::regex("Runtime error ([0-9]{3} at [0-9A-F]{4}:)"))) << result.out;
        made.push_back({cause.program, report[1].str() + "...."});
    }
    TableReports inTheTable = troubleshootingReportsOfTheRelease(false);
    ASSERT_FALSE(inTheTable.empty()) << "no rows without a count in the TROUBLESHOOTING table";
    std::sort(made.begin(), made.end());
    std::sort(inTheTable.begin(), inTheTable.end());
    EXPECT_EQ(made, inTheTable);
}

// Every report of the manual's TROUBLESHOOTING table, made on DOS as the
// row's cause says, is the report the program really gives; and every
// report here stands in the table. A node like the sample's for UPRESUME
// (one finished upload, then a broken one), a small LIST.TXT for LINEDROP.
TEST_P(Dos, TheTroubleshootingTableGivesTheRealReports) {
    if (!eightySixImages() || onImage() || onDosBoxX()) {
        GTEST_SKIP() << "the manual goes with the release's 8086 images: DOSBox and FreeDOS run this row";
    }
    struct TableCase {
        std::string name;
        std::string program;
        std::string report;  // as the table gives it
        std::function<void(Node&)> prepare;
        std::string args = "NODE1.CFG";
        std::string onDosBox = "";  // where DOSBox answers otherwise, as the table says
        bool asNobody = false;      // a read-only file: DOSBox runs as nobody
        bool realKernelOnly = false;
    };
    auto sample = [](Node& n) { n.log({n.broken("DONE.ZIP", 4000, -1, 'Z'), n.broken("GAME.ZIP", 900)}); };
    auto list = [](Node& n) { n.put("LIST.TXT", "a\r\nx\r\n"); };
    std::vector<TableCase> cases = {
        {"no config file", "UPRESUME", reportText(2, upresumeStep::openConfig), sample, "NOSUCH.CFG"},
        {"no hand-off file", "UPRESUME", reportText(2, upresumeStep::openHandoff),
         [&](Node& n) { sample(n); std::remove(n.path("PCB/CONFKRV.1").c_str()); }},
        {"no PCBOARD.SYS", "UPRESUME", reportText(2, upresumeStep::openPcboardSys),
         [&](Node& n) { sample(n); std::remove(n.path("PCB/PCBOARD.SYS").c_str()); }},
        {"a read-only PCBOARD.SYS", "UPRESUME", reportText(5, upresumeStep::openPcboardSys),
         [&](Node& n) { sample(n); n.readOnly("PCB/PCBOARD.SYS"); }, "NODE1.CFG", "", true},
        {"a short PCBOARD.SYS", "UPRESUME", reportText(100, upresumeStep::readCallerName),
         [&](Node& n) { sample(n); n.put("PCB/PCBOARD.SYS", pcboardSys("JOHN DOE                 ", 100)); }},
        {"a read-only partial upload", "UPRESUME", reportText(5, upresumeStep::openPartial),
         [&](Node& n) { sample(n); n.readOnly("UP/GAME.ZIP"); }, "NODE1.CFG", "", true},
        {"no resume directory", "UPRESUME", reportText(3, upresumeStep::createCopy),
         [&](Node& n) { sample(n); rmdir(n.path("RESUME").c_str()); }},
        {"a read-only file in the resume directory", "UPRESUME", reportText(5, upresumeStep::createCopy),
         [&](Node& n) { sample(n); n.put("RESUME/GAME.ZIP", "old"); n.readOnly("RESUME/GAME.ZIP"); }, "NODE1.CFG",
         reportText(2, upresumeStep::createCopy), true},
        {"no directory for the record file", "UPRESUME", reportText(3, upresumeStep::createRecordFile),
         [&](Node& n) { sample(n); n.configure("C:\\RESUME\\", "C:\\NOSUCH\\RESCUE.LOG"); }},
        {"a read-only record file", "UPRESUME", reportText(5, upresumeStep::openRecordFile),
         [&](Node& n) { sample(n); n.put("PCB/RESCUE.LOG", "EARLIER\r\n"); n.readOnly("PCB/RESCUE.LOG"); },
         "NODE1.CFG", "", true},
        {"no file to rewrite", "LINEDROP", reportText(2, linedropStep::openTarget), list, "NOSUCH.TXT x"},
        {"a device", "LINEDROP", reportText(5, linedropStep::testTargetForADevice), list, "NUL x"},
        {"KRV_COOL.TMP named", "LINEDROP", reportText(5, linedropStep::refuseATemporaryName),
         [&](Node& n) { n.put("KRV_COOL.TMP", "a\r\n"); }, "KRV_COOL.TMP x"},
        {"another file's kept lines", "LINEDROP", reportText(80, linedropStep::refuseALeftover),
         [&](Node& n) { list(n); n.put("KRV_COOL.TMP", temporaryFor("b\r\n", "B.TXT")); }, "LIST.TXT x"},
        {"a read-only file", "LINEDROP", reportText(5, linedropStep::openTargetToRewrite),
         [&](Node& n) { list(n); n.readOnly("LIST.TXT"); }, "LIST.TXT x", "", true},
    };
    const TableReports inTheTable = troubleshootingReportsOfTheRelease(true);
    ASSERT_FALSE(inTheTable.empty()) << "no reports found in the TROUBLESHOOTING table";
    for (const auto& [program, report] : inTheTable) {
        bool made = std::any_of(cases.begin(), cases.end(),
                                [&](const TableCase& c) { return c.program == program && c.report == report; });
        EXPECT_TRUE(made) << program << " " << report << ": a row of the table no case here makes";
    }
    for (const auto& c : cases) {
        bool listed = std::find(inTheTable.begin(), inTheTable.end(), std::make_pair(c.program, c.report)) != inTheTable.end();
        EXPECT_TRUE(listed) << c.program << " " << c.report << " (" << c.name << ") is not in the table";
    }
    keepRunnable(cases);
    std::vector<Node> nodes(cases.size());
    std::vector<DosJob> jobs;
    for (size_t i = 0; i < cases.size(); ++i) {
        cases[i].prepare(nodes[i]);
        std::vector<std::string> batch = nodes[i].environmentBatch();
        for (const auto& line : dosCommand("D:\\" + cases[i].program + ".COM " + cases[i].args)) batch.push_back(line);
        jobs.push_back({nodes[i].dir.path, batch, {cases[i].asNobody}});
    }
    ASSERT_TRUE(run(jobs));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string& report = onDosBox() && !cases[i].onDosBox.empty() ? cases[i].onDosBox : cases[i].report;
        DosOutcome outcome = outcomeIn(nodes[i].dir.path);
        const std::string line = "Runtime error " + report + ".\r\n";
        EXPECT_TRUE(outcome.out.size() >= line.size() && outcome.out.compare(outcome.out.size() - line.size(), line.size(), line) == 0)
            << outcome.out;
        EXPECT_EQ(outcome.exitCode, std::stoi(report.substr(0, 3)));
    }
}

// The rows of the table marked for the DOS tiers.
TEST_P(Dos, UpresumeMatchesTheLinuxBuild) {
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

// What a drive that never cuts a file short (DOSBox's image drives ignore
// the 0-byte write that cuts one) and a full disk there leave: a record over
// a Ctrl-Z whose old tail is longer than the record, a full disk under a
// copy, under a record (whose half the drive cannot take back: the next
// record still starts on a line of its own) and under linedrop's
// temporary file. Every run reports what stopped it, or leaves the text a
// drive that cuts would leave.
TEST_P(Dos, ImageDrivesThatCannotCutAndFullOnesLoseNothing) {
    if (!onImage()) GTEST_SKIP() << "a mounted directory cuts files, and FreeDOS's own rows fill real disks";
    const std::string oldTail = "OLD\r\n\x1a" + std::string(120, 'j');
    const std::string nearlyFullRecords = std::string(4096 - 12, 'r') + "\r\n";  // 10 bytes left in its cluster
    std::string list;
    for (int i = 0; i < 2000; ++i) list += "FILE" + std::to_string(i) + ".ZIP  " + std::string(i % 40, 'd') + (i % 9 ? "" : " OLD") + "\r\n";
    struct Row {
        const char* name;
        std::function<void(Node&, DosJob&)> prepare;  // the batch's last line is the run on a full C:
        std::function<void(Node&)> check;
        std::vector<std::string> then = {};  // batch lines once C: has room again
    } rows[] = {
        {"a record over a Ctrl-Z with a longer tail",
         [&](Node& n, DosJob&) {
             n.log({n.broken("A.ZIP", 900)});
             n.put("PCB/RESCUE.LOG", oldTail);
         },
         [&](Node& n) {
             EXPECT_EQ(outcomeIn(n.dir.path).exitCode, 0);
             EXPECT_EQ(textOf(n.get("PCB/RESCUE.LOG")), "OLD\r\n" + Node::record("A.ZIP", 900));
             EXPECT_TRUE(bytesAgree(n.get("RESUME/A.ZIP"), partialBytes(900)));
         }},
        {"a full disk under the copy",
         [](Node& n, DosJob& job) {
             n.log({n.broken("A.ZIP", 70000)});
             job.dosBox.imageFreeBytes = 20 * 1024;
         },
         [](Node& n) {
             DosOutcome outcome = outcomeIn(n.dir.path);
             EXPECT_EQ(outcome.exitCode, 101);
             EXPECT_EQ(outcome.out.substr(0, 26), "Runtime error 101 at 0004:");
             EXPECT_FALSE(n.has("RESUME/A.ZIP"));
             EXPECT_FALSE(n.has("PCB/RESCUE.LOG"));
             EXPECT_TRUE(bytesAgree(n.get("UP/A.ZIP"), partialBytes(70000)));
         }},
        {"a full disk under a record, then room for the next",
         [&](Node& n, DosJob& job) {
             // No copy: the record is the only write. The hand-off file,
             // deleted when it has been read, would free a cluster of C:.
             n.configure("C:\\UP\\", "C:\\PCB\\RESCUE.LOG", "E:\\");
             n.log({n.broken("A.ZIP", 900)});
             n.put("PCB/RESCUE.LOG", nearlyFullRecords);
             job.dosBox.imageFreeBytes = 0;
             job.batch.insert(job.batch.end() - 1, "echo HANDOFF 1> E:\\CONFKRV.1");
         },
         [&](Node& n) {
             EXPECT_EQ(n.get("FULL.RC"), "101\r\n"); 
             EXPECT_EQ(n.get("FULL.OUT").substr(0, 26), "Runtime error 101 at 0004:");
             EXPECT_EQ(n.get("NEXT.RC"), "0\r\n");
             const std::string records = n.get("PCB/RESCUE.LOG"), first = Node::record("A.ZIP", 900);
             const std::string next = Node::record("A.ZIP", 900, "HANDOFF 2");
             ASSERT_GE(records.size(), nearlyFullRecords.size() + next.size());
             EXPECT_EQ(records.substr(0, nearlyFullRecords.size()), nearlyFullRecords);
             EXPECT_EQ(records.substr(records.size() - next.size()), next);
             // Between them, what the full disk took of the first record
             // and a line end, or nothing where the drive took it back.
             std::string half = records.substr(nearlyFullRecords.size(), records.size() - nearlyFullRecords.size() - next.size());
             if (!half.empty()) {
                 ASSERT_GE(half.size(), 3u);
                 EXPECT_EQ(half.substr(half.size() - 2), "\r\n");
                 EXPECT_EQ(first.substr(0, half.size() - 2), half.substr(0, half.size() - 2));
             }
         },
         {"E:", "ren OUT.TXT FULL.OUT", "ren RC.TXT FULL.RC", "C:", "echo HANDOFF 2> E:\\CONFKRV.1",
          "D:\\UPRESUME.COM NODE1.CFG > NUL", "call D:\\RC.BAT", "ren RC.TXT NEXT.RC"}},
        {"a full disk under linedrop's temporary file",
         [&](Node& n, DosJob& job) {
             n.put("LIST.TXT", list);
             job.dosBox.imageFreeBytes = 8 * 1024;
             job.batch.back() = "D:\\LINEDROP.COM LIST.TXT OLD";
         },
         [&](Node& n) {
             DosOutcome outcome = outcomeIn(n.dir.path);
             EXPECT_EQ(outcome.exitCode, 101);
             EXPECT_EQ(outcome.out.substr(0, 26), "Runtime error 101 at 0004:");
             EXPECT_TRUE(bytesAgree(n.get("LIST.TXT"), list));
         }},
    };
    std::vector<Node> nodes(std::size(rows));
    std::vector<DosJob> jobs;
    for (size_t i = 0; i < nodes.size(); ++i) {
        DosJob job{nodes[i].dir.path, nodes[i].environmentBatch()};
        job.batch.push_back("D:\\UPRESUME.COM NODE1.CFG");
        rows[i].prepare(nodes[i], job);
        // The report and exit code of the run go to E: while C: may be
        // full; then C: gets room for the rest of the batch.
        job.batch.back() += " > E:\\OUT.TXT";
        job.batch.insert(job.batch.end(), {"E:", "call D:\\RC.BAT", "C:", "if exist C:\\FILLER.DAT del C:\\FILLER.DAT"});
        for (const auto& line : rows[i].then) job.batch.push_back(line);
        jobs.push_back(job);
    }
    ASSERT_TRUE(run(jobs));
    for (size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        rows[i].check(nodes[i]);
    }
}

// A name's bytes, as on Linux: every byte a DOS name may hold makes an
// ordinary upload (one run with an entry for each; NAMES.COM makes the
// files through DOS and lists the copies it does not find), every byte none
// may hold is path not found (a run each). DOSBox refuses the bytes 128 to
// 255 in names of its host directories with 3, as no DOS does: there only
// the punctuation is an upload.
TEST_P(Dos, EveryByteOfANameWorksOrIsPathNotFound) {
    if (onImage()) GTEST_SKIP() << "mtools would have to carry every byte of a name: the directory tiers run it";
    Node node;
    node.upload("A.ZIP", 900);
    node.put("HANDOFF.TXT", node.get("PCB/CONFKRV.1"));
    std::vector<std::string> names, entries, records;
    for (char c : allowedNameBytes()) {
        if (!onFreeDos() && (c & 0x80) != 0) continue;
        names.push_back(std::string("A") + c + ".ZIP");
        entries.push_back(dszEntry('E', 900, "C:\\UP\\" + names.back()));
        records.push_back(Node::record(names.back(), 900));
    }
    std::string list;
    for (const auto& name : names) list += name + "\r\n";
    node.put("NAMES.TXT", list);
    node.log(entries);
    std::vector<std::string> batch = node.environmentBatch();
    batch.push_back("D:\\NAMES.COM MAKE C:\\UP\\A.ZIP C:\\UP\\");
    for (const auto& line : dosCommand("D:\\UPRESUME.COM NODE1.CFG")) batch.push_back(line);
    batch.push_back("ren RC.TXT ALLOWED.RC");
    batch.push_back("D:\\NAMES.COM FIND C:\\RESUME\\ > MISSING.TXT");
    const std::vector<char> forbidden = forbiddenNameBytes();
    for (size_t i = 0; i < forbidden.size(); ++i) {
        std::string log = "F" + std::to_string(i) + ".LOG";
        node.put("PCB/" + log, "E 900 C:\\UP\\A" + std::string(1, forbidden[i]) + ".ZIP 1\r\n" +
                                   dszEntry('E', 900, "C:\\UP\\A.ZIP") + "\r\n");
        // Exit code 3 and no other marks the run (RC.BAT's 255 tests would
        // take FreeDOS seconds a run).
        std::string run = "F" + std::to_string(i);
        for (const std::string& line : {std::string("copy HANDOFF.TXT PCB\\CONFKRV.1 > NUL"), "set DSZLOG=" + log,
                                        "D:\\UPRESUME.COM NODE1.CFG > " + run + ".OUT",
                                        "if errorlevel 3 if not errorlevel 4 echo 3> " + run + ".RC"}) {
            batch.push_back(line);
        }
    }
    std::vector<DosJob> jobs = {{node.dir.path, batch}};
    ASSERT_TRUE(run(jobs));
    EXPECT_EQ(node.get("ALLOWED.RC"), "0\r\n");
    EXPECT_EQ(node.get("OUT.TXT"), "");
    EXPECT_EQ(node.get("MISSING.TXT"), "");
    std::vector<std::string> recorded = dosTextLines(node.get("PCB/RESCUE.LOG"));  // the forbidden runs add none
    ASSERT_EQ(recorded.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(recorded[i] + "\r\n", records[i]) << names[i];
    for (size_t i = 0; i < forbidden.size(); ++i) {
        SCOPED_TRACE(static_cast<int>(forbidden[i]));
        EXPECT_EQ(node.get("F" + std::to_string(i) + ".RC"), "3\r\n");
        EXPECT_EQ(node.get("F" + std::to_string(i) + ".OUT"), report(3, upresumeStep::openPartial));
    }
}

// Devices: NUL, and installed device drivers (DOSBox's EMS driver is
// EMMXXXX0; the FreeDOS boot floppy loads none). A read from EMMXXXX0 fails
// with error 8: the error number is taken from AX after the call, never the
// function number put there.
TEST_P(Dos, DevicesAreNeitherUploadsNorTargets) {
    if (onImage()) GTEST_SKIP() << "it writes no file that matters: the image tiers run the rows that do";
    struct Row {
        const char* name;
        std::string command;
        int exitCode;
        std::string out;
        bool needsDriver;
    } rows[] = {
        {"linedrop on NUL", "D:\\LINEDROP.COM NUL X", 5, report(5, linedropStep::testTargetForADevice), false},
        {"linedrop on a driver's device", "D:\\LINEDROP.COM EMMXXXX0 A", 5, report(5, linedropStep::testTargetForADevice), true},
        {"a config file that is a driver's device", "D:\\UPRESUME.COM EMMXXXX0", 8,
         "Runtime error 008 at 0003:0002.\r\n", true},
        {"an upload that is a driver's device", "D:\\UPRESUME.COM NODE1.CFG", 0, "", true},
    };
    std::vector<Node> nodes(std::size(rows));
    std::vector<DosJob> jobs;
    for (size_t i = 0; i < nodes.size(); ++i) {
        nodes[i].log({"E 0 C:\\UP\\EMMXXXX0 1", "L 0 C:\\UP\\EMMXXXX0.ZIP 1",
                      dszEntry('E', 900, nodes[i].upload("A.ZIP", 900))});
        std::vector<std::string> batch = nodes[i].environmentBatch();
        if (!rows[i].needsDriver || !onFreeDos()) {
            for (const auto& line : dosCommand(rows[i].command)) batch.push_back(line);
        }
        jobs.push_back({nodes[i].dir.path, batch});
    }
    ASSERT_TRUE(run(jobs));
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (rows[i].needsDriver && onFreeDos()) continue;
        SCOPED_TRACE(rows[i].name);
        DosOutcome outcome = outcomeIn(nodes[i].dir.path);
        EXPECT_EQ(outcome.exitCode, rows[i].exitCode);
        EXPECT_EQ(outcome.out, rows[i].out);
        EXPECT_FALSE(nodes[i].has(temporaryName));
        EXPECT_FALSE(nodes[i].has("RESUME/EMMXXXX0"));
        if (rows[i].exitCode == 0) EXPECT_EQ(nodes[i].get("PCB/RESCUE.LOG"), Node::record("A.ZIP", 900));
    }
}

TEST_P(Dos, UpresumeScreenInVideoMemory) {
    if (onImage()) GTEST_SKIP() << "it writes no file that matters: the image tiers run the rows that do";
    Node rescues;
    rescues.log({rescues.broken("A.ZIP", 900), rescues.broken("B.ZIP", 8, 9),
                 rescues.broken("C.ZIP", 10, -1, 'L'), rescues.broken("D.ZIP", 0)});
    Node noArgument;
    Node onBlue;  // started on a row coloured white on blue, blinking
    Node scrolled;  // 23 rescues: two lines more than the screen holds
    std::vector<std::string> entries;
    for (int i = 0; i < 23; ++i) entries.push_back(scrolled.broken("F" + std::to_string(i) + ".ZIP", 10 + i));
    scrolled.log(entries);
    std::vector<DosJob> jobs;
    for (Node* node : {&rescues, &noArgument, &onBlue, &scrolled}) {
        std::vector<std::string> batch = node->environmentBatch();
        if (node == &onBlue) batch.push_back("D:\\SCREEN.COM PAINT");
        for (const auto& line : dosCommand(node == &noArgument ? "D:\\UPRESUME.COM" : "D:\\UPRESUME.COM NODE1.CFG")) {
            batch.push_back(line);
        }
        batch.push_back("D:\\SCREEN.COM");
        jobs.push_back({node->dir.path, batch});
    }
    ASSERT_TRUE(run(jobs));

    ScreenCells screen{readFile(rescues.path("SCREEN.BIN"))};
    ASSERT_EQ(screen.bytes.size(), 4002u);
    EXPECT_EQ(outcomeIn(rescues.dir.path).out, "");
    EXPECT_EQ(screen.text(0), upresumeBanner);
    EXPECT_EQ(screen.text(1), "");
    EXPECT_EQ(screen.text(2), " Now checking for resume files");
    for (int row = 3; row < 25; ++row) EXPECT_EQ(screen.text(row), "") << row;
    for (int column = 0; column < 72; ++column) EXPECT_EQ(screen.colours(0, column), 0x08) << column;
    EXPECT_EQ(screen.colours(2, 30), 0x08);  // the blank after "files" is written too
    EXPECT_EQ(screen.cursorRow(), 3 + 3);    // three rescues, one empty line each
    EXPECT_EQ(screen.cursorColumn(), 0);

    ScreenCells message{readFile(noArgument.path("SCREEN.BIN"))};
    int row = message.cursorRow() - 1;
    EXPECT_EQ(message.text(row), " Specify path and name of config file!");
    EXPECT_EQ(message.colours(row, 1), 0x07);  // the start-up colours of DOSBox's prompt
    EXPECT_NE(message.text(0), "");            // the screen was not cleared
    EXPECT_EQ(outcomeIn(noArgument.dir.path).exitCode, 1);

    // The start-up background stays, without the blink: the screen is
    // cleared white on blue and the banner is dark grey on blue.
    ScreenCells blue{readFile(onBlue.path("SCREEN.BIN"))};
    EXPECT_EQ(blue.text(0), upresumeBanner);
    EXPECT_EQ(blue.colours(0, 0), 0x18);
    EXPECT_EQ(blue.colours(1, 0), 0x1F);
    EXPECT_EQ(blue.colours(24, 79), 0x1F);

    ScreenCells up{readFile(scrolled.path("SCREEN.BIN"))};
    EXPECT_EQ(up.text(0), " Now checking for resume files");
    for (int row = 1; row < 25; ++row) EXPECT_EQ(up.text(row), "") << row;
    EXPECT_EQ(up.cursorRow(), 24);
    EXPECT_EQ(up.colours(24, 79), 0x08);  // the rows scrolled in, in the text's colours
}

// The commands of the manual's INSTALL section, in order: its lines that
// show a "C:\>" prompt.
std::vector<std::string> installCommands(const std::string& manual) {
    size_t start = manual.find("\r\nINSTALL\r\n");
    size_t end = manual.find("\r\nUPRESUME\r\n");
    std::vector<std::string> commands;
    if (start == std::string::npos || end == std::string::npos) return commands;
    const std::string prompt = "C:\\> ";
    for (size_t at = start; at < end;) {
        size_t lineEnd = manual.find("\r\n", at);
        std::string line = manual.substr(at, lineEnd - at);
        size_t text = line.find_first_not_of(' ');
        if (text != std::string::npos && line.compare(text, prompt.size(), prompt) == 0) {
            commands.push_back(line.substr(text + prompt.size()));
        }
        at = lineEnd + 2;
    }
    return commands;
}


// A sysop's first two nodes, from the release archive alone: a C: holding
// only what the BBS already has (PCBoard's directory with node 1's
// PCBOARD.SYS, node 2's directory with its own, DSZ on the PATH) and the
// unpacked archive, then the manual's INSTALL commands as they stand,
// then on each node an upload of one name broken off and the receive
// batch called as PCBoard calls it. DSZ's part is done before (the partial
// uploads and their log entries are there), and a stand-in DSZ.COM only
// returns. Each node's copy and record stay its own.
TEST_P(Dos, TheManualsInstallSectionGetsTwoNodesRunning) {
    if (!eightySixImages()) {
        GTEST_SKIP() << "the release holds the 8086 images: the 8086 tiers run this row";
    }
    TempDir c;
    ASSERT_EQ(system(("unzip -q " RELEASE_ZIP " -d " + c.file("KRVUP")).c_str()), 0);
    std::vector<std::string> commands = installCommands(readFile(c.file("KRVUP/UPRESUME.DOC")));
    ASSERT_FALSE(commands.empty()) << "no C:\\> lines in the INSTALL section";
    for (const char* folder : {"PCB", "PCB/NODE2", "DSZ", "UP", "UP2"}) mkdir(c.file(folder).c_str(), 0755);
    writeFile(c.file("DSZ/DSZ.COM"), "\xc3");
    writeFile(c.file("PCB/PCBOARD.SYS"), pcboardSys("JOHN DOE                 "));
    writeFile(c.file("PCB/NODE2/PCBOARD.SYS"), pcboardSys("JANE ROE                 "));
    writeFile(c.file("UP/DONE.ZIP"), partialBytes(4000));
    writeFile(c.file("UP/GAME.ZIP"), partialBytes(900));
    writeFile(c.file("UP2/GAME.ZIP"), partialBytes(700));
    writeFile(c.file("PCB/DSZLOG.1"), dszEntry('Z', 4000, "C:\\UP\\DONE.ZIP") + "\r\n" +
                                          dszEntry('E', 900, "C:\\UP\\GAME.ZIP") + "\r\n");
    writeFile(c.file("PCB/NODE2/DSZLOG.2"), dszEntry('E', 700, "C:\\UP2\\GAME.ZIP") + "\r\n");

    std::vector<std::string> batch = {"set PATH=C:\\DSZ", "cd \\"};
    batch.insert(batch.end(), commands.begin(), commands.end());
    for (const char* line : {"set PCBDRIVE=C:", "set PCBDIR=\\PCB", "set PCBNODE=1", "cd \\UP",
                             "call C:\\PCB\\RECEIVE.BAT COM1 38400 C:\\UP\\", "call D:\\RC.BAT", "cd \\",
                             "set PCBDIR=\\PCB\\NODE2", "set PCBNODE=2", "cd \\UP2",
                             "call C:\\PCB\\RECEIVE.BAT COM2 38400 C:\\UP2\\", "call D:\\RC.BAT", "cd \\"}) {
        batch.push_back(line);
    }
    std::vector<DosJob> jobs = {{c.path, batch}};
    ASSERT_TRUE(run(jobs));

    // RECEIVE.BAT left each node's BBS directory current.
    EXPECT_EQ(readFile(c.file("PCB/RC.TXT")), "0\r\n");
    EXPECT_EQ(readFile(c.file("PCB/NODE2/RC.TXT")), "0\r\n");
    EXPECT_EQ(dosFilesBelow(c.file("RESUME")), (std::map<std::string, std::string>{
                                                   {"1/GAME.ZIP", partialBytes(900)}, {"2/GAME.ZIP", partialBytes(700)}}));
    EXPECT_EQ(readFile(c.file("PCB/RESCUE.1")), "JOHN DOE                  GAME.ZIP 900 C:\\UP\\GAME.ZIP Node 1\r\n");
    EXPECT_EQ(readFile(c.file("PCB/RESCUE.2")), "JANE ROE                  GAME.ZIP 700 C:\\UP2\\GAME.ZIP Node 2\r\n");
    EXPECT_FALSE(fileExists(c.file("PCB/CONFKRV.1")));
    EXPECT_FALSE(fileExists(c.file("PCB/CONFKRV.2")));
    EXPECT_EQ(readFile(c.file("PCB/UPRESUME.1")), "");  // nothing went wrong
    EXPECT_EQ(readFile(c.file("PCB/NODE2/UPRESUME.2")), "");
    EXPECT_TRUE(fileExists(c.file("DSZ/LINEDROP.COM")));
    EXPECT_TRUE(fileExists(c.file("PCB/NIGHTLY.BAT")));
}

// The shipped batch files unattended: whatever stops a program leaves its
// report, and a line saying what that means, in the file the manual names
// (the node's UPRESUME.n, NIGHTLY.LOG), and the nightly batch runs no
// LINEDROP after a failed one, nor any beside a KRV_COOL.TMP.
TEST_P(Dos, TheShippedBatchesLogWhatFails) {
    if (!eightySixImages()) {
        GTEST_SKIP() << "the release holds the 8086 images: the 8086 tiers run this row";
    }
    if (onImage()) GTEST_SKIP() << "batch files read the same on every drive: the host-directory tiers run this row";
    TempDir c;
    ASSERT_EQ(system(("unzip -q " RELEASE_ZIP " -d " + c.file("KRVUP")).c_str()), 0);
    for (const char* folder : {"PCB", "UP"}) mkdir(c.file(folder).c_str(), 0755);
    for (const char* name : {"RECEIVE.BAT", "NIGHTLY.BAT"}) {
        writeFile(c.file(std::string("PCB/") + name), readFile(c.file(std::string("KRVUP/") + name)));
    }
    writeFile(c.file("PCB/NODE1.CFG"), readFile(c.file("KRVUP/SAMPLE.CFG")));
    writeFile(c.file("DSZ.COM"), "\xc3");
    writeFile(c.file("PCB/PCBOARD.SYS"), pcboardSys("JOHN DOE                 "));
    writeFile(c.file("UP/GAME.ZIP"), partialBytes(900));
    writeFile(c.file("PCB/DSZLOG.1"), dszEntry('E', 900, "C:\\UP\\GAME.ZIP") + "\r\n");
    const std::string files = "A.ZIP  keep\r\nB.ZIP  NUKED: by the sysop\r\n";
    writeFile(c.file("PCB/FILES.ORG"), files);
    const std::string leftover = "A.ZIP\r\n\x1a" "C:\\PCB\\FILES.BBS\r\n";
    writeFile(c.file("PCB/LEFTOVER.ORG"), leftover);

    std::vector<std::string> batch = {"set PATH=D:\\;C:\\", "set PCBDRIVE=C:", "set PCBDIR=\\PCB", "set PCBNODE=1",
                                      // No resume directory (C:\RESUME\1\), then no DSZ log.
                                      "call C:\\PCB\\RECEIVE.BAT COM1 38400 C:\\UP\\", "del C:\\PCB\\DSZLOG.1",
                                      "call C:\\PCB\\RECEIVE.BAT COM1 38400 C:\\UP\\",
                                      // No FILES.BBS; then a KRV_COOL.TMP beside it; then all well.
                                      "call C:\\PCB\\NIGHTLY.BAT", "copy C:\\PCB\\FILES.ORG C:\\PCB\\FILES.BBS > NUL",
                                      "copy C:\\PCB\\LEFTOVER.ORG C:\\PCB\\KRV_COOL.TMP > NUL", "call C:\\PCB\\NIGHTLY.BAT",
                                      "copy C:\\PCB\\FILES.BBS C:\\PCB\\FILES.KPT > NUL", "del C:\\PCB\\KRV_COOL.TMP",
                                      "call C:\\PCB\\NIGHTLY.BAT", "cd \\"};
    std::vector<DosJob> jobs = {{c.path, batch}};
    ASSERT_TRUE(run(jobs));

    EXPECT_EQ(readFile(c.file("PCB/UPRESUME.1")),
              "Runtime error 003 at 0002:0015.\r\nA file error: the report above tells which (UPRESUME.DOC)\r\n"
              "Exit code 1: DSZ left no log, or no config file was named\r\n");
    EXPECT_TRUE(bytesAgree(readFile(c.file("UP/GAME.ZIP")), partialBytes(900)));
    EXPECT_EQ(readFile(c.file("PCB/NIGHTLY.LOG")),
              "Runtime error 002 at 0001:0001.\r\nLINEDROP failed (the report above tells why): no later one ran\r\n"
              "KRV_COOL.TMP stands in C:\\PCB: no LINEDROP ran (UPRESUME.DOC)\r\n");
    EXPECT_EQ(readFile(c.file("PCB/FILES.KPT")), files);  // beside KRV_COOL.TMP, untouched
    EXPECT_EQ(readFile(c.file("PCB/FILES.BBS")), "A.ZIP  keep\r\n");
}

// Each line the shipped batch files write for an exit code, under stand-ins
// for UPRESUME and LINEDROP that only end with that code (mov ax, 4C00h +
// code; int 21h): the exit codes the programs give, each of the groups
// that the batches' IF ERRORLEVEL lines tell apart, and their edges.
TEST_P(Dos, TheShippedBatchesSayWhatEachExitCodeMeans) {
    if (!eightySixImages()) {
        GTEST_SKIP() << "the release holds the 8086 images: the 8086 tiers run this row";
    }
    if (onImage()) GTEST_SKIP() << "batch files read the same on every drive: the host-directory tiers run this row";
    const std::string fileError = "A file error: the report above tells which (UPRESUME.DOC)\r\n";
    const std::string linedropFailed = "LINEDROP failed (the report above tells why): no later one ran\r\n";
    const struct {
        int exitCode;
        std::string receiveLine;  // what RECEIVE.BAT adds to UPRESUME.1
        std::string nightlyLine;  // what NIGHTLY.BAT adds to NIGHTLY.LOG
    } rows[] = {
        {0, "", ""},
        {1, "Exit code 1: DSZ left no log, or no config file was named\r\n", linedropFailed},
        {2, fileError, linedropFailed},
        {199, fileError, linedropFailed},
        {200, "Exit code 200: a fault in UPRESUME itself, please report it\r\n", linedropFailed},
        {254, "Exit code 254: DOS older than 3.1, or too little memory\r\n", linedropFailed},
        {255, "Exit code 255: Ctrl-Break or Ctrl-C\r\n", linedropFailed},
    };
    TempDir unpacked;
    ASSERT_EQ(system(("unzip -q " RELEASE_ZIP " RECEIVE.BAT NIGHTLY.BAT -d " + unpacked.path).c_str()), 0);
    std::vector<TempDir> dirs(std::size(rows));
    std::vector<DosJob> jobs;
    for (size_t i = 0; i < dirs.size(); ++i) {
        const TempDir& c = dirs[i];
        for (const char* folder : {"PCB", "UP", "STAND"}) mkdir(c.file(folder).c_str(), 0755);
        for (const char* name : {"RECEIVE.BAT", "NIGHTLY.BAT"}) {
            writeFile(c.file(std::string("PCB/") + name), readFile(unpacked.file(name)));
        }
        const std::string endsWithTheCode = std::string("\xb8") + static_cast<char>(rows[i].exitCode) + "\x4c\xcd\x21";
        writeFile(c.file("STAND/UPRESUME.COM"), endsWithTheCode);
        writeFile(c.file("STAND/LINEDROP.COM"), endsWithTheCode);
        writeFile(c.file("STAND/DSZ.COM"), "\xc3");
        jobs.push_back({c.path,
                        {"set PATH=C:\\STAND", "set PCBDRIVE=C:", "set PCBDIR=\\PCB", "set PCBNODE=1",
                         "call C:\\PCB\\RECEIVE.BAT COM1 38400 C:\\UP\\", "call C:\\PCB\\NIGHTLY.BAT", "cd \\"}});
    }
    ASSERT_TRUE(run(jobs));
    for (size_t i = 0; i < dirs.size(); ++i) {
        SCOPED_TRACE("exit code " + std::to_string(rows[i].exitCode));
        EXPECT_EQ(readFile(dirs[i].file("PCB/UPRESUME.1")), rows[i].receiveLine);
        EXPECT_EQ(readFile(dirs[i].file("PCB/NIGHTLY.LOG")), rows[i].nightlyLine);
    }
}

}  // namespace
