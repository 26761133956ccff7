// What the drives hold: image drives that cannot cut a file short and full
// ones, every byte of a name, devices, and the screen in video memory.
#include <gtest/gtest.h>

#include <functional>

#include "bytesagree.h"
#include "dostier.h"
#include "linedrop_support.h"
#include "namebytes.h"
#include "node.h"
#include "reports.h"

namespace {

DOS_TIER_SUITE(DosImageDrives, isImageTier);
DOS_TIER_SUITE(DosDirectories, isDirectoryTier);

// What a drive that never cuts a file short (DOSBox's image drives ignore
// the 0-byte write that cuts one) and a full disk there leave: a record over
// a Ctrl-Z whose old tail is longer than the record, a full disk under a
// copy, under a record (whose half the drive cannot take back: the next
// record still starts on a line of its own) and under linedrop's
// temporary file. Every run reports what stopped it, or leaves the text a
// drive that cuts would leave.
TEST_P(DosImageDrives, ImageDrivesThatCannotCutAndFullOnesLoseNothing) {
    const std::string oldTail = "OLD\r\n\x1a" + std::string(120, 'j');
    const std::string nearlyFullRecords = std::string(4096 - 12, 'r') + "\r\n";  // 10 bytes left in its cluster
    std::string list;
    for (int i = 0; i < 2000; ++i) list += "FILE" + std::to_string(i) + ".ZIP  " + std::string(i % 40, 'd') + (i % 9 ? "" : " OLD") + "\r\n";
    std::string lfList;
    for (int i = 0; i < 9000; ++i) lfList += "F" + std::to_string(i) + (i % 90 ? "" : " OLD") + "\n";
    // linedrop on the file list, 8 KiB left on C:: too little for its kept lines.
    auto linedropOnAFullDisk = [&](Node& n, DosJob& job) {
        n.put("LIST.TXT", list);
        job.dosBox.imageFreeBytes = 8 * 1024;
        job.batch.back() = "D:\\LINEDROP.COM LIST.TXT OLD";
    };
    struct Row {
        const char* name;
        std::function<void(Node&, DosJob&)> prepare;  // the batch's last line is the run on a full C:
        std::function<void(Node&)> check;
        std::vector<std::string> then = {};  // batch lines once C: has room again
        const char* reportTo = "E:\\OUT.TXT";
    } rows[] = {
        {"a record over a Ctrl-Z with a longer tail",
         [&](Node& n, DosJob&) {
             n.log({n.broken("A.ZIP", 900)});
             n.put("PCB/RESCUE.LOG", oldTail);
         },
         [&](Node& n) {
             EXPECT_EQ(outcomeIn(n.dir.path).exitCode, 0);
             EXPECT_EQ(textOf(n.get("PCB/RESCUE.LOG")), "OLD\r\n" + Node::record("A.ZIP", 900));
             EXPECT_TRUE(bytesAgree(n.get("RESUME/A.ZIP"), partialBytes(900)));
         }},
        {"a full disk under the copy",
         [](Node& n, DosJob& job) {
             n.log({n.broken("A.ZIP", 70000)});
             job.dosBox.imageFreeBytes = 20 * 1024;
         },
         [](Node& n) {
             DosOutcome outcome = outcomeIn(n.dir.path);
             EXPECT_EQ(outcome.exitCode, 101);
             EXPECT_TRUE(startsWith(outcome.out, reportStart(101, operationWrite, "C:\\RESUME\\A.ZIP")));
             EXPECT_FALSE(n.has("RESUME/A.ZIP"));
             EXPECT_FALSE(n.has("PCB/RESCUE.LOG"));
             EXPECT_TRUE(bytesAgree(n.get("UP/A.ZIP"), partialBytes(70000)));
         }},
        // A new record file on a full disk: DOSBox's image drives would
        // write its record into the root directory and call it written.
        {"a full disk under a new record file",
         [&](Node& n, DosJob& job) {
             n.configure("C:\\UP\\", "C:\\PCB\\RESCUE.LOG", "E:\\");
             n.log({n.broken("A.ZIP", 900)});
             job.dosBox.imageFreeBytes = 0;
             job.batch.insert(job.batch.end() - 1, "echo HANDOFF 1> E:\\CONFKRV.1");
         },
         [&](Node& n) {
             DosOutcome outcome = outcomeIn(n.dir.path);
             EXPECT_EQ(outcome.exitCode, 101);
             EXPECT_TRUE(startsWith(outcome.out, reportStart(101, operationWrite, "C:\\PCB\\RESCUE.LOG"))) << outcome.out;
             EXPECT_EQ(n.has("PCB/RESCUE.LOG") ? n.get("PCB/RESCUE.LOG") : "", "");
             EXPECT_TRUE(bytesAgree(n.get("UP/A.ZIP"), partialBytes(900)));
         }},
        {"a full disk under a record, then room for the next",
         [&](Node& n, DosJob& job) {
             // No copy: the record is the only write. The hand-off file,
             // deleted when it has been read, would free a cluster of C:.
             n.configure("C:\\UP\\", "C:\\PCB\\RESCUE.LOG", "E:\\");
             n.log({n.broken("A.ZIP", 900)});
             n.put("PCB/RESCUE.LOG", nearlyFullRecords);
             job.dosBox.imageFreeBytes = 0;
             job.batch.insert(job.batch.end() - 1, "echo HANDOFF 1> E:\\CONFKRV.1");
         },
         [&](Node& n) {
             EXPECT_EQ(n.get("FULL.RC"), "101\r\n"); 
             EXPECT_TRUE(startsWith(n.get("FULL.OUT"), reportStart(101, operationWrite, "C:\\PCB\\RESCUE.LOG")));
             EXPECT_EQ(n.get("NEXT.RC"), "0\r\n");
             const std::string records = n.get("PCB/RESCUE.LOG"), first = Node::record("A.ZIP", 900);
             const std::string next = Node::record("A.ZIP", 900, "HANDOFF 2");
             ASSERT_GE(records.size(), nearlyFullRecords.size() + next.size());
             EXPECT_EQ(records.substr(0, nearlyFullRecords.size()), nearlyFullRecords);
             EXPECT_EQ(records.substr(records.size() - next.size()), next);
             // Between them, what the full disk took of the first record
             // and a line end, or nothing where the drive took it back.
             std::string half = records.substr(nearlyFullRecords.size(), records.size() - nearlyFullRecords.size() - next.size());
             if (!half.empty()) {
                 ASSERT_GE(half.size(), 3u);
                 EXPECT_EQ(half.substr(half.size() - 2), "\r\n");
                 EXPECT_EQ(first.substr(0, half.size() - 2), half.substr(0, half.size() - 2));
             }
         },
         {"E:", "ren OUT.TXT FULL.OUT", "ren RC.TXT FULL.RC", "C:", "echo HANDOFF 2> E:\\CONFKRV.1",
          "D:\\UPRESUME.COM NODE1.CFG > NUL", "call D:\\RC.BAT", "ren RC.TXT NEXT.RC"}},
        {"a full disk under linedrop's temporary file",
         linedropOnAFullDisk,
         [&](Node& n) {
             DosOutcome outcome = outcomeIn(n.dir.path);
             EXPECT_EQ(outcome.exitCode, 101);
             EXPECT_TRUE(startsWith(outcome.out, reportStart(101, operationWrite, temporaryDosName)));
             EXPECT_TRUE(bytesAgree(n.get("LIST.TXT"), list));
             EXPECT_FALSE(n.has(workDirectory));  // nothing kept: KRV_COOL.TMP went before the directory
         }},
        // A full disk in the copy back (lone LFs: the kept lines, each
        // ended by CR LF, outgrow the list): the run stops with 101, the
        // target a first part of KRV_COOL.TMP's kept lines, and once there
        // is room the same command finishes the copy back.
        {"a full disk in the copy back, then room again",
         [&](Node& n, DosJob& job) {
             n.put("LIST.TXT", lfList);
             // Room for KRV_COOL.TMP and the node's mark (PCBNODE is set).
             job.dosBox.imageFreeBytes = static_cast<long>(expectedAfterDrop(lfList, "OLD").size()) + 6 * 1024;
             job.batch.back() = "D:\\LINEDROP.COM LIST.TXT OLD";
         },
         [&](Node& n) {
             EXPECT_EQ(n.get("FULL.RC"), "101\r\n");
             EXPECT_TRUE(startsWith(n.get("FULL.OUT"), reportStart(101, operationWrite, "LIST.TXT")));
             EXPECT_EQ(n.get("RERUN.RC"), "0\r\n");
             EXPECT_TRUE(bytesAgree(n.get("LIST.TXT"), expectedAfterDrop(lfList, "OLD")));
             EXPECT_FALSE(n.has(temporaryName));
         },
         {"E:", "ren OUT.TXT FULL.OUT", "ren RC.TXT FULL.RC", "C:", "D:\\LINEDROP.COM LIST.TXT OLD > NUL",
          "call D:\\RC.BAT", "ren RC.TXT RERUN.RC"}},
        // Made anew on a drive that cannot cut, the file list keeps its
        // attributes (hidden, and archive, which DOSBox sets on a write).
        {"a hidden file list rewritten",
         [&](Node& n, DosJob& job) {
             n.put("LIST.TXT", list);
             job.dosBox.hiddenOnImage = {"LIST.TXT"};
             job.batch.back() = "D:\\LINEDROP.COM LIST.TXT OLD";
         },
         [&](Node& n) {
             EXPECT_EQ(outcomeIn(n.dir.path).exitCode, 0);
             EXPECT_TRUE(bytesAgree(n.get("LIST.TXT"), expectedAfterDrop(list, "OLD")));
             EXPECT_EQ(n.get("ATTR.TXT"), "34\r\n");
         },
         {"D:\\ATTR.COM C:\\LIST.TXT > E:\\ATTR.TXT"}},
        // A report into a new file on the full C:, as a receive or nightly
        // batch writes one: the unfinished file goes before the report, so
        // the report has room and the image stays sound.
        {"a full disk under the copy, the report into a new file there",
         [](Node& n, DosJob& job) {
             n.log({n.broken("A.ZIP", 70000)});
             job.dosBox.imageFreeBytes = 20 * 1024;
         },
         [](Node& n) {
             EXPECT_TRUE(startsWith(n.get("REPORT.TXT"), reportStart(101, operationWrite, "C:\\RESUME\\A.ZIP")));
             EXPECT_EQ(n.get("RC.TXT"), "101\r\n");
             EXPECT_FALSE(n.has("RESUME/A.ZIP"));
             EXPECT_TRUE(bytesAgree(n.get("UP/A.ZIP"), partialBytes(70000)));
         },
         {}, "C:\\REPORT.TXT"},
        {"a full disk under linedrop's temporary file, the report into a new file there",
         linedropOnAFullDisk,
         [&](Node& n) {
             EXPECT_TRUE(startsWith(n.get("REPORT.TXT"), reportStart(101, operationWrite, temporaryDosName)));
             EXPECT_EQ(n.get("RC.TXT"), "101\r\n");
             EXPECT_TRUE(bytesAgree(n.get("LIST.TXT"), list));
         },
         {}, "C:\\REPORT.TXT"},
    };
    std::vector<Node> nodes(std::size(rows));
    std::vector<DosJob> jobs;
    for (size_t i = 0; i < nodes.size(); ++i) {
        DosJob job{nodes[i].dir.path, nodes[i].environmentBatch()};
        job.batch.push_back("D:\\UPRESUME.COM NODE1.CFG");
        rows[i].prepare(nodes[i], job);
        // The report and exit code of the run go to E: while C: may be
        // full; then C: gets room for the rest of the batch.
        job.batch.back() += std::string(" > ") + rows[i].reportTo;
        job.batch.insert(job.batch.end(), {"E:", "call D:\\RC.BAT", "C:", "if exist C:\\FILLER.DAT del C:\\FILLER.DAT"});
        for (const auto& line : rows[i].then) job.batch.push_back(line);
        jobs.push_back(job);
    }
    ASSERT_TRUE(run(jobs));
    for (size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        rows[i].check(nodes[i]);
    }
}

// A name's bytes, as on Linux: every byte a DOS name may hold makes an
// ordinary upload (one run with an entry for each; NAMES.COM makes the
// files through DOS and lists the copies it does not find), every byte none
// may hold is path not found (a run each). DOSBox refuses the bytes 128 to
// 255 in names of its host directories with 3, as no DOS does: there only
// the punctuation is an upload.
TEST_P(DosDirectories, EveryByteOfANameWorksOrIsPathNotFound) {
    Node node;
    node.upload("A.ZIP", 900);
    node.put("HANDOFF.TXT", node.get("PCB/CONFKRV.1"));
    std::vector<std::string> names, entries, records;
    for (char c : allowedNameBytes()) {
        if (!onFreeDos() && (c & 0x80) != 0) continue;
        names.push_back(std::string("A") + c + ".ZIP");
        entries.push_back(dszEntry('E', 900, "C:\\UP\\" + names.back()));
        records.push_back(Node::record(names.back(), 900));
    }
    std::string list;
    for (const auto& name : names) list += name + "\r\n";
    node.put("NAMES.TXT", list);
    node.log(entries);
    std::vector<std::string> batch = node.environmentBatch();
    batch.push_back("D:\\NAMES.COM MAKE C:\\UP\\A.ZIP C:\\UP\\");
    for (const auto& line : dosCommand("D:\\UPRESUME.COM NODE1.CFG")) batch.push_back(line);
    batch.push_back("ren RC.TXT ALLOWED.RC");
    batch.push_back("D:\\NAMES.COM FIND C:\\RESUME\\ > MISSING.TXT");
    const std::vector<char> forbidden = forbiddenNameBytes();
    for (size_t i = 0; i < forbidden.size(); ++i) {
        std::string log = "F" + std::to_string(i) + ".LOG";
        node.put("PCB/" + log, "E 900 C:\\UP\\A" + std::string(1, forbidden[i]) + ".ZIP 1\r\n" +
                                   dszEntry('E', 900, "C:\\UP\\A.ZIP") + "\r\n");
        // Exit code 3 and no other marks the run (RC.BAT's 255 tests would
        // take FreeDOS seconds a run).
        std::string run = "F" + std::to_string(i);
        for (const std::string& line : {std::string("copy HANDOFF.TXT PCB\\CONFKRV.1 > NUL"), "set DSZLOG=" + log,
                                        "D:\\UPRESUME.COM NODE1.CFG > " + run + ".OUT",
                                        "if errorlevel 3 if not errorlevel 4 echo 3> " + run + ".RC"}) {
            batch.push_back(line);
        }
    }
    std::vector<DosJob> jobs = {{node.dir.path, batch}};
    ASSERT_TRUE(run(jobs));
    EXPECT_EQ(node.get("ALLOWED.RC"), "0\r\n");
    EXPECT_EQ(node.get("OUT.TXT"), "");
    EXPECT_EQ(node.get("MISSING.TXT"), "");
    std::vector<std::string> recorded = dosTextLines(node.get("PCB/RESCUE.LOG"));  // the forbidden runs add none
    ASSERT_EQ(recorded.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(recorded[i] + "\r\n", records[i]) << names[i];
    for (size_t i = 0; i < forbidden.size(); ++i) {
        SCOPED_TRACE(static_cast<int>(forbidden[i]));
        EXPECT_EQ(node.get("F" + std::to_string(i) + ".RC"), "3\r\n");
        EXPECT_EQ(node.get("F" + std::to_string(i) + ".OUT"),
                  report(3, upresumeStep::openPartial, shownName("C:\\UP\\A" + std::string(1, forbidden[i]) + ".ZIP")));
    }
}

// Devices: NUL, and installed device drivers (DOSBox's EMS driver is
// EMMXXXX0; the FreeDOS boot floppy loads none). A read from EMMXXXX0 fails
// with error 8: the error number is taken from AX after the call, never the
// function number put there.
TEST_P(DosDirectories, DevicesAreNeitherUploadsNorTargets) {
    struct Row {
        const char* name;
        std::string command;
        int exitCode;
        std::string out;
        bool needsDriver;
    } rows[] = {
        {"linedrop on NUL", "D:\\LINEDROP.COM NUL X", 5, report(5, linedropStep::testTargetForADevice, "NUL"), false},
        {"linedrop on a driver's device", "D:\\LINEDROP.COM EMMXXXX0 A", 5,
         report(5, linedropStep::testTargetForADevice, "EMMXXXX0"), true},
        {"a config file that is a driver's device", "D:\\UPRESUME.COM EMMXXXX0", 8,
         "File: EMMXXXX0\r\nRuntime error 008 at 0003:0002.\r\n", true},
        {"an upload that is a driver's device", "D:\\UPRESUME.COM NODE1.CFG", 0, "", true},
    };
    std::vector<Node> nodes(std::size(rows));
    std::vector<DosJob> jobs;
    for (size_t i = 0; i < nodes.size(); ++i) {
        nodes[i].log({"E 0 C:\\UP\\EMMXXXX0 1", "L 0 C:\\UP\\EMMXXXX0.ZIP 1",
                      dszEntry('E', 900, nodes[i].upload("A.ZIP", 900))});
        std::vector<std::string> batch = nodes[i].environmentBatch();
        if (!rows[i].needsDriver || !onFreeDos()) {
            for (const auto& line : dosCommand(rows[i].command)) batch.push_back(line);
        }
        jobs.push_back({nodes[i].dir.path, batch});
    }
    ASSERT_TRUE(run(jobs));
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (rows[i].needsDriver && onFreeDos()) continue;
        SCOPED_TRACE(rows[i].name);
        DosOutcome outcome = outcomeIn(nodes[i].dir.path);
        EXPECT_EQ(outcome.exitCode, rows[i].exitCode);
        EXPECT_EQ(outcome.out, rows[i].out);
        EXPECT_FALSE(nodes[i].has(temporaryName));
        EXPECT_FALSE(nodes[i].has("RESUME/EMMXXXX0"));
        if (rows[i].exitCode == 0) EXPECT_EQ(nodes[i].get("PCB/RESCUE.LOG"), Node::record("A.ZIP", 900));
    }
}

TEST_P(DosDirectories, UpresumeScreenInVideoMemory) {
    Node rescues;
    rescues.log({rescues.broken("A.ZIP", 900), rescues.broken("B.ZIP", 8, 9),
                 rescues.broken("C.ZIP", 10, -1, 'L'), rescues.broken("D.ZIP", 0)});
    Node noArgument;
    Node onBlue;  // started on a row coloured white on blue, blinking
    Node scrolled;  // 23 rescues: two lines more than the screen holds
    std::vector<std::string> entries;
    for (int i = 0; i < 23; ++i) entries.push_back(scrolled.broken("F" + std::to_string(i) + ".ZIP", 10 + i));
    scrolled.log(entries);
    std::vector<DosJob> jobs;
    for (Node* node : {&rescues, &noArgument, &onBlue, &scrolled}) {
        std::vector<std::string> batch = node->environmentBatch();
        if (node == &onBlue) batch.push_back("D:\\SCREEN.COM PAINT");
        for (const auto& line : dosCommand(node == &noArgument ? "D:\\UPRESUME.COM" : "D:\\UPRESUME.COM NODE1.CFG")) {
            batch.push_back(line);
        }
        batch.push_back("D:\\SCREEN.COM");
        jobs.push_back({node->dir.path, batch});
    }
    ASSERT_TRUE(run(jobs));

    ScreenCells screen{readFile(rescues.path("SCREEN.BIN"))};
    ASSERT_EQ(screen.bytes.size(), 4002u);
    EXPECT_EQ(outcomeIn(rescues.dir.path).out, "");
    EXPECT_EQ(screen.text(0), upresumeBanner);
    EXPECT_EQ(screen.text(1), "");
    EXPECT_EQ(screen.text(2), " Now checking for resume files");
    for (int row = 3; row < 25; ++row) EXPECT_EQ(screen.text(row), "") << row;
    for (int column = 0; column < 72; ++column) EXPECT_EQ(screen.colours(0, column), 0x08) << column;
    EXPECT_EQ(screen.colours(2, 30), 0x08);  // the blank after "files" is written too
    EXPECT_EQ(screen.cursorRow(), 3 + 3);    // three rescues, one empty line each
    EXPECT_EQ(screen.cursorColumn(), 0);

    ScreenCells message{readFile(noArgument.path("SCREEN.BIN"))};
    int row = message.cursorRow() - 1;
    EXPECT_EQ(message.text(row), " Specify path and name of config file!");
    EXPECT_EQ(message.colours(row, 1), 0x07);  // the start-up colours of DOSBox's prompt
    EXPECT_NE(message.text(0), "");            // the screen was not cleared
    EXPECT_EQ(outcomeIn(noArgument.dir.path).exitCode, 1);

    // The start-up background stays, without the blink: the screen is
    // cleared white on blue and the banner is dark grey on blue.
    ScreenCells blue{readFile(onBlue.path("SCREEN.BIN"))};
    EXPECT_EQ(blue.text(0), upresumeBanner);
    EXPECT_EQ(blue.colours(0, 0), 0x18);
    EXPECT_EQ(blue.colours(1, 0), 0x1F);
    EXPECT_EQ(blue.colours(24, 79), 0x1F);

    ScreenCells up{readFile(scrolled.path("SCREEN.BIN"))};
    EXPECT_EQ(up.text(0), " Now checking for resume files");
    for (int row = 1; row < 25; ++row) EXPECT_EQ(up.text(row), "") << row;
    EXPECT_EQ(up.cursorRow(), 24);
    EXPECT_EQ(up.colours(24, 79), 0x08);  // the rows scrolled in, in the text's colours
}

}  // namespace
