// The release as a sysop meets it: the manual's TROUBLESHOOTING table
// against the reports the programs give, and the shipped batch files
// unattended (its INSTALL section runs in board_test.cpp).
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

#include "../../common/filelock.h"
#include "bytesagree.h"
#include "dostier.h"
#include "linedrop_support.h"
#include "node.h"
#include "reports.h"

namespace {

bool runsTheReleaseOnDosBoxOrFreeDos(const Tier& tier) {
    return runsTheRelease(tier) && isDirectoryTier(tier) && runs386Tools(tier);
}
bool runsTheReleaseOnADirectory(const Tier& tier) { return runsTheRelease(tier) && isDirectoryTier(tier); }
DOS_TIER_SUITE(DosManual, runsTheReleaseOnDosBoxOrFreeDos);
DOS_TIER_SUITE(DosShippedBatches, runsTheReleaseOnADirectory);

// The rows of the manual's TROUBLESHOOTING table, each keyed as the table
// keys it: the program whose part it stands in, the report's error number
// and kind of operation ("002 at 0001"), and the file the report names, as
// the table writes it ("the config file").
using TableRow = std::tuple<std::string, std::string, std::string>;
std::set<TableRow> troubleshootingRows(const std::string& manual) {
    size_t start = manual.find("\r\nTROUBLESHOOTING\r\n");
    size_t end = manual.find("\r\n  Both programs:");
    std::set<TableRow> rows;
    if (start == std::string::npos || end == std::string::npos) return rows;
    const std::regex row("    ([0-9]{3} at [0-9A-F]{4}), (.+)");
    std::string program;
    std::istringstream lines(manual.substr(start, end - start));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("  UPRESUME", 0) == 0) program = "UPRESUME";
        if (line.rfind("  LINEDROP ", 0) == 0) program = "LINEDROP";
        std::smatch match;
        if (std::regex_match(line, match, row)) rows.insert({program, match[1].str(), match[2].str()});
    }
    return rows;
}

std::set<TableRow> troubleshootingRowsOfTheRelease() {
    TempDir unpacked;
    EXPECT_EQ(system(("unzip -q " RELEASE_ZIP " UPRESUME.DOC -d " + unpacked.path).c_str()), 0);
    return troubleshootingRows(readFile(unpacked.file("UPRESUME.DOC")));
}

// A cause of a row: the row's key, the name the report gives the file, and
// how the cause is made. The causes that real files make run on DOS, on a
// node like the sample's for UPRESUME (one finished upload, then a broken
// one) and a small LIST.TXT for LINEDROP; the rest are made on Linux with
// the fault seam (a lock held past the minute, a disk that fills).
struct TableCase {
    std::string name;
    TableRow row;
    std::string named;  // the report's "File:" line
    std::function<void(Node&)> prepare;
    std::string args;
    std::string fault = "";       // the Linux build's, for a cause no real file makes
    std::string onDosBox = "";    // where DOSBox answers otherwise, as the table says
    bool asNobody = false;        // a read-only file: DOSBox runs as nobody
    bool realKernelOnly = false;
};

