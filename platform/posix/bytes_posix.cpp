#include "../bytes.h"

// The vectors below never cross a call into another file, so the warning
// that 16-bit code passes them differently from SSE code does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// Searches look at 16 bytes at a time through the compiler's generic
// vectors (SSE2 on an x86-64 host).
typedef unsigned char Block __attribute__((vector_size(16)));
typedef signed char Marks __attribute__((vector_size(16)));  // 0 or -1 per byte
const size_t blockSize = sizeof(Block);

Block loadBlock(const char* bytes) {
    Block block;
    __builtin_memcpy(&block, bytes, sizeof block);
    return block;
}

Block everyByte(char value) {
    Block zero = {};
    return zero + static_cast<unsigned char>(value);
}

bool anyMarked(const Marks& marks) {
    unsigned long words[blockSize / sizeof(unsigned long)];
    __builtin_memcpy(words, &marks, sizeof marks);
    unsigned long any = 0;
    for (unsigned long word : words) any |= word;
    return any != 0;
}

// The offset of the first marked byte of a block that has one.
size_t firstMarked(const Marks& marks) {
    unsigned long words[blockSize / sizeof(unsigned long)];
    __builtin_memcpy(words, &marks, sizeof marks);
    size_t offset = 0;
    for (unsigned long word : words) {
        if (word != 0) return offset + static_cast<size_t>(__builtin_ctzl(word)) / 8;
        offset += sizeof word;
    }
    return offset;
}

// The first offset i below count at which matches(bytes + i) holds, where
// mark(bytes + i) gives the same answer for the 16 offsets from i on and
// may read lookahead bytes beyond them.
template <typename Mark, typename Match>
size_t scan(const char* bytes, size_t count, size_t lookahead, Mark mark, Match matches) {
    size_t i = 0;
    // Four blocks per step, tested together: marks are rare.
    for (; i + 4 * blockSize + lookahead <= count; i += 4 * blockSize) {
        Marks marks[4] = {mark(bytes + i), mark(bytes + i + blockSize), mark(bytes + i + 2 * blockSize),
                          mark(bytes + i + 3 * blockSize)};
        if (!anyMarked(marks[0] | marks[1] | marks[2] | marks[3])) continue;
        for (int k = 0; k < 4; ++k) {
            if (anyMarked(marks[k])) return i + k * blockSize + firstMarked(marks[k]);
        }
    }
    for (; i + blockSize + lookahead <= count; i += blockSize) {
        Marks marks = mark(bytes + i);
        if (anyMarked(marks)) return i + firstMarked(marks);
    }
    for (; i < count; ++i) {
        if (matches(bytes + i, count - i)) return i;
    }
    return count;
}

}  // namespace

size_t findByte(const char* bytes, size_t count, char wanted) {
    const Block pattern = everyByte(wanted);
    return scan(
        bytes, count, 0, [&](const char* at) { return Marks(loadBlock(at) == pattern); },
        [&](const char* at, size_t) { return *at == wanted; });
}

size_t findLastByte(const char* bytes, size_t count, char wanted) {
    for (size_t i = count; i > 0; --i) {
        if (bytes[i - 1] == wanted) return i - 1;
    }
    return count;
}

size_t findLoneCr(const char* bytes, size_t count) {
    // Offset i is marked when a CR stands at i and no LF at i + 1.
    const Block cr = everyByte('\r');
    const Block lf = everyByte('\n');
    return scan(
        bytes, count, 1,
        [&](const char* at) { return Marks((loadBlock(at) == cr) & ~(loadBlock(at + 1) == lf)); },
        [&](const char* at, size_t left) { return at[0] == '\r' && !(left > 1 && at[1] == '\n'); });
}

size_t findLoneLf(const char* bytes, size_t count) {
    if (count == 0 || bytes[0] == '\n') return 0;
    // Offset i is marked when an LF stands at i + 1 and no CR at i.
    const Block cr = everyByte('\r');
    const Block lf = everyByte('\n');
    size_t at = scan(
        bytes, count, 1,
        [&](const char* at) { return Marks((loadBlock(at + 1) == lf) & ~(loadBlock(at) == cr)); },
        [&](const char* at, size_t left) { return left > 1 && at[1] == '\n' && at[0] != '\r'; });
    return at == count ? count : at + 1;
}

size_t findBytes(const char* bytes, size_t count, const char* pattern, size_t patternLength) {
    if (patternLength > count) return count;
    if (patternLength == 1) return findByte(bytes, count, pattern[0]);
    // Candidates are the places where the pattern's first two bytes stand;
    // each one found is checked whole and the scan goes on behind it.
    const Block first = everyByte(pattern[0]);
    const Block second = everyByte(pattern[1]);
    const size_t places = count - patternLength + 1;  // where the pattern can start
    size_t from = 0;
    while (from < places) {
        size_t candidate = from + scan(
            bytes + from, count - from, 1,
            [&](const char* at) { return Marks((loadBlock(at) == first) & (loadBlock(at + 1) == second)); },
            [&](const char* at, size_t left) { return left >= 2 && at[0] == pattern[0] && at[1] == pattern[1]; });
        if (candidate >= places) return count;
        if (sameBytes(bytes + candidate + 2, pattern + 2, patternLength - 2)) return candidate;
        from = candidate + 1;
    }
    return count;
}
