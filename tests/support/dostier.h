// The DOS tiers: where a DOS test's rows run. The 386 images in DOSBox and
// on FreeDOS, the 8086 images there too, and the 8086 images on DOSBox-X's
// 8086, a CPU that really has nothing of the 386; and both builds' images
// in DOSBox on C: as a disk image (a floppy, a hard disk), which DOSBox's
// own FAT code reads and writes, where a mounted directory is the host's.
//
// A suite names the tiers its rows run on (DOS_TIER_SUITE); a tier with no
// emulator here (no DOSBox, no FreeDOS floppy) is skipped, saying which
// tool is missing, and only then.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "dosjobs.h"

// The three emulators in one shape: a name, whether it is here (and why
// not), and a run of jobs whose result carries each failed job's account.
struct Emulator {
    const char* name;
    bool (*available)(std::string* why);
    testing::AssertionResult (*run)(std::vector<DosJob>& jobs, const std::string& programFolder);
};
extern const Emulator dosBox, freeDos, dosBoxX8086;

struct Tier {
    const char* name;
    const Emulator* emulator;
    bool eightySixImages;
    DosDrive drive;
};
void PrintTo(const Tier& tier, std::ostream* out);
std::string tierName(const testing::TestParamInfo<Tier>& info);

// The tiers for which keep is true.
std::vector<Tier> tiersWhere(bool (*keep)(const Tier&));
// The selections the suites use.
inline bool everyTier(const Tier&) { return true; }
inline bool isDirectoryTier(const Tier& tier) { return tier.drive == DosDrive::hostDirectory; }
inline bool isImageTier(const Tier& tier) { return !isDirectoryTier(tier); }
inline bool isFreeDosTier(const Tier& tier) { return tier.emulator == &freeDos; }
// The 386 test tools (inline 386 code: no 8086 build) run on every CPU but the 8086.
inline bool runs386Tools(const Tier& tier) { return tier.emulator != &dosBoxX8086; }
// The release's images: the manual and the shipped batches go with them.
inline bool runsTheRelease(const Tier& tier) { return tier.eightySixImages; }

// The fixture of a suite's rows on one tier: D: holds the programs of the
// tier's build and the test tools (on the 8086 tiers the 8086 builds of
// those that have one), C: is each job's directory or an image made of it.
class DosTier : public testing::TestWithParam<Tier> {
  protected:
    void SetUp() override;
    bool eightySixImages() const { return GetParam().eightySixImages; }
    DosDrive drive() const { return GetParam().drive; }
    bool onImage() const { return drive() != DosDrive::hostDirectory; }
    bool onFreeDos() const { return GetParam().emulator == &freeDos; }
    bool onDosBox() const { return GetParam().emulator == &dosBox; }
    bool onDosBoxX() const { return GetParam().emulator == &dosBoxX8086; }

    // Leaves out the rows that are not for this tier: those where DOSBox (or
    // DOSBox-X) answers otherwise than DOS, and those with a read-only file
    // on an image or on DOSBox-X; and, each named, those that need DOSBox
    // run as nobody when the tests do not run as root.
    template <typename Row>
    void keepRunnable(std::vector<Row>& rows) {
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&](const Row& row) { return !runnable(row.name, row.asNobody, row.realKernelOnly); }),
                   rows.end());
    }
    bool runnable(const std::string& name, bool asNobody, bool realKernelOnly) const;

    DosPrograms programs{{"LINEDROP.COM", "UPRESUME.COM", "SCREEN.COM", "PREMISES.COM", "CRITICAL.COM", "NAMES.COM",
                          "CRASH.COM", "LOCKS.COM", "LOWMEM.COM", "POWERCUT.COM", "DSZ.COM", "ATTR.COM",
                          "WBCACHE.COM", "LDNOCOMM.COM", "UPNOCOMM.COM"}};

    // Runs the jobs on the tier, each on its drive.
    testing::AssertionResult run(std::vector<DosJob>& jobs);
    // Runs one command in an empty C:.
    DosOutcome runAlone(const std::string& command);
};

// A suite of rows run on the tiers for which keep is true.
#define DOS_TIER_SUITE(Suite, keep) \
    class Suite : public DosTier {}; \
    INSTANTIATE_TEST_SUITE_P(, Suite, testing::ValuesIn(tiersWhere(keep)), tierName)