std::vector<TableCase> tableCases() {
    auto sample = [](Node& n) { n.log({n.broken("DONE.ZIP", 4000, -1, 'Z'), n.broken("GAME.ZIP", 900)}); };
    auto list = [](Node& n) { n.put("LIST.TXT", "a\r\nx\r\n"); };
    const std::string heldPastTheBound = "lock:" + std::to_string(lockAttempts) + ":held";
    const std::string partial = "a partial upload", copy = "a copy in the resume directory";
    const std::string pcboardSysName = "C:\\PCB\\PCBOARD.SYS", gameZip = "C:\\UP\\GAME.ZIP";
    const std::string gameZipCopy = "C:\\RESUME\\GAME.ZIP";
    const std::string records = "C:\\PCB\\RESCUE.LOG";
    const std::string config = "NODE1.CFG", target = "LIST.TXT x";
    auto up = [](const char* report, const std::string& file) { return TableRow{"UPRESUME", report, file}; };
    auto drop = [](const char* report, const std::string& file) { return TableRow{"LINEDROP", report, file}; };
    return {
        {"no config file", up("002 at 0001", "the config file"), "NOSUCH.CFG", sample, "NOSUCH.CFG"},
        {"no hand-off file", up("002 at 0001", "the hand-off file"), "C:\\PCB\\CONFKRV.1",
         [&](Node& n) { sample(n); std::remove(n.path("PCB/CONFKRV.1").c_str()); }, config},
        {"no PCBOARD.SYS", up("002 at 0001", "PCBOARD.SYS"), pcboardSysName,
         [&](Node& n) { sample(n); std::remove(n.path("PCB/PCBOARD.SYS").c_str()); }, config},
        {"a read-only PCBOARD.SYS", up("005 at 0001", "PCBOARD.SYS"), pcboardSysName,
         [&](Node& n) { sample(n); n.readOnly("PCB/PCBOARD.SYS"); }, config, "", "", true},
        {"a short PCBOARD.SYS", up("100 at 0003", "PCBOARD.SYS"), pcboardSysName,
         [&](Node& n) { sample(n); n.put("PCB/PCBOARD.SYS", pcboardSys("JOHN DOE                 ", 100)); }, config},
        {"an earlier session's entry: its partial upload deleted", up("002 at 0001", partial), gameZip,
         [&](Node& n) { sample(n); std::remove(n.path("UP/GAME.ZIP").c_str()); }, config},
        {"a partial upload in no directory", up("003 at 0001", partial), "C:\\NOWHERE\\GAME.ZIP",
         [&](Node& n) { n.log({dszEntry('E', 900, "C:\\NOWHERE\\GAME.ZIP")}); }, config},
        {"a read-only partial upload", up("005 at 0001", partial), gameZip,
         [&](Node& n) { sample(n); n.readOnly("UP/GAME.ZIP"); }, config, "", "", true},
        {"no resume directory", up("003 at 0002", copy), gameZipCopy,
         [&](Node& n) { sample(n); rmdir(n.path("RESUME").c_str()); }, config},
        {"a read-only file in the resume directory", up("005 at 0002", copy), gameZipCopy,
         [&](Node& n) { sample(n); n.put("RESUME/GAME.ZIP", "old"); n.readOnly("RESUME/GAME.ZIP"); }, config, "",
         "002 at 0002", true},
        {"no directory for the hand-off file", up("003 at 0001", "the hand-off file"), "C:\\NOSUCH\\CONFKRV.1",
         [&](Node& n) { sample(n); n.configure("C:\\RESUME\\", "C:\\PCB\\RESCUE.LOG", "C:\\NOSUCH\\"); }, config},
        {"no directory for the record file", up("003 at 0002", "the record file"), "C:\\NOSUCH\\RESCUE.LOG",
         [&](Node& n) { sample(n); n.configure("C:\\RESUME\\", "C:\\NOSUCH\\RESCUE.LOG"); }, config},
        {"a read-only record file", up("005 at 0001", "the record file"), records,
         [&](Node& n) { sample(n); n.put("PCB/RESCUE.LOG", "EARLIER\r\n"); n.readOnly("PCB/RESCUE.LOG"); }, config,
         "", "", true},
        {"the record file held past the bound", up("033 at 000A", "the record file"), records, sample, config,
         heldPastTheBound},
        {"a full disk under the copy", up("101 at 0004", copy), gameZipCopy, sample,
         config, "write:1:short"},
        {"a full disk under the record", up("101 at 0004", "the record file"), records, sample, config,
         "write:2:short"},

        {"no file to rewrite", drop("002 at 0001", "the file named"), "NOSUCH.TXT", list, "NOSUCH.TXT x"},
        {"a device", drop("005 at 0009", "the file named"), "NUL", list, "NUL x"},
        {"KRV_COOL.TMP named", drop("005 at 0002", "the file named"), "KRV_COOL.TMP",
         [&](Node& n) { n.put("KRV_COOL.TMP", "a\r\n"); }, "KRV_COOL.TMP x"},
        {"the file held past the bound", drop("033 at 000A", "the file named"), "LIST.TXT", list, target,
         heldPastTheBound},
        {"another file's kept lines where older releases left them", drop("080 at 0002", "KRV_COOL.TMP"), "KRV_COOL.TMP",
         [&](Node& n) { list(n); n.put("KRV_COOL.TMP", temporaryFor("b\r\n", "B.TXT")); }, target},
        {"another file's kept lines", drop("080 at 0002", "KRV_LOCK.TMP\\KRV_COOL.TMP"), temporaryDosName,
         [&](Node& n) { list(n); leaveAStoppedRun(n.dir.path, temporaryFor("b\r\n", "B.TXT")); }, target},
        {"a directory named too long", drop("003 at 000E", "the file named"), dotsBefore(56, "LIST.TXT"), list,
         dotsBefore(56, "LIST.TXT") + " x"},
        {"KRV_LOCK.TMP of a run cut off", drop("080 at 000E", "KRV_LOCK.TMP"), workDirectory,
         [&](Node& n) { list(n); mkdir(n.path(workDirectory).c_str(), 0755); }, target},
        {"a file named KRV_LOCK.TMP", drop("005 at 000E", "KRV_LOCK.TMP"), workDirectory,
         [&](Node& n) { list(n); n.put(workDirectory, "an upload\r\n"); }, target, "", "003 at 000E"},
        {"a read-only file", drop("005 at 0001", "the file named"), "LIST.TXT",
         [&](Node& n) { list(n); n.readOnly("LIST.TXT"); }, target, "", "", true},
        {"a full disk under the kept lines", drop("101 at 0004", "KRV_LOCK.TMP\\KRV_COOL.TMP"), temporaryDosName, list,
         target, "write:1:short"},
        {"a full disk in the copy back", drop("101 at 0004", "the file named"), "LIST.TXT", list, target,
         "write:2:short"},
    };
}

