// Reading transfer log entries: upper-casing and the two fields taken.
#include <gtest/gtest.h>

#include <string>

#include "../../upresume/upresume.h"
#include "lines.h"

namespace {

// Only a to z become capitals: their neighbours in ASCII, the capitals
// themselves and the high bytes (code page 437's accented letters among
// them) stay as they are.
TEST(UpperCaseLine, OnlyAToZChange) {
    // The row with a zero byte passes its length of 4, since a plain literal would end after the
    // "a".
    struct Row {
        std::string line;
        std::string upper;
    } rows[] = {
        {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"`a z{", "`A Z{"},
        {"@AZ[", "@AZ["},
        {"e 512 c:\\up\\game.zip 7", "E 512 C:\\UP\\GAME.ZIP 7"},
        {std::string("a\0b\x7f", 4), std::string("A\0B\x7f", 4)},
        {"\x81\x82\xa4\xe1\xe0\xff", "\x81\x82\xa4\xe1\xe0\xff"},
        {"", ""},
    };
    for (const auto& row : rows) {
        TextLine upper;
        upperCaseLine(textLineOf(row.line), upper);
        // Comparing by length rather than up to a terminator checks the bytes after that zero as
        // well.
        EXPECT_EQ(std::string(upper.chars, upper.length), row.upper) << row.line;
    }
}

// The rows expect the count to be read from the third character on: "E512" gives 12 and "E12 X:\A
// 7" gives 2. A field that isn't all digits, such as "5K2", gives 0, and so does a number above
// 2147483647, the largest int32_t; leading zeros don't count against that limit.
TEST(ParseTransferEntry, TakesPathAndByteCount) {
    struct Row {
        std::string line;
        std::string filePath;
        int32_t byteCount;
    } rows[] = {
        {"E 512 X:\\IN\\A.ZIP 7", "X:\\IN\\A.ZIP", 512},
        {"E 512 X:\\IN\\A.ZIP", "", 512},
        {"E 512 X:\\IN\\A.ZIP ", "X:\\IN\\A.ZIP", 512},  // a last blank ends the path
        {"E 512 X:\\A Y:\\B 7", "X:\\A", 512},
        {"E 512  :\\A 7", "", 512},
        {"L 512 A.ZIP 7", "L", 512},
        {"E512", "", 12},
        {"E", "", 0},
        {"", "", 0},
        {"E NONE X:\\A Z", "X:\\A", 0},
        {"E ABC X:\\IN2\\A.ZIP 7", "X:\\IN2\\A.ZIP", 0},
        {"E12 X:\\A 7", "X:\\A", 2},
        {"E X:\\A Z 512", "X:\\A", 512},
        {"E 5K2 X:\\A 7", "X:\\A", 0},
        {"E 512\tX:\\A 7", "X:\\A", 0},
        {"E 000512 X:\\A 7", "X:\\A", 512},
        {"E 00000000002147483647 X:\\A 7", "X:\\A", 2147483647},
        {"E 2147483648 X:\\A 7", "X:\\A", 0},
        {"E 99999999999 X:\\A 7", "X:\\A", 0},
        {"E  46532 38400 bps 3324 cps   3 errors     6 1024 C:\\UP\\GAME.ZIP 1177", "C:\\UP\\GAME.ZIP", 46532},
    };
    // One entry serves all rows, so a field left over from the row before would show: the second
    // row expects an empty path right after the first has set X:\IN\A.ZIP.
    TransferEntry entry;
    for (const auto& row : rows) {
        entry.entryLine = textLineOf(row.line);
        parseTransferEntry(entry);
        EXPECT_EQ(std::string(entry.filePath.chars, entry.filePath.length), row.filePath) << row.line;
        EXPECT_EQ(entry.byteCount, row.byteCount) << row.line;
        // Parsing must leave the line itself as it was, since it only takes fields from it.
        EXPECT_EQ(std::string(entry.entryLine.chars, entry.entryLine.length), row.line);
    }
}

}  // namespace
