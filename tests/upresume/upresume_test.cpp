// upresume as the node's batch file meets it: the built program on a node
// in a temporary directory, with real files, exit codes and standard output.
#include <gtest/gtest.h>
#include <unistd.h>

#include "node.h"

namespace {

const std::string program = UPRESUME_PATH;

TEST(Upresume, RescuesTheBrokenUploadWhoseSizeMatches) {
    Node node;
    node.log({dszEntry('Z', 46532, node.upload("DONE.ZIP", 46532)),
              dszEntry('E', 900, node.upload("GAME.ZIP", 900)),
              dszEntry('L', 2048, node.upload("TOOLS.ZIP", 1500))});
    RunResult run = node.run(program);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");  // the screen is not standard output
    EXPECT_TRUE(node.get("RESUME/GAME.ZIP") == partialBytes(900));
    EXPECT_TRUE(node.get("UP/GAME.ZIP") == partialBytes(900));
    EXPECT_FALSE(node.has("RESUME/TOOLS.ZIP"));
    EXPECT_FALSE(node.has("RESUME/DONE.ZIP"));
    EXPECT_EQ(node.get("PCB/RESCUE.LOG"), Node::record("GAME.ZIP", 900));
    EXPECT_FALSE(node.has("PCB/CONFKRV.1"));
    EXPECT_TRUE(node.has("PCB/DSZLOG.1"));
}

TEST(Upresume, ScanOfTheTransferLog) {
    struct Row {
        const char* name;
        std::string log;
        std::vector<std::string> rescued;
    } rows[] = {
        {"empty log", "", {}},
        {"lower-case status letter and path", "e    900 38400 bps 1 cps 0 errors 6 1024 c:\\up\\a.zip 1\r\n", {"A.ZIP"}},
        {"other status letters", dszEntry('Z', 900, "C:\\UP\\A.ZIP") + "\r\n", {}},
        {"empty lines", "\r\n\r\n" + dszEntry('E', 900, "C:\\UP\\A.ZIP") + "\r\n\r\n", {"A.ZIP"}},
        {"Ctrl-Z ends the scan", dszEntry('E', 900, "C:\\UP\\A.ZIP") + "\r\n\x1a" + dszEntry('E', 2048, "C:\\UP\\B.ZIP"),
         {"A.ZIP"}},
        {"last line without a line end", dszEntry('L', 2048, "C:\\UP\\B.ZIP"), {"B.ZIP"}},
        {"a refused entry, then a matching one",
         dszEntry('E', 901, "C:\\UP\\A.ZIP") + "\r\n" + dszEntry('E', 2048, "C:\\UP\\B.ZIP") + "\r\n", {"B.ZIP"}},
        {"three rescues in log order",
         dszEntry('E', 2048, "C:\\UP\\B.ZIP") + "\r\n" + dszEntry('L', 900, "C:\\UP\\A.ZIP") + "\r\n" +
             dszEntry('E', 0, "C:\\UP\\EMPTY.ZIP") + "\r\n",
         {"B.ZIP", "A.ZIP", "EMPTY.ZIP"}},
    };
    for (const auto& row : rows) {
        Node node;
        node.upload("A.ZIP", 900);
        node.upload("B.ZIP", 2048);
        node.upload("EMPTY.ZIP", 0);
        node.put("PCB/DSZLOG.1", row.log);
        RunResult run = node.run(program);
        EXPECT_EQ(run.exitCode, 0) << row.name << run.out;
        std::string records;
        for (const auto& name : row.rescued) {
            records += Node::record(name, name == "A.ZIP" ? 900 : name == "B.ZIP" ? 2048 : 0);
            EXPECT_TRUE(node.get("RESUME/" + name) == node.get("UP/" + name)) << row.name;
        }
        EXPECT_EQ(node.get("PCB/RESCUE.LOG"), row.rescued.empty() ? "<none>" : records) << row.name;
    }
}

TEST(Upresume, RefusalsEndWithExitCodeOne) {
    {
        Node node;
        node.log({dszEntry('E', 900, node.upload("A.ZIP", 900))});
        RunResult run = node.run(program, {});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(node.has("PCB/CONFKRV.1"));  // nothing was touched
        EXPECT_FALSE(node.has("RESUME/A.ZIP"));
    }
    // No transfer log by the presence test: missing, read-only, a directory.
    for (int variant = 0; variant < 3; ++variant) {
        Node node;
        if (variant == 1) {
            node.log({dszEntry('E', 900, node.upload("A.ZIP", 900))});
            node.readOnly("PCB/DSZLOG.1");
        }
        if (variant == 2) mkdir(node.path("PCB/DSZLOG.1").c_str(), 0755);
        RunResult run = node.run(program);
        EXPECT_EQ(run.exitCode, 1) << variant;
        EXPECT_EQ(run.out, "") << variant;
        EXPECT_FALSE(node.has("PCB/CONFKRV.1")) << variant;  // consumed before the log was looked for
        EXPECT_FALSE(node.has("RESUME/A.ZIP")) << variant;
    }
    {
        Node node;  // all three variables unset: the log's path is a lone backslash
        node.environment["PCBDRIVE"] = node.environment["PCBDIR"] = node.environment["DSZLOG"] = "";
        node.put("CONFKRV.1", "x\r\n");
        node.config({"", "", "", "", "C:\\RESUME\\", "C:\\PCB\\RESCUE.LOG", ""});
        node.environment["PCBNODE"] = "1";
        EXPECT_EQ(node.run(program).exitCode, 1);
    }
}

TEST(Upresume, OnlyTheFirstArgumentCountsAndQuotesArePartOfIt) {
    Node node;
    node.log({dszEntry('E', 900, node.upload("A.ZIP", 900))});
    RunResult quoted = node.run(program, {"\"NODE1.CFG\""});
    EXPECT_EQ(quoted.exitCode, 3);  // as on DOS: no DOS name holds a double quote
    EXPECT_EQ(quoted.out.substr(0, 18), "Runtime error 003 ");
    EXPECT_TRUE(node.has("PCB/CONFKRV.1"));
    RunResult extra = node.run(program, {"NODE1.CFG", "MORE.CFG", "x"});
    EXPECT_EQ(extra.exitCode, 0);
    EXPECT_EQ(node.get("PCB/RESCUE.LOG"), Node::record("A.ZIP", 900));
}

TEST(Upresume, ConfigurationAndEnvironment) {
    {
        Node node;  // five config lines: no record file (standard output), hand-off in the current directory
        node.config({"1", "2", "3", "4", "C:\\RESUME\\"});
        node.put("CONFKRV.1", "HERE\r\n");
        node.log({dszEntry('E', 900, node.upload("A.ZIP", 900))});
        RunResult run = node.run(program);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, Node::record("A.ZIP", 900, "HERE"));
        EXPECT_FALSE(node.has("CONFKRV.1"));
        EXPECT_TRUE(node.has("PCB/CONFKRV.1"));
    }
    {
        Node node;  // ten lines, trailing blanks kept, lines 8 on never read
        node.config({"", "", "", "", "C:\\RESUME\\OLD-", "C:\\PCB\\RESCUE.LOG", "C:\\PCB\\", "x", "y", "z"});
        node.log({dszEntry('E', 900, node.upload("A.ZIP", 900))});
        EXPECT_EQ(node.run(program).exitCode, 0);
        EXPECT_TRUE(node.get("RESUME/OLD-A.ZIP") == partialBytes(900));
    }
    {
        Node node;  // names are exact: lower case and longer names do not match
        node.environment["PCBDIR"] = "";
        node.environment["pcbdir"] = "\\WRONG";
        node.environment["PCBDIRX"] = "\\WRONG";
        node.environment["DSZLOG"] = "PCB\\DSZLOG.1";
        node.put("PCBOARD.SYS", pcboardSys("ROOT CALLER              "));
        node.log({dszEntry('E', 900, node.upload("A.ZIP", 900))});
        EXPECT_EQ(node.run(program).exitCode, 0);
        EXPECT_EQ(node.get("PCB/RESCUE.LOG").substr(0, 11), "ROOT CALLER");
    }
}