// The report of a row: its file named, then the report, with any count.
std::regex reportOfRow(const std::string& named, const std::string& report) {
    std::string file;
    for (char c : named) file += (strchr("\\^$.|?*+()[]{}", c) != nullptr ? "\\" : "") + std::string(1, c);
    return std::regex("(.*\r\n)?File: " + file + "\r\nRuntime error " + report + ":[0-9A-F]{4}\\.\r\n");
}

// The table holds a row for each cause here, and no other; the causes
// that only the fault seam makes give the table's reports on Linux.
TEST(Manual, TheTroubleshootingTableHoldsTheRowsOfItsCauses) {
    std::set<TableRow> ofTheCauses;
    for (const TableCase& cause : tableCases()) {
        ofTheCauses.insert(cause.row);
        if (cause.fault.empty()) continue;
        SCOPED_TRACE(cause.name);
        Node node;
        cause.prepare(node);
        const bool upresume = std::get<0>(cause.row) == "UPRESUME";
        std::istringstream words(cause.args);
        std::vector<std::string> args{std::istream_iterator<std::string>(words), {}};
        RunResult result = node.run(upresume ? UPRESUME_FAULTS_PATH : LINEDROP_FAULTS_PATH, args, cause.fault);
        EXPECT_TRUE(std::regex_match(result.out, reportOfRow(cause.named, std::get<1>(cause.row)))) << result.out;
    }
    EXPECT_EQ(troubleshootingRowsOfTheRelease(), ofTheCauses);
}

