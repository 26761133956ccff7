// What only a real DOS kernel shows, on FreeDOS under QEMU: device errors
// (a write-protected disk, a drive with no disk, a disk that fails in the
// middle of a write), full disks, creating over a read-only file, and
// Ctrl-C and Ctrl-Break typed while the programs run. Every row must end
// without anyone pressing a key, with the report's exit code, and leave on
// disk what the failure tables promise.
#include <gtest/gtest.h>

#include <functional>

#include "bytesagree.h"
#include "dostier.h"
#include "freedos.h"
#include "linedrop_support.h"
#include "locklog.h"
#include "node.h"

namespace {

// A file list with lone CRs, so that its rewrite (every line end CR LF) is
// longer than the file was.
std::string growingList(size_t lines) {
    std::string bytes;
    for (size_t i = 0; i < lines; ++i) bytes += "FILE" + std::to_string(i) + ".ZIP " + std::string(i % 50, 'd') + "\r";
    return bytes;
}

struct FaultRow {
    const char* name;
    std::function<void(Node&, FreeDosJob&)> prepare;  // lays out C: (the node) and B:
    std::string command;
    int exitCode;
    std::string out;                                  // the report, whole
    std::function<void(const Node&, const TempDir&)> check;
};

// Each row with the 386 images and with the release's 8086 images, whose
// start-up and Ctrl-C, Ctrl-Break and critical-error handlers are their own
// (the suite's tiers, isFreeDosTier).

class FreeDos : public DosTier {
  protected:
    void runRows(const std::vector<FaultRow>& rows) {
        std::vector<Node> nodes(rows.size());
        std::vector<TempDir> floppies(rows.size());
        std::vector<FreeDosJob> jobs;
        for (size_t i = 0; i < rows.size(); ++i) {
            FreeDosJob job;
            job.job.directory = nodes[i].dir.path;
            job.floppy.directory = floppies[i].path;
            rows[i].prepare(nodes[i], job);
            for (const auto& line : nodes[i].environmentBatch()) job.job.batch.push_back(line);
            // Standard output stays on C:, whichever drive is current.
            job.job.batch.push_back(rows[i].command + " > C:\\OUT.TXT");
            job.job.batch.push_back("C:");
            job.job.batch.push_back("call D:\\RC.BAT");
            job.job.batch.push_back("cd \\");
            job.job.batch.push_back("D:\\SCREEN.COM");
            job.job.batch.push_back("D:\\SCREEN.COM KEYS");  // what the next program would read
            job.job.batch.push_back("D:\\LOCKS.COM LOG");  // when a row has LOCKS.COM resident
            jobs.push_back(job);
        }
        EXPECT_TRUE(runInFreeDos(jobs, programs.dir.path));
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i].name);
            EXPECT_TRUE(nodes[i].has("DONE.TXT")) << "the run stood still: a prompt?";
            DosOutcome outcome = outcomeIn(nodes[i].dir.path);
            EXPECT_EQ(outcome.exitCode, rows[i].exitCode);
            EXPECT_EQ(outcome.out, rows[i].out);
            if (rows[i].check) rows[i].check(nodes[i], floppies[i]);
        }
    }
};

void resumeOnFloppy(Node& node) {
    node.configure("B:\\");
    node.put("PCB/RESCUE.LOG", "EARLIER\r\n");
    node.log({node.broken("A.ZIP", 40000)});
}

void recordsOnFloppy(Node& node, FreeDosJob& job) {
    node.configure("C:\\RESUME\\", "B:\\RESCUE.LOG");
    writeFile(job.floppy.directory + "/RESCUE.LOG", "EARLIER\r\n");
    node.log({node.broken("A.ZIP", 900)});
}

// No copy on B:, no record: the partial upload as it was.
void noRescue(const Node& node, const TempDir& floppy) {
    EXPECT_FALSE(fileExists(floppy.file("A.ZIP")));
    EXPECT_EQ(node.get("PCB/RESCUE.LOG"), "EARLIER\r\n");
    EXPECT_TRUE(bytesAgree(node.get("UP/A.ZIP"), partialBytes(40000)));
}