TEST(Upresume, HandoffFile) {
    {
        Node node;  // only the first line; an empty one ends the record in a blank
        node.put("PCB/CONFKRV.1", "");
        node.log({dszEntry('E', 900, node.upload("A.ZIP", 900))});
        EXPECT_EQ(node.run(program).exitCode, 0);
        EXPECT_EQ(node.get("PCB/RESCUE.LOG"), "JOHN DOE                  A.ZIP 900 C:\\UP\\A.ZIP \r\n");
        EXPECT_FALSE(node.has("PCB/CONFKRV.1"));
    }
    {
        Node node;
        std::remove(node.path("PCB/CONFKRV.1").c_str());
        node.log({dszEntry('E', 900, node.upload("A.ZIP", 900))});
        RunResult run = node.run(program);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_FALSE(node.has("RESUME/A.ZIP"));
    }
    {
        Node node;
        node.readOnly("PCB/CONFKRV.1");
        node.log({dszEntry('E', 900, node.upload("A.ZIP", 900))});
        EXPECT_EQ(node.run(program).exitCode, 5);
        EXPECT_TRUE(node.has("PCB/CONFKRV.1"));
        EXPECT_FALSE(node.has("RESUME/A.ZIP"));
    }
}

TEST(Upresume, CallerNameFromPcboardSys) {
    const std::string nameWithControls = std::string("Ann Lee\x01\0", 9) + std::string(16, 'z');
    struct Row {
        const char* name;
        std::string pcboard;  // empty: no PCBOARD.SYS
        bool readOnly;
        int exitCode;
        std::string report;  // the whole standard output: the failing operation's kind and count too
        std::string recordStart;
    } rows[] = {
        {"exactly 109 bytes", std::string(84, 'x') + nameWithControls, false, 0, "", nameWithControls + " A.ZIP"},
        {"108 bytes", std::string(108, 'x'), false, 100, "Runtime error 100 at 0003:000C.\r\n", ""},
        {"shorter than 84 bytes", std::string(20, 'x'), false, 100, "Runtime error 100 at 0003:000C.\r\n", ""},
        {"missing", "", false, 2, "Runtime error 002 at 0001:000A.\r\n", ""},
        {"read-only", pcboardSys("JOHN DOE                 "), true, 5, "Runtime error 005 at 0001:000A.\r\n", ""},
    };
    for (const auto& row : rows) {
        Node node;
        std::remove(node.path("PCB/PCBOARD.SYS").c_str());
        if (!row.pcboard.empty()) node.put("PCB/PCBOARD.SYS", row.pcboard);
        if (row.readOnly) node.readOnly("PCB/PCBOARD.SYS");
        // The first entry would be refused: PCBOARD.SYS is read all the same.
        node.log({dszEntry('E', 1, node.upload("A.ZIP", 900)), dszEntry('E', 900, "C:\\UP\\A.ZIP")});
        RunResult run = node.run(program);
        EXPECT_EQ(run.exitCode, row.exitCode) << row.name;
        EXPECT_EQ(run.out, row.report) << row.name;
        if (row.exitCode == 0) {
            EXPECT_EQ(node.get("PCB/RESCUE.LOG").substr(0, row.recordStart.size()), row.recordStart) << row.name;
        } else {
            EXPECT_FALSE(node.has("RESUME/A.ZIP")) << row.name;
        }
    }
    Node node;  // no E or L entry: PCBOARD.SYS is never opened
    std::remove(node.path("PCB/PCBOARD.SYS").c_str());
    node.log({dszEntry('Z', 900, node.upload("A.ZIP", 900))});
    EXPECT_EQ(node.run(program).exitCode, 0);
}

