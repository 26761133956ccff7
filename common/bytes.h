// Byte-block helpers for the freestanding layers: copying, and searching a
// block a machine word at a time, since linedrop and the text reader scan
// every byte of their files.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Copies count bytes; the blocks may overlap. The compiler's own memmove.
inline void moveBytes(char* to, const char* from, size_t count) { __builtin_memmove(to, from, count); }

// The offset of the first byte equal to wanted, or count when there is none.
size_t findByte(const char* bytes, size_t count, char wanted);

// The offset of the last byte equal to wanted, or count when there is none.
size_t findLastByte(const char* bytes, size_t count, char wanted);

// The offset of the first byte equal to wanted that follower does not
// directly follow within the block, or count when there is none.
size_t findByteNotBefore(const char* bytes, size_t count, char wanted, char follower);

// The offset of the first place where pattern (patternLength >= 1) stands
// whole within bytes, or count when it stands nowhere.
size_t findBytes(const char* bytes, size_t count, const char* pattern, size_t patternLength);
