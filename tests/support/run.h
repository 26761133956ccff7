// Helpers for tests that run the built programs the way a batch file does:
// in a directory of their own, with real files, reading exit codes and
// standard output.
#pragma once
#include <map>
#include <string>
#include <vector>

// A fresh directory, removed with everything in it at the end of the test.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;
    std::string file(const std::string& name) const { return path + "/" + name; }
};

// A knob of the longer runs from the environment (SOAK_RUNS=20000): the
// number in the variable, or fallback when it is unset or empty.
unsigned long setting(const char* name, unsigned long fallback);

// text in single quotes for the shell, with any quote in it escaped.
std::string shellQuoted(const std::string& text);

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

struct RunResult {
    int exitCode;       // the exit code, or 128 + signal when killed
    std::string out;    // standard output
    std::string err;    // standard error
};

// Runs program with args in directory, with extra environment variables
// (an empty value removes a variable) and standard input from /dev/null.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& directory, const std::map<std::string, std::string>& environment = {});

// One run of runTogether, with runProgram's arguments.
struct Launch {
    std::string program;
    std::vector<std::string> args;
    std::string directory;
    std::map<std::string, std::string> environment;
};

// Runs every launch at once, as the nodes of a BBS finishing together:
// each process is made and waits at one barrier, and all are let go at the
// same moment. The results come in the order of the launches.
std::vector<RunResult> runTogether(const std::vector<Launch>& launches);

// A run started now, that a test lets go on or cuts: with a fault seam's
// "pause" (DOSFAULT=any:N:pause) it waits before that operation.
struct StartedRun {
    int pid;
    std::string out, err;  // the files its standard output and error go to
};
StartedRun startProgram(const Launch& launch, const TempDir& outputs, const std::string& name);
// Waits until the run announces its pause on standard error (true) or ends
// before it (false).
bool waitForPause(const StartedRun& run);
// Sends the run signal (SIGUSR1: go on; SIGKILL: cut; 0: none) and waits
// for its end.
RunResult endRun(const StartedRun& run, int signal);
