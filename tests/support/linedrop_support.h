// Shared by the linedrop tests: running the program on one target file, and
// the reference model of what it must leave, written from the text-file
// rules rather than from the program.
#pragma once
#include <ctype.h>
#include <dirent.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../../common/textfile.h"
#include "lines.h"
#include "reports.h"
#include "run.h"

// linedrop's directory beside its target, and its files in it, as paths
// below the target's directory (and as a report names the temporary file,
// for a target in the current directory).
const std::string workDirectory = "KRV_LOCK.TMP";
const std::string temporaryName = "KRV_LOCK.TMP/KRV_COOL.TMP";
const std::string temporaryDosName = "KRV_LOCK.TMP\\KRV_COOL.TMP";
const std::string claimName = "KRV_LOCK.TMP/KRV_FREE.TMP";  // a run that stopped left it free
const std::string hostMarkName = "KRV_LOCK.TMP/KRV_HOST.TMP";  // a host's run held it
const std::string nodeMarkName = "KRV_LOCK.TMP/KRV_NODE.TMP";  // a DOS node's run held it: its PCBNODE
// The line before the report of a run that finds KRV_LOCK.TMP held, and
// what a sysop types to free it when no run holds it (a batch line).
const std::string heldDirectoryLine = "KRV_LOCK.TMP: another LINEDROP runs in it, or one was cut off there\r\n";
const std::string freeTheDirectory = "echo FREE> KRV_LOCK.TMP\\KRV_FREE.TMP";
// The line before the report of a run whose target's directory is named
// too long for the names made in KRV_LOCK.TMP.
const std::string longDirectoryLine = "KRV_LOCK.TMP: the target's directory is named in over 54 characters\r\n";
// name in the current directory, through a directory part of length
// characters: ".\" again and again.
inline std::string dotsBefore(size_t length, const std::string& name) {
    std::string part;
    while (part.size() < length) part += ".\\";
    return part + name;
}
// Where older releases wrote KRV_COOL.TMP: the current directory.
const std::string olderTemporaryName = "KRV_COOL.TMP";
// KRV_LOCK.TMP in directory as a run that stopped with a report leaves
// it: its KRV_COOL.TMP, and KRV_FREE.TMP, free for the next run.
inline void leaveAStoppedRun(const std::string& directory, const std::string& keptCopy) {
    mkdir((directory + "/" + workDirectory).c_str(), 0755);
    writeFile(directory + "/" + temporaryName, keptCopy);
    writeFile(directory + "/" + claimName, "");
}

// KRV_COOL.TMP as linedrop leaves it: the kept lines, a Ctrl-Z and the
// target's name in its directory, and CR LF once the target may be
// emptied (committed).
inline std::string temporaryFor(const std::string& kept, const std::string& target, bool committed = true) {
    return kept + "\x1a" + target + (committed ? "\r\n" : "");
}

// KRV_COOL.TMP as temporaryFor writes it: without the stamp of the target
// (a Ctrl-Z and 16 hexadecimal digits after the name) that linedrop adds
// where the system tells what the target was.
inline std::string withoutStamp(const std::string& keptCopy) {
    const size_t stampLength = 17;
    const bool committed = keptCopy.size() >= 2 && keptCopy.compare(keptCopy.size() - 2, 2, "\r\n") == 0;
    const size_t end = keptCopy.size() - (committed ? 2 : 0);
    if (end < stampLength + 1 || keptCopy[end - stampLength] != '\x1a') return keptCopy;
    if (keptCopy.find('\x1a') == end - stampLength) return keptCopy;  // a name's Ctrl-Z, no stamp's
    for (size_t i = end - stampLength + 1; i < end; ++i) {
        if (!isxdigit(static_cast<unsigned char>(keptCopy[i]))) return keptCopy;
    }
    return keptCopy.substr(0, end - stampLength) + keptCopy.substr(end);
}

// The text of a file as DOS programs read it: up to its first Ctrl-Z.
inline std::string textOf(const std::string& bytes) { return bytes.substr(0, bytes.find('\x1a')); }

