// The release as a sysop meets it: the manual's TROUBLESHOOTING table
// against the reports the programs give, and the shipped batch files
// unattended (its INSTALL section runs in board_test.cpp).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <sstream>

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

// The reports that the manual's TROUBLESHOOTING table names, each as
// "NNN at KKKK:CCCC" with the program whose part of the table it stands in
// ("002 or 005 at ..." is two); CCCC is "...." where the row gives no
// count (how far a run has come then depends on its files).
using TableReports = std::vector<std::pair<std::string, std::string>>;
TableReports troubleshootingReports(const std::string& manual) {
    size_t start = manual.find("\r\nTROUBLESHOOTING\r\n");
    size_t end = manual.find("\r\n  Both programs:");
    TableReports reports;
    if (start == std::string::npos || end == std::string::npos) return reports;
    const std::regex row("    ([0-9]{3})(?: or ([0-9]{3}))? at ([0-9A-F]{4}:(?:[0-9A-F]{4}|\\.{4})) .*");
    std::string program;
    std::istringstream lines(manual.substr(start, end - start));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("  UPRESUME ", 0) == 0) program = "UPRESUME";
        if (line.rfind("  LINEDROP ", 0) == 0) program = "LINEDROP";
        std::smatch match;
        if (!std::regex_match(line, match, row)) continue;
        for (int number : {1, 2}) {
            if (match[number].matched) reports.push_back({program, match[number].str() + " at " + match[3].str()});
        }
    }
    return reports;
}

// Those of the release's manual, either the rows with a count or those without.
TableReports troubleshootingReportsOfTheRelease(bool withACount) {
    TempDir unpacked;
    EXPECT_EQ(system(("unzip -q " RELEASE_ZIP " UPRESUME.DOC -d " + unpacked.path).c_str()), 0);
    TableReports reports = troubleshootingReports(readFile(unpacked.file("UPRESUME.DOC")));
    auto other = [&](const auto& row) { return (row.second.find("....") == std::string::npos) != withACount; };
    reports.erase(std::remove_if(reports.begin(), reports.end(), other), reports.end());
    return reports;
}

