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

bool runInDosBoxX(std::vector<DosJob>& jobs, const std::string& programFolder, const std::string& cputype) {
    writeFile(programFolder + "/RC.BAT", dosExitCodeBatch());
    return runOnEveryCore(jobs.size(), [&](size_t i) {
        const DosJob& job = jobs[i];
        writeFile(job.directory + "/RUN.BAT", dosRunBatch(job.batch));
        std::string log = job.directory + ".dosboxx.log";  // kept when the job stood still
        std::string command = "cd " + shellQuoted(runnerFolder) + " && timeout -k 5 150 node run.js " +
                              shellQuoted(job.directory) + " " + shellQuoted(programFolder) + " " + cputype +
                              " 120 " + shellQuoted(job.typedKeys) + " > " + shellQuoted(log) + " 2>&1";
        // The emulator (WebAssembly) now and then stops on a RuntimeError of
        // its own, on a loaded machine; the job then runs again from the
        // files it was given, since run.js copies C: back only at its end.
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (system(command.c_str()) == 0 || readFile(log).find("RuntimeError") == std::string::npos) break;
        }
        return dosJobCameToItsEnd(job, log);
    });
}