// The manual's Contents line names every section, in order: each heading
// is a line of capitals with a line of dashes under it.
TEST(Manual, TheContentsLineNamesEverySection) {
    TempDir unpacked;
    ASSERT_EQ(system(("unzip -q " RELEASE_ZIP " UPRESUME.DOC -d " + unpacked.path).c_str()), 0);
    std::istringstream manual(readFile(unpacked.file("UPRESUME.DOC")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(manual, line);) lines.push_back(line.substr(0, line.find('\r')));
    std::string contents;
    for (size_t i = 0; i < lines.size() && contents.find('.') == std::string::npos; ++i) {
        size_t at = lines[i].find("Contents: ");
        if (at != std::string::npos) contents = lines[i].substr(at + 10);
        else if (!contents.empty()) contents += " " + lines[i].substr(lines[i].find_first_not_of(' '));
    }
    std::vector<std::string> listed, headings;
    std::istringstream names(contents.substr(0, contents.find('.')));
    for (std::string name; std::getline(names, name, ',');) listed.push_back(name.substr(name.find_first_not_of(' ')));
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].empty() && lines[i + 1] == std::string(lines[i].size(), '-')) headings.push_back(lines[i]);
    }
    EXPECT_EQ(listed, headings);
}

// Every cause of the manual's TROUBLESHOOTING table that real files make,
// made on DOS, gives the report its row keys.
TEST_P(DosManual, TheTroubleshootingTableGivesTheRealReports) {
    std::vector<TableCase> cases = tableCases();
    cases.erase(std::remove_if(cases.begin(), cases.end(), [](const TableCase& c) { return !c.fault.empty(); }),
                cases.end());
    keepRunnable(cases);
    std::vector<Node> nodes(cases.size());
    std::vector<DosJob> jobs;
    for (size_t i = 0; i < cases.size(); ++i) {
        cases[i].prepare(nodes[i]);
        std::vector<std::string> batch = nodes[i].environmentBatch();
        const std::string command = "D:\\" + std::get<0>(cases[i].row) + ".COM " + cases[i].args;
        for (const auto& line : dosCommand(command)) batch.push_back(line);
        jobs.push_back({nodes[i].dir.path, batch, {cases[i].asNobody}});
    }
    ASSERT_TRUE(run(jobs));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string& report = onDosBox() && !cases[i].onDosBox.empty() ? cases[i].onDosBox : std::get<1>(cases[i].row);
        DosOutcome outcome = outcomeIn(nodes[i].dir.path);
        EXPECT_TRUE(std::regex_match(outcome.out, reportOfRow(cases[i].named, report))) << outcome.out;
        EXPECT_EQ(outcome.exitCode, std::stoi(report.substr(0, 3)));
    }
}

// The lines of the manual's block that follows the line holding after,
// up to the empty line that ends it, each without its indent and prompt.
std::vector<std::string> manualBlockAfter(const std::string& manual, const std::string& after) {
    std::vector<std::string> block;
    std::istringstream lines(manual.substr(manual.find(after)));
    std::string line;
    std::getline(lines, line);  // the line that names the block
    while (std::getline(lines, line) && line.find_first_not_of(" \r") == std::string::npos) {}
    do {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) break;
        line = line.substr(line.find_first_not_of(' '));
        if (line.rfind("C:\\> ", 0) == 0) line = line.substr(4);
        block.push_back(line);
    } while (std::getline(lines, line));
    return block;
}

