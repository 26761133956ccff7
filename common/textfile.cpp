#include "textfile.h"

#include "../platform/bytes.h"
#include "fatal.h"
#include "filelock.h"

namespace {

// Checks an operation on an open file: one copy of what names it (the 8086
// image has little room to spare).
__attribute__((noinline)) void checkOn(const TextFile& file, FileOperation operation, uint16_t error) {
    checkIo(operation, error, file.name);
}

const char ctrlZ = 26;

// One copy for every open (the 8086 image has little room to spare).
__attribute__((noinline)) void startFile(TextFile& file, DosHandle handle, TextMode mode, const TextLine& name) {
    file.handle = handle;
    file.mode = mode;
    file.standardHandle = name.length == 0;
    file.name = file.standardHandle ? nullptr : &name;
    file.isDevice = false;
    file.locked = false;
    file.textEnded = false;
    file.start = 0;
    file.end = 0;
    file.flushed = 0;
    file.windowAt = 0;
    file.spanEnd = textNoSpan;
    file.tailEnd = 0;
}

// Starts writing on a handle just opened for name (standard output for the
// empty name).
void startWriting(TextFile& file, const TextLine& name, DosHandle handle) {
    startFile(file, handle, textWriting, name);
    checkOn(file, operationDevice, dosIsDevice(handle, &file.isDevice));
}

// Moves the file position to position from the start, and gives where it
// stands. One copy for every seek there (the 8086 image has little room).
__attribute__((noinline)) FileOffset seekTo(TextFile& file, FileOffset position) {
    FileOffset reached;
    checkOn(file, operationSeek, dosSeek(file.handle, static_cast<FileDistance>(position), dosFromStart, &reached));
    return reached;
}

void writeOut(TextFile& file, const char* chars, size_t count) {
    size_t done;
    checkOn(file, operationWrite, dosWrite(file.handle, chars, count, &done));
    if (done != count) {
        // The disk is full. What it took of this block goes again, so that
        // no line is left half written for the next writer to continue (in
        // a file of the program's own: standard output may be anywhere).
        if (done > 0 && !file.isDevice && !file.standardHandle) {
            seekTo(file, file.flushed);
            checkOn(file, operationTruncate, dosTruncate(file.handle));
        }
        fatalIoError(operationWrite, errorDiskWrite, file.name);
    }
    file.flushed += count;
}

// After an append whose cut at a Ctrl-Z the drive ignored: the old tail
// still stands past what was written, and a Ctrl-Z ends the text before it.
void endTextBeforeOldTail(TextFile& file) {
    FileOffset size;
    checkOn(file, operationSeek, dosSeek(file.handle, 0, dosFromEnd, &size));
    if (size <= file.flushed) return;
    seekTo(file, file.flushed);
    writeOut(file, &ctrlZ, 1);
}

// Writes what is pending, and where an append left the old tail standing,
// the Ctrl-Z that ends the text before it (once).
void finishWriting(TextFile& file) {
    textFlush(file);
    if (file.tailEnd > file.flushed) endTextBeforeOldTail(file);
    file.tailEnd = 0;
}

// A file not open for the use asked of it: 103, reported as the read or
// write it was asked for.
void requireMode(const TextFile& file, TextMode mode) {
    if (file.mode == mode) return;
    fatalIoError(mode == textReading ? operationRead : operationWrite, errorFileNotOpen, file.name);
}

// Cuts a disk file at the first Ctrl-Z among its last 128 bytes.
void cutAtCtrlZ(TextFile& file) {
    const FileDistance tailSize = 128;
    FileOffset size;
    checkOn(file, operationSeek, dosSeek(file.handle, 0, dosFromEnd, &size));
    FileOffset tailStart = size > static_cast<FileOffset>(tailSize) ? size - tailSize : 0;
    FileOffset position = seekTo(file, tailStart);
    char tail[tailSize];
    size_t got;
    checkOn(file, operationRead, dosRead(file.handle, tail, sizeof tail, &got));
    size_t mark = findByte(tail, got, ctrlZ);
    if (mark < got) {
        position = seekTo(file, tailStart + mark);
        checkOn(file, operationTruncate, dosTruncate(file.handle));
        file.tailEnd = size;
    } else {
        checkOn(file, operationSeek, dosSeek(file.handle, 0, dosFromEnd, &position));
    }
    file.flushed = position;
    // A last line cut off without its line end (a crash in the middle of an
    // append, a hand-edited file) is ended first, in the same write as what
    // follows it, so no new line continues it. A line before a Ctrl-Z is
    // continued: that is where the text ended.
    if (mark == got && got > 0 && tail[got - 1] != '\r' && tail[got - 1] != '\n') textWriteLineEnd(file);
}

// Starts appending on a handle just opened or created for name: a disk
// file is locked, then its end is found. A created file is no exception:
// another program may have appended to it between the create and the lock.
// Standard output is written where it stands.
void startAppending(TextFile& file, const TextLine& name, DosHandle handle) {
    startWriting(file, name, handle);
    if (file.isDevice || file.standardHandle) return;
    lockTake(handle, file.name);
    file.locked = true;
    cutAtCtrlZ(file);
}

// Creates a file under name only if there is none: false when there is.
bool createIfAbsent(const TextLine& name, DosHandle* handle) {
    uint16_t error = dosCreateNew(name.chars, name.length, handle);
    if (error == dosFileExists) return false;
    checkIo(operationCreate, error, &name);
    return true;
}

}  // namespace

