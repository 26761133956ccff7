// upresume as the node's batch file meets it: the built program on a node
// in a temporary directory, with real files, exit codes and standard output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "bytesagree.h"
#include "dosjobs.h"
#include "namebytes.h"
#include "noderows.h"
#include "reports.h"

namespace {

const std::string program = UPRESUME_PATH;

std::vector<std::string> words(const std::string& tail) {
    std::istringstream in(tail);
    std::vector<std::string> found;
    for (std::string word; in >> word;) found.push_back(word);
    return found;
}

std::vector<std::string> namesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Every row of the table, with what holds for every run besides: no upload
// changes, and the resume directory holds what it held and the row's
// copies, nothing else.
TEST(Upresume, NodeRows) {
    for (const NodeRow& row : nodeRows()) {
        SCOPED_TRACE(row.name);
        Node node;
        row.prepare(node);
        const auto uploads = dosFilesBelow(node.path("UP"));
        std::vector<std::string> resumes = namesIn(node.path("RESUME"));  // there before the run
        RunResult run = node.run(program, words(row.args));
        EXPECT_EQ(run.exitCode, row.exitCode);
        EXPECT_EQ(run.out, row.out);
        EXPECT_EQ(node.get("PCB/RESCUE.LOG"), row.records);
        for (const auto& copy : row.copies) {
            size_t equals = copy.find('=');
            std::string name = copy.substr(0, equals);
            std::string upload = equals == std::string::npos ? name : copy.substr(equals + 1);
            EXPECT_TRUE(bytesAgree(node.get("RESUME/" + name), node.get("UP/" + upload))) << name;
            resumes.push_back(name);
        }
        std::sort(resumes.begin(), resumes.end());
        resumes.erase(std::unique(resumes.begin(), resumes.end()), resumes.end());
        EXPECT_EQ(namesIn(node.path("RESUME")), resumes);  // nothing else came into it
        EXPECT_TRUE(dosFilesBelow(node.path("UP")) == uploads);
        if (row.alsoCheck) row.alsoCheck(node);
    }
}

// Sizes beyond 2 GiB, in a sparse file: 4 GiB + 900 bytes is not 900,
// nor is 2 GiB + 900 (negative in 32 bits).
TEST(Upresume, SizesBeyondTwoGiBMatchNoByteCount) {
    for (uint64_t size : {(4ull << 30) + 900, (2ull << 30) + 900}) {
        Node node;
        node.log({dszEntry('E', 900, "C:\\UP\\HUGE.ZIP")});
        node.put("UP/HUGE.ZIP", "");
        ASSERT_EQ(truncate(node.path("UP/HUGE.ZIP").c_str(), static_cast<off_t>(size)), 0);
        EXPECT_EQ(node.run(program).exitCode, 0) << size;
        EXPECT_FALSE(node.has("RESUME/HUGE.ZIP")) << size;
        EXPECT_EQ(node.get("PCB/RESCUE.LOG"), "<none>") << size;
    }
}

TEST(Upresume, NamesFromTheLogNeverLeaveTheResumeDirectory) {
    // D:\NULL is the host's /dev/null: a character device, as an installed
    // driver's name would be on DOS, measures 0 bytes but is no upload.
    const char* refused[] = {"C:\\UP\\X/../../AUTOEXEC.BAT", "C:\\UP\\CON", "C:\\UP\\NUL.ZIP", "C:\\UP\\COM1",
                             "C:\\UP\\LPT9.TXT", "C:\\UP\\CLOCK$", "C:\\UP\\AUX", "C:\\UP\\..", "C:\\UP\\D:X.ZIP",
                             "D:\\NULL", "C:\\UP\\NUL \\A.ZIP"};
    for (const char* path : refused) {
        Node node;
        node.environment["DOSDRIVE_D"] = "/dev";
        node.put("AUTOEXEC.BAT", "precious");
        node.log({dszEntry('E', 0, path), node.broken("A.ZIP", 900)});
        RunResult run = node.run(program);
        EXPECT_EQ(run.exitCode, 0) << path << run.out;
        EXPECT_EQ(node.get("AUTOEXEC.BAT"), "precious") << path;
        EXPECT_EQ(node.get("PCB/RESCUE.LOG"), Node::record("A.ZIP", 900)) << path;  // only the sound entry
    }
    // Names that only start like a device, or number one DOS has not, are uploads.
    for (const char* name : {"CONQUEST.ZIP", "NULLITY.ZIP", "AUXFILES.ZIP", "COM10.ZIP", "LPT0.TXT", "CLOCK.ZIP", "PRNT"}) {
        Node node;
        node.log({node.broken(name, 900)});
        EXPECT_EQ(node.run(program).exitCode, 0) << name;
        EXPECT_EQ(node.get("PCB/RESCUE.LOG"), Node::record(name, 900)) << name;
        EXPECT_TRUE(bytesAgree(node.get(std::string("RESUME/") + name), partialBytes(900))) << name;
    }
    Node node;  // a path that runs to the line's end is empty and names no file
    node.log({"E 0 C:\\UP\\A.ZIP", node.broken("A.ZIP", 900)});
    RunResult run = node.run(program);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(node.get("PCB/RESCUE.LOG"), Node::record("A.ZIP", 900));
}

// Every byte a DOS name may hold makes an ordinary upload, copied and
// recorded under its name. A name with a byte no DOS name can hold reaches
// no file: DOS would read it only up to a NUL, and C:\UP\NUL<00>\GAME.ZIP
// would open the NUL device. It is path not found, as a missing directory
// would be, wherever in the path the byte stands.
TEST(Upresume, EveryByteOfANameWorksOrIsPathNotFound) {
    {
        Node node;
        std::vector<std::string> entries;
        std::string records;
        for (char c : allowedNameBytes()) {
            std::string name = std::string("A") + c + ".ZIP";
            entries.push_back(node.broken(name, 900));
            records += Node::record(name, 900);
        }
        node.log(entries);
        RunResult run = node.run(program);
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_EQ(node.get("PCB/RESCUE.LOG"), records);
        for (char c : allowedNameBytes()) {
            EXPECT_TRUE(bytesAgree(node.get(std::string("RESUME/A") + c + ".ZIP"), partialBytes(900))) << static_cast<int>(c & 0xFF);
        }
    }
    std::vector<std::string> paths;
    for (char c : forbiddenNameBytes()) paths.push_back(std::string("C:\\UP\\A") + c + ".ZIP");
    const std::string nul(1, '\0');
    paths.push_back("C:\\UP\\NUL" + nul + "\\A.ZIP");  // in a directory part
    paths.push_back("C:\\UP\\A.ZIP" + nul);             // at the end
    for (const std::string& path : paths) {
        Node node;
        node.log({"E 900 " + path + " 1", node.broken("A.ZIP", 900)});
        RunResult run = node.run(program);
        EXPECT_EQ(run.exitCode, 3) << path;
        EXPECT_EQ(run.out, report(3, upresumeStep::openPartial, shownName(path))) << path;
        EXPECT_FALSE(node.has("RESUME/A.ZIP")) << path;
        EXPECT_EQ(node.get("PCB/RESCUE.LOG"), "<none>") << path;
    }
}

// The copy never replaces a file the run reads or writes, whatever the
// resume directory: an upload under such a name is passed over.
TEST(Upresume, CopiesNeverReplaceTheRunsOwnFiles) {
    struct Row {
        const char* name;
        const char* resumeDir;
        const char* upload;
        const char* ownFile;  // beside the node's own files
    } rows[] = {
        {"the rescue record file", "C:\\PCB\\", "RESCUE.LOG", "PCB/RESCUE.LOG"},
        {"the rescue record file, not there yet", "c:\\pcb\\", "RESCUE.LOG", nullptr},
        {"the transfer log", "C:\\PCB\\", "DSZLOG.1", "PCB/DSZLOG.1"},
        {"PCBOARD.SYS", "C:\\PCB\\", "PCBOARD.SYS", "PCB/PCBOARD.SYS"},
        {"the config file", "C:\\", "NODE1.CFG", "NODE1.CFG"},
    };
    for (const auto& row : rows) {
        Node node;
        node.configure(row.resumeDir);
        if (row.ownFile != nullptr) node.put("PCB/RESCUE.LOG", "EARLIER\r\n");
        node.log({node.broken(row.upload, 300), node.broken("A.ZIP", 900)});
        std::string before = row.ownFile != nullptr ? node.get(row.ownFile) : "";
        RunResult run = node.run(program);
        EXPECT_EQ(run.exitCode, 0) << row.name << run.out;
        std::string records = Node::record("A.ZIP", 900);
        EXPECT_EQ(node.get("PCB/RESCUE.LOG"), (row.ownFile != nullptr ? "EARLIER\r\n" : "") + records) << row.name;
        if (row.ownFile != nullptr && std::string(row.ownFile) != "PCB/RESCUE.LOG") {
            EXPECT_TRUE(bytesAgree(node.get(row.ownFile), before)) << row.name;
        }
    }
}

// On the host, names follow DOS's rules: a part is 8 + 3 characters
// without trailing blanks, and ".." never climbs out of a drive.
TEST(Upresume, DosNameRulesOnTheHost) {
    {
        Node node;  // PCBNODE with a trailing blank: DOS drops it from the extension
        node.environment["PCBNODE"] = "1 ";
        node.log({node.broken("A.ZIP", 900)});
        EXPECT_EQ(node.run(program).exitCode, 0);
        EXPECT_EQ(node.get("PCB/RESCUE.LOG"), Node::record("A.ZIP", 900));
    }
    {
        Node node;  // a host file spelled out in full opens under its long name
        node.log({node.broken("LONGUPLOAD.ZIP", 900)});
        EXPECT_EQ(node.run(program).exitCode, 0);
        EXPECT_TRUE(bytesAgree(node.get("RESUME/LONGUPLO.ZIP"), partialBytes(900)));  // the copy gets the name DOS gives it
    }
    {
        Node node;  // D: is C:\UP; D:\.. is D:\, not the node's directory
        node.environment["DOSDRIVE_D"] = node.path("UP");
        node.configure("C:\\RESUME\\", "D:\\..\\..\\RESC.LOG");
        node.put("SECRET.TXT", partialBytes(40));
        node.log({node.broken("A.ZIP", 900), dszEntry('E', 40, "D:\\..\\SECRET.TXT")});
        RunResult run = node.run(program);
        EXPECT_EQ(run.exitCode, 2);  // D:\SECRET.TXT does not exist
        EXPECT_EQ(node.get("UP/RESC.LOG"), Node::record("A.ZIP", 900));
        EXPECT_FALSE(node.has("RESUME/SECRET.TXT"));
        EXPECT_FALSE(node.has("RESC.LOG"));
    }
}

TEST(Upresume, ADeviceRecordFileIsWrittenWithoutASearch) {
    // A device takes the record with no lock and no end-of-file search: the
    // run's fifth seek, the first after the size check (one for the caller
    // name, three for the size), is the record file's search, and it never
    // comes. A search on NUL would succeed, so only the seam tells.
    for (const char* recordFile : {"NUL", "C:\\PCB\\RESCUE.LOG"}) {
        Node node;
        node.configure("C:\\RESUME\\", recordFile);
        node.log({node.broken("A.ZIP", 900)});
        RunResult run = node.run(UPRESUME_FAULTS_PATH, {"NODE1.CFG"}, "seek:5:5");
        bool device = std::string(recordFile) == "NUL";
        EXPECT_EQ(run.exitCode, device ? 0 : 5) << recordFile;
        EXPECT_EQ(run.out, device ? "" : report(5, upresumeStep::seekRecordFileEnd, recordFile)) << recordFile;
    }
}

}  // namespace
