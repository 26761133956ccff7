// The kept copy: how the kept lines become the target's text so that
// every kept line exists in full, in the target or in KRV_COOL.TMP, after
// any single failure, and the next run never destroys a KRV_COOL.TMP that
// holds the only complete copy.
//
// KRV_COOL.TMP holds the kept lines, each ended by CR LF, then a Ctrl-Z
// and the target's name as the command line gave it, written when the
// filter pass is complete; then CR LF, written and closed before the
// target is emptied. Up to the CR LF it is written as KRV_hhhh.TMP (hhhh
// from the target's name, see makeStagingName) and renamed. What follows
// the Ctrl-Z is no text: the copy back, TYPE and COPY stop at it. So a
// KRV_COOL.TMP a cut-off run left says what it is, on every file system,
// with no attribute:
//   - a name without CR LF: a complete filter pass, its target whole;
//   - a name and CR LF: from the copy back of that target, which may hold
//     only a first part of the kept lines: the only complete copy;
//   - no Ctrl-Z: never this program's (it renames only a file that holds
//     the name), but an older release's, written as KRV_COOL.TMP from the
//     start: it may be the only copy of a target that tells nothing of it.
//     Empty, it holds nothing to lose.
// A run makes KRV_COOL.TMP only where there is none, by a rename that
// fails where one exists. Two runs in one directory at once: one that
// finds KRV_COOL.TMP the other's when it commits stops before it empties
// its target.
#include "../common/fatal.h"
#include "../common/rawfile.h"
#include "../platform/bytes.h"
#include "../platform/dosservices.h"
#include "linedrop.h"

