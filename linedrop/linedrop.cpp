// linedrop FILE TEXT: rewrites a text file without the lines that contain
// TEXT, through the temporary file KRV_COOL.TMP in the current directory
// (written as KRV_hhhh.TMP first, see below).
//
// Lines are kept whole and searched whole, however long; memory stays one
// buffer per file. The text of FILE ends at its first Ctrl-Z, and what
// follows that is not carried over. A line ends at CR LF, a CR or an LF
// (a file saved on a Unix host); every kept line is written back with
// CR LF. A kept line exists in full, in FILE or in KRV_COOL.TMP, after any
// single failure: each file is completed and closed before the other one is
// emptied or deleted; and the next run, on any file, never destroys a
// KRV_COOL.TMP that holds the only complete copy (see its trailer below).
// FILE's lock (common/filelock.h), held through a handle of its own from
// before the first read until KRV_COOL.TMP is gone, keeps out the other
// programs that lock it: the nodes appending to a record file and another
// linedrop on the same file.
#include "../common/arguments.h"
#include "../common/fatal.h"
#include "../common/filelock.h"
#include "../common/rawfile.h"
#include "../common/textfile.h"
#include "../platform/bytes.h"
#include "../platform/dosservices.h"

namespace {

const uint8_t exitUsage = 1;
const char temporaryFileName[] = "KRV_COOL.TMP";

struct DropRun {
    TextLine targetName;
    TextLine temporaryName;
    TextLine stagingName;     // what KRV_COOL.TMP is written as
    TextLine dropText;
    FileLock targetLock;
    TextLine leftoverOwner;   // the file a KRV_COOL.TMP left before belongs to
    uint64_t keptSize;        // the kept lines this run wrote to KRV_COOL.TMP
    uint64_t temporarySize;   // and with the trailer's Ctrl-Z and name
};

// The two files, each with its buffer: too large for a DOS program's stack.
struct DropFiles {
    TextFile target;
    TextFile temporary;
};

DropRun run;
PLATFORM_UNCLEARED DropFiles files;

size_t findDropText(const char* chars, size_t count) {
    return findBytes(chars, count, run.dropText.chars, run.dropText.length);
}

// The lines of the block being filtered are told apart, and the kept ones
// copied, through one LineCopy (platform/bytes.h): where its next CR and
// LF stand is found once for the whole block.
void startLines(LineCopy& lines, const char* chars, size_t count) {
    lines.chars = chars;
    lines.count = count;
    lines.cr = findByte(chars, count, '\r');
    lines.lf = findByte(chars, count, '\n');
}

// The first line end in [from, bound) that is not CR LF, or bound; from is
// a line's start, so an LF there is one alone. The next CR and LF, known
// already, spare most scans: there is no line end before them.
size_t nextLoneEnd(LineCopy& lines, size_t from, size_t bound) {
    findLineEndFrom(lines, from);  // brings the next CR and LF to from
    size_t cr = lines.cr;
    size_t loneCr = cr >= bound ? bound : cr + findLoneCr(lines.chars + cr, bound - cr);
    size_t lf = lines.lf;
    if (lf >= loneCr) return loneCr;
    if (lf == from || lines.chars[lf - 1] != '\r') return lf;
    size_t after = lf + 1;
    return after + findLoneLf(lines.chars + after, loneCr - after);
}

// Writes the lines from lines.at that end before end (with the block's
// last line when end is its count) to the temporary file, each line end as
// CR LF, through the copy that makes them so; lines.at is then the start
// of the line that goes on to end or past it.
void convertKeptLines(LineCopy& lines, size_t end) {
    lines.end = end;
    while (lines.at < end) {
        lines.to = textSpace(files.temporary, &lines.room);
        size_t room = lines.room;
        copyWithCrLf(lines);
        textFilled(files.temporary, room - lines.room);
        if (lines.room >= 2) return;  // not stopped by the room
    }
}

// Writes the whole lines in [start, end) of the block to the temporary
// file, each line end as CR LF, and an unended last line with one: in a
// block whose line ends have all been CR LF so far (crLfSoFar), up to the
// first that is not as they stand, and from there (or from start) through
// the copy.
void writeKeptLines(LineCopy& lines, size_t start, size_t end, bool crLfSoFar) {
    if (start == end) return;
    const bool unended = lines.chars[end - 1] != '\r' && lines.chars[end - 1] != '\n';
    lines.at = start;
    if (crLfSoFar) {
        lines.at = nextLoneEnd(lines, start, end);
        textWrite(files.temporary, lines.chars + start, lines.at - start);
    }
    convertKeptLines(lines, end);
    if (unended) textWriteLineEnd(files.temporary);
}

// Where the whole lines of the block (startLines) end: after its last CR
// or LF, or at 0 when it holds none. The search goes back only for the
// kinds of line end the block holds at all (a file of lone CRs has no LF
// to look for).
size_t wholeLinesEnd(const LineCopy& lines) {
    const size_t count = lines.count;
    if (lines.cr == count && lines.lf == count) return 0;
    size_t last = lines.lf == count   ? findLastByte(lines.chars, count, '\r')
                  : lines.cr == count ? findLastByte(lines.chars, count, '\n')
                                      : findLastLineEnd(lines.chars, count);
    return last + 1;
}

// Filters the whole lines in the first count bytes of the block: the drop
// text is looked for across all of them at once, and lines are told apart
// only around the places where it stands. While every line end is CR LF
// (most lists), the kept lines before a match go out as they stand, the
// matched line's start found on the way; after the first that is not,
// through the copy that makes every line end CR LF, which stops there.
void filterLines(LineCopy& lines, size_t count) {
    const char* chars = lines.chars;
    size_t position = 0;
    bool crLfOnly = true;
    bool inARun = false;  // the last line dropped followed another dropped one
    while (position < count) {
        size_t match = position + findDropText(chars + position, count - position);
        if (match == count) {
            writeKeptLines(lines, position, count, crLfOnly);
            return;
        }
        // In a run of dropped lines the match is likely on the next line:
        // its line end, found forward, shows that and is where it ends.
        size_t lineEnd = inARun ? findLineEndFrom(lines, position) : match;
        if (!inARun || lineEnd < match) {
            size_t lineStart = crLfOnly ? findCrLfLineStart(lines, position, match) : notAllCrLf;
            if (lineStart != notAllCrLf) {
                if (lineStart > position) textWrite(files.temporary, chars + position, lineStart - position);
            } else {
                crLfOnly = false;
                lines.at = position;
                convertKeptLines(lines, match);
                lineStart = lines.at;
            }
            inARun = lineStart == position;
            lineEnd = findLineEndFrom(lines, match);
        }
        position = lineEnd;
        if (position < count && chars[position++] == '\r' && position < count && chars[position] == '\n') ++position;
    }
}

// Skips the LF of a line end whose CR was the last byte of the window.
void skipLineFeed() {
    if (!textAtEnd(files.target) && textUnread(files.target)[0] == '\n') textConsume(files.target, 1);
}

// Reads through a line that fills the whole buffer (the window holds no
// line end), up to and past its line end: whether the drop text stands in
// it. *lineEndAt: where its line end, or the end of the text, stands.
bool passLongLine(uint64_t* lineEndAt) {
    TextFile& in = files.target;
    const size_t overlap = run.dropText.length - 1;  // a match may straddle two fills
    bool holdsDropText = findDropText(textUnread(in), textBufferSize) < textBufferSize;
    for (;;) {
        size_t count = textUnreadCount(in);
        textConsume(in, count > overlap ? count - overlap : 0);
        textFill(in);
        const char* chars = textUnread(in);
        count = textUnreadCount(in);
        size_t lineEnd = findLineEnd(chars, count);
        bool lineEnds = lineEnd < count || textWindowEndsText(in);
        size_t searched = lineEnds ? lineEnd : count;
        if (!holdsDropText) holdsDropText = findDropText(chars, searched) < searched;
        if (lineEnds) {
            *lineEndAt = textReadPosition(in) + lineEnd;
            textConsume(in, lineEnd < count ? lineEnd + 1 : count);
            if (lineEnd < count && chars[lineEnd] == '\r') skipLineFeed();
            return holdsDropText;
        }
    }
}

// Writes the text of from's window, and of every fill after it, to to.
void copyThrough(TextFile& from, TextFile& to) {
    while (!textAtEnd(from)) {
        size_t count = textUnreadCount(from);
        textWrite(to, textUnread(from), count);
        textConsume(from, count);
    }
}

// A line too long for the buffer is read through once to learn whether it
// is dropped, and a kept one once more, as a span of known length, to copy
// it. Nothing written to the temporary file is ever taken back: DOSBox's
// disk-image drives do not cut a file short, and would leave what was
// taken back in it.
void filterLongLine() {
    const uint64_t lineStart = textReadPosition(files.target);
    uint64_t lineEndAt;
    if (passLongLine(&lineEndAt)) return;
    const uint64_t nextLine = textReadPosition(files.target);
    textReadSpan(files.target, lineStart, lineEndAt - lineStart);
    copyThrough(files.target, files.temporary);
    textWriteLineEnd(files.temporary);
    textSeekRead(files.target, nextLine);
}

// The whole lines at the front of the window (up to its last CR or LF, or
// all of it at the end of the text) are filtered at once; what follows
// them waits for the next fill.
void filterPass() {
    TextFile& in = files.target;
    while (!textAtEnd(in)) {
        const char* chars = textUnread(in);
        size_t count = textUnreadCount(in);
        LineCopy lines;
        startLines(lines, chars, count);
        size_t wholeLines = textWindowEndsText(in) ? count : wholeLinesEnd(lines);
        if (wholeLines > 0) {
            filterLines(lines, wholeLines);
            textConsume(in, wholeLines);
            if (chars[wholeLines - 1] == '\r') skipLineFeed();
        } else if (count == textBufferSize) {
            filterLongLine();
        } else {
            textFill(in);
        }
    }
}

// KRV_COOL.TMP holds the kept lines, each ended by CR LF, then a Ctrl-Z
// and the target's name as the command line gave it, written when the
// filter pass is complete; then CR LF, written and closed before the
// target is emptied. Up to the CR LF it is written as KRV_hhhh.TMP (hhhh
// from the target's name, see makeStagingName) and renamed. What follows
// the Ctrl-Z is no text: the copy back, TYPE and COPY stop at it. So a
// KRV_COOL.TMP a cut-off run left says what it is, on every file system,
// with no attribute:
//   - no Ctrl-Z: a filter pass cut off, its target whole;
//   - a name without CR LF: a complete filter pass, its target whole;
//   - a name and CR LF: from the copy back of that target, which may hold
//     only a first part of the kept lines: the only complete copy.
// A run makes KRV_COOL.TMP only where there is none, by a rename that
// fails where one exists. Two runs in one directory at once: one that
// finds KRV_COOL.TMP the other's when it commits stops before it empties
// its target.
const char ctrlZ = 26;
const size_t trailerRoom = 1 + textLineLimit + 2;

enum TrailerKind : uint8_t { noTrailer, uncommittedTrailer, committedTrailer };

// KRV_COOL.TMP's trailer, if there is such a file: its kind, with the name
// in it in run.leftoverOwner, and the file's size.
struct Trailer {
    bool present;
    TrailerKind kind;
    uint64_t fileSize;
};

Trailer readTrailer() {
    Trailer trailer = {false, noTrailer, 0};
    RawFile file;
    if (!rawOpenToReadIfPresent(file, run.temporaryName)) return trailer;
    trailer.present = true;
    trailer.fileSize = rawSize(file);
    uint64_t tailStart = trailer.fileSize > trailerRoom ? trailer.fileSize - trailerRoom : 0;
    rawSeek(file, tailStart);
    char tail[trailerRoom];
    size_t count = static_cast<size_t>(trailer.fileSize - tailStart);
    rawReadExact(file, tail, count);
    rawClose(file);
    size_t mark = findLastByte(tail, count, ctrlZ);
    if (mark == count) return trailer;
    bool committed = count - mark >= 3 && tail[count - 2] == '\r' && tail[count - 1] == '\n';
    lineClear(run.leftoverOwner);
    lineAppend(run.leftoverOwner, tail + mark + 1, count - mark - 1 - (committed ? 2 : 0));
    trailer.kind = committed ? committedTrailer : uncommittedTrailer;
    return trailer;
}

enum LeftoverKind : uint8_t { noLeftover, leftoverUncommitted, leftoverOfAnotherFile, leftoverOfTarget };

// What KRV_COOL.TMP, if there is one, is.
LeftoverKind inspectLeftover() {
    Trailer trailer = readTrailer();
    if (!trailer.present) return noLeftover;
    if (trailer.kind != committedTrailer) return leftoverUncommitted;
    bool ours = dosSameFile(run.leftoverOwner.chars, run.leftoverOwner.length, run.targetName.chars,
                            run.targetName.length);
    return ours ? leftoverOfTarget : leftoverOfAnotherFile;
}

// Writes a line on standard output through the temporary file's record,
// which is closed then (too large for the stack).
void say(const char* text, const TextLine* more) {
    TextLine noName;
    lineClear(noName);
    textCreate(files.temporary, noName);
    TextLine line;
    lineSetText(line, text);
    if (more != nullptr) lineAppendLine(line, *more);
    textWriteLine(files.temporary, line);
}

// Stops with error 80 (file exists), every file as it is, saying whose
// kept lines a KRV_COOL.TMP holds when it names the file.
[[noreturn]] void refuseTheLeftover(bool namesItsFile) {
    if (namesItsFile) say("KRV_COOL.TMP holds the kept lines of ", &run.leftoverOwner);
    fatalIoError(operationCreate, dosFileExists);
}

enum Agreement : uint8_t { sameText, firstPartOfTheKeptLines, otherText };

// How the target's text stands to the kept lines in KRV_COOL.TMP.
Agreement compareTargetWithKeptLines() {
    for (;;) {
        bool targetEnded = textAtEnd(files.target);
        bool keptEnded = textAtEnd(files.temporary);
        if (targetEnded) return keptEnded ? sameText : firstPartOfTheKeptLines;
        if (keptEnded) return otherText;
        size_t targetCount = textUnreadCount(files.target);
        size_t keptCount = textUnreadCount(files.temporary);
        size_t count = targetCount < keptCount ? targetCount : keptCount;
        if (!sameBytes(textUnread(files.target), textUnread(files.temporary), count)) return otherText;
        textConsume(files.target, count);
        textConsume(files.temporary, count);
    }
}

// Empties the target, open for rewriting, and copies the kept lines back
// from KRV_COOL.TMP, open on files.temporary (then read through the handle
// that wrote it) or not.
void emptyAndCopyBack(bool temporaryOpen) {
    textEmpty(files.target, run.targetName);
    if (temporaryOpen) {
        textReadFromStart(files.temporary, run.keptSize);
    } else {
        textOpenRead(files.temporary, run.temporaryName);
    }
    copyThrough(files.temporary, files.target);
    textClose(files.target);
    textClose(files.temporary);
}

// Deletes a file where there is one. KRV_COOL.TMP already gone after the
// copy back is no failure: another run in this directory may have taken
// it for a leftover a moment before it was committed.
void deleteIfPresent(const TextLine& name) {
    uint16_t error = dosDelete(name.chars, name.length);
    checkIo(operationDelete, error == dosFileNotFound ? 0 : error);
}

// Leaves no KRV_COOL.TMP in the way, or stops. One that may be another
// file's only copy stops the run with error 80 and changes nothing. One
// from a filter pass stands for nothing and goes. One from this target's
// copy back is finished first, as the cut-off run would have done, when
// the target is what it left: the kept lines, or a first part of them
// (nothing, after a power cut). A target changed since (a line appended
// after the cut) stops the run.
void settleLeftover() {
    switch (inspectLeftover()) {
        case noLeftover: return;
        case leftoverUncommitted: textDelete(run.temporaryName); return;
        case leftoverOfAnotherFile: refuseTheLeftover(true);
        case leftoverOfTarget: break;
    }
    textOpenRead(files.temporary, run.temporaryName);
    Agreement agreement = compareTargetWithKeptLines();
    textClose(files.temporary);
    if (agreement == otherText) refuseTheLeftover(true);
    textClose(files.target);
    if (agreement == firstPartOfTheKeptLines) {
        textOpenRewrite(files.target, run.targetName);  // a read-only target stops here
        emptyAndCopyBack(false);
    }
    deleteIfPresent(run.temporaryName);
    textOpenRead(files.target, run.targetName);
}

// KRV_hhhh.TMP, hhhh four hex digits from the target's name: two runs at
// once on different files write different files. The name alone is not
// enough to keep them apart, as DOSBox makes a file "only if none exists"
// by asking first and creating after: two DOSBox instances creating one
// name in the same instant would both write the one host file.
void makeStagingName() {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < run.targetName.length; ++i) {
        char c = run.targetName.chars[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    }
    const char digits[] = "0123456789ABCDEF";
    char name[] = "KRV_hhhh.TMP";
    for (int i = 0; i < 4; ++i) name[4 + i] = digits[(hash >> (28 - 4 * i)) & 15];
    lineSetText(run.stagingName, name);
}

// A KRV_hhhh.TMP stands for nothing (it never holds the CR LF that lets a
// target be emptied): one an earlier run left goes, and the kept lines are
// written to a new one, deleted by every end of the program but the rename.
void startStaging() {
    deleteIfPresent(run.stagingName);
    if (!textCreateIfAbsent(files.temporary, run.stagingName)) refuseTheLeftover(false);
    dosMarkIncomplete(run.stagingName.chars, run.stagingName.length, files.temporary.handle);
}

// Ends the kept lines with their Ctrl-Z and the target's name.
void writeTrailer() {
    run.keptSize = textWritten(files.temporary);
    textWrite(files.temporary, &ctrlZ, 1);
    textWrite(files.temporary, run.targetName.chars, run.targetName.length);
    run.temporarySize = textWritten(files.temporary);
}

// Renames KRV_hhhh.TMP to KRV_COOL.TMP and writes the CR LF after the
// name: from here on the target may be emptied. A KRV_COOL.TMP already
// there stops the run, and so does one that is not this run's when the
// CR LF is due (another run in this directory renamed its own over it in
// the same instant, or took this one for a leftover): the target stays as
// it is. The handle opened here was opened after the rename, so when the
// name holds this run's trailer after it, the handle is on this run's file,
// whatever another run does to the name afterwards: the CR LF and the copy
// back go through it.
void commitTemporary() {
    textFlush(files.temporary);  // a full disk here still deletes it
    dosMarkComplete();
    textClose(files.temporary);
    uint16_t error = dosRename(run.stagingName.chars, run.stagingName.length, run.temporaryName.chars,
                               run.temporaryName.length);
    if (error == dosAccessDenied) {
        Trailer there = readTrailer();
        if (there.present) {
            textDelete(run.stagingName);
            refuseTheLeftover(there.kind == committedTrailer);
        }
    }
    checkIo(operationRename, error);
    textOpenToExtend(files.temporary, run.temporaryName);
    Trailer trailer = readTrailer();
    bool ours = trailer.present && trailer.kind == uncommittedTrailer && trailer.fileSize == run.temporarySize &&
                run.leftoverOwner.length == run.targetName.length &&
                sameBytes(run.leftoverOwner.chars, run.targetName.chars, run.targetName.length);
    if (!ours) refuseTheLeftover(false);
    textWriteLineEnd(files.temporary);
    textCommit(files.temporary);
}

void refuseWithUsage() {
    say("Usage: LINEDROP file text", nullptr);
    stopProgram(exitUsage);
}

}  // namespace

