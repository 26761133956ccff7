// Text and raw files on real files in a temporary directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../../common/fatal.h"
#include "../../common/rawfile.h"
#include "../../common/textfile.h"
#include "lines.h"
#include "run.h"

namespace {

// Known bytes are written to files in a temporary directory, the text and raw file routines are
// run on them, and the lines read, the bytes left or the exit code are compared with what is
// expected. The tests share this one TextFile, so each has to leave it closed for the next.
// Failing calls end the program, so they run in a child process under EXPECT_EXIT: what the child
// does to its copy of the object is not seen here, but a file position is shared with it.
TextFile file;  // too large to want it on the stack in every test

// The end is tested before a line is read, so an empty file gives no lines and a final line end
// adds no empty one. The file is closed again on return, ready for the next row.
std::vector<std::string> readAllLines(const std::string& path) {
    textOpenRead(file, textLineOf(path));
    std::vector<std::string> lines;
    TextLine line;
    while (!textAtEnd(file)) {
        textReadLine(file, line);
        // Built from pointer and length, so a zero byte inside a line is kept.
        lines.emplace_back(line.chars, line.length);
    }
    // At the end every read is an empty line, and the test stays true.
    for (int i = 0; i < 3; ++i) {
        textReadLine(file, line);
        EXPECT_EQ(line.length, 0);
        EXPECT_TRUE(textAtEnd(file));
    }
    textClose(file);
    return lines;
}

TEST(TextRead, LinesAsDosTextFilesHaveThem) {
    const std::string x255(255, 'x');
    // In the rows for the buffer's end, textBufferSize - 1 letters put the CR in the buffer's last
    // byte and its LF in the next buffer; the two must still count as one line end. Their expected
    // x255 needs a textBufferSize of at least 256. Literals are split after \x1a because a hex
    // escape would take a following d, e or f as further digits.
    struct Row {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } rows[] = {
        {"empty file", "", {}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"lone CR ends a line", "a\rb\r", {"a", "b"}},
        {"lone LF ends a line", "a\nb\r\n\nc", {"a", "b", "", "c"}},
        {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"empty lines", "\r\n\r\n", {"", ""}},
        {"last line unended", "abc", {"abc"}},
        {"Ctrl-Z ends the text", std::string("abc\x1a" "def\r\nghi"), {"abc"}},
        {"Ctrl-Z alone", "\x1a", {}},
        {"Ctrl-Z after a line end", "a\r\n\x1a\r\n", {"a"}},
        {"long line cut at 255", std::string(300, 'x') + "\r\nz", {x255, "z"}},
        {"line of exactly 255", x255 + "\r\n", {x255}},
        {"LF after a CR at the buffer's end", std::string(textBufferSize - 1, 'x') + "\r\ny", {x255, "y"}},
        {"LF after an LF at the buffer's end", std::string(textBufferSize - 1, 'x') + "\n\ny", {x255, "", "y"}},
        {"Ctrl-Z in the second buffer", std::string(textBufferSize + 10, 'x') + "\x1a" "zz", {x255}},
        {"high and control bytes", std::string("\x00\xff\t\x80", 4) + "\r\n", {std::string("\x00\xff\t\x80", 4)}},
    };
    TempDir dir;
    for (const auto& row : rows) {
        writeFile(dir.file("t.txt"), row.bytes);
        EXPECT_EQ(readAllLines(dir.file("t.txt")), row.lines) << row.name;
    }
}

TEST(TextWrite, LinesEndInCrLfAndNothingFollows) {
    TempDir dir;
    // More than two buffers in one call, and no multiple of the buffer size, so full buffers and a
    // remainder both have to reach the file.
    const std::string big(textBufferSize * 2 + 5, 'b');
    textCreate(file, textLineOf(dir.file("out.txt")));
    TextLine line;
    lineSetText(line, "first");
    textWriteLine(file, line);
    textWrite(file, big.data(), big.size());
    textWriteLineEnd(file);
    // An empty line writes CR LF alone, which is the second of the two line ends expected after
    // the big block.
    lineClear(line);
    textWriteLine(file, line);
    textClose(file);
    EXPECT_EQ(readFile(dir.file("out.txt")), "first\r\n" + big + "\r\n\r\n");
}

TEST(TextWrite, CreateEmptiesAnExistingFile) {
    TempDir dir;
    writeFile(dir.file("out.txt"), "old content");
    textCreate(file, textLineOf(dir.file("out.txt")));
    textClose(file);
    EXPECT_EQ(readFile(dir.file("out.txt")), "");
}

TEST(TextAppend, CutsAtTheFirstCtrlZOfTheLast128Bytes) {
    const std::string pad200(200, 'p');
    // A Ctrl-Z followed by 127 bytes is the first of the last 128, so the text is cut there and
    // NEW stands alone. With 128 bytes after it, it lies one byte too far back and stays, and the
    // unended line gets CR LF before NEW. After a cut no line end is added: "ab" becomes "abNEW".
    struct Row {
        const char* name;
        std::string before;
        std::string after;
    } rows[] = {
        {"empty file", "", "NEW\r\n"},
        {"ends in a line end", "old\r\n", "old\r\nNEW\r\n"},
        {"Ctrl-Z after a line end", "old\r\n\x1a", "old\r\nNEW\r\n"},
        {"Ctrl-Z tenth of 20 bytes", "123456789\x1a" "abcdefghij", "123456789NEW\r\n"},
        {"Ctrl-Z 200 bytes before the end stays", "x\x1a" + pad200, "x\x1a" + pad200 + "\r\nNEW\r\n"},
        {"a last line cut off is ended first", "old\r\nhalf a rec", "old\r\nhalf a rec\r\nNEW\r\n"},
        {"ends in a lone CR", "old\r", "old\rNEW\r\n"},
        {"ends in a lone LF", "old\n", "old\nNEW\r\n"},
        {"two Ctrl-Z: cut at the first", "ab\x1a" "cd\x1a" "ef", "abNEW\r\n"},
        {"Ctrl-Z just inside the last 128", "\x1a" + std::string(127, 'k'), "NEW\r\n"},
        {"Ctrl-Z just outside the last 128", "\x1a" + std::string(128, 'k'), "\x1a" + std::string(128, 'k') + "\r\nNEW\r\n"},
    };
    TempDir dir;
    TextLine line;
    lineSetText(line, "NEW");
    for (const auto& row : rows) {
        writeFile(dir.file("rec.txt"), row.before);
        textAppend(file, textLineOf(dir.file("rec.txt")));
        textWriteLine(file, line);
        textClose(file);
        EXPECT_EQ(readFile(dir.file("rec.txt")), row.after) << row.name;
    }
}

TEST(FileErrors, EndTheProgramWithTheDosErrorNumber) {
    TempDir dir;
    writeFile(dir.file("ro.txt"), "x");
    chmod(dir.file("ro.txt").c_str(), 0444);
    // Ten bytes: from position 4 there are six left, which the raw reads below count on.
    writeFile(dir.file("short.bin"), std::string(10, 'r'));
    // No failure ends with 0, the exit code of success: a platform that
    // gives 0 for a failure (the seam cannot) is 199 too.
    EXPECT_EXIT(fatalIoError(operationRead, 0, nullptr), testing::ExitedWithCode(199), "");
    // The exit code is the DOS error number: 2 for a missing file, 3 for a missing directory in
    // the path, 5 for access refused.
    EXPECT_EXIT(textOpenRead(file, textLineOf(dir.file("missing.txt"))), testing::ExitedWithCode(2), "");
    EXPECT_EXIT(textOpenRead(file, textLineOf(dir.file("nodir/x.txt"))), testing::ExitedWithCode(3), "");
    EXPECT_EXIT(textOpenRead(file, textLineOf(dir.path)), testing::ExitedWithCode(5), "");
    EXPECT_EXIT(textCreate(file, textLineOf(dir.file("ro.txt"))), testing::ExitedWithCode(5), "");
    EXPECT_EXIT(textAppend(file, textLineOf(dir.file("ro.txt"))), testing::ExitedWithCode(5), "");
    // POSIX unlink goes by the directory's permissions, not the file's, so unlink alone would not
    // give this 5.
    EXPECT_EXIT(textDelete(textLineOf(dir.file("ro.txt"))), testing::ExitedWithCode(5), "");
    EXPECT_EXIT(textDelete(textLineOf(dir.file("missing.txt"))), testing::ExitedWithCode(2), "");
    // The opens above ran in child processes, so here the file is still closed.
    EXPECT_EXIT(textClose(file), testing::ExitedWithCode(103), "");
    // A file not open for the use asked of it is 103, as the read or write
    // asked for (the report on standard error here, to be seen).
    textOpenRead(file, textLineOf(dir.file("ro.txt")));
    // EXPECT_EXIT matches its pattern against standard error only; dup2 sends the child's standard
    // output there, where the report can be matched.
    EXPECT_EXIT((dup2(2, 1), textWrite(file, "y", 1)), testing::ExitedWithCode(103), "error 103 at 0004:");
    EXPECT_EXIT((dup2(2, 1), textEmpty(file, textLineOf(dir.file("ro.txt")))), testing::ExitedWithCode(103),
                "error 103 at 0004:");
    textClose(file);
    textCreate(file, textLineOf(dir.file("new.txt")));
    // The reverse case: a file created for writing is asked to read, so the report has 0003 where
    // the refused writes have 0004.
    EXPECT_EXIT((dup2(2, 1), textFill(file)), testing::ExitedWithCode(103), "error 103 at 0003:");
    textClose(file);
    RawFile raw;
    // Unlike textOpenRead, rawOpen refuses a read-only file.
    EXPECT_EXIT(rawOpen(raw, textLineOf(dir.file("ro.txt"))), testing::ExitedWithCode(5), "");
    rawOpen(raw, textLineOf(dir.file("short.bin")));
    EXPECT_EQ(rawSize(raw), 10u);
    rawSeek(raw, 4);
    char bytes[8];
    // Seven bytes are asked for where six are left: an exact read that comes up short is error
    // 100.
    EXPECT_EXIT(rawReadExact(raw, bytes, 7), testing::ExitedWithCode(100), "");
    rawSeek(raw, 4);  // the dying child shared the file position
    rawReadExact(raw, bytes, 6);
    // The six bytes just read end at position 10, the file's end. There rawRead returns 0, where
    // rawReadExact would end the program.
    EXPECT_EQ(rawRead(raw, bytes, 8), 0u);
    rawClose(raw);
    EXPECT_EXIT(rawClose(raw), testing::ExitedWithCode(103), "");
    // A read-only file can still be read as text.
    EXPECT_EQ(readAllLines(dir.file("ro.txt")), std::vector<std::string>{"x"});
}

}  // namespace