void textSetClosed(TextFile& file) {
    file.mode = textClosed;
    file.name = nullptr;
}

void textOpenRead(TextFile& file, const TextLine& name) {
    DosHandle handle = dosStandardInput;
    if (name.length != 0) checkIo(operationOpen, dosOpen(name.chars, name.length, dosReadOnly, &handle), &name);
    startFile(file, handle, textReading, name);
}

bool textOpenReadIfPresent(TextFile& file, const TextLine& name) {
    DosHandle handle = dosStandardInput;
    if (name.length != 0) {
        uint16_t error = dosOpen(name.chars, name.length, dosReadOnly, &handle);
        if (error == dosFileNotFound) return false;
        checkIo(operationOpen, error, &name);
    }
    startFile(file, handle, textReading, name);
    return true;
}

FileOffset textReadPosition(const TextFile& file) { return file.windowAt + file.start; }

void textSeekRead(TextFile& file, FileOffset position) {
    requireMode(file, textReading);
    file.windowAt = seekTo(file, position);
    file.textEnded = false;
    file.spanEnd = textNoSpan;
    file.start = 0;
    file.end = 0;
}

void textReadSpan(TextFile& file, FileOffset position, FileOffset length) {
    textSeekRead(file, position);
    file.spanEnd = file.windowAt + length;
    file.textEnded = length == 0;
}

void textCreate(TextFile& file, const TextLine& name) {
    DosHandle handle = dosStandardOutput;
    if (name.length != 0) checkIo(operationCreate, dosCreate(name.chars, name.length, &handle), &name);
    startWriting(file, name, handle);
}

bool textCreateNew(TextFile& file, const TextLine& name) {
    DosHandle handle = dosStandardOutput;
    if (name.length != 0 && !createIfAbsent(name, &handle)) return false;
    startAppending(file, name, handle);
    return true;
}

bool textCreateIfAbsent(TextFile& file, const TextLine& name) {
    DosHandle handle;
    if (!createIfAbsent(name, &handle)) return false;
    startWriting(file, name, handle);
    return true;
}

void textOpenRewrite(TextFile& file, const TextLine& name) {
    DosHandle handle = dosStandardOutput;
    if (name.length != 0) checkIo(operationOpen, dosOpen(name.chars, name.length, dosReadWrite, &handle), &name);
    startWriting(file, name, handle);
}

void textEmpty(TextFile& file, const TextLine& name) {
    requireMode(file, textWriting);
    if (file.standardHandle) return;
    checkOn(file, operationTruncate, dosTruncate(file.handle));
    FileOffset size;
    checkOn(file, operationSeek, dosSeek(file.handle, 0, dosFromEnd, &size));
    // On the disk as empty before anything is written to it: DOS writes a
    // file's directory entry only at a close or a commit, and a power cut
    // until then would leave the old size over clusters already freed and
    // written again (a disk cache may write those first).
    if (size == 0) {
        checkOn(file, operationCommit, dosCommit(file.handle, name.chars, name.length));
        return;
    }
    // A drive that ignores the cut (DOSBox's disk-image drives) has the file
    // deleted and made anew, with the attributes it had: its create over an
    // existing file would empty it without freeing its clusters.
    checkOn(file, operationClose, dosClose(file.handle));
    const uint8_t attributes = dosKeptAttributes(name.chars, name.length);
    checkIo(operationDelete, dosDelete(name.chars, name.length), &name);
    checkIo(operationCreate, dosCreate(name.chars, name.length, &file.handle, attributes), &name);
}

