// The 8086 build's byte routines on an 8086: the searches, the line copy
// and the upper-case copy of platform/bytes.h and the library's memmove,
// memset and memcmp, all in 8086 assembly, against plain loops, on pseudo-random blocks where the
// wanted bytes stand at every offset and the blocks start at every
// alignment. Writes "BYTES OK" when every answer agreed, else the first
// round and routine that did not.
#include "../../linedrop/lineengine.h"
#include "probe.h"

namespace {

uint16_t seed = 1;
unsigned nextRandom() {  // a 16-bit linear congruential generator: the same rounds everywhere
    seed = static_cast<uint16_t>(seed * 25173u + 13849u);
    return seed >> 4;
}

size_t firstByte(const char* bytes, size_t count, char wanted) {
    size_t i = 0;
    while (i < count && bytes[i] != wanted) ++i;
    return i;
}

size_t lastByte(const char* bytes, size_t count, char wanted) {
    for (size_t i = count; i > 0; --i) {
        if (bytes[i - 1] == wanted) return i - 1;
    }
    return count;
}

size_t loneCr(const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] == '\r' && (i + 1 == count || bytes[i + 1] != '\n')) return i;
    }
    return count;
}

size_t loneLf(const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return i;
    }
    return count;
}

int compareBytes(const char* a, const char* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    }
    return 0;
}

size_t firstPlace(const char* bytes, size_t count, const char* pattern, size_t length) {
    for (size_t i = 0; i + length <= count; ++i) {
        if (compareBytes(bytes + i, pattern, length) == 0) return i;
    }
    return count;
}

int sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

void putText(const char* text) {
    while (*text != '\0') putChar(*text++);
}

void putNumber(unsigned value) {
    char digits[6];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) putChar(digits[--n]);
}

bool failed(unsigned round, const char* routine) {
    putText("round ");
    putNumber(round);
    putText(": ");
    putText(routine);
    putText(" disagrees\r\n");
    return true;
}

char area[300];
char copy[300];
char converted[400];  // a block's lines with every line end as CR LF
char copied[400 + 64];

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// The line copy, over the lines of a block in stretches of one to four
// lines, into rooms of 0 to 15 bytes or of 64, against a conversion byte by
// byte; an end inside the line after a stretch stops the copy at its start.
bool lineCopyFails(size_t count) {
    size_t expected = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!isLineEnd(area[i])) {
            converted[expected++] = area[i];
            continue;
        }
        converted[expected++] = '\r';
        converted[expected++] = '\n';
        if (area[i] == '\r' && i + 1 < count && area[i + 1] == '\n') ++i;
    }
    LineCopy lines = {area, count, firstByte(area, count, '\r'), firstByte(area, count, '\n'), 0, 0, copied, 0};
    size_t stop = 0;
    while (stop < count) {
        for (unsigned stretch = 1 + nextRandom() % 4; stretch > 0 && stop < count; --stretch) {
            size_t end = stop;
            while (end < count && !isLineEnd(area[end])) ++end;
            if (end < count && area[end] == '\r' && end + 1 < count && area[end + 1] == '\n') ++end;
            stop = end < count ? end + 1 : count;
        }
        size_t nextLineEnd = stop;
        while (nextLineEnd < count && !isLineEnd(area[nextLineEnd])) ++nextLineEnd;
        lines.end = stop;
        if (nextLineEnd < count && nextRandom() % 3 == 0) lines.end += nextRandom() % (nextLineEnd - stop + 1);
        size_t lineEnd = lines.at;
        while (lineEnd < count && !isLineEnd(area[lineEnd])) ++lineEnd;
        if (findLineEndFrom(lines, lines.at) != lineEnd) return true;
        for (bool more = true; more;) {
            more = lines.at < stop;
            size_t room = !more || nextRandom() % 4 == 0 ? 64 : nextRandom() % 16;
            const char* start = lines.to;
            lines.room = room;
            copyWithCrLf(lines);
            if (lines.room > room || static_cast<size_t>(lines.to - start) != room - lines.room) return true;
            bool full = lines.room == 0 || (lines.room == 1 && isLineEnd(area[lines.at]));
            if (lines.at < stop && !full) return true;
            if (!more && (lines.room != room || lines.at != stop)) return true;  // nothing after the stop
        }
    }
    return static_cast<size_t>(lines.to - copied) != expected || compareBytes(copied, converted, expected) != 0;
}