void recordsUnchanged(const Node& node, const TempDir& floppy) {
    EXPECT_TRUE(bytesAgree(node.get("RESUME/A.ZIP"), partialBytes(900)));
    EXPECT_EQ(readFile(floppy.file("RESCUE.LOG")), "EARLIER\r\n");
}

// linedrop on B:\LIST.TXT: every kept line whole in the target or in
// KRV_COOL.TMP, which lies in B:\KRV_LOCK.TMP.
std::function<void(const Node&, const TempDir&)> keptLinesSurvive(const std::string& before, bool targetUnchanged) {
    return [=](const Node&, const TempDir& floppy) {
        std::string kept = expectedAfterDrop(before, "OLD");
        std::string target = readFile(floppy.file("LIST.TXT"));
        // A run stopped before its commit keeps nothing, and leaves no
        // KRV_LOCK.TMP: its end deletes KRV_COOL.TMP before the directory.
        if (targetUnchanged) {
            EXPECT_TRUE(bytesAgree(target, before));
            EXPECT_FALSE(fileExists(floppy.file(workDirectory)));
        }
        const std::string keptCopy = floppy.file(temporaryName);
        EXPECT_TRUE(target == before || target == kept ||
                    (fileExists(keptCopy) && withoutStamp(readFile(keptCopy)) == temporaryFor(kept, "LIST.TXT")));
    };
}