// The commands the manual gives a sysop, typed as they stand, on a node
// laid out as INSTALL has it: the rescue by hand without DSZ, and the
// freeing of a KRV_LOCK.TMP that a cut run left, then the same LINEDROP
// again.
TEST_P(DosManual, TheManualsCommandsWorkAsTyped) {
    TempDir unpacked;
    ASSERT_EQ(system(("unzip -q " RELEASE_ZIP " UPRESUME.DOC SAMPLE.CFG -d " + unpacked.path).c_str()), 0);
    const std::string manual = readFile(unpacked.file("UPRESUME.DOC"));
    const std::vector<std::string> rescue = manualBlockAfter(manual, "For node 1 of INSTALL, at the DOS prompt:");
    // The freeing, where the manual shows it typed at a prompt.
    const size_t prompt = manual.find("C:\\> ECHO FREE>");
    ASSERT_NE(prompt, std::string::npos);
    const std::string freeing = manual.substr(prompt + 4, manual.find('\r', prompt) - prompt - 4);
    ASSERT_FALSE(rescue.empty());
    ASSERT_EQ(rescue.back().rfind("UPRESUME ", 0), 0u) << rescue.back();

    const std::string list = "A.ZIP  keep\r\nB.ZIP  NUKED: by the sysop\r\nC.ZIP  keep\r\n";
    const std::string kept = "A.ZIP  keep\r\nC.ZIP  keep\r\n";
    std::vector<TempDir> dirs(2);
    for (const TempDir& c : dirs) {
        for (const char* folder : {"PCB", "UP", "RESUME", "RESUME/1"}) mkdir(c.file(folder).c_str(), 0755);
    }
    const TempDir& node = dirs[0];
    writeFile(node.file("PCB/NODE1.CFG"), readFile(unpacked.file("SAMPLE.CFG")));
    writeFile(node.file("PCB/PCBOARD.SYS"), pcboardSys("JOHN DOE                 "));
    writeFile(node.file("PCB/PCBDSZ.LOG"), dszEntry('E', 900, "C:\\UP\\GAME.ZIP") + "\r\n");
    writeFile(node.file("UP/GAME.ZIP"), partialBytes(900));
    std::vector<std::string> byHand = {"set PATH=D:\\"};
    byHand.insert(byHand.end(), rescue.begin(), rescue.end() - 1);
    for (const auto& line : dosCommand(rescue.back())) byHand.push_back(line);  // in C:\\PCB, as typed
    byHand.push_back("cd \\");
    // A cut copy back: FILES.BBS a first part of the lines kept, and no
    // KRV_FREE.TMP, as a power cut leaves it.
    const TempDir& board = dirs[1];
    writeFile(board.file("PCB/FILES.BBS"), "A.ZIP  keep\r\n");
    mkdir(board.file("PCB/" + workDirectory).c_str(), 0755);
    writeFile(board.file("PCB/" + temporaryName), temporaryFor(kept, "FILES.BBS"));
    std::vector<std::string> freed = {"set PATH=D:\\", freeing};
    for (const auto& line : dosCommand("LINEDROP C:\\PCB\\FILES.BBS NUKED:")) freed.push_back(line);
    std::vector<DosJob> jobs = {{node.path, byHand}, {board.path, freed}};
    ASSERT_TRUE(run(jobs));

    DosOutcome rescued = outcomeIn(node.file("PCB"));
    EXPECT_EQ(rescued.exitCode, 0) << rescued.out;
    EXPECT_TRUE(bytesAgree(readFile(node.file("RESUME/1/GAME.ZIP")), partialBytes(900)));
    EXPECT_EQ(readFile(node.file("PCB/RESCUE.1")), "JOHN DOE                  GAME.ZIP 900 C:\\UP\\GAME.ZIP Node 1\r\n");
    DosOutcome rewritten = outcomeIn(board.path);
    EXPECT_EQ(rewritten.exitCode, 0) << rewritten.out;
    EXPECT_EQ(readFile(board.file("PCB/FILES.BBS")), kept);
    EXPECT_FALSE(fileExists(board.file("PCB/" + workDirectory)));
}

// What the shipped NIGHTLY.BAT logs after a LINEDROP that stopped with 80.
const std::string heldNightLine =
    "LINEDROP stopped at KRV_LOCK.TMP (report above): the file beside it may be short (UPRESUME.DOC, LINEDROP)\r\n";

