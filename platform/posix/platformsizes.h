// Sizes of the POSIX build: file buffers as large as a host reads fastest,
// and a lock held elsewhere tried again every 5 ms (dosWaitBriefly), since
// a node on a host holds it for about a millisecond.
#pragma once
#include <stddef.h>
#include <stdint.h>

const size_t platformFileBufferSize = 65536;
const uint16_t platformWaitsPerMinute = 12000;
// Whether dosFileStamp tells what a file was (dosservices.h); false on
// DOS, where the code that writes and reads stamps drops out.
const bool platformStampsFiles = true;

// File positions and sizes, and a seek's distance, as a host's files have them.
typedef uint64_t FileOffset;
typedef int64_t FileDistance;

// The records that hold file buffers are where every static is: the host
// hands a process its memory zeroed.
#define PLATFORM_UNCLEARED
