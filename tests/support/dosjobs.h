// What the DOS tiers share: a job (a directory that becomes C:, a batch to
// run in it), the batch lines that record a program's exit code and
// output, the emulators run one per core with one rule for a job that did
// not come to its end, and reading back what a job left. Each emulator
// runs jobs with options of its own: DOSBox (dosbox.h), DOSBox-X
// (dosboxx.h) and FreeDOS under QEMU (freedos.h), each giving a result
// whose failure message is the account of every job that went wrong.
#pragma once
#include <gtest/gtest.h>
#include <stddef.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "run.h"

// What C: is in DOSBox: the job's directory mounted as it is, or its files
// on a disk image that DOSBox's own FAT code reads and writes (imgmount).
// With an image, E: is a host directory for what a batch writes while C:
// is full (DOSBox breaks the directory of a full image when a new file is
// made there); its files join C:'s in the job's directory afterwards.
enum class DosDrive { hostDirectory, floppyImage, hardDiskImage };

// What only DOSBox runs a job with.
struct DosBoxOptions {
    bool asNobody = false;                     // run as an unprivileged user (read-only files)
    DosDrive drive = DosDrive::hostDirectory;
    long imageFreeBytes = -1;                  // an image: fill it up to leave this much free (FILLER.DAT)
    std::string sharedDrive;                   // a mounted C:: a host directory as E:, which jobs may share
    // an image: a program creates a file over one that exists, and DOSBox's
    // create empties it without freeing its clusters (lost ones)
    bool createsOverAFile = false;
    std::vector<std::string> hiddenOnImage;    // an image: files that get the hidden attribute there
};

// What only DOSBox-X runs a job with.
struct DosBoxXOptions {
    // keys typed once a file shows on C:, as "FILE,MILLISECONDS AFTER,KEY..."
    // (keys as tests/dos/dosboxx/run.js names them)
    std::string typedKeys;
    // the emulated CPU's speed, as DOSBox-X's cycles setting ("fixed 1000"),
    // or run.js's own when empty
    std::string cycles;
};

struct DosJob {
    std::string directory;           // becomes C:\ ; results are read from it afterwards
    std::vector<std::string> batch;  // the batch lines to run in it
    DosBoxOptions dosBox;
    DosBoxXOptions dosBoxX;
};

// RC.BAT: the exit code of the last program, as DOS batch files can only
// test it: errorlevel N is true for every code of N or more.
std::string dosExitCodeBatch();

// A batch line that runs a command with standard output to OUT.TXT and then
// writes its exit code to RC.TXT.
std::vector<std::string> dosCommand(const std::string& command);

// RUN.BAT for a job's batch lines: DONE.TXT is written last, so a run that
// stood still or was cut off is told from one that came to its end.
std::string dosRunBatch(const std::vector<std::string>& lines);

// How one run of a job went: whether it came to its end, and what tells
// why it went wrong when it did not, or when what it left was found broken
// (an image fsck.fat faults): empty when all went well.
struct DosJobRun {
    bool cameToItsEnd = false;
    std::string account;
};

// The run of a job as its directory tells it: it came to its end when its
// DONE.TXT is there, and the emulator's own folder (or log file) is
// removed then; else the account is what it left on C: and the end of the
// emulator's .log files.
DosJobRun dosJobRunIn(const DosJob& job, const std::string& emulatorFolder);

// Runs runOnce(0) to runOnce(count - 1) as runOnEveryCore does. A job that
// did not come to its end (an emulator that stopped or stood still, seen
// now and then on a loaded machine) runs once more from the files it was
// given, in the host directories directories(i) names, and says so on
// standard output (scripts/test.sh lists it). Passes when every job came
// to its end with nothing to tell; the failure gives each other job's
// account, so the row that ran it shows why.
testing::AssertionResult runEveryJob(size_t count, const std::function<std::vector<std::string>(size_t)>& directories,
                                     const std::function<DosJobRun(size_t)>& runOnce);

// The cores this process may run on (taskset and CI limits included).
unsigned usableCores();

// Runs runJob(0) to runJob(count - 1), as many at a time as there are
// cores this process may use, and never more jobs at once on the machine,
// whichever test process runs them; true when every one returned true.
bool runOnEveryCore(size_t count, const std::function<bool(size_t)>& runJob);

// Where this process and those it forks from now on keep the core slots,
// in place of the one folder every test process shares: for the test of
// the slots themselves, whose count no other process may share.
void takeCoreSlotsIn(const std::string& folder);

// Copies of the named DOS programs in a folder of their own, to be D:,
// from the 386 build's folder or the one given (DOS8086_PROGRAMS_DIR).
struct DosPrograms {
    TempDir dir;
    explicit DosPrograms(const std::vector<std::string>& names, const std::string& from = "");
};

// The files below root, by DOS name (upper case), without the batch files
// and markers the harness puts there.
std::map<std::string, std::string> dosFilesBelow(const std::string& root);

// Where two such sets of files part, briefly; empty when they agree.
std::string describeDifference(const std::map<std::string, std::string>& dos,
                               const std::map<std::string, std::string>& host);

// What dosCommand left in a directory: the exit code (-1 when there is
// none) and standard output ("<none>").
struct DosOutcome {
    int exitCode;
    std::string out;
};
DosOutcome outcomeIn(const std::string& directory);

// The text screen as SCREEN.COM left it in SCREEN.BIN: 80x25 cells of
// character and attribute from video memory, then the cursor's column and
// row.
struct ScreenCells {
    std::string bytes;
    std::string text(int row) const {
        std::string line;
        for (int column = 0; column < 80; ++column) line += bytes[(row * 80 + column) * 2];
        return line.substr(0, line.find_last_not_of(' ') + 1);
    }
    int colours(int row, int column) const { return static_cast<unsigned char>(bytes[(row * 80 + column) * 2 + 1]); }
    int cursorRow() const { return static_cast<unsigned char>(bytes[4001]); }
    int cursorColumn() const { return static_cast<unsigned char>(bytes[4000]); }
};

// upresume takes up a Ctrl-Break at its next screen line: "^C" in the
// program's colours (dark grey) on the line after the banner, where the
// cursor was. screen: what SCREEN.COM left in SCREEN.BIN.
inline void expectBreakShownAfterBanner(const std::string& screen) {
    ScreenCells cells{screen};
    ASSERT_EQ(cells.bytes.size(), 4002u);
    EXPECT_EQ(cells.text(2), " Now checking for resume files");
    EXPECT_EQ(cells.text(3), "^C");
    EXPECT_EQ(cells.colours(3, 0), 0x08);
}
