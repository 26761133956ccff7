// The byte searches against std::string's own, on blocks where the wanted
// bytes stand at every offset and alignment, in blocks long enough for
// every loop of the searches (64 bytes a step on the host). Built twice:
// with the host's searches and with the DOS build's.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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

// Every line end as CR LF.
std::string withCrLf(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            out += text[i];
            continue;
        }
        out += "\r\n";
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return out;
}

// Copies of stretches of whole lines one after another through one record,
// as a filter copies the kept lines of a block, each into rooms of every
// size: the copy must be the stretch with every line end as CR LF, and each
// call must fill its room but for a line end that does not fit. An end
// inside the line after the stretch stops the copy at that line's start.
TEST(Bytes, CopyWithCrLfMakesEveryLineEndCrLfInAnyRoom) {
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        std::string block(random() % 300, ' ');
        const std::string letters = round % 3 == 0 ? "ab\r" : round % 3 == 1 ? "abbbb\n" : "ab\r\n";
        for (char& c : block) c = letters[random() % letters.size()];
        std::vector<size_t> lineStarts = {0};
        for (size_t i = 0; i < block.size(); ++i) {
            if (block[i] == '\r' && i + 1 < block.size() && block[i + 1] == '\n') ++i;
            if (block[i] == '\r' || block[i] == '\n') lineStarts.push_back(i + 1);
        }
        if (lineStarts.back() != block.size()) lineStarts.push_back(block.size());
        std::string padded = block + "\r\n";  // bytes after the block must not count
        LineCopy copy = {padded.data(), block.size(), 0, 0, 0, 0, nullptr, 0};
        copy.cr = orCount(block.find('\r'), block);
        copy.lf = orCount(block.find('\n'), block);
        for (size_t line = 0; line + 1 < lineStarts.size();) {
            size_t from = lineStarts[line];
            line += 1 + random() % 4;
            if (line >= lineStarts.size()) line = lineStarts.size() - 1;
            const size_t stop = lineStarts[line];
            copy.at = from;
            copy.end = stop;
            size_t nextLineEnd = block.find_first_of("\r\n", stop);
            if (nextLineEnd != std::string::npos && random() % 3 == 0) copy.end += random() % (nextLineEnd - stop + 1);
            std::string copied;
            char room[40];
            while (copy.at < stop) {
                size_t size = random() % 2 == 0 ? random() % 4 : random() % sizeof room;
                copy.to = room;
                copy.room = size;
                copyWithCrLf(copy);
                ASSERT_EQ(copy.to, room + size - copy.room);
                copied.append(room, copy.to);
                bool lineEndNext = block[copy.at] == '\r' || block[copy.at] == '\n';
                ASSERT_TRUE(copy.at >= stop || copy.room == 0 || (copy.room == 1 && lineEndNext))
                    << "block '" << block << "' at " << copy.at << " room left " << copy.room;
            }
            copy.to = room;
            copy.room = sizeof room;
            copyWithCrLf(copy);  // nothing more: the next line does not end before end
            ASSERT_EQ(copy.room, sizeof room) << "block '" << block << "' end " << copy.end;
            ASSERT_EQ(copy.at, stop);
            ASSERT_EQ(copied, withCrLf(block.substr(from, stop - from))) << "block '" << block << "'";
            // The same record answers where the next stretch's first line ends.
            size_t expected = block.find_first_of("\r\n", stop);
            ASSERT_EQ(findLineEndFrom(copy, stop), expected == std::string::npos ? block.size() : expected);
        }
    }
}

TEST(Bytes, FindCrLfLineStartAnswersOnlyForCrLfLines) {
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        std::string block;
        std::vector<size_t> lineStarts;
        while (block.size() < 60) {
            lineStarts.push_back(block.size());
            block += std::string(random() % 4, 'a');
            unsigned kind = random() % 10;
            block += kind == 0 ? "\r" : kind == 1 ? "\n" : "\r\n";
        }
        block.resize(block.size() - random() % 3);  // ends in a line, a CR or a line end
        std::string padded = block + "\r\n";           // bytes after the block must not count
        for (size_t from : lineStarts) {
            if (from > block.size()) continue;
            for (size_t to = from; to <= block.size(); ++to) {
                size_t expected = from;
                for (size_t i = from; i < to; ++i) {
                    if (block[i] != '\r' && block[i] != '\n') continue;
                    if (block[i] == '\n' || i + 1 >= to || block[i + 1] != '\n') {
                        expected = notAllCrLf;
                        break;
                    }
                    expected = ++i + 1;
                }
                LineCopy lines = {padded.data(), block.size(), 0, 0, 0, 0, nullptr, 0};
                lines.cr = orCount(block.find('\r'), block);
                lines.lf = orCount(block.find('\n'), block);
                SCOPED_TRACE("block '" + block + "' from " + std::to_string(from) + " to " + std::to_string(to));
                ASSERT_EQ(findCrLfLineStart(lines, from, to), expected);
                bool atFrom = lines.cr == orCount(block.find('\r', from), block) &&
                              lines.lf == orCount(block.find('\n', from), block);
                bool atTo = lines.cr == orCount(block.find('\r', to), block) &&
                            lines.lf == orCount(block.find('\n', to), block);
                ASSERT_TRUE(atFrom || (atTo && expected != notAllCrLf));
            }
        }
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
