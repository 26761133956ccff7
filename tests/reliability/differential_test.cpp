// Differential runs: random inputs through the Linux build and, inside
// DOSBox, through each .COM build (the 386 images and the 8086 images); the
// files they leave, their standard output and their exit codes must be the
// same byte for byte. The DOS
// build's smaller file buffer (16 KiB against 64 KiB) puts buffer edges in
// other places, which is part of the point.
//
// DIFF_SEED (default 1) chooses the inputs; DIFF_LINEDROP and DIFF_UPRESUME
// how many (default 240 and 30).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <random>

#include "linedrop_support.h"
#include "node.h"
#include "dosbox.h"

namespace {

// Which DOS images run: the folder of their build.
class Differential : public testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        if (!dosBoxAvailable()) GTEST_SKIP() << "dosbox is not installed";
    }
    DosPrograms programs{{"LINEDROP.COM", "UPRESUME.COM"}, GetParam()};
};

INSTANTIATE_TEST_SUITE_P(, Differential, testing::Values(DOS_PROGRAMS_DIR, DOS8086_PROGRAMS_DIR),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return info.index == 0 ? "386images" : "8086images";
                         });

std::string randomText(std::mt19937& random) {
    const std::string pieces[] = {"\r\n", "\r", "\n", "\r\r\n", "DROP", "DR", "OP", "drop", "\xe9\xff", " ", "\t", "FILE.ZIP",
                                  "\x1a"};
    std::string bytes;
    size_t size = random() % 5 == 0 ? random() % 40000 : random() % 600;
    while (bytes.size() < size) {
        if (random() % 60 == 0) {
            bytes += std::string(random() % 20000, 'w');  // longer than the DOS buffer now and then
        } else {
            size_t piece = random() % 13;
            if (piece == 12 && random() % 4 != 0) piece = 4;  // Ctrl-Z, but not too often
            bytes += pieces[piece];
        }
    }
    if (random() % 4 == 0) placeAtBufferEdge(random, bytes, pieces[random() % 13], 2);
    return bytes;
}

TEST_P(Differential, LinedropOnRandomFiles) {
    const unsigned long seed = setting("DIFF_SEED", 1), count = setting("DIFF_LINEDROP", 240);
    std::mt19937 random(static_cast<unsigned>(seed));
    // No double quote here: DOSBox's shell would take the redirection after it as part of the text.
    const char* texts[] = {"DROP", "R", "\xe9", "FILE.ZIP", "OP"};
    // Many cases to a DOSBox start: one folder each, under a few C: drives.
    const size_t jobsWanted = 12;
    std::vector<TempDir> drives(jobsWanted);
    std::vector<DosJob> jobs(jobsWanted);
    struct Case {
        std::string folder;
        std::string text;
        TempDir host;
        size_t job;
    };
    std::vector<Case> cases(count);
    for (size_t i = 0; i < count; ++i) {
        Case& c = cases[i];
        c.job = i % jobsWanted;
        c.folder = "C" + std::to_string(i);
        c.text = texts[random() % 5];
        std::string bytes = randomText(random);
        // Now and then a command tail near DOS's 126 characters, which cuts
        // the text, and lines that hold its beginnings of about that length.
        if (random() % 6 == 0) {
            c.text.clear();
            while (c.text.size() < 110 + random() % 12) c.text += "FILE.ZIP" + std::to_string(random() % 10);
            for (size_t length = 112; length < 118; ++length) bytes += "\r\n" + c.text.substr(0, length);
        }
        std::string dosFolder = drives[c.job].file(c.folder);
        mkdir(dosFolder.c_str(), 0755);
        writeFile(dosFolder + "/LIST.TXT", bytes);
        writeFile(c.host.file("LIST.TXT"), bytes);
        RunResult run = runProgram(LINEDROP_PATH, {"LIST.TXT", c.text}, c.host.path);
        writeFile(c.host.file("OUT.TXT"), run.out);
        writeFile(c.host.file("RC.TXT"), std::to_string(run.exitCode) + "\r\n");
        jobs[c.job].directory = drives[c.job].path;
        jobs[c.job].batch.push_back("cd \\" + c.folder);
        for (const auto& line : dosCommand("D:\\LINEDROP.COM LIST.TXT " + c.text)) jobs[c.job].batch.push_back(line);
        jobs[c.job].batch.push_back("cd \\");
    }
    ASSERT_TRUE(runInDosBox(jobs, programs.dir.path));
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE("case " + std::to_string(i) + " of DIFF_SEED=" + std::to_string(seed));
        const std::string dosFolder = drives[cases[i].job].file(cases[i].folder);
        auto onDos = dosFilesBelow(dosFolder);
        auto onHost = dosFilesBelow(cases[i].host.path);
        EXPECT_TRUE(onDos == onHost) << describeDifference(onDos, onHost);
        EXPECT_EQ(outcomeIn(dosFolder).exitCode, outcomeIn(cases[i].host.path).exitCode);
        EXPECT_EQ(outcomeIn(dosFolder).out, outcomeIn(cases[i].host.path).out);
        if (HasFailure()) return;
    }
}

