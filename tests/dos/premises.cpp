// PREMISES.COM, a test tool: checks what the DOS build takes for granted
// before any other DOS test is trusted, and says "PREMISES OK" when all hold.
#include <stddef.h>
#include <stdint.h>

#include "../../common/fatal.h"
#include "../../platform/dosservices.h"
#include "../../platform/dos/dosmachine.h"

static_assert(sizeof(uint8_t) == 1 && sizeof(uint16_t) == 2 && sizeof(uint32_t) == 4 && sizeof(uint64_t) == 8, "");
static_assert(sizeof(void*) == 4 && sizeof(size_t) == 4, "-m16 code keeps 32-bit pointers");
static_assert(sizeof(DosHandle) == 2, "");

namespace {

void say(const char* text) {
    while (*text != '\0') dosRawPutChar(*text++);
}

}  // namespace

void programMain() {
    uint16_t machineStatus;
    asm("smsw %0" : "=r"(machineStatus));
    if ((machineStatus & 1) != 0) {
        say("protected mode\r\n");
        stopProgram(1);
    }
    // One segment for everything, as a .COM program has it.
    uint16_t ss;
    asm("movw %%ss, %0" : "=r"(ss));
    if (codeSegment() != dataSegment() || ss != dataSegment()) {
        say("segments differ\r\n");
        stopProgram(1);
    }
    uint32_t stackPointer;
    asm("movl %%esp, %0" : "=r"(stackPointer));
    if (stackPointer > 0xFFFF) {
        say("stack pointer beyond the segment\r\n");
        stopProgram(1);
    }
    // 32-bit arithmetic and 64-bit addition, as the compiler emits them.
    volatile uint32_t a = 0x12345678;
    volatile uint64_t b = 0xFFFFFFFFull;
    if (a * 16 / 16 != 0x02345678u || b + 1 != 0x100000000ull) {
        say("arithmetic\r\n");
        stopProgram(1);
    }
    say("PREMISES OK\r\n");
    stopProgram(0);
}
