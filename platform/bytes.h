// The byte searches and moves each platform brings: linedrop and the text
// reader scan every byte of their files, so each platform gives its fastest
// way (platform/posix/bytes_posix.cpp: 16 bytes at a time in vectors;
// platform/dos/bytes_dos.cpp: the x86 string instructions). The line-end
// searches at the end are built on them here.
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
}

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
