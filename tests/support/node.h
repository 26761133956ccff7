// A BBS node in a temporary directory, mapped as drive C:, laid out as the
// sample node is: C:\NODE1.CFG, C:\PCB\ (PCBOARD.SYS, the transfer log, the
// hand-off file, the rescue records), C:\UP\ (uploads), C:\RESUME\.
#pragma once
#include <stdio.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "run.h"

// The first line of upresume's banner block.
const std::string upresumeBanner = "KaRVoN upload resume  v1.91                      Coded by   nOx5 and PiM";

// A transfer log line as the protocol driver writes it.
inline std::string dszEntry(char status, long bytes, const std::string& path) {
    char line[300];
    snprintf(line, sizeof line, "%c %6ld %5ld bps %4ld cps %3d errors %5ld %4d %s %d", status, bytes, 38400L,
             3324L, 3, 6L, 1024, path.c_str(), 1177);
    return line;
}

// Bytes that tell their offsets apart, so a misplaced block shows.
inline std::string partialBytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

inline std::string pcboardSys(const std::string& name25, size_t size = 128) {
    std::string bytes(size, 'P');
    bytes.replace(84, 25, name25);
    return bytes.substr(0, size);
}

struct Node {
    TempDir dir;
    std::map<std::string, std::string> environment;

    Node() {
        environment = {{"DOSDRIVE_C", dir.path}, {"PCBDRIVE", "C:"}, {"PCBDIR", "\\PCB"},
                       {"DSZLOG", "DSZLOG.1"}, {"PCBNODE", "1"}};
        for (const char* folder : {"PCB", "UP", "RESUME"}) mkdir(dir.file(folder).c_str(), 0755);
        config({"", "", "", "", "C:\\RESUME\\", "C:\\PCB\\RESCUE.LOG", "C:\\PCB\\"});
        put("PCB/PCBOARD.SYS", pcboardSys("JOHN DOE                 "));
        put("PCB/CONFKRV.1", "HANDOFF 1\r\nsecond line\r\n");
    }

    std::string path(const std::string& name) const { return dir.file(name); }
    void put(const std::string& name, const std::string& bytes) const { writeFile(path(name), bytes); }
    std::string get(const std::string& name) const { return fileExists(path(name)) ? readFile(path(name)) : "<none>"; }
    bool has(const std::string& name) const { return fileExists(path(name)); }
    void readOnly(const std::string& name) const { chmod(path(name).c_str(), 0444); }

    void config(const std::vector<std::string>& lines) const {
        std::string bytes;
        for (const auto& line : lines) bytes += line + "\r\n";
        put("NODE1.CFG", bytes);
    }
    // The usual seven config lines with lines 5 to 7 as given.
    void configure(const std::string& resumeDir, const std::string& recordFile = "C:\\PCB\\RESCUE.LOG",
                   const std::string& handoffDir = "C:\\PCB\\") const {
        config({"", "", "", "", resumeDir, recordFile, handoffDir});
    }
    void log(const std::vector<std::string>& lines) const {
        std::string bytes;
        for (const auto& line : lines) bytes += line + "\r\n";
        put("PCB/DSZLOG.1", bytes);
    }
    // An upload of size bytes in C:\UP\ and its log entry.
    std::string upload(const std::string& name, size_t size) const {
        put("UP/" + name, partialBytes(size));
        return "C:\\UP\\" + name;
    }
    // The log entry of a broken upload of size bytes in C:\UP\, which DSZ
    // logged with byteCount (the size itself when -1).
    std::string broken(const std::string& name, size_t size, long byteCount = -1, char status = 'E') const {
        return dszEntry(status, byteCount < 0 ? static_cast<long>(size) : byteCount, upload(name, size));
    }
    // The record line for an upload rescued with the default node files.
    static std::string record(const std::string& name, size_t size, const std::string& handoff = "HANDOFF 1") {
        return "JOHN DOE                  " + name + " " + std::to_string(size) + " C:\\UP\\" + name + " " + handoff +
               "\r\n";
    }

    RunResult run(const std::string& program, const std::vector<std::string>& args = {"NODE1.CFG"},
                  const std::string& fault = "") const {
        return runProgram(program, args, dir.path, launch(program, fault).environment);
    }
    // The batch lines that set the node's environment in DOS (C: is the
    // node's own directory there). A long value is set a piece at a time,
    // each line adding to what the one before set, as no DOS shell reads
    // batch lines of any length.
    std::vector<std::string> environmentBatch() const {
        std::vector<std::string> lines;
        const size_t piece = 100;
        for (const auto& [name, value] : environment) {
            if (name == "DOSDRIVE_C" || value.empty()) continue;
            lines.push_back("set " + name + "=" + value.substr(0, piece));
            for (size_t at = piece; at < value.size(); at += piece) {
                lines.push_back("set " + name + "=%" + name + "%" + value.substr(at, piece));
            }
        }
        return lines;
    }
    // The same run, for runTogether.
    Launch launch(const std::string& program, const std::string& fault = "") const {
        auto environmentWithFault = environment;
        environmentWithFault["DOSFAULT"] = fault;
        return Launch{program, {"NODE1.CFG"}, dir.path, environmentWithFault};
    }
};
