/*
 * Writes the batch files a job runs from, runs jobs in parallel under one retry rule, and reads
 * back the files they leave. runEveryJob hands its jobs to runOnEveryCore, whose threads hold a
 * CoreSlot around each job while the emulator's own callback does the work and usually ends in
 * dosJobRunIn. The batch side and the reading side meet only through files on C:, so the names
 * RC.TXT, OUT.TXT and DONE.TXT must agree between them. RC.BAT has to be in the programs' folder
 * before a batch made with dosCommand runs.
 */
#include "dosjobs.h"

#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <string>

#include "run.h"

namespace {

std::string crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace

std::string dosExitCodeBatch() {
    std::vector<std::string> lines = {"@echo off", "set RC=0"};
    // The codes are tested upwards so that the last true test wins: after exit code 3 the tests
    // for 1, 2 and 3 each set RC and the one for 4 does not, which leaves 3. Counting down would
    // end at 1 for every code but 0.
    for (int n = 1; n < 256; ++n) lines.push_back("if errorlevel " + std::to_string(n) + " set RC=" + std::to_string(n));
    lines.push_back("echo %RC%> RC.TXT");
    return crlf(lines);
}

// RC.BAT must come straight after the command, before another program replaces the exit code.
// Without "call", DOS would not return to RUN.BAT, and DONE.TXT would never be written.
std::vector<std::string> dosCommand(const std::string& command) { return {command + " > OUT.TXT", "call D:\\RC.BAT"}; }

std::string dosRunBatch(const std::vector<std::string>& lines) {
    std::vector<std::string> batch = {"@echo off"};
    batch.insert(batch.end(), lines.begin(), lines.end());
    batch.push_back("echo done> DONE.TXT");
    return crlf(batch);
}

DosJobRun dosJobRunIn(const DosJob& job, const std::string& emulatorFolder) {
    std::error_code ignored;
    if (fileExists(job.directory + "/DONE.TXT")) {
        // remove_all takes a single file as well as a folder, so a caller may pass either.
        std::filesystem::remove_all(emulatorFolder, ignored);
        return {true, ""};
    }
    // The directory and the emulator's folder go with the test's temporary
    // files, so what tells why the job stood still is taken now.
    std::string account = "A DOS job did not come to its end. Its C: holds:";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(job.directory, ignored)) {
        account += " " + std::filesystem::relative(entry.path(), job.directory).string();
    }
    for (const std::string name : {"OUT.TXT", "RC.TXT"}) {
        if (fileExists(job.directory + "/" + name)) account += "\n" + name + ": " + readFile(job.directory + "/" + name);
    }
    std::vector<std::string> logs;
    // A path that is itself a log file is taken here whatever its extension; the directory loop
    // below then gets an error and runs zero times.
    if (std::filesystem::is_regular_file(emulatorFolder, ignored)) logs.push_back(emulatorFolder);
    for (const auto& entry : std::filesystem::directory_iterator(emulatorFolder, ignored)) {
        if (entry.path().extension() == ".log") logs.push_back(entry.path().string());
    }
    for (const auto& path : logs) {
        std::string log = readFile(path);
        // Of a log of 5000 bytes this keeps those from offset 3000 on; one of 2000 or fewer is
        // kept whole.
        account += "\n" + path + " (its end): " + log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
    }
    return {false, account};
}

namespace {

// Copies a directory's files, their permissions with them, in place of what
// the copy held.
void copyDirectory(const std::string& from, const std::string& to) {
    std::error_code ignored;
    // Clearing the target first matters on the way back: files of the failed run would otherwise
    // stay beside the given ones, and copy refuses to overwrite a file that exists.
    std::filesystem::remove_all(to, ignored);
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive, ignored);
}

}  // namespace

