/*
 * Carries raw byte I/O over the DOS calls, with a RawFile holding the handle and the name a report
 * needs. An open or create checks its call first and fills in the rest of the record only on
 * success. An error in a later call ends the program through the checks of fatal.h, so callers get
 * byte counts, positions or a bool but no error codes. isFilePresent alone neither counts its
 * operations nor reports them.
 */
#include "rawfile.h"

#include "fatal.h"

namespace {

// Checks an operation on an open file: one copy of what names it (the 8086
// image has little room to spare).
__attribute__((noinline)) void checkOn(const RawFile& file, FileOperation operation, uint16_t error) {
    checkIo(operation, error, file.name);
}

void startFile(RawFile& file, const TextLine& name) {
    file.isOpen = true;
    file.standardHandle = name.length == 0;
    // Only the pointer is kept, so the caller's name must outlive the open file.
    file.name = file.standardHandle ? nullptr : &name;
}

}  // namespace

void rawOpen(RawFile& file, const TextLine& name) {
    file.handle = dosStandardInput;
    if (name.length != 0) checkIo(operationOpen, dosOpen(name.chars, name.length, dosReadWrite, &file.handle), &name);
    startFile(file, name);
}

bool rawOpenToReadIfPresent(RawFile& file, const TextLine& name) {
    uint16_t error = dosOpen(name.chars, name.length, dosReadOnly, &file.handle);
    // Returning before checkIo leaves the failed open out of the operation count; any other error
    // is fatal.
    if (error == dosFileNotFound) return false;
    checkIo(operationOpen, error, &name);
    startFile(file, name);
    return true;
}

void rawCreate(RawFile& file, const TextLine& name) {
    file.handle = dosStandardOutput;
    if (name.length != 0) checkIo(operationCreate, dosCreate(name.chars, name.length, &file.handle), &name);
    startFile(file, name);
}

size_t rawRead(RawFile& file, void* buffer, size_t count) {
    size_t done;
    checkOn(file, operationRead, dosRead(file.handle, buffer, count, &done));
    return done;
}

void rawReadExact(RawFile& file, void* buffer, size_t count) {
    if (rawRead(file, buffer, count) != count) fatalIoError(operationRead, errorDiskRead, file.name);
}

size_t rawWrite(RawFile& file, const void* buffer, size_t count) {
    size_t done;
    checkOn(file, operationWrite, dosWrite(file.handle, buffer, count, &done));
    return done;
}

void rawCopy(RawFile& from, RawFile& to, char* buffer, size_t count) {
    DosCopyOutcome outcome;
    uint16_t error = dosCopy(from.handle, to.handle, buffer, count, &outcome);
    // The last call made decides which file a report names; with 5 calls, checkIoCalls adds 4 and
    // its checkIo the fifth.
    if (outcome.lastWasWrite) checkIoCalls(operationWrite, error, outcome.calls, to.name);
    else checkIoCalls(operationRead, error, outcome.calls, from.name);
    if (outcome.diskFull) fatalIoError(operationWrite, errorDiskWrite, to.name);
}

void rawSeek(RawFile& file, FileOffset position) {
    FileOffset reached;
    checkOn(file, operationSeek, dosSeek(file.handle, static_cast<FileDistance>(position), dosFromStart, &reached));
}

FileOffset rawSize(RawFile& file) {
    FileOffset here;
    FileOffset size;
    FileOffset back;
    // Three seeks, so a size adds three to the operation count in a report.
    checkOn(file, operationSeek, dosSeek(file.handle, 0, dosFromCurrent, &here));
    checkOn(file, operationSeek, dosSeek(file.handle, 0, dosFromEnd, &size));
    checkOn(file, operationSeek, dosSeek(file.handle, static_cast<FileDistance>(here), dosFromStart, &back));
    return size;
}

bool rawIsDevice(RawFile& file) {
    bool isDevice;
    checkOn(file, operationDevice, dosIsDevice(file.handle, &isDevice));
    return isDevice;
}

bool isFilePresent(const TextLine& name) {
    if (name.length == 0) return false;
    DosHandle handle;
    if (dosOpen(name.chars, name.length, dosReadWrite, &handle) != 0) return false;
    return dosClose(handle) == 0;
}

void rawCommit(RawFile& file) {
    // A standard handle has a null name, which the commit below would dereference.
    if (file.standardHandle) return;
    checkOn(file, operationCommit, dosCommit(file.handle, file.name->chars, file.name->length));
}

void rawClose(RawFile& file) {
    // After a rawClose the name is null, so a second close reports error 103 without a File line.
    if (!file.isOpen) fatalIoError(operationClose, errorFileNotOpen, file.name);
    file.isOpen = false;
    if (!file.standardHandle) checkOn(file, operationClose, dosClose(file.handle));
    file.name = nullptr;  // a closed file names none: its name may be gone
}