TEST(Upresume, SizeCheckAndCopy) {
    struct Row {
        const char* name;
        size_t size;
        long byteCount;
        bool rescued;
    } rows[] = {
        {"one byte longer", 901, 900, false},  {"one byte shorter", 899, 900, false},
        {"empty", 0, 0, true},                 {"block less one", 2047, 2047, true},
        {"one block", 2048, 2048, true},       {"block and one", 2049, 2049, true},
        {"two blocks", 4096, 4096, true},      {"large", 1000003, 1000003, true},
    };
    for (const auto& row : rows) {
        Node node;
        node.put("RESUME/A.ZIP", std::string(5000, 'o'));  // an older, longer copy is replaced
        node.log({dszEntry('E', row.byteCount, node.upload("A.ZIP", row.size))});
        EXPECT_EQ(node.run(program).exitCode, 0) << row.name;
        EXPECT_EQ(node.get("RESUME/A.ZIP") == partialBytes(row.size), row.rescued) << row.name;
        EXPECT_EQ(node.get("PCB/RESCUE.LOG") == Node::record("A.ZIP", row.size), row.rescued) << row.name;
        EXPECT_TRUE(node.get("UP/A.ZIP") == partialBytes(row.size)) << row.name;
    }
    // Sizes beyond 2 GiB, in a sparse file: 4 GiB + 900 bytes is not 900,
    // nor is 2 GiB + 900 (negative in 32 bits).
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

TEST(Upresume, CopyFailures) {
    struct Row {
        const char* name;
        int exitCode;
        void (*prepare)(Node&);
    } rows[] = {
        {"partial file missing", 2, [](Node& node) { std::remove(node.path("UP/A.ZIP").c_str()); }},
        {"its directory missing", 3,
         [](Node& node) { node.log({dszEntry('E', 900, "C:\\NOWHERE\\A.ZIP"), dszEntry('E', 900, "C:\\UP\\A.ZIP")}); }},
        {"partial file read-only", 5, [](Node& node) { node.readOnly("UP/A.ZIP"); }},
        {"resume directory missing", 3,
         [](Node& node) { node.config({"", "", "", "", "C:\\GONE\\", "C:\\PCB\\RESCUE.LOG", "C:\\PCB\\"}); }},
        {"read-only copy in the way", 5,
         [](Node& node) {
             node.put("RESUME/A.ZIP", "old");
             node.readOnly("RESUME/A.ZIP");
         }},
        {"no file name: the copy would be the resume directory", 5,
         [](Node& node) {
             node.put("E", partialBytes(900));  // a line with no drive mark names its first word
             node.log({"E 900 A.ZIP 7"});
         }},
    };
    for (const auto& row : rows) {
        Node node;
        node.log({dszEntry('E', 900, node.upload("A.ZIP", 900))});
        row.prepare(node);
        RunResult run = node.run(program);
        EXPECT_EQ(run.exitCode, row.exitCode) << row.name;
        EXPECT_EQ(run.out.substr(0, 14), "Runtime error ") << row.name;
        EXPECT_EQ(node.get("PCB/RESCUE.LOG"), "<none>") << row.name;
        EXPECT_FALSE(node.get("RESUME/A.ZIP") == partialBytes(900)) << row.name;
    }
}

TEST(Upresume, AFailureKeepsWhatWasDoneBefore) {
    Node node;
    node.log({dszEntry('E', 900, node.upload("A.ZIP", 900)), dszEntry('E', 2048, node.upload("B.ZIP", 2048)),
              dszEntry('E', 10, "C:\\UP\\GONE.ZIP"), dszEntry('E', 10, node.upload("D.ZIP", 10)),
              dszEntry('E', 11, node.upload("E.ZIP", 11))});
    RunResult run = node.run(program);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(node.get("PCB/RESCUE.LOG"), Node::record("A.ZIP", 900) + Node::record("B.ZIP", 2048));
    EXPECT_TRUE(node.has("RESUME/B.ZIP"));
    EXPECT_FALSE(node.has("RESUME/D.ZIP"));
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
        node.log({dszEntry('E', 0, path), dszEntry('E', 900, node.upload("A.ZIP", 900))});
        RunResult run = node.run(program);
        EXPECT_EQ(run.exitCode, 0) << path << run.out;
        EXPECT_EQ(node.get("AUTOEXEC.BAT"), "precious") << path;
        EXPECT_EQ(node.get("PCB/RESCUE.LOG"), Node::record("A.ZIP", 900)) << path;  // only the sound entry
    }
    // Names that only start like a device, or number one DOS has not, are uploads.
    for (const char* name : {"CONQUEST.ZIP", "NULLITY.ZIP", "AUXFILES.ZIP", "COM10.ZIP", "LPT0.TXT", "CLOCK.ZIP", "PRNT"}) {
        Node node;
        node.log({dszEntry('E', 900, node.upload(name, 900))});
        EXPECT_EQ(node.run(program).exitCode, 0) << name;
        EXPECT_EQ(node.get("PCB/RESCUE.LOG"), Node::record(name, 900)) << name;
        EXPECT_TRUE(node.get(std::string("RESUME/") + name) == partialBytes(900)) << name;
    }
    Node node;  // a path that runs to the line's end is empty and names no file
    node.log({"E 0 C:\\UP\\A.ZIP", dszEntry('E', 900, node.upload("A.ZIP", 900))});
    RunResult run = node.run(program);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(node.get("PCB/RESCUE.LOG"), Node::record("A.ZIP", 900));
}