// The shipped batch files unattended: whatever stops a program leaves its
// report, and a line saying what that means, in the file the manual names
// (the node's UPRESUME.n, NIGHTLY.LOG), and the nightly batch runs no
// LINEDROP after a failed one. Beside a KRV_LOCK.TMP that a cut-off run
// left, LINEDROP changes nothing, and the log says the file may be short.
TEST_P(DosShippedBatches, TheShippedBatchesLogWhatFails) {
    TempDir c;
    ASSERT_EQ(system(("unzip -q " RELEASE_ZIP " -d " + c.file("KRVUP")).c_str()), 0);
    for (const char* folder : {"PCB", "UP"}) mkdir(c.file(folder).c_str(), 0755);
    for (const char* name : {"RECEIVE.BAT", "NIGHTLY.BAT"}) {
        writeFile(c.file(std::string("PCB/") + name), readFile(c.file(std::string("KRVUP/") + name)));
    }
    writeFile(c.file("PCB/NODE1.CFG"), readFile(c.file("KRVUP/SAMPLE.CFG")));
    writeFile(c.file("PCB/PCBOARD.SYS"), pcboardSys("JOHN DOE                 "));
    // DSZ.COM on D: stands in for DSZ: its one transfer, a broken upload.
    writeFile(c.file("DSZ.SCR"), "900 GAME.ZIP\r\n" + dszEntry('E', 900, "C:\\UP\\GAME.ZIP") + "\r\n");
    const std::string files = "A.ZIP  keep\r\nB.ZIP  NUKED: by the sysop\r\n";
    writeFile(c.file("PCB/FILES.ORG"), files);
    const std::string leftover = "A.ZIP\r\n\x1a" "FILES.BBS\r\n";
    writeFile(c.file("PCB/LEFTOVER.ORG"), leftover);

    std::vector<std::string> batch = {"set PATH=D:\\;C:\\", "set PCBDRIVE=C:", "set PCBDIR=\\PCB", "set PCBNODE=1",
                                      "set DSZLOG=PCBDSZ.LOG",
                                      // No resume directory (C:\RESUME\1\), then a session with no transfer.
                                      "call C:\\PCB\\RECEIVE.BAT COM1 38400 C:\\UP\\",
                                      "call C:\\PCB\\RECEIVE.BAT COM1 38400 C:\\UP\\",
                                      // No FILES.BBS; then a KRV_COOL.TMP beside it; then all well.
                                      "call C:\\PCB\\NIGHTLY.BAT", "copy C:\\PCB\\FILES.ORG C:\\PCB\\FILES.BBS > NUL",
                                      "md C:\\PCB\\KRV_LOCK.TMP",
                                      "copy C:\\PCB\\LEFTOVER.ORG C:\\PCB\\KRV_LOCK.TMP\\KRV_COOL.TMP > NUL",
                                      "call C:\\PCB\\NIGHTLY.BAT", "copy C:\\PCB\\FILES.BBS C:\\PCB\\FILES.KPT > NUL",
                                      "del C:\\PCB\\KRV_LOCK.TMP\\KRV_COOL.TMP", "rd C:\\PCB\\KRV_LOCK.TMP",
                                      "call C:\\PCB\\NIGHTLY.BAT", "cd \\"};
    std::vector<DosJob> jobs = {{c.path, batch}};
    ASSERT_TRUE(run(jobs));

    EXPECT_EQ(readFile(c.file("PCB/UPRESUME.1")),
              "File: C:\\RESUME\\1\\GAME.ZIP\r\nRuntime error 003 at 0002:0015.\r\nA file error: the report above tells which (UPRESUME.DOC)\r\n"
              "Exit code 1: no DSZ log (check PCBDRIVE, PCBDIR, DSZLOG) or no config file named\r\n");
    EXPECT_TRUE(bytesAgree(readFile(c.file("UP/GAME.ZIP")), partialBytes(900)));
    EXPECT_EQ(readFile(c.file("PCB/NIGHTLY.LOG")),
              "File: C:\\PCB\\FILES.BBS\r\nRuntime error 002 at 0001:0001.\r\nLINEDROP failed (the report above tells why): no later one ran\r\n" +
                  heldDirectoryLine + reportStart(80, operationDirectory, "C:\\PCB\\KRV_LOCK.TMP") +
                  "0003.\r\n" + heldNightLine);
    EXPECT_EQ(readFile(c.file("PCB/FILES.KPT")), files);  // beside KRV_COOL.TMP, untouched
    EXPECT_EQ(readFile(c.file("PCB/FILES.BBS")), "A.ZIP  keep\r\n");
}

