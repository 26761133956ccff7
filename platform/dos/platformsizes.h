// Sizes of the DOS build: a .COM program has one 64 KiB segment for its
// code, data and stack, and linedrop holds two file buffers at once. A
// wait (dosWaitBriefly) is one tick of the BIOS timer, 18.2 a second.
#pragma once
#include <stddef.h>
#include <stdint.h>

const size_t platformFileBufferSize = 16384;
const uint16_t platformWaitsPerMinute = 1092;