// A name with a character no DOS name can hold reaches no file: DOS would
// read it only up to a NUL, and C:\UP\NUL<00>\GAME.ZIP would open the NUL
// device. It is path not found, as a missing directory would be.
TEST(Upresume, NamesNoDosNameCanHoldArePathNotFound) {
    const std::string nul(1, '\0');
    for (const std::string& path : {"C:\\UP\\NUL" + nul + "\\A.ZIP", "C:\\UP\\A.ZIP" + nul, std::string("C:\\UP\\A\x01.ZIP"),
                                    std::string("C:\\UP\\A|B.ZIP"), std::string("C:\\UP\\<A>.ZIP")}) {
        Node node;
        node.upload("A.ZIP", 900);
        node.log({"E 900 " + path + " 1", dszEntry('E', 900, "C:\\UP\\A.ZIP")});
        RunResult run = node.run(program);
        EXPECT_EQ(run.exitCode, 3) << path;
        EXPECT_EQ(run.out, "Runtime error 003 at 0001:000E.\r\n") << path;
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
        node.config({"", "", "", "", row.resumeDir, "C:\\PCB\\RESCUE.LOG", "C:\\PCB\\"});
        if (row.ownFile != nullptr) node.put("PCB/RESCUE.LOG", "EARLIER\r\n");
        node.log({dszEntry('E', 300, node.upload(row.upload, 300)), dszEntry('E', 900, node.upload("A.ZIP", 900))});
        std::string before = row.ownFile != nullptr ? node.get(row.ownFile) : "";
        RunResult run = node.run(program);
        EXPECT_EQ(run.exitCode, 0) << row.name << run.out;
        std::string records = Node::record("A.ZIP", 900);
        EXPECT_EQ(node.get("PCB/RESCUE.LOG"), (row.ownFile != nullptr ? "EARLIER\r\n" : "") + records) << row.name;
        if (row.ownFile != nullptr && std::string(row.ownFile) != "PCB/RESCUE.LOG") {
            EXPECT_TRUE(node.get(row.ownFile) == before) << row.name;
        }
    }
}

