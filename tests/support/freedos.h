// Runs the DOS programs on a real DOS kernel: FreeDOS booted from its floppy
// under QEMU, headless. A job's directory is copied onto a FAT16 hard disk
// C: (files the host holds read-only get the read-only attribute), the DOS
// programs' folder onto a second disk D:, the batch file runs on C:, and
// after the run C:'s files are copied back into the directory, so a job
// reads as a DOSBox job does. Jobs run in parallel, one QEMU each.
//
// What no emulated DOS gives is set per job: a floppy B: (write-protected,
// missing, nearly full, or failing at one sector through QEMU's blkdebug),
// and keys typed through QEMU's monitor once a text shows on the screen.
#pragma once
#include <string>
#include <vector>

#include "dosjobs.h"

struct FreeDosFloppy {
    enum Kind { none, disk, noDisk } kind = none;
    std::string directory;    // disk: its files go onto B: and come back after
    bool writeProtected = false;
    long freeBytes = -1;      // disk: fill B: up to leave about this much free
    std::vector<long> failingSectors;  // disk: every write that touches one of these fails
};

struct FreeDosKeys {
    std::string whenShown;    // a text to wait for on the screen
    // then, with this set, until a program has put its own Ctrl-C handler
    // in place of the shell's: a key typed while the shell still loads the
    // program would meet the shell's "Terminate batch job" question
    bool afterProgramTakesBreak = false;
    double delaySeconds = 0;  // then wait this long
    std::vector<std::string> keys;  // and send these (QEMU sendkey names)
};

// A second boot on the same C:, for the run after a power cut
// (POWERCUT.COM stops the machine in the middle of the first boot's batch).
// Before anything else touches C:, it is checked with fsck.fat -n and its
// files are copied into cutDirectory; then RUN.BAT becomes batch, and the
// machine boots again.
struct FreeDosRerun {
    std::vector<std::string> batch;  // empty: no second boot
    std::string cutDirectory;
    std::string fsckReport;          // what fsck.fat -n said of C: after the cut
    bool fsckClean = false;          // and whether it found nothing wrong
};

struct FreeDosJob {
    DosJob job;
    FreeDosFloppy floppy;
    FreeDosKeys keys;
    int timeoutSeconds = 120;  // a job that stands still; generous for a loaded machine
    FreeDosRerun rerun;
};

// The FreeDOS boot floppy: $FREEDOS_FLOPPY, else the project's own
// (tests/dos/freedos/). Empty, with the reason in *why, when there is none or QEMU or
// mtools are missing.
std::string freeDosFloppy(std::string* why);

// Runs all jobs (runEveryJob): passes when every one came to its end.
testing::AssertionResult runInFreeDos(std::vector<FreeDosJob>& jobs, const std::string& programFolder);