TEST_P(Differential, UpresumeOnRandomNodes) {
    const unsigned long seed = setting("DIFF_SEED", 1), count = setting("DIFF_UPRESUME", 30);
    std::mt19937 random(static_cast<unsigned>(seed));
    std::vector<Node> host(count), dos(count);
    std::vector<DosJob> jobs;
    for (size_t i = 0; i < count; ++i) {
        // The same random node twice: lay it out from one seed per node.
        unsigned nodeSeed = static_cast<unsigned>(random());
        for (Node* node : {&host[i], &dos[i]}) {
            std::mt19937 layout(nodeSeed);
            std::vector<std::string> log;
            for (int e = 0, entries = layout() % 6; e < entries; ++e) {
                std::string name = std::string(1, static_cast<char>('A' + e)) + ".ZIP";
                size_t size = layout() % 3 == 0 ? layout() % 9000 : layout() % 50;
                long count = layout() % 4 != 0 ? static_cast<long>(size) : static_cast<long>(layout() % 9000);
                switch (layout() % 8) {
                    case 0: log.push_back("junk line " + std::to_string(e)); break;
                    case 1: log.push_back(dszEntry('e', count, node->upload(name, size))); break;
                    case 2: log.push_back(dszEntry('E', count, "C:\\UP\\MISSING.ZIP")); break;
                    case 3: log.push_back(dszEntry('Z', count, node->upload(name, size))); break;
                    default: log.push_back(dszEntry("EL"[layout() % 2], count, node->upload(name, size)));
                }
            }
            node->log(log);
            if (layout() % 3 == 0) node->put("PCB/RESCUE.LOG", std::string("OLD\r\n\x1a", layout() % 2 ? 6 : 5));
            if (layout() % 6 == 0) std::remove(node->path("PCB/CONFKRV.1").c_str());
            if (layout() % 6 == 0) node->put("PCB/PCBOARD.SYS", std::string(100 + layout() % 20, 'p'));
        }
        RunResult run = host[i].run(UPRESUME_PATH);
        writeFile(host[i].path("OUT.TXT"), run.out);
        writeFile(host[i].path("RC.TXT"), std::to_string(run.exitCode) + "\r\n");
        DosJob job{dos[i].dir.path, {}};
        for (const auto& [name, value] : dos[i].environment) {
            if (name != "DOSDRIVE_C" && !value.empty()) job.batch.push_back("set " + name + "=" + value);
        }
        for (const auto& line : dosCommand("D:\\UPRESUME.COM NODE1.CFG")) job.batch.push_back(line);
        jobs.push_back(job);
    }
    ASSERT_TRUE(runInDosBox(jobs, programs.dir.path));
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE("node " + std::to_string(i) + " of DIFF_SEED=" + std::to_string(seed));
        auto onDos = dosFilesBelow(dos[i].dir.path);
        auto onHost = dosFilesBelow(host[i].dir.path);
        EXPECT_TRUE(onDos == onHost) << describeDifference(onDos, onHost);
        EXPECT_EQ(outcomeIn(dos[i].dir.path).exitCode, outcomeIn(host[i].dir.path).exitCode);
        EXPECT_EQ(outcomeIn(dos[i].dir.path).out, outcomeIn(host[i].dir.path).out);
        if (HasFailure()) return;
    }
}

}  // namespace
