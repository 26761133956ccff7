/*
 * Ties three emulators to one table of test tiers and runs a suite's jobs on the tier its
 * parameter names. Suites pick rows of the table through tiersWhere, and gtest hands each to a
 * DosTier fixture. SetUp skips the tier when its tools are absent and puts the 8086 programs in
 * place where the tier wants them. After that, run stamps the tier's drive on the jobs and passes
 * them to the emulator's function with the program folder.
 */
#include "dostier.h"

#include <unistd.h>

#include "dosbox.h"
#include "dosboxx.h"
#include "freedos.h"

namespace {

// The reason is set before the check, so it is there even on success; SetUp reads it only after a
// false.
bool dosBoxHere(std::string* why) {
    *why = "dosbox is not installed";
    return dosBoxAvailable();
}
bool freeDosHere(std::string* why) { return !freeDosFloppy(why).empty(); }
testing::AssertionResult runOnFreeDos(std::vector<DosJob>& jobs, const std::string& programFolder) {
    std::vector<FreeDosJob> freeDosJobs;
    // These wrappers end with the call, so results reach the caller through each job's directory.
    for (const auto& job : jobs) freeDosJobs.push_back({job, {}, {}});
    return runInFreeDos(freeDosJobs, programFolder);
}
testing::AssertionResult runOnDosBoxX8086(std::vector<DosJob>& jobs, const std::string& programFolder) {
    return runInDosBoxX(jobs, programFolder, "8086");
}

}  // namespace

// Tiers are told apart by the addresses of these objects, not by their names.
const Emulator dosBox = {"DOSBox", dosBoxHere, runInDosBox};
const Emulator freeDos = {"FreeDOS", freeDosHere, runOnFreeDos};
const Emulator dosBoxX8086 = {"DOSBox-X on an 8086", dosBoxXAvailable, runOnDosBoxX8086};

namespace {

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

}  // namespace

void PrintTo(const Tier& tier, std::ostream* out) { *out << tier.name; }

std::string tierName(const testing::TestParamInfo<Tier>& info) { return info.param.name; }

std::vector<Tier> tiersWhere(bool (*keep)(const Tier&)) {
    std::vector<Tier> kept;
    for (const Tier& tier : tiers) {
        if (keep(tier)) kept.push_back(tier);
    }
    return kept;
}

void DosTier::SetUp() {
    std::string why;
    if (!GetParam().emulator->available(&why)) GTEST_SKIP() << why;
    if (onImage() && system("command -v mcopy fsck.fat > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "mtools or dosfstools is not installed";
    }
    if (!eightySixImages()) return;
    // Overwrites the same names in the program folder; programs not listed here keep the build
    // they came with.
    for (const char* name : {"LINEDROP.COM", "UPRESUME.COM", "SCREEN.COM", "NAMES.COM", "DSZ.COM"}) {
        writeFile(programs.dir.file(name), readFile(std::string(DOS8086_PROGRAMS_DIR) + "/" + name));
    }
}

bool DosTier::runnable(const std::string& name, bool asNobody, bool realKernelOnly) const {
    // Tested first, so FreeDOS also runs the rows marked realKernelOnly or asNobody.
    if (onFreeDos()) return true;
    // Not for this tier, as the row says: DOSBox answers otherwise than DOS,
    // and DOSBox-X's files have no owner. (An image holds a read-only file
    // with its attribute set, which the programs honour.)
    if (realKernelOnly || (asNobody && onDosBoxX())) return false;
    if (asNobody && !onImage() && geteuid() != 0) {
        std::cout << "[ SKIPPED ROW ] " << name << ": it runs DOSBox as nobody, which needs root (setpriv)\n";
        return false;
    }
    return true;
}

testing::AssertionResult DosTier::run(std::vector<DosJob>& jobs) {
    for (auto& job : jobs) job.dosBox.drive = drive();
    return GetParam().emulator->run(jobs, programs.dir.path);
}

DosOutcome DosTier::runAlone(const std::string& command) {
    TempDir dir;
    std::vector<DosJob> jobs = {{dir.path, dosCommand(command)}};
    // A failed run is recorded without ending the test, and the outcome is still read.
    EXPECT_TRUE(run(jobs));
    return outcomeIn(dir.path);
}
