// Sizes of the 8086 DOS build: as the 386 one (platform/dos/platformsizes.h).
#pragma once
#include <stddef.h>
#include <stdint.h>

const size_t platformFileBufferSize = 16384;
const uint16_t platformWaitsPerMinute = 1092;
