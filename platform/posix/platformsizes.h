// Sizes of the POSIX build: file buffers as large as a host reads fastest.
#pragma once
#include <stddef.h>

const size_t platformFileBufferSize = 65536;
