// Shared by the linedrop tests: running the program on one target file, and
// the reference model of what it must leave, written from the text-file
// rules rather than from the program.
#pragma once
#include <string>
#include <vector>

#include "run.h"

const char* const temporaryName = "KRV_COOL.TMP";

// The target as linedrop must rewrite it: the text up to the first Ctrl-Z,
// split at CR or CR LF, without the lines that hold text, each ended by CR LF.
inline std::string expectedAfterDrop(const std::string& bytes, const std::string& text) {
    std::string source = bytes.substr(0, bytes.find('\x1a'));
    std::string result;
    size_t position = 0;
    while (position < source.size()) {
        size_t lineEnd = source.find('\r', position);
        if (lineEnd == std::string::npos) lineEnd = source.size();
        std::string line = source.substr(position, lineEnd - position);
        position = lineEnd + 1;
        if (position < source.size() && source[position] == '\n') ++position;
        if (line.find(text) == std::string::npos) result += line + "\r\n";
    }
    return result;
}

struct DropOutcome {
    RunResult run;
    std::string target;
    bool temporaryLeft;
    std::string temporary;
};

inline DropOutcome runLinedrop(const std::string& program, const TempDir& dir, const std::string& bytes,
                               const std::vector<std::string>& args, const std::string& fault = "") {
    writeFile(dir.file("list.txt"), bytes);
    DropOutcome outcome;
    outcome.run = runProgram(program, args, dir.path, {{"DOSFAULT", fault}});
    outcome.target = readFile(dir.file("list.txt"));
    outcome.temporaryLeft = fileExists(dir.file(temporaryName));
    if (outcome.temporaryLeft) outcome.temporary = readFile(dir.file(temporaryName));
    return outcome;
}