namespace {

const char ctrlZ = 26;
const size_t trailerRoom = 1 + textLineLimit + 2;

enum TrailerKind : uint8_t { noTrailer, uncommittedTrailer, committedTrailer };

// KRV_COOL.TMP's trailer, if there is such a file: its kind, with the name
// in it in run.leftoverOwner, and the file's size.
struct Trailer {
    bool present;
    TrailerKind kind;
    FileOffset fileSize;
};

Trailer readTrailer(DropRun& run) {
    Trailer trailer = {false, noTrailer, 0};
    RawFile file;
    if (!rawOpenToReadIfPresent(file, run.temporaryName)) return trailer;
    trailer.present = true;
    trailer.fileSize = rawSize(file);
    FileOffset tailStart = trailer.fileSize > trailerRoom ? trailer.fileSize - trailerRoom : 0;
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

enum LeftoverKind : uint8_t {
    noLeftover,
    leftoverUncommitted,
    leftoverWithoutAName,
    leftoverOfAnotherFile,
    leftoverOfTarget
};

// What KRV_COOL.TMP, if there is one, is.
LeftoverKind inspectLeftover(DropRun& run) {
    Trailer trailer = readTrailer(run);
    if (!trailer.present) return noLeftover;
    if (trailer.kind == noTrailer) return trailer.fileSize == 0 ? leftoverUncommitted : leftoverWithoutAName;
    if (trailer.kind != committedTrailer) return leftoverUncommitted;
    bool ours = dosSameFile(run.leftoverOwner.chars, run.leftoverOwner.length, run.targetName.chars,
                            run.targetName.length);
    return ours ? leftoverOfTarget : leftoverOfAnotherFile;
}

// Stops with error 80 (file exists), every file as it is, saying whose
// kept lines a KRV_COOL.TMP holds when it names the file.
[[noreturn]] void refuseTheLeftover(const DropRun& run, DropFiles& files, bool namesItsFile) {
    if (namesItsFile) sayLine(files.temporary, "KRV_COOL.TMP holds the kept lines of ", &run.leftoverOwner);
    fatalIoError(operationCreate, dosFileExists, &run.temporaryName);
}

enum Agreement : uint8_t { sameText, firstPartOfTheKeptLines, otherText };

// How the target's text stands to the kept lines in KRV_COOL.TMP.
Agreement compareTargetWithKeptLines(DropFiles& files) {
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
void emptyAndCopyBack(DropRun& run, DropFiles& files, bool temporaryOpen) {
    textEmpty(files.target, run.targetName);
    if (temporaryOpen) {
        textReadFromStart(files.temporary, run.keptSize);
    } else {
        textOpenRead(files.temporary, run.temporaryName);
    }
    copyThrough(files.temporary, files.target);
    textCommit(files.target);  // on the disk before KRV_COOL.TMP goes
    textClose(files.target);
    textClose(files.temporary);
}

// Deletes a file where there is one. KRV_COOL.TMP already gone after the
// copy back is no failure: another run in this directory may have taken
// it for a leftover a moment before it was committed.
void deleteIfPresent(const TextLine& name) {
    uint16_t error = dosDelete(name.chars, name.length);
    checkIo(operationDelete, error == dosFileNotFound ? 0 : error, &name);
}

// Leaves no KRV_COOL.TMP in the way, or stops. One that may be another
// file's only copy (another file's, or one that names none) stops the run
// with error 80 and changes nothing. One from a filter pass stands for
// nothing and goes. One from this target's copy back is finished first,
// as the cut-off run would have done, when the target is what it left: the
// kept lines, or a first part of them (nothing, after a power cut). A
// target changed since (a line appended after the cut) stops the run.
void settleLeftover(DropRun& run, DropFiles& files) {
    switch (inspectLeftover(run)) {
        case noLeftover: return;
        case leftoverUncommitted: textDelete(run.temporaryName); return;
        case leftoverWithoutAName: refuseTheLeftover(run, files, false);
        case leftoverOfAnotherFile: refuseTheLeftover(run, files, true);
        case leftoverOfTarget: break;
    }
    textOpenRead(files.temporary, run.temporaryName);
    Agreement agreement = compareTargetWithKeptLines(files);
    textClose(files.temporary);
    if (agreement == otherText) refuseTheLeftover(run, files, true);
    textClose(files.target);
    if (agreement == firstPartOfTheKeptLines) {
        textOpenRewrite(files.target, run.targetName);  // a read-only target stops here
        emptyAndCopyBack(run, files, false);
    }
    deleteIfPresent(run.temporaryName);
    textOpenRead(files.target, run.targetName);
}

// A KRV_hhhh.TMP stands for nothing (it never holds the CR LF that lets a
// target be emptied): one an earlier run left goes, and the kept lines are
// written to a new one, deleted by every end of the program but the rename.
void startStaging(DropRun& run, DropFiles& files) {
    deleteIfPresent(run.stagingName);
    // One there now was made a moment ago by another run on this file.
    if (!textCreateIfAbsent(files.temporary, run.stagingName)) {
        fatalIoError(operationCreate, dosFileExists, &run.stagingName);
    }
    dosMarkIncomplete(run.stagingName.chars, run.stagingName.length, files.temporary.handle);
}

// Ends the kept lines with their Ctrl-Z and the target's name.
void writeTrailer(DropRun& run, TextFile& temporary) {
    run.keptSize = textWritten(temporary);
    textWrite(temporary, &ctrlZ, 1);
    textWrite(temporary, run.targetName.chars, run.targetName.length);
    run.temporarySize = textWritten(temporary);
}

// Renames KRV_hhhh.TMP to KRV_COOL.TMP and writes the CR LF after the
// name: from here on the target may be emptied. A KRV_COOL.TMP already
// there stops the run, and so does one that is not this run's when the
// CR LF is due (another run in this directory renamed its own over it in
// the same instant, or took this one for a leftover): the target stays as
// it is. The handle opened here was opened
// after the rename, so when the name holds this run's trailer after it,
// the handle is on this run's file, whatever another run does to the name
// afterwards: the CR LF and the copy back go through it.
void commitTemporary(DropRun& run, DropFiles& files) {
    textFlush(files.temporary);  // a full disk here still deletes it
    dosMarkComplete();
    textClose(files.temporary);
    uint16_t error = dosRename(run.stagingName.chars, run.stagingName.length, run.temporaryName.chars,
                               run.temporaryName.length);
    if (error == dosAccessDenied) {
        Trailer there = readTrailer(run);
        if (there.present) {
            textDelete(run.stagingName);
            refuseTheLeftover(run, files, there.kind == committedTrailer);
        }
    }
    checkIo(operationRename, error, &run.stagingName);
    textOpenToExtend(files.temporary, run.temporaryName);
    Trailer trailer = readTrailer(run);
    bool ours = trailer.present && trailer.kind == uncommittedTrailer && trailer.fileSize == run.temporarySize &&
                run.leftoverOwner.length == run.targetName.length &&
                sameBytes(run.leftoverOwner.chars, run.targetName.chars, run.targetName.length);
    if (!ours) refuseTheLeftover(run, files, false);
    textWriteLineEnd(files.temporary);
    textCommit(files.temporary);
}

}  // namespace

// KRV_hhhh.TMP, hhhh four hex digits from the target's name: two runs at
// once on different files write different files. The name alone is not
// enough to keep them apart, as DOSBox makes a file "only if none exists"
// by asking first and creating after: two DOSBox instances creating one
// name in the same instant would both write the one host file.
void makeStagingName(DropRun& run) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < run.targetName.length; ++i) {
        char c = run.targetName.chars[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    }
    const uint16_t high = static_cast<uint16_t>(hash >> 16);  // hhhh: the hash's top 16 bits
    const char digits[] = "0123456789ABCDEF";
    char name[] = "KRV_hhhh.TMP";
    for (int i = 0; i < 4; ++i) name[4 + i] = digits[(high >> (12 - 4 * i)) & 15];
    lineSetText(run.stagingName, name);
}

void startKeptCopy(DropRun& run, DropFiles& files) {
    settleLeftover(run, files);
    startStaging(run, files);
}

void replaceTargetWithKeptCopy(DropRun& run, DropFiles& files) {
    writeTrailer(run, files.temporary);
    textClose(files.target);
    textOpenRewrite(files.target, run.targetName);  // a read-only target stops here
    commitTemporary(run, files);
    emptyAndCopyBack(run, files, true);
    deleteIfPresent(run.temporaryName);
}
