// The byte searches of platform/bytes.h for the DOS build, with the x86
// string instructions: repne scasb finds a byte and repe cmpsb compares,
// one instruction per byte on every x86 and in every emulator, where the
// host's vector code would become several instructions a byte in 16-bit
// code. (g++ -m16 assembles them with 32-bit addressing, ESI/EDI/ECX.) The
// direction flag is clear, as start-up leaves it, but for a scan backwards.
// The same source builds on an x86-64 host, for the tests.
#include "../bytes.h"

namespace {

// Scans left bytes from at for wanted: true, with at just past it, when it
// is found; false, with left 0, when not.
inline __attribute__((always_inline)) bool scanFor(const char*& at, size_t& left, char wanted) {
    bool found;
    asm("repne scasb" : "=@ccz"(found), "+D"(at), "+c"(left) : "a"(wanted) : "memory");
    return found;
}

}  // namespace

size_t findByte(const char* bytes, size_t count, char wanted) {
    const char* after = bytes;
    size_t left = count;
    return left != 0 && scanFor(after, left, wanted) ? static_cast<size_t>(after - bytes) - 1 : count;
}

size_t findLastByte(const char* bytes, size_t count, char wanted) {
    if (count == 0) return 0;
    const char* before = bytes + count - 1;  // one below the byte that stopped the scan
    size_t left = count;
    bool found;
    asm("std\n\trepne scasb\n\tcld" : "=@ccz"(found), "+D"(before), "+c"(left) : "a"(wanted) : "memory");
    return found ? static_cast<size_t>(before - bytes) + 1 : count;
}

size_t findLoneCr(const char* bytes, size_t count) {
    const char* after = bytes;
    size_t left = count;
    while (left != 0 && scanFor(after, left, '\r')) {
        if (left == 0 || *after != '\n') return static_cast<size_t>(after - bytes) - 1;
    }
    return count;
}

size_t findLoneLf(const char* bytes, size_t count) {
    const char* after = bytes;
    size_t left = count;
    while (left != 0 && scanFor(after, left, '\n')) {
        if (after - 1 == bytes || after[-2] != '\r') return static_cast<size_t>(after - bytes) - 1;
    }
    return count;
}

size_t findBytes(const char* bytes, size_t count, const char* pattern, size_t patternLength) {
    if (patternLength > count) return count;
    const char* after = bytes;
    size_t places = count - patternLength + 1;  // where the pattern can start
    while (places != 0 && scanFor(after, places, pattern[0])) {
        const char* text = after;
        const char* rest = pattern + 1;
        size_t left = patternLength - 1;
        bool same = true;
        if (left > 0) asm("repe cmpsb" : "=@ccz"(same), "+S"(text), "+D"(rest), "+c"(left) : : "memory");
        if (same) return static_cast<size_t>(after - bytes) - 1;
    }
    return count;
}
