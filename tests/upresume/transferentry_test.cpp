// Reading transfer log entries: upper-casing and the two fields taken.
#include <gtest/gtest.h>

#include <string>

#include "../../upresume/upresume.h"
#include "lines.h"

namespace {

TEST(UpperCaseLine, OnlyAToZChange) {
    std::string all;
    for (int c = 0; c < 255; ++c) all += static_cast<char>(c + 1);
    TextLine upper;
    upperCaseLine(textLineOf(all), upper);
    ASSERT_EQ(upper.length, all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(all[i]);
        char expected = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : all[i];
        EXPECT_EQ(upper.chars[i], expected) << "code " << int(c);
    }
    upperCaseLine(textLineOf(""), upper);
    EXPECT_EQ(upper.length, 0);
}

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
    static RunState run;
    for (const auto& row : rows) {
        run.entryLine = textLineOf(row.line);
        parseTransferEntry(run);
        EXPECT_EQ(std::string(run.filePath.chars, run.filePath.length), row.filePath) << row.line;
        EXPECT_EQ(run.byteCount, row.byteCount) << row.line;
        EXPECT_EQ(std::string(run.entryLine.chars, run.entryLine.length), row.line);
    }
}

}  // namespace
