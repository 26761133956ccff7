// Exclusive access to a file that several programs change, such as the
// rescue record file of a multi-node BBS: each program takes the file's
// lock before it reads what it will change and gives it back when the
// change is complete, so no two see the same end of the file.
//
// A lock held elsewhere is tried again after a short wait for a minute: a
// node holds the record file for milliseconds, a rewrite of a large file
// takes seconds on a slow machine, and an unattended node with a lock that
// is never given back (a peer hung with the file open) still ends with a
// report instead of waiting for ever. Past the minute, error 33 (lock
// violation) ends the run. Where the system has no locks (DOS without
// SHARE or a network redirector), the run goes on without them.
#pragma once
#include <stdint.h>

#include "../platform/dosservices.h"
#include "textline.h"

const uint16_t lockAttempts = platformWaitsPerMinute;

// Takes the lock of the file (named name, for a report) open on handle,
// waiting as above; gives it back.
void lockTake(DosHandle handle, const TextLine* name);
void lockGive(DosHandle handle, const TextLine* name);

// A handle of its own that holds a file's lock while the file is read and
// rewritten through other handles.
struct FileLock {
    DosHandle handle;
    const TextLine* name;  // as lockTakeFile was given it
};

// Opens the file for reading on the lock's own handle and takes its lock.
void lockTakeFile(FileLock& lock, const TextLine& name);
// Gives the lock back and closes its handle.
void lockGiveFile(FileLock& lock);
