// The byte searches of platform/bytes.h for the 8086 build, as plain loops
// for now: the same answers as every other platform's.
#include "../bytes.h"

size_t findByte(const char* bytes, size_t count, char wanted) {
    size_t i = 0;
    while (i < count && bytes[i] != wanted) ++i;
    return i;
}

size_t findLastByte(const char* bytes, size_t count, char wanted) {
    for (size_t i = count; i > 0; --i) {
        if (bytes[i - 1] == wanted) return i - 1;
    }
    return count;
}

size_t findLoneLineEnd(const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] == '\r' && (i + 1 == count || bytes[i + 1] != '\n')) return i;
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return i;
    }
    return count;
}

size_t findBytes(const char* bytes, size_t count, const char* pattern, size_t patternLength) {
    if (patternLength > count) return count;
    for (size_t i = 0; i + patternLength <= count; ++i) {
        if (bytes[i] == pattern[0] && sameBytes(bytes + i, pattern, patternLength)) return i;
    }
    return count;
}