void programMain() {
    textSetClosed(files.target);
    textSetClosed(files.temporary);
    if (argumentCount() < 2) refuseWithUsage();
    argumentAt(1, run.targetName);
    argumentAt(2, run.dropText);
    lineSetText(run.temporaryName, temporaryFileName);
    makeStagingName();

    textOpenRead(files.target, run.targetName);
    // A device is no file to rewrite: DOSBox's NUL reads zeros without end.
    if (textIsDevice(files.target)) fatalIoError(operationDevice, dosAccessDenied);
    // A target of either name would be taken for a leftover and deleted unread.
    if (dosSameFile(run.targetName.chars, run.targetName.length, run.temporaryName.chars,
                    run.temporaryName.length) ||
        dosSameFile(run.targetName.chars, run.targetName.length, run.stagingName.chars, run.stagingName.length)) {
        fatalIoError(operationCreate, dosAccessDenied);
    }
    lockTakeFile(run.targetLock, run.targetName);
    settleLeftover();
    startStaging();
    filterPass();
    writeTrailer();

    textClose(files.target);
    textOpenRewrite(files.target, run.targetName);  // a read-only target stops here
    commitTemporary();
    emptyAndCopyBack(true);
    deleteIfPresent(run.temporaryName);
    lockGiveFile(run.targetLock);
    stopProgram(0);
}