// The DOS build's sizes beside the host's (their macro set aside): its file
// buffer, where the host's is textBufferSize.
namespace dosBuild {
#pragma push_macro("PLATFORM_UNCLEARED")
#undef PLATFORM_UNCLEARED
#include "../../platform/dos/platformsizes.h"
#pragma pop_macro("PLATFORM_UNCLEARED")
}  // namespace dosBuild
const size_t dosTextBufferSize = dosBuild::platformFileBufferSize;

// The target as linedrop must rewrite it: the text up to the first Ctrl-Z,
// split at CR LF, CR or LF, without the lines that hold text, each ended by
// CR LF.
inline std::string expectedAfterDrop(const std::string& bytes, const std::string& text) {
    std::string result;
    for (const auto& line : dosTextLines(bytes)) {
        if (line.find(text) == std::string::npos) result += line + "\r\n";
    }
    return result;
}

// Splices piece into bytes within three bytes of a multiple of 16 KiB (the
// DOS build's buffer; the host's 64 KiB is among them), where random
// pieces seldom fall: file-list lines fill up to there.
inline void placeAtBufferEdge(std::mt19937& random, std::string& bytes, const std::string& piece, size_t edges) {
    size_t at = dosTextBufferSize * (1 + random() % edges) - 3 + random() % 7;
    for (int i = 0; bytes.size() < at; ++i) bytes += "FILE" + std::to_string(i) + ".ZIP  " + std::string(i % 70, 'd') + "\r\n";
    bytes.replace(at, piece.size(), piece);
}

// The files below a directory but list.txt, KRV_COOL.TMP and the marks
// beside it, KRV_FREE.TMP and KRV_HOST.TMP.
inline std::vector<std::string> othersLeftIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const std::string& place : {std::string(), workDirectory + "/"}) {
        if (DIR* listing = opendir((directory + "/" + place).c_str())) {
            while (const dirent* entry = readdir(listing)) {
                std::string name = place + entry->d_name;
                if (name == place + "." || name == place + ".." || name == "list.txt" || name == workDirectory ||
                    name == temporaryName || name == claimName || name == hostMarkName) {
                    continue;
                }
                names.push_back(name);
            }
            closedir(listing);
        }
    }
    return names;
}

// A directory's files, below it too, and putting them back as they were.
inline std::map<std::string, std::string> filesBelow(const std::string& directory) {
    std::map<std::string, std::string> files;
    for (const std::string& place : {std::string(), workDirectory + "/"}) {
        if (DIR* listing = opendir((directory + "/" + place).c_str())) {
            while (const dirent* entry = readdir(listing)) {
                if (entry->d_type == DT_REG) files[place + entry->d_name] = readFile(directory + "/" + place + entry->d_name);
            }
            closedir(listing);
        }
    }
    if (fileExists(directory + "/" + workDirectory)) files[workDirectory + "/"] = "";
    return files;
}
inline void putBack(const std::string& directory, const std::map<std::string, std::string>& files) {
    for (const auto& [name, bytes] : filesBelow(directory)) {
        if (name.back() != '/') std::remove((directory + "/" + name).c_str());
    }
    rmdir((directory + "/" + workDirectory).c_str());
    for (const auto& [name, bytes] : files) {
        if (name.find('/') != std::string::npos) mkdir((directory + "/" + workDirectory).c_str(), 0755);
        if (name.back() != '/') writeFile(directory + "/" + name, bytes);
    }
}

struct DropOutcome {
    RunResult run;
    std::string target;
    bool temporaryLeft;
    std::string temporary;
    bool directoryLeft;   // KRV_LOCK.TMP
    bool claimLeft;       // KRV_FREE.TMP in it
    std::vector<std::string> othersLeft;  // othersLeftIn
};