// The forward line-start search, over a block of CR LF lines with now and
// then a lone CR or LF, from a line's start to any place, against a walk
// byte by byte; the record's next CR and LF must then stand at from, or
// at to when every line end is CR LF.
bool crLfLineStartFails(size_t count) {
    size_t lineStarts[sizeof area];
    size_t lines = 0;
    for (size_t i = 0; i < count;) {
        lineStarts[lines++] = i;
        i += nextRandom() % 5;
        unsigned kind = nextRandom() % 12;
        const char* end = kind == 0 ? "\r" : kind == 1 ? "\n" : "\r\n";
        for (; *end != '\0' && i < count; ++i) area[i] = *end++;
    }
    for (size_t i = 0; i < count; ++i) {
        if (!isLineEnd(area[i])) area[i] = 'a';
    }
    size_t from = lines == 0 ? 0 : lineStarts[nextRandom() % lines];
    size_t to = from + nextRandom() % (count - from + 1);
    size_t expected = from;
    for (size_t i = from; i < to; ++i) {
        if (!isLineEnd(area[i])) continue;
        if (area[i] == '\n' || i + 1 >= to || area[i + 1] != '\n') {
            expected = notAllCrLf;
            break;
        }
        expected = ++i + 1;
    }
    LineCopy record = {area, count, firstByte(area, count, '\r'), firstByte(area, count, '\n'), 0, 0, copied, 0};
    if (findCrLfLineStart(record, from, to) != expected) return true;
    bool atFrom = record.cr == from + firstByte(area + from, count - from, '\r') &&
                  record.lf == from + firstByte(area + from, count - from, '\n');
    bool atTo = record.cr == to + firstByte(area + to, count - to, '\r') &&
                record.lf == to + firstByte(area + to, count - to, '\n');
    return !atFrom && !(atTo && expected != notAllCrLf);
}

bool roundFails(unsigned round) {
    static const char alphabet[] = "ab\r\n\x1a\xff";
    size_t count = round % 4 == 0 ? nextRandom() % 200 : nextRandom() % 40;
    size_t skew = nextRandom() % 4;
    char* block = area + skew;
    for (size_t i = 0; i < sizeof area; ++i) area[i] = "\r\nz"[nextRandom() % 3];  // around the block too
    for (size_t i = 0; i < count; ++i) {
        block[i] = nextRandom() % 16 == 0 || round % 3 != 0 ? alphabet[nextRandom() % 6] : "ab"[nextRandom() % 2];
    }
    char pattern[3];
    size_t length = 1 + nextRandom() % 3;
    for (size_t i = 0; i < length; ++i) pattern[i] = alphabet[nextRandom() % 6];

    if (findByte(block, count, pattern[0]) != firstByte(block, count, pattern[0])) return failed(round, "findByte");
    if (findLastByte(block, count, pattern[0]) != lastByte(block, count, pattern[0])) {
        return failed(round, "findLastByte");
    }
    if (findLoneCr(block, count) != loneCr(block, count)) return failed(round, "findLoneCr");
    if (findLoneLf(block, count) != loneLf(block, count)) return failed(round, "findLoneLf");
    if (findBytes(block, count, pattern, length) != firstPlace(block, count, pattern, length)) {
        return failed(round, "findBytes");
    }

    static const char* const lineKinds[] = {"ab\r\n", "ab\r", "ab\n"};  // mixed, lone CRs, lone LFs
    const char* kind = lineKinds[round % 3];
    for (size_t i = 0; i < count; ++i) area[i] = kind[nextRandom() % (round % 3 == 0 ? 4 : 3)];
    if (lineCopyFails(count)) return failed(round, "copyWithCrLf");
    if (crLfLineStartFails(count)) return failed(round, "findCrLfLineStart");

    // memmove both ways over an overlap, against a copy moved byte by byte.
    size_t from = nextRandom() % 100, to = nextRandom() % 100, moved = nextRandom() % 100;
    for (size_t i = 0; i < sizeof area; ++i) copy[i] = area[i];
    for (size_t i = 0; i < moved; ++i) {
        size_t k = to < from ? i : moved - 1 - i;
        copy[to + k] = copy[from + k];
    }
    moveBytes(area + to, area + from, moved);
    if (compareBytes(area, copy, sizeof area) != 0) return failed(round, "memmove");
    __builtin_memset(area + from, pattern[0], moved);
    for (size_t i = 0; i < moved; ++i) copy[from + i] = pattern[0];
    if (compareBytes(area, copy, sizeof area) != 0) return failed(round, "memset");
    copy[to + moved / 2] = pattern[length - 1];
    if (sign(__builtin_memcmp(area + to, copy + to, moved)) != compareBytes(area + to, copy + to, moved)) {
        return failed(round, "memcmp");
    }
    return false;
}

// The upper-case copy of every byte value, and not one byte more.
bool upperCaseFails() {
    for (unsigned i = 0; i < 256; ++i) area[i] = static_cast<char>(i);
    copy[256] = 'x';
    copyUpperCase(copy, area, 256);
    for (unsigned i = 0; i < 256; ++i) {
        if (copy[i] != static_cast<char>(i >= 'a' && i <= 'z' ? i - 32 : i)) return true;
    }
    return copy[256] != 'x';
}

}  // namespace

void probeMain() {
    if (upperCaseFails()) {
        failed(0, "copyUpperCase");
        return;
    }
    for (unsigned round = 0; round < 3000; ++round) {
        if (roundFails(round)) return;
    }
    putText("BYTES OK\r\n");
}
