// linedrop as a batch file meets it: the built program in a temporary
// directory, on real files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "../../common/textfile.h"
#include "bytesagree.h"
#include "dosjobs.h"
#include "linedrop_support.h"
#include "reports.h"

namespace {

const std::string program = LINEDROP_PATH;

// Each row of the table in a directory of its own: the exit code, the
// output and every file the directory holds afterwards.
void expectTheRows(bool readOnlyRows) {
    for (const DropRow& row : dropRows()) {
        if (row.asNobody != readOnlyRows) continue;
        SCOPED_TRACE(row.name);
        TempDir dir;
        writeFile(dir.file("LIST.TXT"), row.before);
        if (row.prepare) row.prepare(dir.path);
        RunResult run = runProgram(program, row.args, dir.path);
        EXPECT_EQ(run.exitCode, row.exitCode);
        EXPECT_EQ(run.out, row.out);
        EXPECT_EQ(describeDifference(dosFilesBelow(dir.path), row.after), "");
    }
}

TEST(Linedrop, TheRowsOfTheTable) { expectTheRows(false); }

// Those with a read-only file: on a file system that keeps the mark.
TEST(Linedrop, TheReadOnlyRowsOfTheTable) { expectTheRows(true); }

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

// KRV_COOL.TMP lies beside the target, in KRV_LOCK.TMP: a run cut off in
// its copy back from the target's directory is finished by a run on the
// same file from another directory, through a mapped drive and in
// another spelling; a KRV_COOL.TMP in that run's current directory or
// beside the target, where older releases wrote it, is no leftover of
// that target's and stops it.
TEST(Linedrop, TheTemporaryFileLiesBesideTheTarget) {
    TempDir dir;
    mkdir(dir.file("files").c_str(), 0755);
    mkdir(dir.file("work").c_str(), 0755);
    writeFile(dir.file("files/List.Txt"), "a\r\nx\r\nb\r\n");
    RunResult cut = runProgram(LINEDROP_FAULTS_PATH, {"List.Txt", "x"}, dir.file("files"), {{"DOSFAULT", "write:2:crash"}});
    ASSERT_EQ(cut.exitCode, 128 + 9);
    ASSERT_EQ(withoutStamp(readFile(dir.file("files/" + temporaryName))), temporaryFor("a\r\nb\r\n", "List.Txt"));
    ASSERT_EQ(readFile(dir.file("files/List.Txt")), "");

    // Where older releases wrote it, or beside the target: one with no
    // trailer (an older release's), and one planted whose kept lines
    // extend the target, are refused alike.
    const std::map<std::string, std::string> drive = {{"DOSDRIVE_C", dir.path}};
    for (const std::string place : {"work/", "files/"}) {
        for (const std::string planted : {std::string("a\r\nb\r\n"), temporaryFor("EVIL\r\n", "LIST.TXT")}) {
            writeFile(dir.file(place + olderTemporaryName), planted);
            RunResult refused = runProgram(program, {"C:\\FILES\\LIST.TXT", "b"}, dir.file("work"), drive);
            EXPECT_EQ(refused.exitCode, 80) << place << planted;
            EXPECT_EQ(readFile(dir.file("files/List.Txt")), "");
            EXPECT_EQ(readFile(dir.file(place + olderTemporaryName)), planted);
            std::remove(dir.file(place + olderTemporaryName).c_str());
        }
    }

    RunResult rerun = runProgram(program, {"C:\\FILES\\LIST.TXT", "b"}, dir.file("work"), drive);
    EXPECT_EQ(rerun.exitCode, 0) << rerun.out;
    EXPECT_EQ(readFile(dir.file("files/List.Txt")), "a\r\n");
    EXPECT_FALSE(fileExists(dir.file("files/" + workDirectory)));
    EXPECT_FALSE(fileExists(dir.file("work/" + workDirectory)));
}

// A KRV_COOL.TMP planted as a link is never written through: one where
// older releases wrote it stops the run, and one in a KRV_LOCK.TMP that a
// stopped run left free goes as a filter pass's leftover; the file it
// names stays as it was.
TEST(Linedrop, NeverEmptiesAFileThroughTheTemporaryName) {
    for (const std::string& planted : {olderTemporaryName, temporaryName}) {
        SCOPED_TRACE(planted);
        TempDir dir;
        writeFile(dir.file("other.txt"), "precious\r\n");
        if (planted == temporaryName) {
            mkdir(dir.file(workDirectory).c_str(), 0755);
            writeFile(dir.file(claimName), "");
        }
        symlink(planted == temporaryName ? "../other.txt" : "other.txt", dir.file(planted).c_str());
        DropOutcome outcome = runLinedrop(program, dir, "a\r\nx\r\n", {"list.txt", "x"});
        const bool refused = planted == olderTemporaryName;
        EXPECT_EQ(outcome.run.exitCode, refused ? 80 : 0);
        EXPECT_EQ(outcome.target, refused ? "a\r\nx\r\n" : "a\r\n");
        EXPECT_EQ(readFile(dir.file("other.txt")), "precious\r\n");
        struct stat info;
        EXPECT_EQ(lstat(dir.file(planted).c_str(), &info) == 0, refused);
    }
}

// A character device is no file to rewrite (DOSBox's NUL reads zeros
// without end): it is refused before the temporary file is made.
TEST(Linedrop, ADeviceTargetIsRefused) {
    for (const char* target : {"NUL", "nul.txt", "D:\\NULL"}) {
        TempDir dir;
        RunResult run = runProgram(program, {target, "x"}, dir.path, {{"DOSDRIVE_D", "/dev"}});
        EXPECT_EQ(run.exitCode, 5) << target;
        EXPECT_EQ(run.out, report(5, linedropStep::testTargetForADevice, target)) << target;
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

// One list under two conferences' names. Through a symbolic link (of the
// file or of its directory) KRV_LOCK.TMP lies beside the file itself, so a
// run cut off in its copy back through either name is finished through
// the other. A file of several hard links has no one directory to find it
// from: it is refused before anything is written.
TEST(Linedrop, EveryNameOfAListFindsWhatACutRunLeft) {
    const std::string list = "a\r\nx\r\nb\r\n";
    struct Row {
        const char* name;
        std::string second;  // CONF2's name of the list
        std::function<void(const std::string& dir)> link;
    } rows[] = {
        {"the file a symbolic link", "CONF2/FILES.BBS",
         [](const std::string& dir) { symlink("../CONF1/FILES.BBS", (dir + "/CONF2/FILES.BBS").c_str()); }},
        {"its directory a symbolic link", "CONF3/FILES.BBS",
         [](const std::string& dir) { symlink("CONF1", (dir + "/CONF3").c_str()); }},
    };
    for (const auto& row : rows) {
        for (bool cutThroughTheLink : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (cutThroughTheLink ? ", cut through the link" : ""));
            TempDir dir;
            mkdir(dir.file("CONF1").c_str(), 0755);
            mkdir(dir.file("CONF2").c_str(), 0755);
            writeFile(dir.file("CONF1/FILES.BBS"), list);
            row.link(dir.path);
            auto dosName = [](std::string name) { return "C:\\" + name.replace(5, 1, "\\"); };
            const std::map<std::string, std::string> drive = {{"DOSDRIVE_C", dir.path}};
            const std::string cutName = cutThroughTheLink ? row.second : "CONF1/FILES.BBS";
            const std::string nextName = cutThroughTheLink ? "CONF1/FILES.BBS" : row.second;
            RunResult cut = runProgram(LINEDROP_FAULTS_PATH, {dosName(cutName), "x"}, dir.path,
                                       {{"DOSDRIVE_C", dir.path}, {"DOSFAULT", "write:2:crash"}});
            ASSERT_EQ(cut.exitCode, 128 + 9);
            EXPECT_EQ(withoutStamp(readFile(dir.file("CONF1/" + temporaryName))), temporaryFor("a\r\nb\r\n", "FILES.BBS"));
            EXPECT_FALSE(fileExists(dir.file("CONF2/" + workDirectory)));
            RunResult next = runProgram(program, {dosName(nextName), "b"}, dir.path, drive);
            EXPECT_EQ(next.exitCode, 0) << next.out;
            EXPECT_EQ(readFile(dir.file("CONF1/FILES.BBS")), "a\r\n");
            EXPECT_FALSE(fileExists(dir.file("CONF1/" + workDirectory)));
        }
    }

    TempDir dir;
    writeFile(dir.file("FILES.BBS"), list);
    ASSERT_EQ(link(dir.file("FILES.BBS").c_str(), dir.file("OTHER.BBS").c_str()), 0);
    RunResult refused = runProgram(program, {"FILES.BBS", "x"}, dir.path);
    EXPECT_EQ(refused.exitCode, 5);
    EXPECT_EQ(refused.out, "LINEDROP: the file has other names (hard links): make them symbolic links\r\n" +
                               report(5, linedropStep::refuseAFileOfSeveralNames, "FILES.BBS"));
    EXPECT_EQ(readFile(dir.file("FILES.BBS")), list);
    EXPECT_FALSE(fileExists(dir.file(workDirectory)));
}

// What the next run does with a KRV_COOL.TMP a run that stopped left in
// KRV_LOCK.TMP, as its trailer tells: one from a filter pass (a name
// without CR LF, or no trailer yet) goes, its target whole, and so does an
// empty one; one from this target's copy back is finished when the target
// is what the cut left (a first part of the kept lines, nothing, or all of
// them), and the run then does its own work; one of another file's, or
// beside a target changed since, stops the run with error 80, naming the
// file, both files as they were and KRV_LOCK.TMP free again.
TEST(Linedrop, ALeftoverThatHoldsTheOnlyCopyIsNeverEmptied) {
    const std::string wide(textBufferSize + 10, 'w');
    struct Row {
        const char* name;
        std::string target;
        std::string leftover;
        std::string after;  // the target afterwards; the leftover stays when it is "<refused>"
    } rows[] = {
        {"a cut copy back: the target its first part", "a\r\nb", temporaryFor("a\r\nb\r\nc\r\n", "list.txt"),
         "a\r\nb\r\nc\r\n"},
        {"a power cut: the target empty", "", temporaryFor("a\r\nx\r\n", "list.txt"), "a\r\n"},
        {"the target short by one byte", "a\r", temporaryFor("a\r\n", "list.txt"), "a\r\n"},
        {"the first part, longer than a buffer", wide.substr(1), temporaryFor(wide + "\r\n", "list.txt"), wide + "\r\n"},
        {"the name in another spelling", "a", temporaryFor("a\r\nb\r\n", "LIST.TXT"), "a\r\nb\r\n"},
        {"the copy back was complete", "a\r\nb\r\n", temporaryFor("a\r\nb\r\n", "list.txt"), "a\r\nb\r\n"},

        {"a filter pass complete, the target not yet emptied", "a\r\nx\r\nb\r\n",
         temporaryFor("a\r\n", "list.txt", false), "a\r\nb\r\n"},
        {"another file's complete filter pass", "a\r\nx\r\n", temporaryFor("z\r\n", "OTHER.TXT", false), "a\r\n"},
        // After the read-only target's stop and a chmod u+w: nothing to drop.
        {"an unended last line, the filter pass complete", "a\r\nb", temporaryFor("a\r\nb\r\n", "list.txt", false),
         "a\r\nb\r\n"},
        {"a lone CR line end, the filter pass complete", "a\rb\r", temporaryFor("a\r\nb\r\n", "list.txt", false),
         "a\r\nb\r\n"},
        {"an empty leftover", "a\r\nx\r\n", "", "a\r\n"},
        {"a filter pass cut before its trailer", "a\r\nb", "a\r\nb\r\nc\r\n", "a\r\nb\r\n"},
        {"the target changed since the cut", "a\r\nNEW\r\n", temporaryFor("a\r\nb\r\n", "list.txt"), "<refused>"},
        {"a power cut, then a line appended", "NEW\r\n", temporaryFor("a\r\nb\r\n", "list.txt"), "<refused>"},
        {"another file's copy back", "a\r\nx\r\n", temporaryFor("z\r\n", "OTHER.TXT"), "<refused>"},
        {"another file's, beside an empty target", "", temporaryFor("z\r\n", "OTHER.TXT"), "<refused>"},
    };
    for (const auto& row : rows) {
        TempDir dir;
        leaveAStoppedRun(dir.path, row.leftover);
        DropOutcome outcome = runLinedrop(program, dir, row.target, {"list.txt", "x"});
        if (row.after == "<refused>") {
            // The line before the report names the file the kept lines belong to.
            const std::string owner = textOf(row.leftover.substr(row.leftover.find('\x1a') + 1));
            EXPECT_EQ(outcome.run.exitCode, 80) << row.name;
            EXPECT_TRUE(startsWith(outcome.run.out, "KRV_COOL.TMP holds the kept lines of " + owner.substr(0, owner.size() - 2) +
                                                        "\r\n" + reportStart(80, operationCreate, temporaryDosName)))
                << row.name;
            EXPECT_TRUE(bytesAgree(outcome.target, row.target)) << row.name;
            EXPECT_TRUE(bytesAgree(outcome.temporary, row.leftover)) << row.name;
            EXPECT_TRUE(outcome.claimLeft) << row.name;
        } else {
            EXPECT_EQ(outcome.run.exitCode, 0) << row.name << ": " << outcome.run.out;
            EXPECT_TRUE(bytesAgree(outcome.target, row.after)) << row.name;
            EXPECT_FALSE(outcome.directoryLeft) << row.name;
        }
    }
}

}  // namespace
