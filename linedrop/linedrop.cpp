// linedrop FILE TEXT: rewrites a text file without the lines that contain
// TEXT, through the temporary file KRV_COOL.TMP in the current directory.
//
// Lines are kept whole and searched whole, however long; memory stays one
// buffer per file. The text of FILE ends at its first Ctrl-Z, and what
// follows that is not carried over. A line ends at CR LF, a CR or an LF
// (a file saved on a Unix host); every kept line is written back with
// CR LF. A kept line exists in full, in FILE or in KRV_COOL.TMP, after any
// single failure: each file is completed and closed before the other one is
// emptied or deleted; and the next run never empties a KRV_COOL.TMP that
// holds the only complete copy. FILE's lock (common/filelock.h), held
// through a handle of its own from before the first read until KRV_COOL.TMP
// is gone, keeps out the other programs that lock it: the nodes appending
// to a record file and another linedrop on the same file.
#include "../common/arguments.h"
#include "../common/bytes.h"
#include "../common/fatal.h"
#include "../common/filelock.h"
#include "../common/textfile.h"

namespace {

const uint8_t exitUsage = 1;
const char temporaryFileName[] = "KRV_COOL.TMP";

struct DropRun {
    TextLine targetName;
    TextLine temporaryName;
    TextLine dropText;
    FileLock targetLock;
    TextFile target;
    TextFile temporary;
};

DropRun run;  // two file buffers: too large for a DOS program's stack

size_t findDropText(const char* chars, size_t count) {
    return findBytes(chars, count, run.dropText.chars, run.dropText.length);
}

// Writes the whole lines in target.buffer[from, to) to the temporary file,
// each line end (a lone CR or LF) as CR LF, and an unended last line with
// one.
void writeKeptLines(size_t from, size_t to) {
    if (from == to) return;
    const char* chars = run.target.buffer;
    size_t position = from;
    for (;;) {
        size_t lone = position + findLoneLineEnd(chars + position, to - position);
        if (lone == to) break;
        textWrite(run.temporary, chars + position, lone - position);
        textWriteLineEnd(run.temporary);
        position = lone + 1;
    }
    textWrite(run.temporary, chars + position, to - position);
    if (chars[to - 1] != '\r' && chars[to - 1] != '\n') textWriteLineEnd(run.temporary);
}

// Where the line holding chars[at] starts, when a line starts at from:
// after the last CR or LF before at.
size_t lineStartBefore(const char* chars, size_t from, size_t at) {
    size_t lastEnd = findLastLineEnd(chars + from, at - from);
    return lastEnd == at - from ? from : from + lastEnd + 1;
}

// Filters the whole lines in target.buffer[from, to): the drop text is
// looked for across all of them at once, and lines are told apart only
// around the places where it stands.
void filterLines(size_t from, size_t to) {
    const char* chars = run.target.buffer;
    size_t position = from;
    while (position < to) {
        size_t match = position + findDropText(chars + position, to - position);
        if (match == to) {
            writeKeptLines(position, to);
            return;
        }
        writeKeptLines(position, lineStartBefore(chars, position, match));
        position = match + findLineEnd(chars + match, to - match);
        if (position < to && chars[position++] == '\r' && position < to && chars[position] == '\n') ++position;
    }
}

// The end of the whole lines at the front of the unread text: after the
// last CR or LF, or the end of the text.
size_t wholeLinesEnd() {
    const TextFile& in = run.target;
    return in.textEnded ? in.end : lineStartBefore(in.buffer, in.start, in.end);
}

// Skips the LF of a line end whose CR was the last byte of the buffer.
void skipLineFeed() {
    if (!textAtEnd(run.target) && run.target.buffer[run.target.start] == '\n') ++run.target.start;
}

// A line that fills the whole buffer: it is written out as it streams by
// and taken back from the temporary file if the drop text turns up later.
void filterLongLine() {
    TextFile& in = run.target;
    const uint64_t lineStart = textWritten(run.temporary);
    const size_t overlap = run.dropText.length - 1;  // a match may straddle two fills
    bool dropped = false;
    for (;;) {
        const char* chars = in.buffer + in.start;
        size_t count = in.end - in.start;
        size_t lineEnd = findLineEnd(chars, count);
        bool lineEnds = lineEnd < count || in.textEnded;
        size_t searched = lineEnds ? lineEnd : count;
        if (!dropped && findDropText(chars, searched) < searched) {
            dropped = true;
            textCutBack(run.temporary, lineStart);
        }
        if (lineEnds) {
            if (!dropped) {
                textWrite(run.temporary, chars, lineEnd);
                textWriteLineEnd(run.temporary);
            }
            in.start += lineEnd < count ? lineEnd + 1 : count;
            if (lineEnd < count && chars[lineEnd] == '\r') skipLineFeed();
            return;
        }
        size_t passed = count > overlap ? count - overlap : 0;
        if (!dropped) textWrite(run.temporary, chars, passed);
        in.start += passed;
        textFill(in);
    }
}

void filterPass() {
    TextFile& in = run.target;
    while (!textAtEnd(in)) {
        size_t linesEnd = wholeLinesEnd();
        if (linesEnd > in.start) {
            filterLines(in.start, linesEnd);
            in.start = linesEnd;
            if (in.buffer[linesEnd - 1] == '\r') skipLineFeed();
        } else if (in.start == 0 && in.end == textBufferSize) {
            filterLongLine();
        } else {
            textFill(in);
        }
    }
}

void copyBackPass() {
    TextFile& from = run.temporary;
    while (!textAtEnd(from)) {
        textWrite(run.target, from.buffer + from.start, from.end - from.start);
        from.start = from.end;
    }
}

// Whether the target's text is the first part of the temporary file's
// bytes, and shorter.
bool targetStartsTemporary() {
    TextFile& target = run.target;
    TextFile& temporary = run.temporary;
    for (;;) {
        bool targetEnded = textAtEnd(target);
        if (textAtEnd(temporary)) return false;
        if (targetEnded) return true;
        size_t targetCount = target.end - target.start;
        size_t temporaryCount = temporary.end - temporary.start;
        size_t count = targetCount < temporaryCount ? targetCount : temporaryCount;
        if (!sameBytes(target.buffer + target.start, temporary.buffer + temporary.start, count)) return false;
        target.start += count;
        temporary.start += count;
    }
}

// A KRV_COOL.TMP left by a run cut off after it emptied the target holds
// the only complete copy of the kept lines, and the target holds a first
// part of it (nothing at all after a power cut). Such a file is never
// emptied: the run stops with error 80 (file exists), both files as they
// are, and the sysop copies KRV_COOL.TMP over the target. This holds on
// every DOS, also where the read-only mark set during the copy back does
// not stick (DOSBox's host directories). Any other leftover, from a run cut
// off before it emptied its target, holds part of what the target still
// holds, and is emptied and used again.
void refuseToEmptyTheOnlyCopy() {
    if (!textOpenReadBytesIfPresent(run.temporary, run.temporaryName)) return;
    bool onlyCopy = targetStartsTemporary();
    textClose(run.temporary);
    if (onlyCopy) fatalIoError(operationCreate, dosFileExists);
    textRewind(run.target);
}

void refuseWithUsage() {
    TextFile& out = run.temporary;  // not in use yet; too large for the stack
    TextLine noName;
    lineClear(noName);
    textCreate(out, noName);
    TextLine usage;
    lineSetText(usage, "Usage: LINEDROP file text");
    textWriteLine(out, usage);
    stopProgram(exitUsage);
}

}  // namespace

