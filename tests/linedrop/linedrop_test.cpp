// linedrop as a batch file meets it: the built program in a temporary
// directory, on real files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "../../common/textfile.h"
#include "linedrop_support.h"

namespace {

const std::string program = LINEDROP_PATH;

TEST(Linedrop, RewritesTheFileWithoutTheLinesThatHoldTheText) {
    for (const auto& row : dropRows()) {
        TempDir dir;
        std::vector<std::string> args = {"list.txt"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        DropOutcome outcome = runLinedrop(program, dir, row.before, args);
        EXPECT_EQ(outcome.run.exitCode, 0) << row.name;
        EXPECT_EQ(outcome.run.out, "") << row.name;
        EXPECT_EQ(outcome.target, row.after) << row.name;
        EXPECT_FALSE(outcome.temporaryLeft) << row.name;
    }
}

// Random files with every kind of line end, long lines, Ctrl-Z and high
// bytes, against the reference model.
TEST(Linedrop, AgreesWithTheModelOnRandomFiles) {
    std::mt19937 random(1991);
    const std::string pieces[] = {"\r\n", "\r", "\n", "\x1a", "DROP", "DR", "OP", "drop", "\xff", " ", "abc"};
    TempDir dir;
    for (int round = 0; round < 150; ++round) {
        std::string bytes;
        size_t size = random() % 3 == 0 ? random() % (3 * textBufferSize) : random() % 300;
        while (bytes.size() < size) {
            if (random() % 50 == 0) {
                bytes += std::string(random() % (2 * textBufferSize), 'w');
            } else {
                bytes += pieces[random() % (sizeof pieces / sizeof pieces[0])];
            }
        }
        if (random() % 2 == 0) {  // Ctrl-Z mostly near the end, as old editors put it
            for (char& c : bytes) {
                if (c == '\x1a') c = 'z';
            }
        }
        const std::string text = random() % 2 == 0 ? "DROP" : "R";
        DropOutcome outcome = runLinedrop(program, dir, bytes, {"list.txt", text});
        ASSERT_EQ(outcome.run.exitCode, 0) << "round " << round;
        ASSERT_EQ(outcome.target, expectedAfterDrop(bytes, text)) << "round " << round;
        ASSERT_FALSE(outcome.temporaryLeft);
    }
}

TEST(Linedrop, FewerThanTwoArgumentsAreRefused) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"list.txt"}}) {
        TempDir dir;
        DropOutcome outcome = runLinedrop(program, dir, "a\r\n\r\nb\r\n", args);
        EXPECT_EQ(outcome.run.exitCode, 1);
        EXPECT_EQ(outcome.run.out, "Usage: LINEDROP file text\r\n");
        EXPECT_EQ(outcome.target, "a\r\n\r\nb\r\n");
        EXPECT_FALSE(outcome.temporaryLeft);
    }
}

TEST(Linedrop, MissingTargetIsErrorTwoBeforeTheTemporaryFile) {
    TempDir dir;
    RunResult run = runProgram(program, {"nofile.txt", "x"}, dir.path);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "Runtime error 002 at 0001:0001.\r\n");
    EXPECT_FALSE(fileExists(dir.file(temporaryName)));
}

TEST(Linedrop, ReadOnlyTargetStaysAndTheTemporaryFileHoldsTheKeptLines) {
    TempDir dir;
    writeFile(dir.file("list.txt"), "a\r\nx\r\nb");
    chmod(dir.file("list.txt").c_str(), 0444);
    RunResult run = runProgram(program, {"list.txt", "x"}, dir.path);
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(run.out.substr(0, 21), "Runtime error 005 at ");
    EXPECT_EQ(readFile(dir.file("list.txt")), "a\r\nx\r\nb");
    EXPECT_EQ(readFile(dir.file(temporaryName)), "a\r\nb\r\n");
}

TEST(Linedrop, TemporaryFileInTheCurrentDirectory) {
    TempDir dir;
    mkdir(dir.file("files").c_str(), 0755);
    mkdir(dir.file("work").c_str(), 0755);
    writeFile(dir.file("work/" + temporaryName), "left by a failed run\r\n");
    writeFile(dir.file("files/List.Txt"), "a\r\nx\r\n");
    // A DOS name through a mapped drive, matched without regard to case.
    RunResult run = runProgram(program, {"C:\\FILES\\LIST.TXT", "x"}, dir.file("work"), {{"DOSDRIVE_C", dir.path}});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(readFile(dir.file("files/List.Txt")), "a\r\n");
    EXPECT_FALSE(fileExists(dir.file("work/" + temporaryName)));
    EXPECT_FALSE(fileExists(dir.file("files/" + temporaryName)));
}

TEST(Linedrop, NeverEmptiesAFileThroughTheTemporaryName) {
    TempDir dir;
    writeFile(dir.file("other.txt"), "precious\r\n");
    symlink("other.txt", dir.file(temporaryName).c_str());
    DropOutcome planted = runLinedrop(program, dir, "a\r\nx\r\n", {"list.txt", "x"});
    EXPECT_EQ(planted.run.exitCode, 5);
    EXPECT_EQ(planted.target, "a\r\nx\r\n");
    EXPECT_EQ(readFile(dir.file("other.txt")), "precious\r\n");

    TempDir same;
    for (const char* name : {"KRV_COOL.TMP", "krv_cool.tmp", ".\\KRV_COOL.TMP"}) {
        writeFile(same.file(temporaryName), "a\r\nx\r\n");
        RunResult run = runProgram(program, {name, "x"}, same.path);
        EXPECT_EQ(run.exitCode, 5) << name;
        EXPECT_EQ(readFile(same.file(temporaryName)), "a\r\nx\r\n") << name;
    }
}

