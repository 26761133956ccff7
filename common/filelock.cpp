#include "filelock.h"

#include "fatal.h"

void lockTake(DosHandle handle) {
    uint16_t error = dosLock(handle);
    for (uint16_t attempt = 1; error == dosLockViolation && attempt < lockAttempts; ++attempt) {
        dosWaitBriefly();
        error = dosLock(handle);
    }
    checkIo(operationLock, error == dosInvalidFunction ? 0 : error);
}

void lockGive(DosHandle handle) {
    uint16_t error = dosUnlock(handle);
    checkIo(operationUnlock, error == dosInvalidFunction ? 0 : error);
}

void lockTakeFile(FileLock& lock, const TextLine& name) {
    checkIo(operationOpen, dosOpen(name.chars, name.length, dosReadOnly, &lock.handle));
    lockTake(lock.handle);
}

void lockGiveFile(FileLock& lock) {
    lockGive(lock.handle);
    // DOSBox's disk-image drives keep the sector a handle last read and
    // write it back at its close: the lock's handle read the file's first
    // sector when it was opened, before the file was rewritten through
    // another handle. A seek to the start reads that sector as it is now.
    uint64_t position;
    checkIo(operationSeek, dosSeek(lock.handle, 0, dosFromStart, &position));
    checkIo(operationClose, dosClose(lock.handle));
}