// The rows of the TROUBLESHOOTING table without a count: the kind of file
// operation each names is the one the program reports, and each report
// of these causes stands in the table. The programs' own code decides the
// kind, the same on every build: the Linux build makes each cause with its
// fault seam (a lock held past the minute, a disk that fills, a
// KRV_hhhh.TMP that another run made a moment before).
TEST(Manual, TheTroubleshootingRowsWithoutACountNameTheOperationReported) {
    struct Cause {
        const char* name;
        const char* program;
        std::string fault;
    };
    const std::string heldPastTheBound = "lock:" + std::to_string(lockAttempts) + ":held";
    const Cause causes[] = {
        {"the record file held past the bound", "UPRESUME", heldPastTheBound},
        {"a full disk under the copy", "UPRESUME", "write:1:short"},
        {"the file held past the bound", "LINEDROP", heldPastTheBound},
        {"KRV_hhhh.TMP made by another run", "LINEDROP", "create:1:80"},
        {"a full disk under the kept lines", "LINEDROP", "write:1:short"},
    };
    TableReports made;
    for (const Cause& cause : causes) {
        SCOPED_TRACE(cause.name);
        Node node;
        node.log({node.broken("A.ZIP", 900)});
        node.put("LIST.TXT", "a\r\nx\r\n");
        const bool upresume = std::string(cause.program) == "UPRESUME";
        RunResult result = upresume ? node.run(UPRESUME_FAULTS_PATH, {"NODE1.CFG"}, cause.fault)
                                    : node.run(LINEDROP_FAULTS_PATH, {"LIST.TXT", "x"}, cause.fault);
        std::smatch report;
        ASSERT_TRUE(std::regex_search(result.out, report, std::regex("Runtime error ([0-9]{3} at [0-9A-F]{4}:)"))) << result.out;
        made.push_back({cause.program, report[1].str() + "...."});
    }
    TableReports inTheTable = troubleshootingReportsOfTheRelease(false);
    ASSERT_FALSE(inTheTable.empty()) << "no rows without a count in the TROUBLESHOOTING table";
    std::sort(made.begin(), made.end());
    std::sort(inTheTable.begin(), inTheTable.end());
    EXPECT_EQ(made, inTheTable);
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

// Every report of the manual's TROUBLESHOOTING table, made on DOS as the
// row's cause says, is the report the program really gives; and every
// report here stands in the table. A node like the sample's for UPRESUME
// (one finished upload, then a broken one), a small LIST.TXT for LINEDROP.
TEST_P(DosManual, TheTroubleshootingTableGivesTheRealReports) {
    struct TableCase {
        std::string name;
        std::string program;
        std::string report;  // as the table gives it
        std::function<void(Node&)> prepare;
        std::string args = "NODE1.CFG";
        std::string onDosBox = "";  // where DOSBox answers otherwise, as the table says
        bool asNobody = false;      // a read-only file: DOSBox runs as nobody
        bool realKernelOnly = false;
    };
    auto sample = [](Node& n) { n.log({n.broken("DONE.ZIP", 4000, -1, 'Z'), n.broken("GAME.ZIP", 900)}); };
    auto list = [](Node& n) { n.put("LIST.TXT", "a\r\nx\r\n"); };
    std::vector<TableCase> cases = {
        {"no config file", "UPRESUME", reportText(2, upresumeStep::openConfig), sample, "NOSUCH.CFG"},
        {"no hand-off file", "UPRESUME", reportText(2, upresumeStep::openHandoff),
         [&](Node& n) { sample(n); std::remove(n.path("PCB/CONFKRV.1").c_str()); }},
        {"no PCBOARD.SYS", "UPRESUME", reportText(2, upresumeStep::openPcboardSys),
         [&](Node& n) { sample(n); std::remove(n.path("PCB/PCBOARD.SYS").c_str()); }},
        {"a read-only PCBOARD.SYS", "UPRESUME", reportText(5, upresumeStep::openPcboardSys),
         [&](Node& n) { sample(n); n.readOnly("PCB/PCBOARD.SYS"); }, "NODE1.CFG", "", true},
        {"a short PCBOARD.SYS", "UPRESUME", reportText(100, upresumeStep::readCallerName),
         [&](Node& n) { sample(n); n.put("PCB/PCBOARD.SYS", pcboardSys("JOHN DOE                 ", 100)); }},
        {"an earlier session's entry: its partial upload deleted", "UPRESUME", reportText(2, upresumeStep::openPartial),
         [&](Node& n) { sample(n); std::remove(n.path("UP/GAME.ZIP").c_str()); }},
        {"a read-only partial upload", "UPRESUME", reportText(5, upresumeStep::openPartial),
         [&](Node& n) { sample(n); n.readOnly("UP/GAME.ZIP"); }, "NODE1.CFG", "", true},
        {"no resume directory", "UPRESUME", reportText(3, upresumeStep::createCopy),
         [&](Node& n) { sample(n); rmdir(n.path("RESUME").c_str()); }},
        {"a read-only file in the resume directory", "UPRESUME", reportText(5, upresumeStep::createCopy),
         [&](Node& n) { sample(n); n.put("RESUME/GAME.ZIP", "old"); n.readOnly("RESUME/GAME.ZIP"); }, "NODE1.CFG",
         reportText(2, upresumeStep::createCopy), true},
        {"no directory for the record file", "UPRESUME", reportText(3, upresumeStep::createRecordFile),
         [&](Node& n) { sample(n); n.configure("C:\\RESUME\\", "C:\\NOSUCH\\RESCUE.LOG"); }},
        {"a read-only record file", "UPRESUME", reportText(5, upresumeStep::openRecordFile),
         [&](Node& n) { sample(n); n.put("PCB/RESCUE.LOG", "EARLIER\r\n"); n.readOnly("PCB/RESCUE.LOG"); },
         "NODE1.CFG", "", true},
        {"no file to rewrite", "LINEDROP", reportText(2, linedropStep::openTarget), list, "NOSUCH.TXT x"},
        {"a device", "LINEDROP", reportText(5, linedropStep::testTargetForADevice), list, "NUL x"},
        {"KRV_COOL.TMP named", "LINEDROP", reportText(5, linedropStep::refuseATemporaryName),
         [&](Node& n) { n.put("KRV_COOL.TMP", "a\r\n"); }, "KRV_COOL.TMP x"},
        {"another file's kept lines", "LINEDROP", reportText(80, linedropStep::refuseALeftover),
         [&](Node& n) { list(n); n.put("KRV_COOL.TMP", temporaryFor("b\r\n", "B.TXT")); }, "LIST.TXT x"},
        {"a read-only file", "LINEDROP", reportText(5, linedropStep::openTargetToRewrite),
         [&](Node& n) { list(n); n.readOnly("LIST.TXT"); }, "LIST.TXT x", "", true},
    };
    const TableReports inTheTable = troubleshootingReportsOfTheRelease(true);
    ASSERT_FALSE(inTheTable.empty()) << "no reports found in the TROUBLESHOOTING table";
    for (const auto& [program, report] : inTheTable) {
        bool made = std::any_of(cases.begin(), cases.end(),
                                [&](const TableCase& c) { return c.program == program && c.report == report; });
        EXPECT_TRUE(made) << program << " " << report << ": a row of the table no case here makes";
    }
    for (const auto& c : cases) {
        bool listed = std::find(inTheTable.begin(), inTheTable.end(), std::make_pair(c.program, c.report)) != inTheTable.end();
        EXPECT_TRUE(listed) << c.program << " " << c.report << " (" << c.name << ") is not in the table";
    }
    keepRunnable(cases);
    std::vector<Node> nodes(cases.size());
    std::vector<DosJob> jobs;
    for (size_t i = 0; i < cases.size(); ++i) {
        cases[i].prepare(nodes[i]);
        std::vector<std::string> batch = nodes[i].environmentBatch();
        for (const auto& line : dosCommand("D:\\" + cases[i].program + ".COM " + cases[i].args)) batch.push_back(line);
        jobs.push_back({nodes[i].dir.path, batch, {cases[i].asNobody}});
    }
    ASSERT_TRUE(run(jobs));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string& report = onDosBox() && !cases[i].onDosBox.empty() ? cases[i].onDosBox : cases[i].report;
        DosOutcome outcome = outcomeIn(nodes[i].dir.path);
        const std::string line = "Runtime error " + report + ".\r\n";
        EXPECT_TRUE(outcome.out.size() >= line.size() && outcome.out.compare(outcome.out.size() - line.size(), line.size(), line) == 0)
            << outcome.out;
        EXPECT_EQ(outcome.exitCode, std::stoi(report.substr(0, 3)));
    }
}

