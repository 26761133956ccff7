// The word-at-a-time searches against std::string's own, on blocks where
// the wanted bytes stand at every offset and alignment.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "../../common/bytes.h"

namespace {

size_t reference(const std::string& block, const std::string& pattern) {
    size_t at = block.find(pattern);
    return at == std::string::npos ? block.size() : at;
}

TEST(Bytes, SearchesAgreeWithTheLibraryOnRandomBlocks) {
    std::mt19937 random(7);
    const std::string alphabet = "ab\r\n\x1a\xff";
    for (int round = 0; round < 20000; ++round) {
        std::string block(random() % 40, ' ');
        for (char& c : block) c = alphabet[random() % alphabet.size()];
        std::string pattern(1 + random() % 3, ' ');
        for (char& c : pattern) c = alphabet[random() % alphabet.size()];
        size_t skew = random() % 8;  // start the block at every alignment
        std::string padded = std::string(skew, 'z') + block;
        const char* start = padded.data() + skew;
        ASSERT_EQ(findBytes(start, block.size(), pattern.data(), pattern.size()), reference(block, pattern))
            << "block '" << block << "' pattern '" << pattern << "'";
        ASSERT_EQ(findByte(start, block.size(), pattern[0]), reference(block, pattern.substr(0, 1)));
    }
}

TEST(Bytes, MoveHandlesOverlapBothWays) {
    std::string bytes = "0123456789";
    moveBytes(bytes.data(), bytes.data() + 3, 7);
    EXPECT_EQ(bytes, "3456789789");
    bytes = "0123456789";
    moveBytes(bytes.data() + 3, bytes.data(), 7);
    EXPECT_EQ(bytes, "0120123456");
}

}  // namespace
