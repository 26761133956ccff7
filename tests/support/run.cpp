/*
 * Starts programs as child processes and collects their exit codes and output, beside the
 * directory and file helpers the tests use. Each launch forks and hands the child to one function
 * that sets up directory, streams and environment, then replaces the process. A single run is read
 * through pipes, while simultaneous and pausable runs write to files that are read back after the
 * child has ended. A pausable run is started, optionally watched for its pause, then ended once,
 * and its output directory must outlive all of that.
 */
#include "run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "krvtest.XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable string, and path is taken from it
    // only afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TempDir::~TempDir() {
    // Tests make files read-only; give the owner write access back first.
    std::error_code ignored;
    for (auto& entry : std::filesystem::recursive_directory_iterator(path, ignored)) {
        // Deleting an entry needs write access to its directory, so subdirectories need this too;
        // each is changed before the iterator steps into it.
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path, ignored);
}

unsigned long setting(const char* name, unsigned long fallback) {
    const char* value = getenv(name);
    // std::stoul throws when the value doesn't start with a number, so such a setting stops the
    // test instead of silently giving the fallback.
    return value != nullptr && *value != '\0' ? std::stoul(value) : fallback;
}

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
    // quote and reopens it: it's becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool fileExists(const std::string& path) {
    struct stat info;
    // lstat doesn't follow links, so a dangling symbolic link counts as existing.
    return lstat(path.c_str(), &info) == 0;
}

namespace {

// In a child process: the launch's directory, environment and program, with
// standard input from /dev/null and the given standard output and error.
[[noreturn]] void execLaunch(const Launch& launch, int out, int err) {
    // _exit skips the exit handlers and stream buffers the child inherited from the test process.
    if (chdir(launch.directory.c_str()) != 0) _exit(126);
    int input = open("/dev/null", O_RDONLY);
    dup2(input, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (const auto& [name, value] : launch.environment) {
        if (value.empty()) {
            unsetenv(name.c_str());
        } else {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(launch.program.c_str()));
    for (const auto& arg : launch.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // No PATH search happens here, and a relative program path is resolved from the launch's
    // directory, entered above. execv returns only on failure.
    execv(launch.program.c_str(), argv.data());
    _exit(127);
}

int exitCodeOf(pid_t child) {
    int status;
    waitpid(child, &status, 0);
    // A child killed by SIGKILL (9) gives 137. The wait also reaps the child, so this works once
    // per pid.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& directory, const std::map<std::string, std::string>& environment) {
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
    pid_t child = fork();
    if (child == 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        execLaunch(Launch{program, args, directory, environment}, outPipe[1], errPipe[1]);
    }
    // While the parent held a write end, read would never report the end of the stream.
    close(outPipe[1]);
    close(errPipe[1]);
    RunResult result{0, "", ""};
    struct pollfd streams[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* targets[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        // Both pipes are drained together, because a child blocked on a full one would never
        // finish the other. A hangup also sets revents, and poll skips entries whose fd is -1.
        poll(streams, 2, -1);
        for (int i = 0; i < 2; ++i) {
            if (streams[i].fd < 0 || streams[i].revents == 0) continue;
            char buffer[4096];
            ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
            if (got <= 0) {
                close(streams[i].fd);
                streams[i].fd = -1;
                --open;
            } else {
                targets[i]->append(buffer, static_cast<size_t>(got));
            }
        }
    }
    result.exitCode = exitCodeOf(child);
    return result;
}

std::vector<RunResult> runTogether(const std::vector<Launch>& launches) {
    TempDir outputs;  // each process's standard output and error
    int barrier[2];
    if (pipe(barrier) != 0) throw std::runtime_error("pipe failed");
    std::vector<pid_t> children;
    for (size_t i = 0; i < launches.size(); ++i) {
        std::string out = outputs.file(std::to_string(i) + ".out"), err = outputs.file(std::to_string(i) + ".err");
        pid_t child = fork();
        if (child == 0) {
            // Its own copy of the write end would keep the child waiting forever.
            close(barrier[1]);
            char released;
            while (read(barrier[0], &released, 1) < 0) {
            }  // the end of the pipe, when the parent closes it, lets every child go
            execLaunch(launches[i], open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                       open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
        }
        children.push_back(child);
    }
    close(barrier[0]);
    // No byte is ever written: this closes the last write end, and a child that reaches its read
    // later passes straight through.
    close(barrier[1]);
    std::vector<RunResult> results;
    for (size_t i = 0; i < launches.size(); ++i) {
        int exitCode = exitCodeOf(children[i]);
        results.push_back({exitCode, readFile(outputs.file(std::to_string(i) + ".out")),
                           readFile(outputs.file(std::to_string(i) + ".err"))});
    }
    return results;
}

StartedRun startProgram(const Launch& launch, const TempDir& outputs, const std::string& name) {
    // Runs sharing one outputs directory need different names, since opening truncates the files.
    StartedRun run{0, outputs.file(name + ".out"), outputs.file(name + ".err")};
    pid_t child = fork();
    if (child == 0) {
        execLaunch(launch, open(run.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                   open(run.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    }
    run.pid = child;
    return run;
}

bool waitForPause(const StartedRun& run) {
    for (;;) {
        // The child creates the file itself, so it may not exist yet. Checking the text first
        // means a run that paused and has since ended still gives true.
        if (fileExists(run.err) && readFile(run.err).find("dosfault: ") != std::string::npos) return true;
        siginfo_t info = {};
        // WNOWAIT leaves an ended child to be reaped by endRun. With WNOHANG a running child also
        // gives 0, but si_pid stays 0.
        if (waitid(P_PID, static_cast<id_t>(run.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == run.pid) {
            return false;
        }
        usleep(200);
    }
}

RunResult endRun(const StartedRun& run, int signal) {
    if (signal != 0) kill(run.pid, signal);
    // Waiting comes before reading, so the files hold everything the run wrote.
    int exitCode = exitCodeOf(run.pid);
    return {exitCode, readFile(run.out), readFile(run.err)};
}