void textAppend(TextFile& file, const TextLine& name) {
    DosHandle handle = dosStandardOutput;
    if (name.length != 0) checkIo(operationOpen, dosOpen(name.chars, name.length, dosReadWrite, &handle), &name);
    startAppending(file, name, handle);
}

void textClose(TextFile& file) {
    if (file.mode == textClosed) fatalIoError(operationClose, errorFileNotOpen, file.name);
    if (file.mode == textWriting) finishWriting(file);
    const TextLine* name = file.name;  // a closed file names none: its name may be gone
    textSetClosed(file);
    if (file.locked) {
        file.locked = false;
        lockGive(file.handle, name);
    }
    if (file.standardHandle) return;
    checkIo(operationClose, dosClose(file.handle), name);
}

bool textIsDevice(TextFile& file) {
    bool isDevice;
    checkOn(file, operationDevice, dosIsDevice(file.handle, &isDevice));
    return isDevice;
}

void textFill(TextFile& file) {
    requireMode(file, textReading);
    if (file.textEnded) return;
    if (file.start > 0) {
        moveBytes(file.buffer, file.buffer + file.start, file.end - file.start);
        file.windowAt += file.start;
        file.end -= file.start;
        file.start = 0;
    }
    if (file.end == textBufferSize) return;
    size_t room = textBufferSize - file.end;
    const FileOffset readAt = file.windowAt + file.end;
    const bool inSpan = file.spanEnd != textNoSpan;
    if (inSpan && file.spanEnd - readAt < room) room = static_cast<size_t>(file.spanEnd - readAt);
    size_t got;
    checkOn(file, operationRead, dosRead(file.handle, file.buffer + file.end, room, &got));
    if (inSpan) {
        if (got == 0 || readAt + got == file.spanEnd) file.textEnded = true;
        file.end += got;
        return;
    }
    size_t mark = findByte(file.buffer + file.end, got, ctrlZ);
    if (got == 0 || mark < got) file.textEnded = true;
    file.end += mark;
}

bool textAtEnd(TextFile& file) {
    if (file.start == file.end && !file.textEnded) textFill(file);
    return file.start == file.end;
}

void textReadLine(TextFile& file, TextLine& line) {
    lineClear(line);
    for (;;) {
        if (textAtEnd(file)) return;
        const char* chars = file.buffer + file.start;
        size_t count = file.end - file.start;
        size_t lineEnd = findLineEnd(chars, count);
        lineAppend(line, chars, lineEnd);
        if (lineEnd == count) {
            file.start = file.end;
            continue;
        }
        file.start += lineEnd + 1;
        if (chars[lineEnd] == '\r' && !textAtEnd(file) && file.buffer[file.start] == '\n') ++file.start;
        return;
    }
}

void textWrite(TextFile& file, const char* chars, size_t count) {
    requireMode(file, textWriting);
    if (count >= textDirectWriteSize) {
        textFlush(file);
        writeOut(file, chars, count);
        return;
    }
    while (count > 0) {
        size_t room = textBufferSize - file.end;
        size_t take = count < room ? count : room;
        moveBytes(file.buffer + file.end, chars, take);
        file.end += take;
        chars += take;
        count -= take;
        if (file.end == textBufferSize) textFlush(file);
    }
    if (file.isDevice) textFlush(file);
}

void textWriteLineEnd(TextFile& file) { textWrite(file, "\r\n", 2); }

char* textSpace(TextFile& file, size_t* room) {
    requireMode(file, textWriting);
    if (textBufferSize - file.end < 2) textFlush(file);
    *room = textBufferSize - file.end;
    return file.buffer + file.end;
}

void textFilled(TextFile& file, size_t count) {
    file.end += count;
    if (file.isDevice) textFlush(file);
}

void textWriteLine(TextFile& file, const TextLine& line) {
    textWrite(file, line.chars, line.length);
    textWriteLineEnd(file);
}

void textFlush(TextFile& file) {
    size_t pending = file.end;
    file.end = 0;
    if (pending > 0) writeOut(file, file.buffer, pending);
}

FileOffset textWritten(const TextFile& file) { return file.flushed + file.end; }

void textCommit(TextFile& file) {
    requireMode(file, textWriting);
    finishWriting(file);
    if (file.standardHandle || file.isDevice) return;
    checkOn(file, operationCommit, dosCommit(file.handle, file.name->chars, file.name->length));
}

void textReadFromStart(TextFile& file, FileOffset length) {
    requireMode(file, textWriting);
    textFlush(file);
    file.mode = textReading;
    textReadSpan(file, 0, length);
}

void textDelete(const TextLine& name) { checkIo(operationDelete, dosDelete(name.chars, name.length), &name); }