TEST_P(FreeDos, DeviceErrorsAndFullDisksAskNoOne) {
    const std::string list = growingList(3000);
    std::vector<FaultRow> rows = {
        {"write-protected disk under the copy",
         [](Node& node, FreeDosJob& job) {
             resumeOnFloppy(node);
             job.floppy.kind = FreeDosFloppy::disk;
             job.floppy.writeProtected = true;
         },
         "D:\\UPRESUME.COM NODE1.CFG", 150, "File: B:\\A.ZIP\r\nRuntime error 150 at 0002:0015.\r\n", noRescue},
        {"write-protected disk under the record file",
         [](Node& node, FreeDosJob& job) {
             recordsOnFloppy(node, job);
             job.floppy.kind = FreeDosFloppy::disk;
             job.floppy.writeProtected = true;
         },
         "D:\\UPRESUME.COM NODE1.CFG", 150, "File: B:\\RESCUE.LOG\r\nRuntime error 150 at 000D:0024.\r\n",
         recordsUnchanged},
        {"write-protected disk under linedrop's target",
         [&](Node& node, FreeDosJob& job) {
             writeFile(job.floppy.directory + "/LIST.TXT", list);
             job.floppy.kind = FreeDosFloppy::disk;
             job.floppy.writeProtected = true;
             (void)node;
         },
         "D:\\LINEDROP.COM B:\\LIST.TXT OLD", 150, "File: B:\\KRV_LOCK.TMP\r\nRuntime error 150 at 000E:0003.\r\n",
         keptLinesSurvive(list, true)},
        {"a drive with no disk",
         [](Node& node, FreeDosJob& job) {
             resumeOnFloppy(node);
             job.floppy.kind = FreeDosFloppy::noDisk;
         },
         "D:\\UPRESUME.COM NODE1.CFG", 162, "File: B:\\A.ZIP\r\nRuntime error 162 at 0002:0015.\r\n",
         [](const Node& node, const TempDir&) { EXPECT_EQ(node.get("PCB/RESCUE.LOG"), "EARLIER\r\n"); }},
        {"a disk failing in the middle of the copy",
         [](Node& node, FreeDosJob& job) {
             resumeOnFloppy(node);
             job.floppy.kind = FreeDosFloppy::disk;
             job.floppy.failingSectors = {12 + 2 * 20};  // the copy's 21st KiB
         },
         "D:\\UPRESUME.COM NODE1.CFG", 162, "File: B:\\A.ZIP\r\nRuntime error 162 at 0004:002B.\r\n", noRescue},
        {"a disk failing in the middle of linedrop's rewrite",
         [&](Node&, FreeDosJob& job) {
             writeFile(job.floppy.directory + "/LIST.TXT", list);
             job.floppy.kind = FreeDosFloppy::disk;
             job.floppy.failingSectors = {12 + 2 * 20};
         },
         "D:\\LINEDROP.COM B:\\LIST.TXT OLD", 162, "File: B:\\LIST.TXT\r\nRuntime error 162 at 0004:0023.\r\n",
         keptLinesSurvive(list, false)},
        // The copy stops at its failing write, still open; its close at the
        // program's end writes its FAT sectors, which fail too, while the
        // program's INT 24h still answers "fail".
        {"a disk failing in the copy and in its FATs: the close at the end fails too",
         [](Node& node, FreeDosJob& job) {
             resumeOnFloppy(node);
             job.floppy.kind = FreeDosFloppy::disk;
             job.floppy.failingSectors = {12 + 2 * 20, 1, 3};  // the 21st KiB, the two FATs' first sectors
         },
         "D:\\UPRESUME.COM NODE1.CFG", 162, "File: B:\\A.ZIP\r\nRuntime error 162 at 0004:002B.\r\n", noRescue},
        {"a full disk under the copy",
         [](Node& node, FreeDosJob& job) {
             resumeOnFloppy(node);
             job.floppy.kind = FreeDosFloppy::disk;
             job.floppy.freeBytes = 20 * 1024;
         },
         "D:\\UPRESUME.COM NODE1.CFG", 101, "File: B:\\A.ZIP\r\nRuntime error 101 at 0004:002B.\r\n", noRescue},
        {"a full disk under the record file",
         [](Node& node, FreeDosJob& job) {
             recordsOnFloppy(node, job);
             job.floppy.kind = FreeDosFloppy::disk;
             job.floppy.freeBytes = 0;
             writeFile(job.floppy.directory + "/RESCUE.LOG", std::string(1024, 'r'));  // one whole cluster
         },
         "D:\\UPRESUME.COM NODE1.CFG", 101, "File: B:\\RESCUE.LOG\r\nRuntime error 101 at 0004:0023.\r\n",
         [](const Node& node, const TempDir& floppy) {
             EXPECT_TRUE(bytesAgree(node.get("RESUME/A.ZIP"), partialBytes(900)));
             EXPECT_EQ(readFile(floppy.file("RESCUE.LOG")), std::string(1024, 'r'));
         }},
        // KRV_COOL.TMP goes beside the target, on B:, from C:'s current
        // directory too.
        {"a full disk under linedrop's temporary file",
         [&](Node&, FreeDosJob& job) {
             writeFile(job.floppy.directory + "/LIST.TXT", list);
             job.floppy.kind = FreeDosFloppy::disk;
             job.floppy.freeBytes = 8 * 1024;
         },
         "D:\\LINEDROP.COM B:\\LIST.TXT OLD", 101, "File: B:\\KRV_LOCK.TMP\\KRV_COOL.TMP\r\nRuntime error 101 at 0004:000B.\r\n",
         [&](const Node&, const TempDir& floppy) { EXPECT_TRUE(bytesAgree(readFile(floppy.file("LIST.TXT")), list)); }},
        {"a full disk where KRV_LOCK.TMP would go",
         [&](Node&, FreeDosJob& job) {
             writeFile(job.floppy.directory + "/LIST.TXT", list);
             job.floppy.kind = FreeDosFloppy::disk;
             job.floppy.freeBytes = 0;
         },
         // FreeDOS's own number for a full disk under a new directory.
         "D:\\LINEDROP.COM B:\\LIST.TXT OLD", 28, "File: B:\\KRV_LOCK.TMP\r\nRuntime error 028 at 000E:0003.\r\n",
         keptLinesSurvive(list, true)},
        // The lines grow (each lone CR becomes CR LF): room for KRV_LOCK.TMP,
        // the node's mark (PCBNODE is set) and KRV_COOL.TMP, and not for
        // the copy back.
        {"a full disk under linedrop's target",
         [&](Node&, FreeDosJob& job) {
             writeFile(job.floppy.directory + "/LIST.TXT", list);
             job.floppy.kind = FreeDosFloppy::disk;
             job.floppy.freeBytes =
                 static_cast<long>((expectedAfterDrop(list, "OLD").size() + 20 + 511) / 512 * 512 + 1536 + 512);
         },
         "D:\\LINEDROP.COM B:\\LIST.TXT OLD", 101, "File: B:\\LIST.TXT\r\nRuntime error 101 at 0004:002F.\r\n",
         keptLinesSurvive(list, false)},
    };
    runRows(rows);
}

