/*
 * Searches blocks a machine word at a time. XOR with a word that repeats the wanted byte leaves
 * zero where that byte stands, zeroBytes marks those places, and the lowest mark is the first
 * match, since the loads are little-endian. Bytes too few for a whole word are compared one by
 * one.
 */
#include "bytes.h"

namespace {

typedef unsigned long ScanWord;  // 4 bytes in 16-bit DOS code, 8 on the host

// With 4 bytes, 0xFFFFFFFF / 255 is 0x01010101; times a byte value it repeats that byte in every
// position.
const ScanWord lowBytes = ~static_cast<ScanWord>(0) / 255;  // 0x0101...
const ScanWord lowSevenBits = lowBytes * 0x7F;

ScanWord loadWord(const char* bytes) {
    ScanWord word;
    __builtin_memcpy(&word, bytes, sizeof word);
    return word;
}

// The high bit of exactly those bytes of word that are zero.
ScanWord zeroBytes(ScanWord word) { return ~(((word & lowSevenBits) + lowSevenBits) | word | lowSevenBits); }

// marks must not be zero, which __builtin_ctzl does not allow. A lowest mark at bit 15 gives 15 /
// 8 = 1, the second byte.
size_t firstMarked(ScanWord marks) { return static_cast<size_t>(__builtin_ctzl(marks)) / 8; }

bool sameBytes(const char* a, const char* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

}  // namespace

size_t findByte(const char* bytes, size_t count, char wanted) {
    const ScanWord pattern = lowBytes * static_cast<unsigned char>(wanted);
    size_t i = 0;
    for (; i + sizeof(ScanWord) <= count; i += sizeof(ScanWord)) {
        ScanWord marks = zeroBytes(loadWord(bytes + i) ^ pattern);
        if (marks != 0) return i + firstMarked(marks);
    }
    for (; i < count; ++i) {
        if (bytes[i] == wanted) return i;
    }
    return count;
}

size_t findByteNotBefore(const char* bytes, size_t count, char wanted, char follower) {
    const ScanWord wantedPattern = lowBytes * static_cast<unsigned char>(wanted);
    const ScanWord followerPattern = lowBytes * static_cast<unsigned char>(follower);
    size_t i = 0;
    // The extra byte is for the second load, shifted by one so that each follower lines up with
    // its byte. The block's last byte, which has no follower, is left to the loop below.
    for (; i + sizeof(ScanWord) + 1 <= count; i += sizeof(ScanWord)) {
        ScanWord marks = zeroBytes(loadWord(bytes + i) ^ wantedPattern) &
                         ~zeroBytes(loadWord(bytes + i + 1) ^ followerPattern);
        if (marks != 0) return i + firstMarked(marks);
    }
    for (; i < count; ++i) {
        if (bytes[i] == wanted && (i + 1 == count || bytes[i + 1] != follower)) return i;
    }
    return count;
}

size_t findBytes(const char* bytes, size_t count, const char* pattern, size_t patternLength) {
    // Also keeps the subtraction for last from wrapping around.
    if (patternLength > count) return count;
    if (patternLength == 1) return findByte(bytes, count, pattern[0]);
    // Candidates are the places where the pattern's first two bytes stand.
    const ScanWord first = lowBytes * static_cast<unsigned char>(pattern[0]);
    const ScanWord second = lowBytes * static_cast<unsigned char>(pattern[1]);
    const size_t last = count - patternLength;  // the last place the pattern can start
    size_t i = 0;
    for (; i + sizeof(ScanWord) + 1 <= count; i += sizeof(ScanWord)) {
        ScanWord marks = zeroBytes(loadWord(bytes + i) ^ first) & zeroBytes(loadWord(bytes + i + 1) ^ second);
        while (marks != 0) {
            size_t at = i + firstMarked(marks);
            // Marks come in rising order, so no later place can fit the pattern either.
            if (at > last) return count;
            if (sameBytes(bytes + at + 2, pattern + 2, patternLength - 2)) return at;
            // Clears the lowest mark, which moves on to the next candidate in this word.
            marks &= marks - 1;
        }
    }
    for (; i <= last; ++i) {
        if (sameBytes(bytes + i, pattern, patternLength)) return i;
    }
    return count;
}
