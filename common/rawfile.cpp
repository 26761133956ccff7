#include "rawfile.h"

#include "fatal.h"

void rawOpen(RawFile& file, const TextLine& name) {
    file.handle = dosStandardInput;
    if (name.length != 0) checkIo(operationOpen, dosOpen(name.chars, name.length, dosReadWrite, &file.handle));
    file.isOpen = true;
    file.standardHandle = name.length == 0;
}

bool rawOpenToReadIfPresent(RawFile& file, const TextLine& name) {
    uint16_t error = dosOpen(name.chars, name.length, dosReadOnly, &file.handle);
    if (error == dosFileNotFound) return false;
    checkIo(operationOpen, error);
    file.isOpen = true;
    file.standardHandle = false;
    return true;
}

void rawCreate(RawFile& file, const TextLine& name) {
    file.handle = dosStandardOutput;
    if (name.length != 0) checkIo(operationCreate, dosCreate(name.chars, name.length, &file.handle));
    file.isOpen = true;
    file.standardHandle = name.length == 0;
}

size_t rawRead(RawFile& file, void* buffer, size_t count) {
    size_t done;
    checkIo(operationRead, dosRead(file.handle, buffer, count, &done));
    return done;
}

void rawReadExact(RawFile& file, void* buffer, size_t count) {
    if (rawRead(file, buffer, count) != count) fatalIoError(operationRead, errorDiskRead);
}

size_t rawWrite(RawFile& file, const void* buffer, size_t count) {
    size_t done;
    checkIo(operationWrite, dosWrite(file.handle, buffer, count, &done));
    return done;
}

void rawCopy(RawFile& from, RawFile& to, char* buffer, size_t count) {
    DosCopyOutcome outcome;
    uint16_t error = dosCopy(from.handle, to.handle, buffer, count, &outcome);
    checkIoCalls(outcome.lastWasWrite ? operationWrite : operationRead, error, outcome.calls);
    if (outcome.diskFull) fatalIoError(operationWrite, errorDiskWrite);
}

void rawSeek(RawFile& file, uint64_t position) {
    uint64_t reached;
    checkIo(operationSeek, dosSeek(file.handle, static_cast<int64_t>(position), dosFromStart, &reached));
}

uint64_t rawSize(RawFile& file) {
    uint64_t here;
    uint64_t size;
    uint64_t back;
    checkIo(operationSeek, dosSeek(file.handle, 0, dosFromCurrent, &here));
    checkIo(operationSeek, dosSeek(file.handle, 0, dosFromEnd, &size));
    checkIo(operationSeek, dosSeek(file.handle, static_cast<int64_t>(here), dosFromStart, &back));
    return size;
}

bool rawIsDevice(RawFile& file) {
    bool isDevice;
    checkIo(operationDevice, dosIsDevice(file.handle, &isDevice));
    return isDevice;
}

bool isFilePresent(const TextLine& name) {
    if (name.length == 0) return false;
    DosHandle handle;
    if (dosOpen(name.chars, name.length, dosReadWrite, &handle) != 0) return false;
    return dosClose(handle) == 0;
}

void rawClose(RawFile& file) {
    if (!file.isOpen) fatalIoError(operationClose, errorFileNotOpen);
    file.isOpen = false;
    if (!file.standardHandle) checkIo(operationClose, dosClose(file.handle));
}
