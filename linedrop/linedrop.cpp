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
#include "../common/fatal.h"
#include "../common/filelock.h"
#include "../common/textfile.h"
#include "../platform/bytes.h"
#include "../platform/dosservices.h"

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

// Writes the whole lines in chars[0, count) to the temporary file, each
// line end (a lone CR or LF) as CR LF, and an unended last line with one.
void writeKeptLines(const char* chars, size_t count) {
    if (count == 0) return;
    const bool unended = chars[count - 1] != '\r' && chars[count - 1] != '\n';
    for (;;) {
        size_t lone = findLoneLineEnd(chars, count);
        if (lone == count) break;
        textWrite(run.temporary, chars, lone);
        textWriteLineEnd(run.temporary);
        chars += lone + 1;
        count -= lone + 1;
    }
    textWrite(run.temporary, chars, count);
    if (unended) textWriteLineEnd(run.temporary);
}

// Where the line holding chars[at] starts, when a line starts at chars[0]:
// after the last CR or LF before at.
size_t lineStartBefore(const char* chars, size_t at) {
    size_t lastEnd = findLastLineEnd(chars, at);
    return lastEnd == at ? 0 : lastEnd + 1;
}

// Filters the whole lines in chars[0, count): the drop text is looked for
// across all of them at once, and lines are told apart only around the
// places where it stands.
void filterLines(const char* chars, size_t count) {
    size_t position = 0;
    while (position < count) {
        size_t match = position + findDropText(chars + position, count - position);
        if (match == count) {
            writeKeptLines(chars + position, count - position);
            return;
        }
        writeKeptLines(chars + position, lineStartBefore(chars + position, match - position));
        position = match + findLineEnd(chars + match, count - match);
        if (position < count && chars[position++] == '\r' && position < count && chars[position] == '\n') ++position;
    }
}

// Skips the LF of a line end whose CR was the last byte of the window.
void skipLineFeed() {
    if (!textAtEnd(run.target) && textUnread(run.target)[0] == '\n') textConsume(run.target, 1);
}

// Passes over a line that fills the whole buffer, up to and past its line
// end, writing it to the temporary file with CR LF when write is set.
// Without write, tells whether the drop text stands in it.
bool passLongLine(bool write) {
    TextFile& in = run.target;
    const size_t overlap = run.dropText.length - 1;  // a match may straddle two fills
    bool holdsDropText = false;
    for (;;) {
        const char* chars = textUnread(in);
        size_t count = textUnreadCount(in);
        size_t lineEnd = findLineEnd(chars, count);
        bool lineEnds = lineEnd < count || textWindowEndsText(in);
        size_t searched = lineEnds ? lineEnd : count;
        if (!write && !holdsDropText) holdsDropText = findDropText(chars, searched) < searched;
        if (lineEnds) {
            if (write) {
                textWrite(run.temporary, chars, lineEnd);
                textWriteLineEnd(run.temporary);
            }
            textConsume(in, lineEnd < count ? lineEnd + 1 : count);
            if (lineEnd < count && chars[lineEnd] == '\r') skipLineFeed();
            return holdsDropText;
        }
        size_t passed = count > overlap ? count - overlap : 0;
        if (write) textWrite(run.temporary, chars, passed);
        textConsume(in, passed);
        textFill(in);
    }
}

// A line too long for the buffer is read through once to learn whether it
// is dropped, and a kept one once more to copy it. Nothing written to the
// temporary file is ever taken back: DOSBox's disk-image drives do not cut
// a file short, and would leave what was taken back in it.
void filterLongLine() {
    const uint64_t lineStart = textReadPosition(run.target);
    if (passLongLine(false)) return;
    textSeekRead(run.target, lineStart);
    passLongLine(true);
}

// The whole lines at the front of the window (up to its last CR or LF, or
// all of it at the end of the text) are filtered at once; what follows
// them waits for the next fill.
void filterPass() {
    TextFile& in = run.target;
    while (!textAtEnd(in)) {
        const char* chars = textUnread(in);
        size_t count = textUnreadCount(in);
        size_t wholeLines = textWindowEndsText(in) ? count : lineStartBefore(chars, count);
        if (wholeLines > 0) {
            filterLines(chars, wholeLines);
            textConsume(in, wholeLines);
            if (chars[wholeLines - 1] == '\r') skipLineFeed();
        } else if (count == textBufferSize) {
            filterLongLine();
        } else {
            textFill(in);
        }
    }
}

void copyBackPass() {
    TextFile& from = run.temporary;
    while (!textAtEnd(from)) {
        size_t count = textUnreadCount(from);
        textWrite(run.target, textUnread(from), count);
        textConsume(from, count);
    }
}

// Whether the target's text is the first part of the temporary file's
// bytes, and shorter.
bool targetStartsTemporary() {
    for (;;) {
        bool targetEnded = textAtEnd(run.target);
        if (textAtEnd(run.temporary)) return false;
        if (targetEnded) return true;
        size_t targetCount = textUnreadCount(run.target);
        size_t temporaryCount = textUnreadCount(run.temporary);
        size_t count = targetCount < temporaryCount ? targetCount : temporaryCount;
        if (!sameBytes(textUnread(run.target), textUnread(run.temporary), count)) return false;
        textConsume(run.target, count);
        textConsume(run.temporary, count);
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
    if (!textOpenReadWholeIfPresent(run.temporary, run.temporaryName)) return;
    bool onlyCopy = targetStartsTemporary();
    textClose(run.temporary);
    if (onlyCopy) fatalIoError(operationCreate, dosFileExists);
    textSeekRead(run.target, 0);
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
    lockTakeFile(run.targetLock, run.targetName);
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
    textOpenReadWhole(run.temporary, run.temporaryName);  // it holds only the kept text
    copyBackPass();

    textClose(run.target);
    textClose(run.temporary);
    textSetReadOnly(run.temporaryName, false);
    textDelete(run.temporaryName);
    lockGiveFile(run.targetLock);
    stopProgram(0);
}
