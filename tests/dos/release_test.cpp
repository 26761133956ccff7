// The release archive as a sysop unpacks it.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "bytesagree.h"
#include "run.h"

namespace {

TEST(Release, ArchiveHoldsTheProgramsAndDosTextFiles) {
    TempDir dir;
    // The archive must unpack with exit status 0 before anything else is checked, so a failure
    // stops the test here.
    ASSERT_EQ(system(("unzip -q " RELEASE_ZIP " -d " + dir.path).c_str()), 0);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path)) names.push_back(entry.path().filename());
    // Directory iteration has no fixed order, so the names are sorted before the comparison; a
    // missing file and an extra one both fail it.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"FILE_ID.DIZ", "LINEDROP.COM", "NIGHTLY.BAT", "RECEIVE.BAT",
                                               "SAMPLE.CFG", "SAMPLE2.CFG", "UPRESUME.COM", "UPRESUME.DOC"}));
    const std::regex shortName("[A-Z0-9_]{1,8}\\.[A-Z0-9_]{1,3}");
    // The whole name must match: FILE_ID.DIZ passes with 7 and 3 characters, a lower-case name
    // does not.
    for (const auto& name : names) EXPECT_TRUE(std::regex_match(name, shortName)) << name;
    EXPECT_TRUE(bytesAgree(readFile(dir.file("UPRESUME.COM")), readFile(DOS8086_PROGRAMS_DIR "/UPRESUME.COM")));
    EXPECT_TRUE(bytesAgree(readFile(dir.file("LINEDROP.COM")), readFile(DOS8086_PROGRAMS_DIR "/LINEDROP.COM")));
    for (const char* text : {"FILE_ID.DIZ", "NIGHTLY.BAT", "RECEIVE.BAT", "SAMPLE.CFG", "SAMPLE2.CFG", "UPRESUME.DOC"}) {
        std::string bytes = readFile(dir.file(text));
        // Without two bytes, size() - 2 below would wrap round and substr would throw.
        ASSERT_GE(bytes.size(), 2u) << text;
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << text;
        for (size_t i = 0; i < bytes.size(); ++i) {
            // This check and the next pair CR and LF from both sides, so a lone one of either
            // fails, also at the first or last byte.
            if (bytes[i] == '\n') EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << text << " at " << i;
            if (bytes[i] == '\r') EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << text << " at " << i;
            // Tabs, Ctrl-Z and codes above 126 fail here.
            EXPECT_TRUE(bytes[i] == '\r' || bytes[i] == '\n' || (bytes[i] >= 32 && bytes[i] < 127)) << text << " at " << i;
        }
    }
    // COMMAND.COM reads a batch line only up to 127 characters.
    for (const char* batch : {"NIGHTLY.BAT", "RECEIVE.BAT"}) {
        std::istringstream lines(readFile(dir.file(batch)));
        // getline takes off the LF but leaves the CR, so a full line of 127 characters measures
        // 128.
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 127u + 1) << batch << ": " << line;
    }
    // The manual reads on an 80-column screen without a wrapped line.
    std::istringstream manual(readFile(dir.file("UPRESUME.DOC")));
    for (std::string line; std::getline(manual, line);) EXPECT_LE(line.size(), 79u + 1) << line;  // + its CR
    std::istringstream diz(readFile(dir.file("FILE_ID.DIZ")));
    int lines = 0;
    for (std::string line; std::getline(diz, line); ++lines) EXPECT_LE(line.size(), 45u + 1) << line;  // + its CR
    // The LF ending the last line starts no further one, so ten ended lines count as 10.
    EXPECT_LE(lines, 10);
}

}  // namespace
