// The few library routines the compiler itself calls in freestanding code.
// The moves and the fill use the x86 string instructions (rep movsd moves
// four bytes a step); memcmp is a plain loop, since only short or rare
// comparisons reach it (the searches compare in bytes_dos.cpp).
// (g++ -m16 assembles them with 32-bit addressing, ESI/EDI/ECX.) The
// direction flag is clear, as start-up leaves it, except for a move down
// into an overlapping block, which runs backwards.
#include <stddef.h>

extern "C" {

void* memcpy(void* to, const void* from, size_t count) {
    void* at = to;
    size_t words = count / 4;
    size_t rest = count % 4;
    asm volatile("rep movsl" : "+D"(at), "+S"(from), "+c"(words) : : "memory");
    asm volatile("rep movsb" : "+D"(at), "+S"(from), "+c"(rest) : : "memory");
    return to;
}

void* memmove(void* to, const void* from, size_t count) {
    char* t = static_cast<char*>(to);
    const char* f = static_cast<const char*>(from);
    if (t <= f || t >= f + count) return memcpy(to, from, count);
    // The blocks overlap with the destination above: from the last byte down.
    const char* lastFrom = f + count - 1;
    char* lastTo = t + count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(lastTo), "+S"(lastFrom), "+c"(count) : : "memory");
    return to;
}

void* memset(void* to, int value, size_t count) {
    void* at = to;
    asm volatile("rep stosb" : "+D"(at), "+c"(count) : "a"(value) : "memory");
    return to;
}

int memcmp(const void* a, const void* b, size_t count) {
    const unsigned char* x = static_cast<const unsigned char*>(a);
    const unsigned char* y = static_cast<const unsigned char*>(b);
    for (size_t i = 0; i < count; ++i) {
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    }
    return 0;
}

}
