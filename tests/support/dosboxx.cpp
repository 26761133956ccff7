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
        // run.js keeps the emulator off the one stop of its own that was
        // seen (a RuntimeError while DOS closes a written file). Should the
        // WebAssembly build stop on another, the job runs once more from the
        // files it was given (run.js copies C: back only at its end), and
        // says so on standard output (scripts/test.sh lists them).
        if (system(command.c_str()) != 0) {
            std::string output = readFile(log);
            size_t stop = output.find("RuntimeError");
            if (stop != std::string::npos) {
                sayTriedAgain("a DOSBox-X job whose emulator stopped: " + output.substr(stop, 200));
                system(command.c_str());
            }
        }
        return dosJobCameToItsEnd(job, log);
    });
}
