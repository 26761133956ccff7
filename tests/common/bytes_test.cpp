// The byte searches against std::string's own, on blocks where the wanted
// bytes stand at every offset and alignment, in blocks long enough for
// every loop of the searches (64 bytes a step on the host). Built twice:
// with the host's searches and with the DOS build's.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "../../platform/bytes.h"

namespace {

size_t orCount(size_t at, const std::string& block) { return at == std::string::npos ? block.size() : at; }

// The first CR without an LF after it, and the first LF without a CR
// before it.
size_t loneCrReference(const std::string& block) {
    for (size_t i = 0; i < block.size(); ++i) {
        if (block[i] == '\r' && (i + 1 == block.size() || block[i + 1] != '\n')) return i;
    }
    return block.size();
}

size_t loneLfReference(const std::string& block) {
    for (size_t i = 0; i < block.size(); ++i) {
        if (block[i] == '\n' && (i == 0 || block[i - 1] != '\r')) return i;
    }
    return block.size();
}

TEST(Bytes, SearchesAgreeWithTheLibraryOnRandomBlocks) {
    std::mt19937 random(7);
    const std::string alphabet = "ab\r\n\x1a\xff";
    for (int round = 0; round < 20000; ++round) {
        // Mostly short blocks, often one to five steps of the widest loop.
        std::string block(round % 4 == 0 ? random() % 340 : random() % 40, ' ');
        // Rare wanted bytes leave long runs without one.
        const std::string& letters = round % 3 == 0 ? std::string("ab") : alphabet;
        for (char& c : block) c = random() % 50 == 0 ? alphabet[random() % alphabet.size()] : letters[random() % letters.size()];
        std::string pattern(1 + random() % 3, ' ');
        for (char& c : pattern) c = alphabet[random() % alphabet.size()];
        size_t skew = random() % 8;  // start the block at every alignment
        std::string padded = std::string(skew, 'z') + block + "\r\n";  // bytes after the block must not count
        const char* start = padded.data() + skew;
        SCOPED_TRACE("block '" + block + "' pattern '" + pattern + "'");
        ASSERT_EQ(findBytes(start, block.size(), pattern.data(), pattern.size()), orCount(block.find(pattern), block));
        ASSERT_EQ(findByte(start, block.size(), pattern[0]), orCount(block.find(pattern[0]), block));
        ASSERT_EQ(findLastByte(start, block.size(), pattern[0]), orCount(block.rfind(pattern[0]), block));
        ASSERT_EQ(findLoneCr(start, block.size()), loneCrReference(block));
        ASSERT_EQ(findLoneLf(start, block.size()), loneLfReference(block));
        ASSERT_EQ(findLineEnd(start, block.size()), orCount(block.find_first_of("\r\n"), block));
        ASSERT_EQ(findLastLineEnd(start, block.size()), orCount(block.find_last_of("\r\n"), block));
    }
}

TEST(Bytes, EdgeCasesOfTheSearches) {
    const char* text = "\r\n\r\nab\rxx\r";
    EXPECT_EQ(findLoneCr(text, 10), 6u);         // the first lone CR
    EXPECT_EQ(findLoneCr(text, 4), 4u);          // every CR has its LF
    EXPECT_EQ(findLoneCr(text, 3), 2u);          // its LF lies beyond the block
    EXPECT_EQ(findLoneLf(text, 10), 10u);        // every LF has its CR
    EXPECT_EQ(findLoneLf(text + 1, 3), 0u);      // an LF whose CR lies before the block
    EXPECT_EQ(findLoneCr("a\r\r\n", 4), 1u);    // a CR with a CR LF after it
    EXPECT_EQ(findLoneLf("ab\n\r", 4), 2u);      // LF CR is two line ends
    EXPECT_EQ(findLoneCr("ab\n\r", 4), 3u);
    EXPECT_EQ(findLoneLf("\r\nx\n", 4), 3u);
    EXPECT_EQ(findByte(text, 0, '\r'), 0u);
    EXPECT_EQ(findLastByte(text, 0, '\r'), 0u);
    EXPECT_EQ(findLastByte(text, 9, '\r'), 6u);
    EXPECT_EQ(findBytes(text, 10, "xx\r", 3), 7u);
    EXPECT_EQ(findBytes(text, 9, "xx\r", 3), 9u);   // cut off by the block's end
    EXPECT_EQ(findBytes(text, 2, "\r\n\r", 3), 2u);  // longer than the block
}

}  // namespace