// Each line the shipped batch files write for an exit code, under stand-ins
// for UPRESUME and LINEDROP that only end with that code (mov ax, 4C00h +
// code; int 21h): the exit codes the programs give, each of the groups
// that the batches' IF ERRORLEVEL lines tell apart, and their edges.
TEST_P(DosShippedBatches, TheShippedBatchesSayWhatEachExitCodeMeans) {
    const std::string fileError = "A file error: the report above tells which (UPRESUME.DOC)\r\n";
    const std::string linedropFailed = "LINEDROP failed (the report above tells why): no later one ran\r\n";
    const struct {
        int exitCode;
        std::string receiveLine;  // what RECEIVE.BAT adds to UPRESUME.1
        std::string nightlyLine;  // what NIGHTLY.BAT adds to NIGHTLY.LOG
    } rows[] = {
        {0, "", ""},
        {1, "Exit code 1: no DSZ log (check PCBDRIVE, PCBDIR, DSZLOG) or no config file named\r\n", linedropFailed},
        {2, fileError, linedropFailed},
        {80, fileError, heldNightLine},
        {81, fileError, linedropFailed},
        {199, fileError, linedropFailed},
        {200, "Exit code 200: a fault in UPRESUME itself, please report it\r\n", linedropFailed},
        {254, "Exit code 254: DOS older than 3.1, or too little memory\r\n", linedropFailed},
        {255, "Exit code 255: Ctrl-Break or Ctrl-C\r\n", linedropFailed},
    };
    TempDir unpacked;
    ASSERT_EQ(system(("unzip -q " RELEASE_ZIP " RECEIVE.BAT NIGHTLY.BAT -d " + unpacked.path).c_str()), 0);
    std::vector<TempDir> dirs(std::size(rows));
    std::vector<DosJob> jobs;
    for (size_t i = 0; i < dirs.size(); ++i) {
        const TempDir& c = dirs[i];
        for (const char* folder : {"PCB", "UP", "STAND"}) mkdir(c.file(folder).c_str(), 0755);
        for (const char* name : {"RECEIVE.BAT", "NIGHTLY.BAT"}) {
            writeFile(c.file(std::string("PCB/") + name), readFile(unpacked.file(name)));
        }
        const std::string endsWithTheCode = std::string("\xb8") + static_cast<char>(rows[i].exitCode) + "\x4c\xcd\x21";
        writeFile(c.file("STAND/UPRESUME.COM"), endsWithTheCode);
        writeFile(c.file("STAND/LINEDROP.COM"), endsWithTheCode);
        writeFile(c.file("STAND/DSZ.COM"), "\xc3");
        jobs.push_back({c.path,
                        {"set PATH=C:\\STAND", "set PCBDRIVE=C:", "set PCBDIR=\\PCB", "set PCBNODE=1",
                         "call C:\\PCB\\RECEIVE.BAT COM1 38400 C:\\UP\\", "call C:\\PCB\\NIGHTLY.BAT", "cd \\"}});
    }
    ASSERT_TRUE(run(jobs));
    for (size_t i = 0; i < dirs.size(); ++i) {
        SCOPED_TRACE("exit code " + std::to_string(rows[i].exitCode));
        EXPECT_EQ(readFile(dirs[i].file("PCB/UPRESUME.1")), rows[i].receiveLine);
        EXPECT_EQ(readFile(dirs[i].file("PCB/NIGHTLY.LOG")), rows[i].nightlyLine);
    }
}

}  // namespace
