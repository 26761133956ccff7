// linedrop's line engine against plain loops, on random blocks of every
// mix of line ends. Built twice, as the searches' tests are: on the host's
// searches and on the DOS build's.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../../linedrop/lineengine.h"

namespace {

size_t orCount(size_t at, const std::string& block) { return at == std::string::npos ? block.size() : at; }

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
TEST(LineEngine, CopyWithCrLfMakesEveryLineEndCrLfInAnyRoom) {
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

TEST(LineEngine, FindCrLfLineStartAnswersOnlyForCrLfLines) {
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

}  // namespace