// On the host, names follow DOS's rules: a part is 8 + 3 characters
// without trailing blanks, and ".." never climbs out of a drive.
TEST(Upresume, DosNameRulesOnTheHost) {
    {
        Node node;  // a trailing blank on config line 6, usual in hand-edited configs
        node.config({"", "", "", "", "C:\\RESUME\\", "C:\\PCB\\RESCUE.LOG ", "C:\\PCB\\"});
        node.put("PCB/RESCUE.LOG", "EARLIER\r\n");
        node.log({dszEntry('E', 900, node.upload("A.ZIP", 900))});
        EXPECT_EQ(node.run(program).exitCode, 0);
        EXPECT_EQ(node.get("PCB/RESCUE.LOG"), "EARLIER\r\n" + Node::record("A.ZIP", 900));
        EXPECT_FALSE(node.has("PCB/RESCUE.LOG "));
    }
    for (const char* number : {"1 ", "1234"}) {
        Node node;  // PCBNODE: the hand-off file's extension, as DOS cuts it
        node.environment["PCBNODE"] = number;
        std::remove(node.path("PCB/CONFKRV.1").c_str());
        node.put(std::string("PCB/CONFKRV.") + (number[1] == ' ' ? "1" : "123"), "NODE HANDOFF\r\n");
        node.log({dszEntry('E', 900, node.upload("A.ZIP", 900))});
        EXPECT_EQ(node.run(program).exitCode, 0) << number;
        EXPECT_EQ(node.get("PCB/RESCUE.LOG"), Node::record("A.ZIP", 900, "NODE HANDOFF")) << number;
    }
    {
        Node node;  // a host file spelled out in full opens under its long name
        node.log({dszEntry('E', 900, node.upload("LONGUPLOAD.ZIP", 900))});
        EXPECT_EQ(node.run(program).exitCode, 0);
        EXPECT_TRUE(node.get("RESUME/LONGUPLO.ZIP") == partialBytes(900));  // the copy gets the name DOS gives it
    }
    {
        Node node;  // D: is C:\UP; D:\.. is D:\, not the node's directory
        node.environment["DOSDRIVE_D"] = node.path("UP");
        node.config({"", "", "", "", "C:\\RESUME\\", "D:\\..\\..\\RESC.LOG", "C:\\PCB\\"});
        node.put("SECRET.TXT", partialBytes(40));
        node.log({dszEntry('E', 900, node.upload("A.ZIP", 900)), dszEntry('E', 40, "D:\\..\\SECRET.TXT")});
        RunResult run = node.run(program);
        EXPECT_EQ(run.exitCode, 2);  // D:\SECRET.TXT does not exist
        EXPECT_EQ(node.get("UP/RESC.LOG"), Node::record("A.ZIP", 900));
        EXPECT_FALSE(node.has("RESUME/SECRET.TXT"));
        EXPECT_FALSE(node.has("RESC.LOG"));
    }
}

