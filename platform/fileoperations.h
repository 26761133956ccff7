// The kinds of file operation, in one list: the fatal report gives a
// failed one's number (KKKK in "Runtime error NNN at KKKK:CCCC"), and the
// POSIX build's fault seam takes its name (DOSFAULT=KIND:N:WHAT).
#pragma once
#include <stdint.h>

enum FileOperation : uint8_t {
    operationOpen = 1,
    operationCreate,
    operationRead,
    operationWrite,
    operationSeek,
    operationTruncate,
    operationClose,
    operationDelete,
    operationDevice,
    operationLock,
    operationUnlock,
    operationRetired,  // 12, once a rename: made no more, and the numbers after it stay
    operationCommit,
    operationDirectory,  // made or removed
    operationLimit
};

// Each kind's name, by its number: empty for 0 and the retired one.
const char* const fileOperationNames[operationLimit] = {
    "", "open", "create", "read", "write", "seek", "truncate", "close", "delete", "device", "lock", "unlock",
    "", "commit", "directory"};
