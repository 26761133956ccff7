// The programs as a board calls them, from the release archive alone,
// installed on C: by the manual's INSTALL commands as they stand. A
// stand-in for the BBS does what a board does for each session: the
// node's start batch sets DSZLOG and changes to the node's directory, the
// BBS runs RECEIVE.BAT through a shell of its own (%COMSPEC% /C: a SET in
// the batch dies with that shell), then reads its own DSZ log to learn
// what was uploaded (kept here in SEEN.n) and deletes the failed uploads.
// DSZ.COM stands in for DSZ: the uploads and log lines of a script.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "dostier.h"
#include "node.h"

namespace {

// The commands of the manual's INSTALL section, in order: its lines that
// show a "C:\>" prompt.
std::vector<std::string> installCommands(const std::string& manual) {
    size_t start = manual.find("\r\nINSTALL\r\n");
    size_t end = manual.find("\r\nUPRESUME\r\n");
    std::vector<std::string> commands;
    if (start == std::string::npos || end == std::string::npos) return commands;
    const std::string prompt = "C:\\> ";
    for (size_t at = start; at < end;) {
        size_t lineEnd = manual.find("\r\n", at);
        std::string line = manual.substr(at, lineEnd - at);
        size_t text = line.find_first_not_of(' ');
        if (text != std::string::npos && line.compare(text, prompt.size(), prompt) == 0) {
            commands.push_back(line.substr(text + prompt.size()));
        }
        at = lineEnd + 2;
    }
    return commands;
}

// An upload of one session: its name in the node's upload directory, its
// size, and DSZ's status letter (Z finished, E broken).
struct Upload {
    const char* name;
    size_t size;
    char status;
};

// One node's session: the uploads, a hand-off line a door of the BBS
// leaves before the transfer (none: RECEIVE.BAT writes its own), and
// whether the BBS empties its log after it has read it.
struct Session {
    int node;
    std::vector<Upload> uploads;
    std::string doorsHandoff = "";
    bool bbsEmptiesItsLog = true;
};

const char* nodeDirectory(int node) { return node == 1 ? "PCB" : "PCB/NODE2"; }
const char* uploadDirectory(int node) { return node == 1 ? "UP" : "UP2"; }

std::string logLine(int node, const Upload& upload) {
    return dszEntry(upload.status, static_cast<long>(upload.size),
                    std::string("C:\\") + uploadDirectory(node) + "\\" + upload.name);
}

// C: as the BBS has it: PCBoard's directory with each node's PCBOARD.SYS,
// the upload directories, DSZ.COM in C:\DSZ; the release unpacked into
// C:\KRVUP. The batch: the INSTALL commands, then each session as the BBS
// runs it.
std::vector<std::string> boardBatch(const TempDir& c, const std::vector<Session>& sessions) {
    EXPECT_EQ(system(("unzip -q " RELEASE_ZIP " -d " + c.file("KRVUP")).c_str()), 0);
    std::vector<std::string> commands = installCommands(readFile(c.file("KRVUP/UPRESUME.DOC")));
    EXPECT_FALSE(commands.empty()) << "no C:\\> lines in the INSTALL section";
    for (const char* folder : {"PCB", "PCB/NODE2", "DSZ", "UP", "UP2"}) mkdir(c.file(folder).c_str(), 0755);
    writeFile(c.file("PCB/PCBOARD.SYS"), pcboardSys("JOHN DOE                 "));
    writeFile(c.file("PCB/NODE2/PCBOARD.SYS"), pcboardSys("JANE ROE                 "));
    std::vector<std::string> batch = {"set PATH=C:\\DSZ", "copy D:\\DSZ.COM C:\\DSZ > NUL", "cd \\"};
    batch.insert(batch.end(), commands.begin(), commands.end());
    for (size_t i = 0; i < sessions.size(); ++i) {
        const Session& session = sessions[i];
        const std::string script = "S" + std::to_string(i) + ".SCR";
        std::string lines;
        for (const Upload& upload : session.uploads) {
            lines += std::to_string(upload.size) + " " + upload.name + "\r\n" + logLine(session.node, upload) + "\r\n";
        }
        writeFile(c.file(script), lines);
        const std::string node = std::to_string(session.node);
        const std::string dir = session.node == 1 ? "\\PCB" : "\\PCB\\NODE2";
        if (!session.doorsHandoff.empty()) batch.push_back("echo " + session.doorsHandoff + "> C:\\PCB\\CONFKRV." + node);
        const std::string receive =
            "%COMSPEC% /c C:\\PCB\\RECEIVE.BAT COM" + node + " 38400 C:\\" + uploadDirectory(session.node) + "\\";
        for (const std::string& line : std::vector<std::string>{
                 // DSZ's part of the session; the node's start batch; the BBS's shell.
                 "copy C:\\" + script + " C:\\DSZ.SCR > NUL", "set PCBDRIVE=C:", "set PCBDIR=" + dir,
                 "set PCBNODE=" + node, "cd " + dir, "set DSZLOG=PCBDSZ.LOG", receive,
                 // The BBS reads its log and deletes the failed uploads.
                 "if exist PCBDSZ.LOG type PCBDSZ.LOG >> SEEN." + node, "C:\\DSZ\\DSZ.COM CLEAN"}) {
            batch.push_back(line);
        }
        if (session.bbsEmptiesItsLog) batch.push_back("del PCBDSZ.LOG");
        batch.push_back("cd \\");
    }
    return batch;
}

std::string record(int node, const Upload& upload, const std::string& handoff) {
    return std::string(node == 1 ? "JOHN DOE                  " : "JANE ROE                  ") + upload.name + " " +
           std::to_string(upload.size) + " C:\\" + uploadDirectory(node) + "\\" + upload.name + " " + handoff + "\r\n";
}

DOS_TIER_SUITE(DosBoard, runsTheRelease);

// Each session's log as the BBS read it holds that session's entries
// only; every broken upload is rescued and recorded once, each node's in
// its own resume directory and record file, with the session's hand-off
// line; the BBS then deleted the failed uploads, and nothing went wrong.
TEST_P(DosBoard, EachSessionsBrokenUploadIsRescuedOnceAndTheBbsSeesItsLog) {
    const struct {
        const char* name;
        std::vector<Session> sessions;
    } rows[] = {
        {"one session, a finished upload and a broken one", {{1, {{"DONE.ZIP", 4000, 'Z'}, {"GAME.ZIP", 900, 'E'}}}}},
        {"two sessions on one node", {{1, {{"GAME.ZIP", 900, 'E'}}}, {1, {{"OTHER.ZIP", 700, 'E'}}}}},
        {"two sessions of a BBS that keeps its log",
         {{1, {{"GAME.ZIP", 900, 'E'}}, "", false}, {1, {{"OTHER.ZIP", 700, 'E'}}, "", false}}},
        {"two nodes, one upload name", {{1, {{"GAME.ZIP", 900, 'E'}}}, {2, {{"GAME.ZIP", 700, 'E'}}}}},
        {"a door's own hand-off line", {{1, {{"GAME.ZIP", 900, 'E'}}, "CONF 7 AT 23:59"}}},
    };
    std::vector<TempDir> dirs(std::size(rows));
    std::vector<DosJob> jobs;
    for (size_t i = 0; i < dirs.size(); ++i) jobs.push_back({dirs[i].path, boardBatch(dirs[i], rows[i].sessions)});
    ASSERT_TRUE(run(jobs));
    for (size_t i = 0; i < dirs.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const TempDir& c = dirs[i];
        std::map<int, std::string> seen, records;
        std::map<std::string, std::string> rescued, uploads;
        for (const Session& session : rows[i].sessions) {
            const std::string handoff = session.doorsHandoff.empty() ? "Node " + std::to_string(session.node)
                                                                     : session.doorsHandoff;
            for (const Upload& upload : session.uploads) {
                seen[session.node] += logLine(session.node, upload) + "\r\n";
                if (upload.status == 'Z') {
                    uploads[std::string(uploadDirectory(session.node)) + "/" + upload.name] = partialBytes(upload.size);
                    continue;
                }
                records[session.node] += record(session.node, upload, handoff);
                rescued[std::to_string(session.node) + "/" + upload.name] = partialBytes(upload.size);
            }
        }
        for (const auto& [node, log] : seen) {
            const std::string dir = nodeDirectory(node), n = std::to_string(node);
            EXPECT_EQ(readFile(c.file(dir + "/SEEN." + n)), log) << "node " << node;
            EXPECT_EQ(readFile(c.file("PCB/RESCUE." + n)), records[node]) << "node " << node;
            EXPECT_EQ(readFile(c.file(dir + "/UPRESUME." + n)), "") << "node " << node;
        }
        EXPECT_EQ(dosFilesBelow(c.file("RESUME")), rescued);
        std::map<std::string, std::string> left;
        for (const std::string folder : {"UP", "UP2"}) {
            for (const auto& [name, bytes] : dosFilesBelow(c.file(folder))) left[folder + "/" + name] = bytes;
        }
        EXPECT_EQ(left, uploads);
        EXPECT_TRUE(fileExists(c.file("DSZ/LINEDROP.COM")));
        EXPECT_TRUE(fileExists(c.file("PCB/NIGHTLY.BAT")));
    }
}

}  // namespace