void programMain() {
    if (argumentCount() < 2) refuseWithUsage();
    argumentAt(1, run.targetName);
    argumentAt(2, run.dropText);
    lineSetText(run.temporaryName, temporaryFileName);

    textOpenRead(run.target, run.targetName);
    // A device is no file to rewrite: DOSBox's NUL reads zeros without end.
    if (textIsDevice(run.target)) fatalIoError(operationDevice, dosAccessDenied);
    // Creating the temporary file would empty a target of that name unread.
    if (dosSameFile(run.targetName.chars, run.targetName.length, run.temporaryName.chars,
                    run.temporaryName.length)) {
        fatalIoError(operationCreate, dosAccessDenied);
    }
    lockFile(run.targetLock, run.targetName);
    refuseToEmptyTheOnlyCopy();
    textCreate(run.temporary, run.temporaryName);
    filterPass();

    textClose(run.temporary);
    textClose(run.target);
    textOpenRewrite(run.target, run.targetName);  // a read-only target stops here
    // From here until the copy back is complete, KRV_COOL.TMP holds the
    // only complete copy of the kept lines: read-only, it stops the next
    // run's create where DOS keeps the attribute, whatever the target holds.
    textSetReadOnly(run.temporaryName, true);
    textEmpty(run.target, run.targetName);
    textOpenReadBytes(run.temporary, run.temporaryName);  // it holds only the kept text
    copyBackPass();

    textClose(run.target);
    textClose(run.temporary);
    textSetReadOnly(run.temporaryName, false);
    textDelete(run.temporaryName);
    unlockFile(run.targetLock);
    stopProgram(0);
}
