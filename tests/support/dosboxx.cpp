#include "dosboxx.h"

#include <stdlib.h>

#include "run.h"

namespace {

const std::string runnerFolder = DOSBOXX_RUNNER_DIR;

}  // namespace

bool dosBoxXAvailable(std::string* why) {
    if (system("command -v node > /dev/null 2>&1") != 0) {
        *why = "node is not installed";
        return false;
    }
    if (!fileExists(runnerFolder + "/node_modules/emulators/dist/emulators.js")) {
        *why = "the npm package emulators is not installed (scripts/install-deps.sh runs npm ci in tests/dos/dosboxx)";
        return false;
    }
    return true;
}

testing::AssertionResult runInDosBoxX(std::vector<DosJob>& jobs, const std::string& programFolder,
                                      const std::string& cputype) {
    writeFile(programFolder + "/RC.BAT", dosExitCodeBatch());
    // run.js keeps the emulator off the one stop of its own that was seen
    // (a RuntimeError while DOS closes a written file); should the
    // WebAssembly build stop on another, the job runs once more (run.js
    // copies C: back only at its end).
    return runEveryJob(
        jobs.size(), [&](size_t i) { return std::vector<std::string>{jobs[i].directory}; },
        [&](size_t i) {
            const DosJob& job = jobs[i];
            writeFile(job.directory + "/RUN.BAT", dosRunBatch(job.batch));
            std::string log = job.directory + ".dosboxx.log";  // kept when the job stood still
            std::string cycles = job.dosBoxX.cycles.empty() ? "" : "DOSBOXX_CYCLES=" + shellQuoted(job.dosBoxX.cycles) + " ";
            std::string command = "cd " + shellQuoted(runnerFolder) + " && " + cycles + "timeout -k 5 150 node run.js " +
                                  shellQuoted(job.directory) + " " + shellQuoted(programFolder) + " " + cputype +
                                  " 120 " + shellQuoted(job.dosBoxX.typedKeys) + " > " + shellQuoted(log) + " 2>&1";
            system(command.c_str());
            return dosJobRunIn(job, log);
        });
}
