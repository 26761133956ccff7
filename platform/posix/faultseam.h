// Fault injection for tests of the POSIX build. Only a binary built with
// DOS_FAULT_SEAM honours it; the shipped programs are built without it.
//
// DOSFAULT=KIND:N:WHAT makes the Nth file operation of KIND fail, where KIND
// is open, create, read, write, seek, truncate, close, delete, device or any,
// and WHAT is a DOS error number, "short" (that write stores half of its
// bytes, as on a disk that has just filled up) or "break" (Ctrl-C arrives
// just before that operation). An injection is announced on standard error,
// so a test can sweep N until a run completes without one.
#pragma once
#include <stddef.h>
#include <stdint.h>

enum FaultKind : uint8_t {
    faultOpen, faultCreate, faultRead, faultWrite, faultSeek,
    faultTruncate, faultClose, faultDelete, faultDevice, faultKindCount
};

struct FaultOutcome {
    uint16_t error;    // DOS error to return instead of doing the operation
    bool shortWrite;   // write only half of the bytes
};

#ifdef DOS_FAULT_SEAM
FaultOutcome injectedFault(FaultKind kind);
#else
inline FaultOutcome injectedFault(FaultKind) { return FaultOutcome{0, false}; }
#endif
