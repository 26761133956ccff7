#include "filelock.h"

#include "fatal.h"

void lockTake(DosHandle handle, const TextLine* name) {
    uint16_t error = dosLock(handle);
    for (uint16_t attempt = 1; error == dosLockViolation && attempt < lockAttempts; ++attempt) {
        dosWaitBriefly();
        error = dosLock(handle);
    }
    checkIo(operationLock, error == dosInvalidFunction ? 0 : error, name);
}

void lockGive(DosHandle handle, const TextLine* name) {
    uint16_t error = dosUnlock(handle);
    checkIo(operationUnlock, error == dosInvalidFunction ? 0 : error, name);
}

void lockTakeFile(FileLock& lock, const TextLine& name) {
    checkIo(operationOpen, dosOpen(name.chars, name.length, dosReadOnly, &lock.handle), &name);
    lock.name = &name;
    lockTake(lock.handle, lock.name);
}

void lockGiveFile(FileLock& lock) {
    lockGive(lock.handle, lock.name);
    // DOSBox's disk-image drives keep the sector a handle last read and
    // write it back at its close: the lock's handle read the file's first
    // sector when it was opened, before the file was rewritten through
    // another handle. A seek to the start reads that sector as it is now.
    FileOffset position;
    checkIo(operationSeek, dosSeek(lock.handle, 0, dosFromStart, &position), lock.name);
    checkIo(operationClose, dosClose(lock.handle), lock.name);
}