TEST(Upresume, ResumeDirectoryThatIsTheUploadDirectory) {
    Node node;
    node.config({"", "", "", "", "c:\\up\\", "C:\\PCB\\RESCUE.LOG", "C:\\PCB\\"});
    node.log({dszEntry('E', 900, node.upload("A.ZIP", 900))});
    EXPECT_EQ(node.run(program).exitCode, 0);
    EXPECT_TRUE(node.get("UP/A.ZIP") == partialBytes(900));
    EXPECT_EQ(node.get("PCB/RESCUE.LOG"), Node::record("A.ZIP", 900));
}

// A lone LF ends a line in every text the program reads: a config file, a
// transfer log and a hand-off file saved on a Unix host work as they would
// with CR LF.
TEST(Upresume, TextsSavedWithLfLineEnds) {
    Node node;
    node.put("NODE1.CFG", "\n\n\n\nC:\\RESUME\\\nC:\\PCB\\RESCUE.LOG\nC:\\PCB\\\n");
    node.put("PCB/CONFKRV.1", "HANDOFF 1\nsecond line\n");
    node.put("PCB/DSZLOG.1", dszEntry('Z', 5, "C:\\UP\\Z.ZIP") + "\n" + dszEntry('E', 900, node.upload("A.ZIP", 900)) + "\n");
    RunResult run = node.run(program);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(node.get("RESUME/A.ZIP") == partialBytes(900));
    EXPECT_EQ(node.get("PCB/RESCUE.LOG"), Node::record("A.ZIP", 900));
}