inline DropOutcome runLinedrop(const std::string& program, const TempDir& dir, const std::string& bytes,
                               const std::vector<std::string>& args, const std::string& fault = "") {
    writeFile(dir.file("list.txt"), bytes);
    DropOutcome outcome;
    outcome.run = runProgram(program, args, dir.path, {{"DOSFAULT", fault}});
    outcome.target = readFile(dir.file("list.txt"));
    outcome.temporaryLeft = fileExists(dir.file(temporaryName));
    if (outcome.temporaryLeft) outcome.temporary = withoutStamp(readFile(dir.file(temporaryName)));
    outcome.directoryLeft = fileExists(dir.file(workDirectory));
    outcome.claimLeft = fileExists(dir.file(claimName));
    outcome.othersLeft = othersLeftIn(dir.path);
    return outcome;
}

// The behaviour rows: the command line, LIST.TXT's bytes and what else the
// directory holds first, and what linedrop must answer and leave: its exit
// code and output, and every file of the directory afterwards. One table
// for the Linux and the DOS tests.
struct DropRow {
    std::string name;
    std::vector<std::string> args;                 // the whole command line
    std::string before;                            // LIST.TXT
    std::map<std::string, std::string> after;      // the directory's files afterwards, by DOS name
    int exitCode = 0;
    std::string out = "";
    std::function<void(const std::string& directory)> prepare = nullptr;  // what else it holds first
    bool asNobody = false;        // a read-only file: DOSBox honours the mark only for a user
    bool realKernelOnly = false;  // DOSBox answers otherwise than DOS
};

// A row that rewrites LIST.TXT: text (and any arguments after it) on the
// command line, and the target afterwards, the only file left.
inline DropRow rewriteRow(const char* name, const std::string& before, const std::vector<std::string>& text,
                          const std::string& after) {
    std::vector<std::string> args = {"LIST.TXT"};
    args.insert(args.end(), text.begin(), text.end());
    return {name, args, before, {{"LIST.TXT", after}}};
}