// A character device is no file to rewrite (DOSBox's NUL reads zeros
// without end): it is refused before the temporary file is made.
TEST(Linedrop, ADeviceTargetIsRefused) {
    for (const char* target : {"NUL", "nul.txt", "D:\\NULL"}) {
        TempDir dir;
        RunResult run = runProgram(program, {target, "x"}, dir.path, {{"DOSDRIVE_D", "/dev"}});
        EXPECT_EQ(run.exitCode, 5) << target;
        EXPECT_EQ(run.out, "Runtime error 005 at 0009:0002.\r\n") << target;
        EXPECT_FALSE(fileExists(dir.file(temporaryName))) << target;
    }
}

// The file named is rewritten: through a symbolic link (one FILES.BBS linked
// into several conference directories), which stays a link, and under a
// host name longer than DOS's 8 + 3 when it is spelled out in full.
TEST(Linedrop, RewritesTheFileItWasNamed) {
    TempDir dir;
    mkdir(dir.file("conf").c_str(), 0755);
    writeFile(dir.file("conf/FILES.BBS"), "a\r\nx\r\nb\r\n");
    symlink("conf/FILES.BBS", dir.file("FILES.BBS").c_str());
    RunResult linked = runProgram(program, {"FILES.BBS", "x"}, dir.path);
    EXPECT_EQ(linked.exitCode, 0) << linked.out;
    EXPECT_EQ(readFile(dir.file("conf/FILES.BBS")), "a\r\nb\r\n");
    struct stat info;
    EXPECT_TRUE(lstat(dir.file("FILES.BBS").c_str(), &info) == 0 && S_ISLNK(info.st_mode));
    EXPECT_FALSE(fileExists(dir.file(temporaryName)));

    writeFile(dir.file("conference-files.bbs"), "a\r\nx\r\n");
    RunResult longName = runProgram(program, {"conference-files.bbs", "x"}, dir.path);
    EXPECT_EQ(longName.exitCode, 0) << longName.out;
    EXPECT_EQ(readFile(dir.file("conference-files.bbs")), "a\r\n");
    EXPECT_FALSE(fileExists(dir.file("CONFEREN.BBS")));
}

TEST(Linedrop, ReadOnlyTemporaryFileIsRefused) {
    TempDir dir;
    writeFile(dir.file(temporaryName), "old");
    chmod(dir.file(temporaryName).c_str(), 0444);
    DropOutcome outcome = runLinedrop(program, dir, "a\r\nx\r\n", {"list.txt", "x"});
    EXPECT_EQ(outcome.run.exitCode, 5);
    EXPECT_EQ(outcome.target, "a\r\nx\r\n");
    EXPECT_EQ(outcome.temporary, "old");
}

// A KRV_COOL.TMP left behind is emptied and used again, unless the target
// is its first part: then it holds the only complete copy of the kept lines
// (a run was cut off in its copy back), and the run stops with error 80,
// both files as they were.
TEST(Linedrop, ALeftoverThatHoldsTheOnlyCopyIsNeverEmptied) {
    struct Row {
        const char* name;
        std::string target;
        std::string leftover;
        int exitCode;
    } rows[] = {
        {"the target its first part", "a\r\nb", "a\r\nb\r\nc\r\n", 80},
        {"the target emptied", "", "a\r\n", 80},
        {"the target short by one byte", "a\r", "a\r\n", 80},
        {"the target its first part, longer than a buffer", std::string(textBufferSize + 9, 'w'),
         std::string(textBufferSize + 10, 'w') + "\r\n", 80},
        {"the copy back was complete", "a\r\nb\r\n", "a\r\nb\r\n", 0},
        {"left before the target was emptied", "a\r\nx\r\nb\r\n", "a\r\n", 0},
        {"the target longer than a first part", "a\r\nb\r\n", "a\r\nc\r\n", 0},
        {"an empty leftover", "", "", 0},
        {"the target's text ends at a Ctrl-Z", "a\x1a" "b\r\n", "a\r\nb\r\n", 80},
    };
    for (const auto& row : rows) {
        TempDir dir;
        writeFile(dir.file(temporaryName), row.leftover);
        DropOutcome outcome = runLinedrop(program, dir, row.target, {"list.txt", "x"});
        EXPECT_EQ(outcome.run.exitCode, row.exitCode) << row.name;
        if (row.exitCode == 80) {
            EXPECT_EQ(outcome.run.out.substr(0, 26), "Runtime error 080 at 0002:") << row.name;
            EXPECT_TRUE(outcome.target == row.target) << row.name;
            EXPECT_TRUE(outcome.temporary == row.leftover) << row.name;
        } else {
            EXPECT_TRUE(outcome.target == expectedAfterDrop(row.target, "x")) << row.name;
            EXPECT_FALSE(outcome.temporaryLeft) << row.name;
        }
    }
}

}  // namespace
