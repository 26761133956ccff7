// The arithmetic the MSP430 has no instruction for, which clang's code
// hands to the helpers of platform/dos8086/mspabi.S: multiplies, divisions
// and remainders, and 32-bit shifts by a count known only at run time, on
// the edge values of each width. Each result is written as a hex word on
// a line of its own; built for the host too, the two must write the same
// bytes.
#include <stddef.h>
#include <stdint.h>

#include "probe.h"

namespace {

// volatile: the compiler must not work the results out itself.
volatile uint16_t words[] = {0, 1, 2, 3, 7, 0x00FF, 0x0100, 0x7FFF, 0x8000, 0x8001, 0xFFFE, 0xFFFF};
volatile uint32_t longs[] = {0,          1,          3,          0xFFFF,     0x10000,    0x10001,
                             0x7FFFFFFF, 0x80000000, 0x80000001, 0xFFFFFFFE, 0xFFFFFFFF, 0x12345678,
                             0xDEADBEEF, 0x0001FFFF, 0xFFFF0000};
volatile unsigned counts[] = {0, 1, 7, 15, 16, 17, 31};

void putHex(uint32_t value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) putChar("0123456789ABCDEF"[(value >> shift) & 15]);
    putChar('\r');
    putChar('\n');
}

}  // namespace

void probeMain() {
    const size_t wordCount = sizeof words / sizeof words[0], longCount = sizeof longs / sizeof longs[0];
    for (size_t i = 0; i < wordCount; ++i) {
        for (size_t j = 0; j < wordCount; ++j) {
            uint16_t a = words[i], b = words[j];
            putHex(static_cast<uint16_t>(static_cast<unsigned>(a) * static_cast<unsigned>(b)), 4);
            if (b != 0) {
                putHex(static_cast<uint16_t>(a / b), 4);
                putHex(static_cast<uint16_t>(a % b), 4);
            }
        }
    }
    for (size_t i = 0; i < longCount; ++i) {
        for (size_t j = 0; j < longCount; ++j) {
            uint32_t a = longs[i], b = longs[j];
            putHex(a * b, 8);
            if (b != 0) putHex(a / b, 8);
        }
        for (unsigned count : counts) {
            putHex(longs[i] >> count, 8);
            putHex(longs[i] << count, 8);
        }
    }
}
