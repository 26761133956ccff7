// Fault injection for tests of the POSIX build. Only a binary built with
// DOS_FAULT_SEAM honours it; the shipped programs are built without it.
//
// DOSFAULT=KIND:N:WHAT makes the Nth file operation of KIND fail, where KIND
// is the name of a file operation (platform/fileoperations.h: open, create,
// read, write, ...) or any, and WHAT is a DOS error number, "short" (that
// write stores half of its bytes, as on a disk that has just filled up),
// "uncut" (that truncate reports success and cuts nothing, as on DOSBox's
// disk-image drives), "break" (Ctrl-C arrives just before that operation)
// "crash" (the process is killed just before it: nothing is written
// out, closed, deleted or unlocked by the program, as after kill -9 or a
// crash), "hold" (the process waits just before it until it is killed:
// a test cuts the power beneath it, or lets another run go first) or
// "pause" (it waits there for SIGUSR1, then does the operation, or for a
// kill: another run goes meanwhile, and this one then goes on or is cut). An
// injection is announced on standard error, so a test can sweep N until a
// run completes without one.
//
// DOSFAULT=lock:N:held is another kind of schedule: the first N attempts to
// take a lock find it held elsewhere, and the waits between attempts take
// no time. DOSFAULT=lock:1:nowait injects nothing, but the waits take no
// time: a lock that another process really holds runs out the minute's
// attempts at once.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "../fileoperations.h"


struct FaultOutcome {
    uint16_t error;    // DOS error to return instead of doing the operation
    bool shortWrite;   // write only half of the bytes
    bool uncut;        // a truncate that does nothing and says it did
    bool lockHeld;     // the lock is held elsewhere
};

#ifdef DOS_FAULT_SEAM
FaultOutcome injectedFault(FileOperation kind);
bool injectedWaitsTakeNoTime();
#else
inline FaultOutcome injectedFault(FileOperation) { return FaultOutcome{0, false, false, false}; }
inline bool injectedWaitsTakeNoTime() { return false; }
#endif

// The whole prologue of an operation that can only fail: the DOS error to
// return instead of doing it, or 0.
inline uint16_t injectedError(FileOperation kind) { return injectedFault(kind).error; }
