// Shared by the linedrop tests: running the program on one target file, and
// the reference model of what it must leave, written from the text-file
// rules rather than from the program.
#pragma once
#include <dirent.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "../../common/textfile.h"
#include "lines.h"
#include "run.h"

// linedrop's temporary file, in the current directory.
const std::string temporaryName = "KRV_COOL.TMP";
// KRV_COOL.TMP as linedrop leaves it: the kept lines, a Ctrl-Z and the
// target's name as the command line gave it, and CR LF once the target may
// be emptied (committed).
inline std::string temporaryFor(const std::string& kept, const std::string& target, bool committed = true) {
    return kept + "\x1a" + target + (committed ? "\r\n" : "");
}

// The text of a file as DOS programs read it: up to its first Ctrl-Z.
inline std::string textOf(const std::string& bytes) { return bytes.substr(0, bytes.find('\x1a')); }

// The DOS build's file buffer (platform/dos/platformsizes.h); the host's is
// textBufferSize.
const size_t dosTextBufferSize = 16384;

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

// The files in a directory but list.txt and KRV_COOL.TMP: after a run on
// list.txt, the KRV_hhhh.TMP it wrote its kept lines to before it renamed
// it, if that is left.
inline std::vector<std::string> othersLeftIn(const std::string& directory) {
    std::vector<std::string> names;
    if (DIR* listing = opendir(directory.c_str())) {
        while (const dirent* entry = readdir(listing)) {
            std::string name = entry->d_name;
            if (name != "." && name != ".." && name != "list.txt" && name != temporaryName) names.push_back(name);
        }
        closedir(listing);
    }
    return names;
}

struct DropOutcome {
    RunResult run;
    std::string target;
    bool temporaryLeft;
    std::string temporary;
    std::vector<std::string> othersLeft;  // othersLeftIn
};

inline DropOutcome runLinedrop(const std::string& program, const TempDir& dir, const std::string& bytes,
                               const std::vector<std::string>& args, const std::string& fault = "") {
    writeFile(dir.file("list.txt"), bytes);
    DropOutcome outcome;
    outcome.run = runProgram(program, args, dir.path, {{"DOSFAULT", fault}});
    outcome.target = readFile(dir.file("list.txt"));
    outcome.temporaryLeft = fileExists(dir.file(temporaryName));
    if (outcome.temporaryLeft) outcome.temporary = readFile(dir.file(temporaryName));
    outcome.othersLeft = othersLeftIn(dir.path);
    return outcome;
}

// The behaviour rows: a target file, the arguments after it, and the file
// linedrop must leave. Shared by the Linux and the DOS tests.
struct DropRow {
    const char* name;
    std::string before;
    std::vector<std::string> args;
    std::string after;
};

inline std::vector<DropRow> dropRows() {
    const std::string longLine(textBufferSize * 5 / 2, 'L');  // longer than two buffers
    const std::string boundary(textBufferSize - 5, 'b');     // the drop text straddles the first buffer's end
    std::vector<DropRow> rows = {
        {"a line with the text twice goes once", "a GAME b GAME\r\nkeep\r\nGAME\r\n", {"GAME"}, "keep\r\n"},
        {"case counts", "game\r\nGAME\r\n", {"game"}, "GAME\r\n"},
        {"a quoted phrase is its first word", "say \"two words\"\r\ntwo\r\n", {"\"two", "words\""}, "two\r\n"},
        {"empty lines survive", "\r\nx\r\n\r\n", {"x"}, "\r\n\r\n"},
        {"a text longer than the line", "ab\r\n", {"abc"}, "ab\r\n"},
        {"empty file", "", {"x"}, ""},
        {"every line dropped", "x1\r\nx2\r\n", {"x"}, ""},
        {"line ends become CR LF", "a\rb\nc\r\nd", {"zz"}, "a\r\nb\r\nc\r\nd\r\n"},
        {"LF CR is two line ends", "a\n\rb\n\n", {"zz"}, "a\r\n\r\nb\r\n\r\n"},
        {"a file saved on a Unix host", "keep one\nNUKED two\nkeep three\n", {"NUKED"}, "keep one\r\nkeep three\r\n"},
        {"Ctrl-Z after the last line", "a\r\nb\x1a", {"zz"}, "a\r\nb\r\n"},
        {"bytes after a Ctrl-Z are not text", "a\r\n\x1a" "b\r\nc", {"zz"}, "a\r\n"},
        {"a lone LF ends a line", "ab\ncd\r\nxy\r\n", {"cd"}, "ab\r\nxy\r\n"},
        {"arguments after the second are ignored", "x\r\ny\r\n", {"x", "y"}, "y\r\n"},
        {"high bytes compare as bytes", "\xe9t\xe9\r\n\xc9T\xc9\r\n", {"\xe9"}, "\xc9T\xc9\r\n"},
        {"a long line is kept whole", "a\r\n" + longLine + "\r\nb\r\n", {"x"}, "a\r\n" + longLine + "\r\nb\r\n"},
        {"the text far into a long line", "a\r\n" + longLine + "x" + longLine + "\r\nb\r\n", {"x"}, "a\r\nb\r\n"},
        {"a long last line without a line end", longLine, {"x"}, longLine + "\r\n"},
        {"a long line ended by a lone CR", longLine + "\rb", {"b"}, longLine + "\r\n"},
        {"a long line ended by an LF, then an empty line", longLine + "\n\nb", {"b"}, longLine + "\r\n\r\n"},
        {"an LF as the buffer's last byte, then an empty line", std::string(textBufferSize - 1, 'u') + "\n\nk",
         {"zz"}, std::string(textBufferSize - 1, 'u') + "\r\n\r\nk\r\n"},
        {"text across the buffer's end", "k\r\n" + boundary + "wxyz\r\nk\r\n", {"wxyz"}, "k\r\nk\r\n"},
    };
    // A line filling the whole buffer streams through it; the drop text
    // stands across the first refill. For the buffers of both builds.
    for (size_t buffer : {dosTextBufferSize, textBufferSize}) {
        std::string line = std::string(buffer - 2, 'L') + "wxyz" + std::string(buffer, 'L');
        rows.push_back({"the text across a refill within a long line", line + "\r\nk\r\n", {"wxyz"}, "k\r\n"});
    }
    return rows;
}