testing::AssertionResult runEveryJob(size_t count, const std::function<std::vector<std::string>(size_t)>& directories,
                                     const std::function<DosJobRun(size_t)>& runOnce) {
    // Sized before the threads start, and each job writes its own element only, so no lock is
    // needed.
    std::vector<std::string> accounts(count);
    runOnEveryCore(count, [&](size_t i) {
        std::vector<std::string> given = directories(i);
        // The copy is taken before the first run, since a run writes into these directories.
        for (const auto& directory : given) copyDirectory(directory, directory + ".given");
        DosJobRun run = runOnce(i);
        if (!run.cameToItsEnd) {
            printf("[ TRIED AGAIN ] a DOS job that did not come to its end: %s\n",
                   run.account.substr(0, run.account.find('\n')).c_str());
            fflush(stdout);
            for (const auto& directory : given) copyDirectory(directory + ".given", directory);
            // The second result replaces the first, so a job that succeeds now leaves no account.
            // A job that ended but has something to tell is not repeated.
            run = runOnce(i);
        }
        std::error_code ignored;
        for (const auto& directory : given) std::filesystem::remove_all(directory + ".given", ignored);
        accounts[i] = run.account;
        return run.cameToItsEnd && run.account.empty();
    });
    std::string failures;
    for (size_t i = 0; i < count; ++i) {
        if (!accounts[i].empty()) failures += "job " + std::to_string(i) + ": " + accounts[i] + "\n";
    }
    if (failures.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << failures;
}

unsigned usableCores() {
    cpu_set_t set;
    // hardware_concurrency may return 0 when the count is unknown; at least one worker must exist
    // or no job would run.
    if (sched_getaffinity(0, sizeof set, &set) != 0) return std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

namespace {

// Read without a lock by each worker as it takes a slot, so it may change only while no jobs are
// running.
std::string slotFolder = "/tmp/krv-emulator-slots";

// One emulator per core on the whole machine, whichever test process
// starts it (ctest runs several at once): a slot is a file locked with
// flock in a directory all test processes share, held while the job runs.
// An emulator that has to share its core runs slow, and keys typed at a
// moment, or a job's timeout, then land elsewhere than meant.
struct CoreSlot {
    int descriptor = -1;
    CoreSlot() {
        const std::string& folder = slotFolder;
        mkdir(folder.c_str(), 0777);
        // The umask can trim the mode given to mkdir, hence the explicit chmod.
        chmod(folder.c_str(), 0777);
        for (;;) {
            for (unsigned slot = 0, cores = usableCores(); slot < cores; ++slot) {
                std::string path = folder + "/slot" + std::to_string(slot);
                int file = open(path.c_str(), O_RDWR | O_CREAT, 0666);
                if (file < 0) continue;
                // The lock belongs to this opening of the file, not to the process, so two threads
                // of one process shut each other out too. It does not block, because whichever
                // slot comes free first will do.
                if (flock(file, LOCK_EX | LOCK_NB) == 0) {
                    descriptor = file;
                    return;
                }
                close(file);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Closing gives up the lock. The file stays, since deleting it could let two processes lock
    // different files under one name.
    ~CoreSlot() { close(descriptor); }
    CoreSlot(const CoreSlot&) = delete;
    CoreSlot& operator=(const CoreSlot&) = delete;
};

}  // namespace

void takeCoreSlotsIn(const std::string& folder) { slotFolder = folder; }

bool runOnEveryCore(size_t count, const std::function<bool(size_t)>& runJob) {
    std::atomic<size_t> next{0};
    std::atomic<bool> all{true};
    std::vector<std::thread> workers;
    for (unsigned w = 0, cores = usableCores(); w < cores; ++w) {
        workers.emplace_back([&] {
            // Each index is handed out once: with a count of 3, the workers get 0, 1 and 2, and
            // later draws of 3 or more end their loops. A failed job does not stop the rest.
            for (size_t i; (i = next++) < count;) {
                // Taken per job, not per worker, so other test processes get a turn between jobs.
                CoreSlot slot;
                if (!runJob(i)) all = false;
            }
        });
    }
    for (auto& worker : workers) worker.join();
    return all;
}

DosPrograms::DosPrograms(const std::vector<std::string>& names, const std::string& from) {
    const std::string folder = from.empty() ? DOS_PROGRAMS_DIR : from;
    for (const auto& name : names) writeFile(dir.file(name), readFile(folder + "/" + name));
}

std::map<std::string, std::string> dosFilesBelow(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::string name = std::filesystem::relative(entry.path(), root).string();
        for (char& c : name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        // Names are relative to root, so only the harness's files at the top are skipped;
        // SUB/OUT.TXT would be kept.
        if (name == "RUN.BAT" || name == "OUT.TXT" || name == "RC.TXT" || name == "DONE.TXT") continue;
        files[name] = readFile(entry.path().string());
    }
    return files;
}

DosOutcome outcomeIn(const std::string& directory) {
    // stoi stops at the line end that echo wrote: "3\r\n" gives 3.
    return {fileExists(directory + "/RC.TXT") ? std::stoi(readFile(directory + "/RC.TXT")) : -1,
            fileExists(directory + "/OUT.TXT") ? readFile(directory + "/OUT.TXT") : "<none>"};
}

std::string describeDifference(const std::map<std::string, std::string>& dos,
                               const std::map<std::string, std::string>& host) {
    std::string text;
    for (const auto& [name, bytes] : host) {
        auto other = dos.find(name);
        if (other == dos.end()) {
            text += name + " only on Linux; ";
        } else if (other->second != bytes) {
            // When one file is the start of the other, this stops at the shorter one's size: "ab"
            // against "abc" differs at byte 2.
            size_t at = 0;
            while (at < bytes.size() && at < other->second.size() && bytes[at] == other->second[at]) ++at;
            text += name + " differs at byte " + std::to_string(at) + " (Linux " + std::to_string(bytes.size()) +
                    " bytes, DOS " + std::to_string(other->second.size()) + "); ";
            if (bytes.size() < 100) text += "Linux: '" + bytes + "' DOS: '" + other->second + "'; ";
        }
    }
    for (const auto& [name, bytes] : dos) {
        if (host.count(name) == 0) text += name + " only on DOS; ";
    }
    return text;
}