const char* const banner = "Now checking for resume files";
const size_t largeUpload = 12 << 20;

void largeRescue(Node& node, FreeDosJob& job, const char* key) {
    node.log({dszEntry('E', static_cast<long>(largeUpload), node.upload("A.ZIP", largeUpload))});
    job.keys = {banner, false, 0.3, {key}};
}

TEST_P(FreeDos, CtrlBreakAndCtrlCTypedWhileTheProgramsRun) {
    std::string bigList;
    for (int i = 0; bigList.size() < (12u << 20); ++i) {
        bigList += "FILE" + std::to_string(i) + ".ZIP  " + std::string(i % 90, 'd') + (i % 9 == 0 ? " OLD" : "") + "\r\n";
    }
    // The rewrite runs under LOCKS.COM, the stand-in for SHARE: the
    // target's lock is given back before its handle is closed, and none
    // is held at the end.
    auto rewriting = [&](const char* key) {
        return [&bigList, key](Node& node, FreeDosJob& job) {
            node.put("LIST.TXT", bigList);
            job.job.batch.push_back("D:\\LOCKS.COM 0");
            job.job.batch.push_back("echo REWRITING");
            job.keys = {"REWRITING", true, 0.2, {key}};
        };
    };
    auto keptLines = [&bigList](const Node& node, const TempDir&) {
        std::string kept = expectedAfterDrop(bigList, "OLD");
        std::string target = node.get("LIST.TXT");
        EXPECT_TRUE(target == bigList || target == kept || withoutStamp(node.get(temporaryName)) == temporaryFor(kept, "LIST.TXT"));
        LockLog log(node.get("LOCKS.LOG"));
        EXPECT_EQ(log.lockCalls, 1u);
        expectLocksGivenBack(log);
    };
    // A long transfer log with nothing to rescue keeps the banner showing.
    auto longScan = [](const char* key) {
        return [key](Node& node, FreeDosJob& job) {
            node.put("PCB/DSZLOG.1", std::string(12 << 20, 'z'));
            job.keys = {banner, false, 0.3, {key}};
        };
    };
    std::vector<FaultRow> rows = {
        {"Ctrl-Break during a long copy: the copy and its record are completed",
         [](Node& node, FreeDosJob& job) { largeRescue(node, job, "ctrl-pause"); }, "D:\\UPRESUME.COM NODE1.CFG", 255, "",
         [](const Node& node, const TempDir&) {
             EXPECT_TRUE(bytesAgree(node.get("RESUME/A.ZIP"), partialBytes(largeUpload)));
             EXPECT_EQ(node.get("PCB/RESCUE.LOG"), Node::record("A.ZIP", largeUpload));
             expectBreakShownAfterBanner(node.get("SCREEN.BIN"));
         }},
        // Keys typed ahead are gone with the "^C": the program after it in
        // the batch gets none of them. Those before the Ctrl-Break the BIOS
        // drops itself; those after it, while the copy goes on, the program.
        {"keys typed ahead of a Ctrl-Break and after it",
         [](Node& node, FreeDosJob& job) {
             largeRescue(node, job, "ctrl-pause");
             job.keys.keys = {"n", "o", "ctrl-pause", "y", "e", "s", "ret"};
         },
         "D:\\UPRESUME.COM NODE1.CFG", 255, "",
         [](const Node& node, const TempDir&) {
             expectBreakShownAfterBanner(node.get("SCREEN.BIN"));
             EXPECT_EQ(node.get("KEYS.TXT"), "");
         }},
        {"Ctrl-C during a long copy: the incomplete copy is deleted",
         [](Node& node, FreeDosJob& job) { largeRescue(node, job, "ctrl-c"); }, "D:\\UPRESUME.COM NODE1.CFG", 255, "",
         [](const Node& node, const TempDir&) {
             EXPECT_FALSE(node.has("RESUME/A.ZIP"));
             EXPECT_EQ(node.get("PCB/RESCUE.LOG"), "<none>");
             EXPECT_TRUE(bytesAgree(node.get("UP/A.ZIP"), partialBytes(largeUpload)));
         }},
        {"Ctrl-Break while the banner shows", longScan("ctrl-pause"), "D:\\UPRESUME.COM NODE1.CFG", 255, "",
         [](const Node& node, const TempDir&) { expectBreakShownAfterBanner(node.get("SCREEN.BIN")); }},
        {"Ctrl-C while the banner shows", longScan("ctrl-c"), "D:\\UPRESUME.COM NODE1.CFG", 255, "", nullptr},
        {"Ctrl-Break during linedrop's rewrite", rewriting("ctrl-pause"), "D:\\LINEDROP.COM LIST.TXT OLD", 255, "",
         keptLines},
        {"Ctrl-C during linedrop's rewrite", rewriting("ctrl-c"), "D:\\LINEDROP.COM LIST.TXT OLD", 255, "", keptLines},
    };
    runRows(rows);
}

