// Runs the DOS programs inside DOSBox, headless: each job is a directory,
// mounted as C: and made current, with the DOS programs' folder as D:, in
// which a batch file runs. Jobs run in parallel, one DOSBox each.
#pragma once
#include <string>
#include <vector>

#include "dosjobs.h"

// Runs all jobs (runEveryJob): passes when every one came to its end.
testing::AssertionResult runInDosBox(std::vector<DosJob>& jobs, const std::string& programFolder);

bool dosBoxAvailable();
