// The machine underneath the DOS platform: int 21h and BIOS calls, and the
// memory outside the program's own segment (the PSP's environment block,
// the BIOS data area, video memory), reached through FS and GS so that DS
// and ES keep the program's segment, as the compiled code assumes.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "../dosservices.h"

struct DosRegisters {
    uint16_t ax, bx, cx, dx, si, di;
};
// platform/dos8086/dosmachine8086.S reads and writes the record at these
// offsets.
static_assert(offsetof(DosRegisters, ax) == 0 && offsetof(DosRegisters, bx) == 2 &&
                  offsetof(DosRegisters, cx) == 4 && offsetof(DosRegisters, dx) == 6 &&
                  offsetof(DosRegisters, si) == 8 && offsetof(DosRegisters, di) == 10 && sizeof(DosRegisters) == 12,
              "DosRegisters as the 8086 assembly lays it out");

// A run of characters for the text screen's cells from segment:offset on,
// each with the same colours (pokeCells).
struct CellRun {
    uint16_t segment, offset;
    const char* chars;
    size_t count;
    uint8_t colours;
};
#ifdef __MSP430__
static_assert(offsetof(CellRun, chars) == 4 && offsetof(CellRun, colours) == 8,
              "CellRun as platform/dos8086/dosmachine8086.S reads it");
#endif

#ifdef __MSP430__
// The 8086 build compiles this platform's C++ for the MSP430 and translates
// it (platform/dos8086/): these calls are 8086 assembly there
// (platform/dos8086/dosmachine8086.S), each as described below, under
// their C names.
extern "C" {
bool callDos(DosRegisters& r);
bool callDosShort(uint16_t& ax, uint16_t bx, uint16_t cx, uint16_t& dx);
uint16_t callDosGetVector(DosRegisters& r);
void setVector(uint8_t number, uint16_t segment, uint16_t offset);
void callVideo(DosRegisters& r);
uint16_t codeSegment();
uint16_t dataSegment();
uint8_t peekByte(uint16_t segment, uint16_t offset);
uint16_t peekWord(uint16_t segment, uint16_t offset);
void pokeWord(uint16_t segment, uint16_t offset, uint16_t value);
uint16_t peekString(uint16_t segment, uint16_t offset, char* to, uint16_t capacity);
void pokeCells(const CellRun& cells);
void releaseTimeSlice();
bool takeKey(uint8_t& character);
// dosCopy's loop: reads of count bytes into buffer (an offset), each
// followed by a write of what came, until a read brings nothing, a call
// fails or a write takes less, with *outcome kept up; returns the last
// call's carry, and its AX in ax.
struct DosCopyLoop {
    uint16_t source, destination, buffer, count;
    DosCopyOutcome* outcome;
    uint16_t ax;
};
bool copyByDos(DosCopyLoop& loop);
bool copyDosName(char* to, const char* from, size_t length);
}
static_assert(offsetof(DosCopyLoop, outcome) == 8 && offsetof(DosCopyLoop, ax) == 10 &&
                  offsetof(DosCopyOutcome, lastWasWrite) == 2 && offsetof(DosCopyOutcome, diskFull) == 3,
              "DosCopyLoop as platform/dos8086/dosmachine8086.S reads it");
#else
// Copies length bytes of a name and a NUL after them; false, at the first
// byte that no DOS name may hold (dosNameForbids), with the copy unfinished.
inline bool copyDosName(char* to, const char* from, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (dosNameForbids(from[i])) return false;
        to[i] = from[i];
    }
    to[length] = '\0';
    return true;
}

// int 21h with these registers in and out; returns the carry flag.
inline bool callDos(DosRegisters& r) {
    bool carry;
    asm volatile("int $0x21"
                 : "=@ccc"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di)
                 :
                 : "memory", "cc");
    return carry;
}