// A power cut: POWERCUT.COM stops the machine on entry to a chosen DOS call
// of the program, C: is checked as the cut left it (fsck.fat -n: no file
// whose directory entry lies over free clusters, no broken chain; what DOS
// itself loses, clusters no file owns, is CHKDSK's), and the machine boots
// again for the run the batch file makes next. One call is DOS's own:
// between emptying the target and its commit, FreeDOS has freed its
// clusters on the disk but not yet written its directory entry; a cut there
// leaves the target's entry over free clusters, and KRV_COOL.TMP,
// committed, stops the next run or is finished by it. Each cut is made
// again beneath a write-behind cache (WBCACHE.COM), which writes out what
// DOS gave it only at a disk reset or in an order of its own, and loses the
// rest at the cut. The next boot's run stops beside the KRV_LOCK.TMP the
// cut left (DOS cannot tell it from a running one's), and run again after
// the sysop frees it, as the manual says. Nothing is lost: every kept line
// is in the target or in KRV_COOL.TMP, and that run completes or stops
// before it empties
// anything; the partial upload is untouched, and the second run rescues it
// whole, with its record.
TEST_P(FreeDos, APowerCutAnywhereLosesNothingOnTheNextBoot) {
    std::string list;
    for (int i = 0; list.size() < 160 * 1024; ++i) {
        list += "FILE" + std::to_string(i) + ".ZIP  " + std::string(i % 90, 'd') + (i % 9 == 0 ? " OLD" : "") + "\r\n";
    }
    const std::string kept = expectedAfterDrop(list, "OLD");
    const size_t blocks = (kept.size() + dosTextBufferSize - 1) / dosTextBufferSize;  // the writes of each pass
    const size_t upload = 1 << 20, copyWrites = upload / 2048;
    struct CutRow {
        std::string name;
        bool linedrop;
        std::string cut;  // POWERCUT.COM's function and ordinal
        bool targetEntryBroken = false;  // may be, beneath the cache: what DOS freed may still be there
        bool clustersLost = false;       // those of KRV_COOL.TMP, written and not yet closed: CHKDSK's
        bool rerunElsewhere = false;     // the next run from C:\PCB, naming C:\LIST.TXT
        bool beneathACache = false;      // WBCACHE.COM holds what DOS writes, and loses it at the cut
    };
    // linedrop's writes: the filter pass's blocks (the last one ends with
    // the Ctrl-Z, the name and the commit's CR LF), the emptying (a write of
    // no bytes), the copy back's blocks. Before them KRV_LOCK.TMP is made,
    // after them KRV_COOL.TMP deleted and KRV_LOCK.TMP removed.
    std::vector<CutRow> rows = {
        {"linedrop: as KRV_LOCK.TMP is made", true, "39 1"},
        {"linedrop: in the filter pass", true, "40 " + std::to_string(blocks / 2)},
        {"linedrop: before KRV_COOL.TMP is committed", true, "68 1", false, true},
        {"linedrop: after the commit, before the target is emptied", true, "40 " + std::to_string(blocks + 1)},
        {"linedrop: before the emptied target goes to the disk", true, "68 2", true},
        {"linedrop: in the copy back", true, "40 " + std::to_string(blocks + 2 + blocks / 2)},
        {"linedrop: in the copy back, the next run from another directory", true,
         "40 " + std::to_string(blocks + 2 + blocks / 2), false, false, true},
        {"linedrop: before KRV_COOL.TMP is deleted", true, "41 1"},
        {"linedrop: before KRV_LOCK.TMP is removed", true, "3A 1"},
        {"upresume: in the middle of a long copy", false, "40 " + std::to_string(copyWrites / 2)},
        {"upresume: before the record is written", false, "40 " + std::to_string(copyWrites + 1)},
    };
    // Every cut again beneath a write-behind cache (WBCACHE.COM).
    for (size_t i = 0, count = rows.size(); i < count; ++i) {
        rows.push_back(rows[i]);
        rows.back().name += ", beneath a write-behind cache";
        rows.back().beneathACache = true;
    }
    std::vector<Node> nodes(rows.size());
    std::vector<TempDir> cuts(rows.size());
    std::vector<FreeDosJob> jobs;
    for (size_t i = 0; i < rows.size(); ++i) {
        Node& node = nodes[i];
        std::vector<std::string> command;
        if (rows[i].linedrop) {
            node.put("LIST.TXT", list);
            command = dosCommand("D:\\LINEDROP.COM LIST.TXT OLD");
        } else {
            node.put("PCB/RESCUE.LOG", "EARLIER\r\n");
            node.log({dszEntry('E', static_cast<long>(upload), node.upload("A.ZIP", upload))});
            command = node.environmentBatch();
            for (const auto& line : dosCommand("D:\\UPRESUME.COM NODE1.CFG")) command.push_back(line);
        }
        FreeDosJob job;
        job.job.directory = node.dir.path;
        job.job.batch = {"D:\\POWERCUT.COM " + rows[i].cut};
        if (rows[i].beneathACache) job.job.batch.insert(job.job.batch.begin(), "D:\\WBCACHE.COM");
        job.job.batch.insert(job.job.batch.end(), command.begin(), command.end());
        job.rerun.cutDirectory = cuts[i].path + "/C";
        // The BBS leaves the hand-off file again before the batch runs upresume.
        if (!rows[i].linedrop) job.rerun.batch.push_back("echo HANDOFF TWO> C:\\PCB\\CONFKRV.1");
        if (rows[i].rerunElsewhere) {
            command = {"cd \\PCB", "D:\\LINEDROP.COM C:\\LIST.TXT OLD > C:\\OUT.TXT", "cd \\", "call D:\\RC.BAT"};
        }
        job.rerun.batch.insert(job.rerun.batch.end(), command.begin(), command.end());
        // The batch's run stops beside a KRV_LOCK.TMP that nothing freed;
        // the sysop frees it, as the manual says, and runs it again.
        if (rows[i].linedrop) {
            job.rerun.batch.insert(job.rerun.batch.end(), {"ren OUT.TXT HELD.OUT", "ren RC.TXT HELD.RC", freeTheDirectory});
            job.rerun.batch.insert(job.rerun.batch.end(), command.begin(), command.end());
        }
        jobs.push_back(job);
    }
    EXPECT_TRUE(runInFreeDos(jobs, programs.dir.path));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const Node& node = nodes[i];
        const std::string cut = jobs[i].rerun.cutDirectory;
        EXPECT_TRUE(fileExists(cut + "/RUN.BAT")) << "no image after the cut";
        EXPECT_FALSE(fileExists(cut + "/DONE.TXT")) << "the power was never cut";
        const std::string& report = jobs[i].rerun.fsckReport;
        if (rows[i].clustersLost) {
            // Nothing but clusters that no file owns.
            for (size_t at = report.find('\n'); at != std::string::npos; at = report.find('\n', at + 1)) {
                const std::string line = report.substr(at + 1, report.find('\n', at + 1) - at - 1);
                EXPECT_TRUE(line.empty() || line.rfind("Reclaimed ", 0) == 0 || line.rfind("Leaving ", 0) == 0 ||
                            line.rfind("/tmp/", 0) == 0)
                    << report;
            }
        } else if (!rows[i].targetEntryBroken) {
            EXPECT_TRUE(jobs[i].rerun.fsckClean) << report;
        } else {
            // Only the target's entry; every other file is sound.
            size_t named = 0;
            for (size_t at = report.find("\n/"); at != std::string::npos; at = report.find("\n/", at + 1)) {
                if (report.compare(at + 1, 5, "/tmp/") == 0) continue;  // the summary line
                ++named;
                EXPECT_EQ(report.substr(at + 1, 10), "/LIST.TXT\n") << report;
            }
            if (!rows[i].beneathACache) EXPECT_GT(named, 0u) << report;
        }
        EXPECT_TRUE(node.has("DONE.TXT")) << "the second boot stood still";
        DosOutcome rerun = outcomeIn(node.dir.path);
        if (rows[i].linedrop) {
            std::string target = readFile(cut + "/LIST.TXT");
            const std::string onlyCopy = temporaryFor(kept, "LIST.TXT");
            bool temporaryWhole = fileExists(cut + "/" + temporaryName) && withoutStamp(readFile(cut + "/" + temporaryName)) == onlyCopy;
            EXPECT_TRUE(target == list || target == kept || temporaryWhole) << target.size() << " bytes";
            if (fileExists(cut + "/" + workDirectory)) {
                EXPECT_EQ(node.get("HELD.RC"), "80\r\n");
                EXPECT_TRUE(startsWith(node.get("HELD.OUT"), heldDirectoryLine)) << node.get("HELD.OUT");
            }
            if (rerun.exitCode == 0) {
                EXPECT_TRUE(bytesAgree(node.get("LIST.TXT"), kept));
                for (const auto& file : dosFilesBelow(node.dir.path)) EXPECT_NE(file.first.substr(0, 4), "KRV_") << file.first;
            } else {
                // Only beside a committed KRV_COOL.TMP and a target that is no
                // first part of its kept lines.
                EXPECT_EQ(rerun.exitCode, 80) << rerun.out;
                EXPECT_EQ(rerun.out.substr(0, 47), "KRV_COOL.TMP holds the kept lines of LIST.TXT\r\n");
                EXPECT_TRUE(bytesAgree(withoutStamp(node.get(temporaryName)), onlyCopy));
                // A broken entry's clusters go to the next file written (OUT.TXT).
                if (!rows[i].targetEntryBroken) EXPECT_TRUE(bytesAgree(node.get("LIST.TXT"), target));
            }
        } else {
            EXPECT_EQ(rerun.exitCode, 0) << rerun.out;
            EXPECT_TRUE(bytesAgree(node.get("UP/A.ZIP"), partialBytes(upload)));
            EXPECT_TRUE(bytesAgree(node.get("RESUME/A.ZIP"), partialBytes(upload)));
            EXPECT_EQ(node.get("PCB/RESCUE.LOG"), "EARLIER\r\n" + Node::record("A.ZIP", upload, "HANDOFF TWO"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, FreeDos, testing::ValuesIn(tiersWhere(isFreeDosTier)), tierName);

}  // namespace
