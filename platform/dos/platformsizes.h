// Sizes of the DOS build: a .COM program has one 64 KiB segment for its
// code, data and stack, and linedrop holds two file buffers at once. A
// wait (dosWaitBriefly) is one tick of the BIOS timer, 18.2 a second.
#pragma once
#include <stddef.h>
#include <stdint.h>

const size_t platformFileBufferSize = 16384;
const uint16_t platformWaitsPerMinute = 1092;
// Whether dosFileStamp tells what a file was: not on DOS (dosservices.h).
// A constant, so that the code writing and reading stamps drops out of the
// DOS images, where dosFileStamp's false alone would leave it in.
const bool platformStampsFiles = false;

// File positions and sizes, and a seek's distance: DOS seeks by a 32-bit
// distance and FAT holds no larger file, and arithmetic on 64 bits costs an
// 8086 four times the code.
typedef uint32_t FileOffset;
typedef int32_t FileDistance;

// Where a program puts the records that hold its file buffers: a section
// the start-up does not clear (zeroing 32 KiB a word at a time costs an XT
// 0.13 s of every run). A record there starts with its bytes as DOS left
// them, so the program sets each of its fields before anything reads it.
#define PLATFORM_UNCLEARED [[gnu::section(".uncleared")]]