// The shipped batch files unattended: whatever stops a program leaves its
// report, and a line saying what that means, in the file the manual names
// (the node's UPRESUME.n, NIGHTLY.LOG), and the nightly batch runs no
// LINEDROP after a failed one, nor any beside a KRV_COOL.TMP.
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
    const std::string leftover = "A.ZIP\r\n\x1a" "C:\\PCB\\FILES.BBS\r\n";
    writeFile(c.file("PCB/LEFTOVER.ORG"), leftover);

    std::vector<std::string> batch = {"set PATH=D:\\;C:\\", "set PCBDRIVE=C:", "set PCBDIR=\\PCB", "set PCBNODE=1",
                                      "set DSZLOG=PCBDSZ.LOG",
                                      // No resume directory (C:\RESUME\1\), then a session with no transfer.
                                      "call C:\\PCB\\RECEIVE.BAT COM1 38400 C:\\UP\\",
                                      "call C:\\PCB\\RECEIVE.BAT COM1 38400 C:\\UP\\",
                                      // No FILES.BBS; then a KRV_COOL.TMP beside it; then all well.
                                      "call C:\\PCB\\NIGHTLY.BAT", "copy C:\\PCB\\FILES.ORG C:\\PCB\\FILES.BBS > NUL",
                                      "copy C:\\PCB\\LEFTOVER.ORG C:\\PCB\\KRV_COOL.TMP > NUL", "call C:\\PCB\\NIGHTLY.BAT",
                                      "copy C:\\PCB\\FILES.BBS C:\\PCB\\FILES.KPT > NUL", "del C:\\PCB\\KRV_COOL.TMP",
                                      "call C:\\PCB\\NIGHTLY.BAT", "cd \\"};
    std::vector<DosJob> jobs = {{c.path, batch}};
    ASSERT_TRUE(run(jobs));

    EXPECT_EQ(readFile(c.file("PCB/UPRESUME.1")),
              "Runtime error 003 at 0002:0015.\r\nA file error: the report above tells which (UPRESUME.DOC)\r\n"
              "Exit code 1: no DSZ log (check PCBDRIVE, PCBDIR, DSZLOG) or no config file named\r\n");
    EXPECT_TRUE(bytesAgree(readFile(c.file("UP/GAME.ZIP")), partialBytes(900)));
    EXPECT_EQ(readFile(c.file("PCB/NIGHTLY.LOG")),
              "Runtime error 002 at 0001:0001.\r\nLINEDROP failed (the report above tells why): no later one ran\r\n"
              "KRV_COOL.TMP stands in C:\\PCB: no LINEDROP ran (UPRESUME.DOC)\r\n");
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
