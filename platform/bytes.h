// The byte searches and moves each platform brings: linedrop and the text
// reader scan every byte of their files, so each platform gives its fastest
// way (platform/posix/bytes_posix.cpp: 16 bytes at a time in vectors;
// platform/dos/bytes_dos.cpp: the x86 string instructions). The line-end
// helpers at the end are built on them here.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Copies count bytes; the blocks may overlap. The compiler's own memmove.
inline void moveBytes(char* to, const char* from, size_t count) { __builtin_memmove(to, from, count); }

// Whether two blocks hold the same bytes. The compiler's own memcmp.
inline bool sameBytes(const char* a, const char* b, size_t count) { return __builtin_memcmp(a, b, count) == 0; }

// The searches each platform brings, with C linkage: the 8086 platform's
// are assembly (platform/dos8086/bytes8086.S).
extern "C" {

// The offset of the first byte equal to wanted, or count when there is none.
size_t findByte(const char* bytes, size_t count, char wanted);

// The offset of the last byte equal to wanted, or count when there is none.
size_t findLastByte(const char* bytes, size_t count, char wanted);

// Line ends in text: CR LF, a CR alone, or an LF alone (a file saved on a
// Unix host).

// The line ends that are not CR LF, each kind on its own, so that a caller
// can go on scanning for one kind from where it last found it. The offset
// of the first CR with no LF directly after it within the block (one at
// its last byte included), or count when there is none:
size_t findLoneCr(const char* bytes, size_t count);
// and of the first LF with no CR directly before it (one at offset 0
// included), or count when there is none.
size_t findLoneLf(const char* bytes, size_t count);

// The offset of the first place where pattern (patternLength >= 1) stands
// whole within bytes, or count when it stands nowhere.
size_t findBytes(const char* bytes, size_t count, const char* pattern, size_t patternLength);

// Copying whole lines with every line end as CR LF: a CR LF stays, a CR or
// an LF alone becomes CR LF. The record is the copy's state from call to
// call. Where the next CR and LF stand in the block is found once for
// each: a scan for one goes on only from where the last one of its kind
// stopped, so each byte is looked at a bounded number of times whatever
// the line ends. The places asked about (at) only grow.
struct LineCopy {
    const char* chars;  // the block
    size_t count;
    size_t cr;          // the first CR at or after at, or count, once cr >= at
    size_t lf;          // the first LF likewise
    size_t at;          // the next byte to copy
    size_t end;         // the lines copied are those that end before it
    char* to;           // where the copy goes on,
    size_t room;        // and how many bytes fit there
};
// Copies the lines from at that end before end (and, when end is count, an
// unended last line) as much as room takes: a line's text also in part, a
// line end only whole. It stops at the start of a line that goes on to end
// or past it, with room to spare; a CR LF is never split by end.
void copyWithCrLf(LineCopy& copy);
// The first CR or LF at or after from (at most count, and no less than the
// places asked about before), the record's next CR and LF brought there.
size_t findLineEndFrom(LineCopy& lines, size_t from);
// Where the last line in [from, to) starts (after the last line end there,
// or from), found forward, when every line end in [from, to) is CR LF;
// from is a line's start, so an LF there is one alone, and a CR at to - 1
// counts as no CR LF. Otherwise notAllCrLf. The record's next CR and LF
// are brought to from, or (with an answer) as far as to.
size_t findCrLfLineStart(LineCopy& lines, size_t from, size_t to);
}
const size_t notAllCrLf = SIZE_MAX;
#ifdef __MSP430__
// The 8086 assembly reads the record at these offsets.
static_assert(offsetof(LineCopy, cr) == 4 && offsetof(LineCopy, at) == 8 && offsetof(LineCopy, room) == 14,
              "LineCopy as platform/dos8086/bytes8086.S reads it");
#endif

// Copies count bytes with a to z made A to Z (the 8086 platform's copy is
// assembly, platform/dos8086/bytes8086.S).
#ifdef __MSP430__
extern "C" void copyUpperCase(char* to, const char* from, size_t count);
#else
inline void copyUpperCase(char* to, const char* from, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        char c = from[i];
        to[i] = static_cast<uint8_t>(c - 'a') < 26 ? static_cast<char>(c - 32) : c;
    }
}
#endif

// The offset of the first CR or LF, or count when there is none.
inline size_t findLineEnd(const char* bytes, size_t count) {
    size_t cr = findByte(bytes, count, '\r');
    return findByte(bytes, cr, '\n');
}

// The offset of the last CR or LF, or count when there is none.
inline size_t findLastLineEnd(const char* bytes, size_t count) {
    size_t lf = findLastByte(bytes, count, '\n');
    size_t after = lf == count ? 0 : lf + 1;
    size_t cr = findLastByte(bytes + after, count - after, '\r');
    return cr < count - after ? after + cr : lf;
}
