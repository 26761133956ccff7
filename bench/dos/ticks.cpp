// TICKS.COM, a benchmark tool: prints the time in the emulated machine as
// the BIOS tick count and the PIT channel 0 count, both in hexadecimal:
//     TTTTTTTT CCCC
// Each tick is 65536 PIT counts of 0.838 us; the count runs down from 65536.
// "TICKS MODE2" first sets channel 0 to mode 2 with the BIOS's own divisor,
// so that its count runs down once per tick (mode 3, the BIOS's, runs it
// down twice, and a reading cannot tell which half it is in).
#include "../../common/arguments.h"
#include "../../common/fatal.h"
#include "../../common/textfile.h"
#include "../../platform/dos/dosmachine.h"

namespace {

void out(uint16_t port, uint8_t value) { asm volatile("outb %0, %1" : : "a"(value), "Nd"(port)); }

uint8_t in(uint16_t port) {
    uint8_t value;
    asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

TextFile output;

void putHex(uint32_t value, int digits) {
    const char hex[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) textWrite(output, &hex[(value >> shift) & 15], 1);
}

}  // namespace

void programMain() {
    if (argumentCount() == 1) {
        asm volatile("cli");
        out(0x43, 0x34);  // channel 0, low then high byte, mode 2
        out(0x40, 0);
        out(0x40, 0);     // 0: a divisor of 65536, 18.2 ticks a second
        asm volatile("sti");
    }
    uint32_t ticks;
    uint16_t count;
    bool pending;
    asm volatile("cli");
    out(0x43, 0x00);  // latch channel 0
    count = in(0x40);
    count = static_cast<uint16_t>(count | in(0x40) << 8);
    ticks = peekWord(0x40, 0x6C) | static_cast<uint32_t>(peekWord(0x40, 0x6E)) << 16;
    out(0x20, 0x0A);  // the PIC's request register: a tick not yet counted
    pending = (in(0x20) & 1) != 0;
    asm volatile("sti");
    if (pending && count > 0x8000) ++ticks;  // the count started over, the tick is still to come
    TextLine noName;
    lineClear(noName);
    textCreate(output, noName);
    putHex(ticks, 8);
    textWrite(output, " ", 1);
    putHex(count, 4);
    textWriteLineEnd(output);
    textClose(output);
    stopProgram(0);
}
