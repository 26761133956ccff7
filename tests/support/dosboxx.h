// Runs DOS jobs in the DOSBox-X of the npm package emulators, headless under
// Node (tests/dos/dosboxx/run.js), on the emulated CPU named (8086, 286,
// 386...): the one emulator here whose CPU really lacks what a 386 has.
// A job reads as a DOSBox job does: C: is its directory, D: the programs.
#pragma once
#include <string>
#include <vector>

#include "dosjobs.h"

// Whether Node and the package are there; the reason in *why when not.
bool dosBoxXAvailable(std::string* why);

// Runs all jobs on that CPU (runEveryJob): passes when every one came to
// its end.
testing::AssertionResult runInDosBoxX(std::vector<DosJob>& jobs, const std::string& programFolder,
                                      const std::string& cputype);
