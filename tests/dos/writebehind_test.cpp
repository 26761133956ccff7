// A power cut beneath a write-behind disk cache, on FreeDOS: WBCACHE.COM
// holds what DOS writes to C: and writes it out only at a disk reset, or,
// when it is full, the highest sector first; POWERCUT.COM cuts the power
// at a chosen DOS call, and what the cache held is lost. The machine boots
// again (no cache) for the run the batch makes next. The programs as built
// lose nothing; the control build, which asks nothing of the disk, loses
// kept lines or the rescue at the same cuts.
#include <gtest/gtest.h>

#include "bytesagree.h"
#include "dostier.h"
#include "freedos.h"
#include "linedrop_support.h"
#include "node.h"

namespace {

DOS_TIER_SUITE(FreeDosWriteBehind, isFreeDosTier);

TEST_P(FreeDosWriteBehind, APowerCutBeneathTheCacheLosesNothing) {
    std::string list;
    for (int i = 0; list.size() < 96 * 1024; ++i) {
        list += "FILE" + std::to_string(i) + ".ZIP  " + std::string(i % 90, 'd') + (i % 9 == 0 ? " OLD" : "") + "\r\n";
    }
    const std::string kept = expectedAfterDrop(list, "OLD");
    const size_t upload = 256 * 1024;
    struct CutRow {
        std::string name;
        bool linedrop;
        std::string cut;  // POWERCUT.COM's function and ordinal, from the program's start
    };
    // linedrop's writes: the filter pass's blocks (the last one ends with
    // the commit's CR LF), the emptying (a write of no bytes), then the
    // copy back's blocks.
    const size_t blocks = (kept.size() + dosTextBufferSize - 1) / dosTextBufferSize;
    const std::vector<CutRow> cuts = {
        {"linedrop: in the copy back", true, "40 " + std::to_string(blocks + 2 + blocks / 2)},
        {"linedrop: as it ends with 0", true, "4C 1"},
        {"linedrop: as it deletes KRV_COOL.TMP", true, "41 1"},
        {"upresume: as it ends with 0", false, "4C 1"},
    };
    struct Run {
        const CutRow* row;
        bool control;
    };
    std::vector<Run> runs;
    for (const CutRow& row : cuts) {
        for (bool control : {false, true}) runs.push_back({&row, control});
    }
    std::vector<Node> nodes(runs.size());
    std::vector<TempDir> cutDirectories(runs.size());
    std::vector<FreeDosJob> jobs;
    for (size_t i = 0; i < runs.size(); ++i) {
        Node& node = nodes[i];
        const bool linedrop = runs[i].row->linedrop;
        const std::string program = linedrop ? (runs[i].control ? "LDNOCOMM" : "LINEDROP")
                                             : (runs[i].control ? "UPNOCOMM" : "UPRESUME");
        std::vector<std::string> command, next;
        if (linedrop) {
            node.put("LIST.TXT", list);
            command = dosCommand("D:\\" + program + ".COM LIST.TXT OLD");
            // The sysop frees a KRV_LOCK.TMP the cut left, as the manual says.
            next = dosCommand("D:\\LINEDROP.COM LIST.TXT OLD");
            next.insert(next.begin(), freeTheDirectory);
        } else {
            node.put("PCB/RESCUE.LOG", "EARLIER\r\n");
            node.log({dszEntry('E', static_cast<long>(upload), node.upload("A.ZIP", upload))});
            command = node.environmentBatch();
            for (const auto& line : dosCommand("D:\\" + program + ".COM NODE1.CFG")) command.push_back(line);
        }
        FreeDosJob job;
        job.job.directory = node.dir.path;
        job.job.batch = {"D:\\WBCACHE.COM", "D:\\POWERCUT.COM " + runs[i].row->cut};
        job.job.batch.insert(job.job.batch.end(), command.begin(), command.end());
        job.rerun.cutDirectory = cutDirectories[i].path + "/C";
        job.rerun.batch = linedrop ? next : std::vector<std::string>{"echo checked as the cut left it> NOTE.TXT"};
        jobs.push_back(job);
    }
    EXPECT_TRUE(runInFreeDos(jobs, programs.dir.path));
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i].row->name + (runs[i].control ? ", the control" : ", as built"));
        const Node& node = nodes[i];
        const std::string cut = jobs[i].rerun.cutDirectory;
        ASSERT_TRUE(fileExists(cut + "/RUN.BAT")) << "no image after the cut";
        ASSERT_FALSE(fileExists(cut + "/DONE.TXT")) << "the power was never cut";
        bool whole;
        std::string what;
        if (runs[i].row->linedrop) {
            // The next night's run finishes or does the work: every kept line.
            DosOutcome rerun = outcomeIn(node.dir.path);
            const std::string target = node.get("LIST.TXT");
            whole = rerun.exitCode == 0 && target == kept && !node.has(temporaryName);
            what = "exit " + std::to_string(rerun.exitCode) + ", LIST.TXT " + std::to_string(target.size()) + " of " +
                   std::to_string(kept.size()) + " bytes";
        } else {
            // The copy whole and its record, as the cut left them.
            const std::string copy = fileExists(cut + "/RESUME/A.ZIP") ? readFile(cut + "/RESUME/A.ZIP") : "";
            const std::string records = fileExists(cut + "/PCB/RESCUE.LOG") ? readFile(cut + "/PCB/RESCUE.LOG") : "";
            whole = copy == partialBytes(upload) && records == "EARLIER\r\n" + Node::record("A.ZIP", upload);
            what = "the copy " + std::to_string(copy.size()) + " bytes, the records " + std::to_string(records.size());
        }
        if (runs[i].control) {
            EXPECT_FALSE(whole) << "the control lost nothing: the cut shows nothing (" << what << ")";
        } else {
            EXPECT_TRUE(whole) << what << "\n" << jobs[i].rerun.fsckReport;
        }
    }
}

}  // namespace
