// Raw-byte files. rawOpen opens an existing file with read and write
// access (so a read-only file gives error 5, also when it is only read),
// rawOpenToReadIfPresent with read access only; a created file gets normal
// attributes and empties one of the same name.
// The empty name stands for standard input (open) or standard output
// (create); standard handles are never closed. An open keeps its name for
// a report, as a text file's does (textfile.h).
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "../platform/dosservices.h"
#include "textline.h"

struct RawFile {
    DosHandle handle;
    bool isOpen;
    bool standardHandle;
    const TextLine* name;  // as the open was given it; nullptr for a standard handle
};

void rawOpen(RawFile& file, const TextLine& name);
// Opens an existing disk file with read access only, if there is one:
// false, with nothing opened, when there is none.
bool rawOpenToReadIfPresent(RawFile& file, const TextLine& name);
void rawCreate(RawFile& file, const TextLine& name);
// Reads up to count bytes and returns how many came: 0 at the end.
size_t rawRead(RawFile& file, void* buffer, size_t count);
// Reads exactly count bytes; fewer is error 100.
void rawReadExact(RawFile& file, void* buffer, size_t count);
// Writes count bytes and returns how many the disk took: fewer is no error.
size_t rawWrite(RawFile& file, const void* buffer, size_t count);
// Copies the rest of from into to in blocks of count bytes through buffer;
// a write the disk takes only in part is error 101.
void rawCopy(RawFile& from, RawFile& to, char* buffer, size_t count);
void rawSeek(RawFile& file, FileOffset position);
// The length of the file, from the file system; the position is kept.
FileOffset rawSize(RawFile& file);
// Whether the open file is a character device (a console, NUL, a driver's).
bool rawIsDevice(RawFile& file);
// Brings a disk file to the disk (dosCommit); a standard handle is left
// as it is.
void rawCommit(RawFile& file);
void rawClose(RawFile& file);

// The file presence test: the name is not empty and the file opens for
// reading and writing and closes again. Any failure means absent, and is
// no fatal error: a missing transfer log ends a run quietly, and a record
// file is created only when this finds none. Here, beside the raw opens,
// since it opens as they do.
bool isFilePresent(const TextLine& name);
