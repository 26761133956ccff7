// Sizes of the DOS build: a .COM program has one 64 KiB segment for its
// code, data and stack, and linedrop holds two file buffers at once.
#pragma once
#include <stddef.h>

const size_t platformFileBufferSize = 16384;