TEST(Upresume, RescueRecordFile) {
    struct Row {
        const char* name;
        std::string before;
        std::string after;  // before the new record
    } rows[] = {
        {"ends in a line end", "OLD\r\n", "OLD\r\n"},
        {"Ctrl-Z after a line end", "OLD\r\n\x1a", "OLD\r\n"},
        {"Ctrl-Z tenth of 20 bytes", "123456789\x1a" "0123456789", "123456789"},
        {"Ctrl-Z 200 bytes before the end", "\x1a" + std::string(200, 'r'), "\x1a" + std::string(200, 'r') + "\r\n"},
        {"a record cut off by a crash", "OLD\r\nJOHN DOE    GA", "OLD\r\nJOHN DOE    GA\r\n"},
    };
    for (const auto& row : rows) {
        Node node;
        node.put("PCB/RESCUE.LOG", row.before);
        node.log({dszEntry('E', 900, node.upload("A.ZIP", 900))});
        EXPECT_EQ(node.run(program).exitCode, 0) << row.name;
        EXPECT_EQ(node.get("PCB/RESCUE.LOG"), row.after + Node::record("A.ZIP", 900)) << row.name;
    }
    // A device takes the record with no lock and no end-of-file search: the
    // run's fifth seek, the first after the size check (one for the caller
    // name, three for the size), is the record file's search, and it never
    // comes. A search on NUL would succeed, so only the seam tells.
    for (const char* recordFile : {"NUL", "C:\\PCB\\RESCUE.LOG"}) {
        Node node;
        node.config({"", "", "", "", "C:\\RESUME\\", recordFile, "C:\\PCB\\"});
        node.log({dszEntry('E', 900, node.upload("A.ZIP", 900))});
        RunResult run = node.run(UPRESUME_FAULTS_PATH, {"NODE1.CFG"}, "seek:5:5");
        bool device = std::string(recordFile) == "NUL";
        EXPECT_EQ(run.exitCode, device ? 0 : 5) << recordFile;
        EXPECT_EQ(run.out, device ? "" : "Runtime error 005 at 0005:001E.\r\n") << recordFile;
    }
    {
        Node node;  // read-only: the copy is made, the record is not
        node.put("PCB/RESCUE.LOG", "OLD\r\n");
        node.readOnly("PCB/RESCUE.LOG");
        node.log({dszEntry('E', 900, node.upload("A.ZIP", 900))});
        EXPECT_EQ(node.run(program).exitCode, 5);
        EXPECT_TRUE(node.get("RESUME/A.ZIP") == partialBytes(900));
        EXPECT_EQ(node.get("PCB/RESCUE.LOG"), "OLD\r\n");
    }
    {
        Node node;  // a real full disk: the host's ENOSPC is DOS's short write, 101
        node.environment["DOSDRIVE_D"] = "/dev";
        node.config({"", "", "", "", "C:\\RESUME\\", "D:\\FULL", "C:\\PCB\\"});
        node.log({dszEntry('E', 900, node.upload("A.ZIP", 900))});
        RunResult run = node.run(program);
        EXPECT_EQ(run.exitCode, 101);
        EXPECT_EQ(run.out, "Runtime error 101 at 0004:001D.\r\n");
    }
    {
        Node node;  // its directory missing
        node.config({"", "", "", "", "C:\\RESUME\\", "C:\\NOPE\\RESCUE.LOG", "C:\\PCB\\"});
        node.log({dszEntry('E', 900, node.upload("A.ZIP", 900))});
        EXPECT_EQ(node.run(program).exitCode, 3);
    }
}

}  // namespace