inline std::vector<DropRow> dropRows() {
    const std::string longLine(textBufferSize * 5 / 2, 'L');  // longer than two buffers
    const std::string boundary(textBufferSize - 5, 'b');     // the drop text straddles the first buffer's end
    std::vector<DropRow> rows = {
        rewriteRow("a line with the text twice goes once", "a GAME b GAME\r\nkeep\r\nGAME\r\n", {"GAME"}, "keep\r\n"),
        rewriteRow("case counts", "game\r\nGAME\r\n", {"game"}, "GAME\r\n"),
        rewriteRow("a quoted phrase is its first word", "say \"two words\"\r\ntwo\r\n", {"\"two", "words\""}, "two\r\n"),
        rewriteRow("empty lines survive", "\r\nx\r\n\r\n", {"x"}, "\r\n\r\n"),
        rewriteRow("a text longer than the line", "ab\r\n", {"abc"}, "ab\r\n"),
        rewriteRow("empty file", "", {"x"}, ""),
        rewriteRow("every line dropped", "x1\r\nx2\r\n", {"x"}, ""),
        rewriteRow("line ends become CR LF", "a\rb\nc\r\nd", {"zz"}, "a\r\nb\r\nc\r\nd\r\n"),
        rewriteRow("LF CR is two line ends", "a\n\rb\n\n", {"zz"}, "a\r\n\r\nb\r\n\r\n"),
        rewriteRow("a file saved on a Unix host", "keep one\nNUKED two\nkeep three\n", {"NUKED"}, "keep one\r\nkeep three\r\n"),
        rewriteRow("Ctrl-Z after the last line", "a\r\nb\x1a", {"zz"}, "a\r\nb\r\n"),
        rewriteRow("bytes after a Ctrl-Z are not text", "a\r\n\x1a" "b\r\nc", {"zz"}, "a\r\n"),
        rewriteRow("a lone LF ends a line", "ab\ncd\r\nxy\r\n", {"cd"}, "ab\r\nxy\r\n"),
        rewriteRow("arguments after the second are ignored", "x\r\ny\r\n", {"x", "y"}, "y\r\n"),
        rewriteRow("high bytes compare as bytes", "\xe9t\xe9\r\n\xc9T\xc9\r\n", {"\xe9"}, "\xc9T\xc9\r\n"),
        rewriteRow("a long line is kept whole", "a\r\n" + longLine + "\r\nb\r\n", {"x"}, "a\r\n" + longLine + "\r\nb\r\n"),
        rewriteRow("the text far into a long line", "a\r\n" + longLine + "x" + longLine + "\r\nb\r\n", {"x"}, "a\r\nb\r\n"),
        rewriteRow("a long last line without a line end", longLine, {"x"}, longLine + "\r\n"),
        rewriteRow("a long line ended by a lone CR", longLine + "\rb", {"b"}, longLine + "\r\n"),
        rewriteRow("a long line ended by an LF, then an empty line", longLine + "\n\nb", {"b"}, longLine + "\r\n\r\n"),
        rewriteRow("an LF as the buffer's last byte, then an empty line", std::string(textBufferSize - 1, 'u') + "\n\nk",
                   {"zz"}, std::string(textBufferSize - 1, 'u') + "\r\n\r\nk\r\n"),
        rewriteRow("text across the buffer's end", "k\r\n" + boundary + "wxyz\r\nk\r\n", {"wxyz"}, "k\r\nk\r\n"),
    };
    // A line filling the whole buffer streams through it; the drop text
    // stands across the first refill. For the buffers of both builds.
    for (size_t buffer : {dosTextBufferSize, textBufferSize}) {
        std::string line = std::string(buffer - 2, 'L') + "wxyz" + std::string(buffer, 'L');
        rows.push_back(rewriteRow("the text across a refill within a long line", line + "\r\nk\r\n", {"wxyz"}, "k\r\n"));
    }
    // The refusals, each leaving every file as it was, and what a
    // KRV_COOL.TMP that a run left before makes of the next: where older
    // releases wrote it, and in KRV_LOCK.TMP, where a run that stopped
    // left it with KRV_FREE.TMP.
    const std::string list = "a\r\nx\r\n";
    auto older = [](const std::string& bytes) {
        return [=](const std::string& directory) { writeFile(directory + "/" + olderTemporaryName, bytes); };
    };
    auto stopped = [](const std::string& bytes) {
        return [=](const std::string& directory) { leaveAStoppedRun(directory, bytes); };
    };
    const std::string usage = "Usage: LINEDROP file text\r\n";
    const std::string anotherFiles = temporaryFor("z\r\n", "B.TXT");
    const std::string withControls = temporaryFor("z\r\n", "B\x1b[2J\x7f.TXT");
    const std::vector<DropRow> refusals = {
        {"no arguments", {}, list, {{"LIST.TXT", list}}, 1, usage},
        {"no drop text", {"LIST.TXT"}, list, {{"LIST.TXT", list}}, 1, usage},
        {"no file to rewrite", {"NOFILE.TXT", "x"}, list, {{"LIST.TXT", list}}, 2, report(2, linedropStep::openTarget, "NOFILE.TXT")},
        // The target is opened for writing to be emptied once its kept lines
        // are written: KRV_COOL.TMP, which holds them, goes with the report,
        // and so does KRV_LOCK.TMP.
        {"a read-only target", {"LIST.TXT", "x"}, list, {{"LIST.TXT", list}}, 5,
         report(5, linedropStep::openTargetToRewrite, "LIST.TXT"),
         [](const std::string& directory) { chmod((directory + "/LIST.TXT").c_str(), 0444); }, true},
        // A target named as older releases named their temporary file would
        // be taken for one, in any spelling.
        {"the target is the temporary file", {olderTemporaryName, "x"}, list,
         {{"LIST.TXT", list}, {olderTemporaryName, list}}, 5, report(5, linedropStep::refuseATemporaryName, olderTemporaryName),
         older(list)},
        {"the temporary file in lower case", {"krv_cool.tmp", "x"}, list, {{"LIST.TXT", list}, {olderTemporaryName, list}}, 5,
         report(5, linedropStep::refuseATemporaryName, "krv_cool.tmp"), older(list)},
        {"the temporary file through the current directory", {".\\KRV_COOL.TMP", "x"}, list,
         {{"LIST.TXT", list}, {olderTemporaryName, list}}, 5, report(5, linedropStep::refuseATemporaryName, ".\\KRV_COOL.TMP"),
         older(list)},
        // One where older releases wrote it may be a file's only copy (one
        // without a trailer names none), or anyone's file: a planted one
        // whose kept lines extend the target is refused as any other.
        {"an older release's KRV_COOL.TMP without a trailer", {"LIST.TXT", "x"}, list,
         {{"LIST.TXT", list}, {olderTemporaryName, "old\r\n"}}, 80,
         report(80, linedropStep::refuseAnOlderLeftover, olderTemporaryName), older("old\r\n")},
        {"an empty KRV_COOL.TMP where older releases wrote it", {"LIST.TXT", "x"}, list,
         {{"LIST.TXT", list}, {olderTemporaryName, ""}}, 80, report(80, linedropStep::refuseAnOlderLeftover, olderTemporaryName),
         older("")},
        {"a planted KRV_COOL.TMP that extends the target", {"LIST.TXT", "x"}, list,
         {{"LIST.TXT", list}, {olderTemporaryName, temporaryFor(list + "EVIL\r\n", "LIST.TXT")}}, 80,
         "KRV_COOL.TMP holds the kept lines of LIST.TXT\r\n" +
             report(80, linedropStep::refuseAnOlderLeftoverOfAFile, olderTemporaryName),
         older(temporaryFor(list + "EVIL\r\n", "LIST.TXT"))},
        {"another file's KRV_COOL.TMP where older releases wrote it", {"LIST.TXT", "x"}, "a\r\n",
         {{"LIST.TXT", "a\r\n"}, {olderTemporaryName, anotherFiles}}, 80,
         "KRV_COOL.TMP holds the kept lines of B.TXT\r\n" + report(80, linedropStep::refuseAnOlderLeftoverOfAFile, olderTemporaryName),
         older(anotherFiles)},
        // A name from a file is shown without its control characters: an
        // ESC would reach a console driver (ANSI.SYS) as a command.
        {"another file's KRV_COOL.TMP, named with controls", {"LIST.TXT", "x"}, "a\r\n",
         {{"LIST.TXT", "a\r\n"}, {olderTemporaryName, withControls}}, 80,
         "KRV_COOL.TMP holds the kept lines of B?[2J?.TXT\r\n" +
             report(80, linedropStep::refuseAnOlderLeftoverOfAFile, olderTemporaryName),
         older(withControls)},
        // A KRV_LOCK.TMP that a run left without freeing it: another runs in
        // it, or one was cut off there, and nothing on DOS tells which.
        {"KRV_LOCK.TMP of a run cut off", {"LIST.TXT", "x"}, list,
         {{"LIST.TXT", list}, {temporaryName, temporaryFor("a\r\n", "LIST.TXT")}}, 80,
         heldDirectoryLine + report(80, linedropStep::refuseAHeldDirectory, workDirectory),
         [](const std::string& directory) {
             mkdir((directory + "/" + workDirectory).c_str(), 0755);
             writeFile(directory + "/" + temporaryName, temporaryFor("a\r\n", "LIST.TXT"));
         }},
        // What a run that stopped left in KRV_LOCK.TMP. A filter pass's
        // KRV_COOL.TMP goes (deleting a read-only one: DOS refuses with 5,
        // DOSBox's host directories with 2). A cut copy back, the target a
        // first part of its kept lines (or nothing, after a power cut), is
        // finished. Another file's stops the run, and is left free again.
        {"a read-only KRV_COOL.TMP of a complete filter pass", {"LIST.TXT", "x"}, list,
         {{"LIST.TXT", list}, {temporaryName, temporaryFor("a\r\n", "LIST.TXT", false)}, {claimName, ""}}, 5,
         report(5, linedropStep::deleteAFilterPassLeftover, temporaryDosName),
         [](const std::string& directory) {
             leaveAStoppedRun(directory, temporaryFor("a\r\n", "LIST.TXT", false));
             chmod((directory + "/" + temporaryName).c_str(), 0444);
         },
         true, true},
        // Every name made in KRV_LOCK.TMP reaches the file system whole: a
        // directory part of 54 characters (".\" again and again) is the
        // most it can take; a longer one stops the run before anything is
        // written.
        {"a directory part of 54 characters", {dotsBefore(54, "LIST.TXT"), "x"}, list, {{"LIST.TXT", "a\r\n"}}},
        {"a directory part too long for KRV_LOCK.TMP", {dotsBefore(56, "LIST.TXT"), "x"}, list, {{"LIST.TXT", list}}, 3,
         longDirectoryLine + report(3, linedropStep::refuseALongDirectory, dotsBefore(56, "LIST.TXT"))},
        {"KRV_COOL.TMP of a filter pass", {"LIST.TXT", "x"}, list, {{"LIST.TXT", "a\r\n"}}, 0, "",
         stopped(temporaryFor("a\r\n", "LIST.TXT", false))},
        {"KRV_COOL.TMP left by a cut-off copy back", {"LIST.TXT", "x"}, "a\r\nb", {{"LIST.TXT", "a\r\nb\r\nc\r\n"}}, 0,
         "", stopped(temporaryFor("a\r\nb\r\nx\r\nc\r\n", "LIST.TXT"))},
        {"KRV_COOL.TMP left over an emptied target", {"LIST.TXT", "x"}, "", {{"LIST.TXT", "a\r\n"}}, 0, "",
         stopped(temporaryFor("a\r\n", "LIST.TXT"))},
        // A target gone from its directory (a cut between the delete and
        // the create of an image drive's emptying) is made again from its
        // committed kept lines; with none of its own, it is not there.
        {"a target gone, its kept lines committed", {"LIST.TXT", "x"}, "", {{"LIST.TXT", "a\r\nc\r\n"}}, 0, "",
         [](const std::string& directory) {
             std::remove((directory + "/LIST.TXT").c_str());
             leaveAStoppedRun(directory, temporaryFor("a\r\nx\r\nc\r\n", "LIST.TXT"));
         }},
        {"a target gone, another file's kept lines", {"LIST.TXT", "x"}, "",
         {{temporaryName, anotherFiles}, {claimName, ""}}, 2, report(2, linedropStep::openAGoneTarget, "LIST.TXT"),
         [&](const std::string& directory) {
             std::remove((directory + "/LIST.TXT").c_str());
             leaveAStoppedRun(directory, anotherFiles);
         }},
        {"a target gone, its kept lines not committed", {"LIST.TXT", "x"}, "",
         {{temporaryName, temporaryFor("a\r\n", "LIST.TXT", false)}, {claimName, ""}}, 2,
         report(2, linedropStep::openAGoneTarget, "LIST.TXT"),
         [](const std::string& directory) {
             std::remove((directory + "/LIST.TXT").c_str());
             leaveAStoppedRun(directory, temporaryFor("a\r\n", "LIST.TXT", false));
         }},
        // Whoever takes KRV_LOCK.TMP deletes a node's mark that stands
        // there: its node's run has ended, or another would hold it.
        {"KRV_LOCK.TMP freed beside a node's mark", {"LIST.TXT", "x"}, "a\r\nb", {{"LIST.TXT", "a\r\nb\r\nc\r\n"}}, 0, "",
         [](const std::string& directory) {
             leaveAStoppedRun(directory, temporaryFor("a\r\nb\r\nx\r\nc\r\n", "LIST.TXT"));
             writeFile(directory + "/" + nodeMarkName, "2");
         }},
        {"another file's KRV_COOL.TMP", {"LIST.TXT", "x"}, "a\r\n",
         {{"LIST.TXT", "a\r\n"}, {temporaryName, anotherFiles}, {claimName, ""}}, 80,
         "KRV_COOL.TMP holds the kept lines of B.TXT\r\n" + report(80, linedropStep::refuseALeftover, temporaryDosName),
         stopped(anotherFiles)},
    };
    rows.insert(rows.end(), refusals.begin(), refusals.end());
    return rows;
}