// int 21h with AX, BX, CX and DX only, as the calls that move a file's
// bytes take them (read, write, seek): AX and DX come back, and no
// register goes through memory. Returns the carry flag.
inline bool callDosShort(uint16_t& ax, uint16_t bx, uint16_t cx, uint16_t& dx) {
    bool carry;
    asm volatile("int $0x21" : "=@ccc"(carry), "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx) : : "memory", "cc");
    return carry;
}

// int 21h function 35h (get vector), which answers in ES:BX: ES is put back.
inline uint16_t callDosGetVector(DosRegisters& r) {
    uint16_t segment;
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %0\n\tpopw %%es"
                 : "=r"(segment), "+a"(r.ax), "+b"(r.bx)
                 :
                 : "memory", "cc");
    return segment;
}

// int 21h function 25h (set vector) with DS:DX = segment:offset.
inline void setVector(uint8_t number, uint16_t segment, uint16_t offset) {
    uint16_t ax = static_cast<uint16_t>(0x2500 | number);
    asm volatile("pushw %%ds\n\tmovw %1, %%ds\n\tint $0x21\n\tpopw %%ds"
                 : "+a"(ax)
                 : "r"(segment), "d"(offset)
                 : "memory", "cc");
}

// int 10h, the video BIOS, with AX, BX, CX, DX in and out.
inline void callVideo(DosRegisters& r) {
    asm volatile("int $0x10" : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx) : : "memory", "cc");
}

inline uint16_t codeSegment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

inline uint16_t dataSegment() {
    uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    return segment;
}

inline uint8_t peekByte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(value)
                 : "r"(segment), "r"(static_cast<uint32_t>(offset))
                 : "memory");
    return value;
}

inline uint16_t peekWord(uint16_t segment, uint16_t offset) {
    uint16_t value;
    asm volatile("movw %1, %%fs\n\tmovw %%fs:(%2), %0"
                 : "=r"(value)
                 : "r"(segment), "r"(static_cast<uint32_t>(offset))
                 : "memory");
    return value;
}

// The length of the zero-terminated string at segment:offset, of which the
// first capacity bytes at most are copied to to.
inline uint16_t peekString(uint16_t segment, uint16_t offset, char* to, uint16_t capacity) {
    uint16_t length = 0;
    for (char c; (c = static_cast<char>(peekByte(segment, static_cast<uint16_t>(offset + length)))) != '\0'; ++length) {
        if (length < capacity) to[length] = c;
    }
    return length;
}

inline void pokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
    asm volatile("movw %0, %%gs\n\tmovw %1, %%gs:(%2)"
                 :
                 : "r"(segment), "r"(value), "r"(static_cast<uint32_t>(offset))
                 : "memory");
}

// Writes the run's characters, with its colours, into the cells.
inline void pokeCells(const CellRun& cells) {
    for (size_t i = 0; i < cells.count; ++i) {
        pokeWord(cells.segment, static_cast<uint16_t>(cells.offset + 2 * i),
                 static_cast<uint16_t>((cells.colours << 8) | static_cast<uint8_t>(cells.chars[i])));
    }
}

// Gives the rest of this time slice to other programs under a multitasker
// (int 2Fh function 1680h: Windows, DESQview, OS/2, DOS 5 and later); plain
// DOS just returns.
inline void releaseTimeSlice() {
    uint16_t ax = 0x1680;
    asm volatile("int $0x2f" : "+a"(ax) : : "bx", "cx", "dx", "si", "di", "memory", "cc");
}

// Takes the next key waiting in the BIOS keyboard buffer (int 16h), its
// character in character: false, with nothing taken, when none waits.
inline bool takeKey(uint8_t& character) {
    bool empty;
    uint16_t ax = 0x0100;
    asm volatile("int $0x16" : "=@ccz"(empty), "+a"(ax) : : "cc");
    if (empty) return false;
    ax = 0x0000;
    asm volatile("int $0x16" : "+a"(ax) : : "cc");
    character = static_cast<uint8_t>(ax & 0xFF);
    return true;
}

#endif

// Empties the BIOS keyboard buffer, on both builds through takeKey.
inline void emptyKeyboardBuffer() {
    uint8_t key;
    while (takeKey(key)) {
    }
}

// The colours of the last screen write, for the "^C" of a Ctrl-Break.
uint8_t screenLastColours();
