// The kept copy: how the kept lines become the target's text so that every
// kept line exists in full, in the target or in KRV_COOL.TMP, wherever a
// run is cut off, and how the next run on that target finishes what the
// cut-off one left, while no run ever finishes, deletes or adopts a file
// that is not provably its own or provably left by a run that has ended.
//
// Where a run works. The runs on the files of one directory take turns in
// KRV_LOCK.TMP, a directory beside the target that a run makes for itself
// and removes when it is done. A directory is made in one step on every
// system the programs run on, also by two DOSBox instances on one host
// directory, where creating a file "only if none exists" and renaming are
// a question and then a deed. KRV_COOL.TMP lies in it, so a run on the
// target finds it from any current directory and through any spelling of
// the target's directory, and no other program puts a file there: an
// upload, or a KRV_COOL.TMP that an older release left in the current
// directory, is never taken for one. A run that finds KRV_LOCK.TMP
// standing (another run works in it, or one was cut off there) takes it
// over only
//   - by deleting KRV_FREE.TMP in it, which a run that stopped with a
//     report leaves there (and a sysop who knows that none runs): of two
//     deleters one only succeeds;
//   - on a host, holding the lock of the target's directory, which every
//     host run holds while KRV_LOCK.TMP is its own and the system drops
//     when the process ends: a KRV_HOST.TMP in it shows that a host run
//     made it, and that run has ended. A DOS program in DOSBox on the same
//     directory takes no such lock and makes no KRV_HOST.TMP, so a host
//     run never takes over an unmarked one, and a DOS run never a marked
//     one.
// Otherwise it stops with error 80, every file as it is. The platform
// does the taking (dosTakeDirectory) and every end of the program but a
// kill gives it back, leaving KRV_FREE.TMP where a file in it is kept.
//
// KRV_COOL.TMP holds the kept lines, each ended by CR LF, then a Ctrl-Z and
// the target's name in its directory, written when the filter pass is
// complete, with what the target was as the pass read it (where the
// system tells: a host): a second Ctrl-Z, its size and the time it was
// written as 8 + 8 hexadecimal digits; then CR LF, the commit, brought to
// the disk before the target is emptied. What follows the first Ctrl-Z is
// no text: the copy back, TYPE and COPY stop at it. So a KRV_COOL.TMP that
// a run in KRV_LOCK.TMP left says what it is:
//   - no CR LF after a name (or no trailer yet): from the filter pass,
//     its target whole: it goes;
//   - a name and CR LF: from the copy back of that target, which may hold
//     only a first part of the kept lines: the only complete copy. A run on
//     that target finishes the copy back when the target is that first
//     part, or still what the pass read (its size and time: the cut
//     came before it was emptied); any other run stops with error 80.
#include "../common/environment.h"
#include "../common/fatal.h"
#include "../common/rawfile.h"
#include "../platform/bytes.h"
#include "../platform/dosservices.h"
#include "linedrop.h"

namespace {

const char ctrlZ = 26;
const size_t stampDigits = 16;
const size_t trailerRoom = 1 + textLineLimit + 1 + stampDigits + 2;
const char keptCopyFile[] = "KRV_COOL.TMP";

// The length of the directory part of a name: up to its last \, / or :.
size_t directoryPartLength(const TextLine& name) {
    size_t length = name.length;
    while (length > 0 && name.chars[length - 1] != '\\' && name.chars[length - 1] != '/' &&
           name.chars[length - 1] != ':') {
        --length;
    }
    return length;
}

// name: the directory part of the target's home, then file.
void nameBesideTarget(const DropRun& run, TextLine& name, const char* file) {
    lineClear(name);
    lineAppend(name, run.homeName.chars, directoryPartLength(run.homeName));
    lineAppendText(name, file);
}

void nameInDirectory(const DropRun& run, TextLine& name, const char* file) {
    name = run.directoryName;
    lineAppendText(name, "\\");
    lineAppendText(name, file);
}

enum TrailerKind : uint8_t { noTrailer, uncommittedTrailer, committedTrailer };

// The trailer of the file under name, if there is such a file: its kind,
// with the name in it in run.leftoverOwner, and the target's stamp where
// it holds one.
struct Trailer {
    bool present;
    TrailerKind kind;
    bool stamped;
    DosFileStamp stamp;
};

// Writes the stamp as stampDigits hexadecimal digits.
void writeStamp(TextFile& file, const DosFileStamp& stamp) {
    const char digits[] = "0123456789ABCDEF";
    char text[stampDigits];
    uint32_t halves[2] = {static_cast<uint32_t>(stamp.size), stamp.written};
    for (size_t i = stampDigits; i-- > 0;) {
        uint32_t& half = halves[i / 8];
        text[i] = digits[half & 15];
        half >>= 4;
    }
    textWrite(file, text, stampDigits);
}

// Reads a stamp from stampDigits characters; false where they are not one.
bool readStamp(const char* text, DosFileStamp* stamp) {
    uint32_t halves[2] = {0, 0};
    for (size_t i = 0; i < stampDigits; ++i) {
        char c = text[i];
        uint8_t digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 16;
        if (digit == 16) return false;
        uint32_t& half = halves[i / 8];
        half = half << 4 | digit;
    }
    stamp->size = halves[0];
    stamp->written = halves[1];
    return true;
}

bool sameStamp(const DosFileStamp& a, const DosFileStamp& b) {
    return static_cast<uint32_t>(a.size) == static_cast<uint32_t>(b.size) && a.written == b.written;
}

Trailer readTrailer(DropRun& run, const TextLine& name) {
    Trailer trailer = {false, noTrailer, false, {0, 0}};
    RawFile file;
    if (!rawOpenToReadIfPresent(file, name)) return trailer;
    trailer.present = true;
    FileOffset fileSize = rawSize(file);
    FileOffset tailStart = fileSize > trailerRoom ? fileSize - trailerRoom : 0;
    rawSeek(file, tailStart);
    char tail[trailerRoom];
    size_t count = static_cast<size_t>(fileSize - tailStart);
    rawReadExact(file, tail, count);
    rawClose(file);
    // The kept lines hold no Ctrl-Z, nor does a name: the first one in the
    // tail starts the trailer.
    size_t mark = findByte(tail, count, ctrlZ);
    if (mark == count) return trailer;
    bool committed = count - mark >= 3 && tail[count - 2] == '\r' && tail[count - 1] == '\n';
    size_t end = count - (committed ? 2 : 0);
    // A second Ctrl-Z starts a host's stamp: a name holds none.
    size_t stampMark = findLastByte(tail, end, ctrlZ);
    if (stampMark != mark) {
        trailer.stamped = platformStampsFiles && end - stampMark == 1 + stampDigits &&
                          readStamp(tail + stampMark + 1, &trailer.stamp);
        end = stampMark;
    }
    lineClear(run.leftoverOwner);
    lineAppend(run.leftoverOwner, tail + mark + 1, end - mark - 1);
    trailer.kind = committed ? committedTrailer : uncommittedTrailer;
    return trailer;
}

// Stops with error 80 (file exists) over the file named, every file as it
// is, first saying whose kept lines it holds when its trailer names a file.
[[noreturn]] void refuseTheLeftover(const DropRun& run, const TextLine& name, bool namesItsFile) {
    if (namesItsFile) sayLine("KRV_COOL.TMP holds the kept lines of ", &run.leftoverOwner);
    fatalIoError(operationCreate, dosFileExists, &name);
}

// A KRV_COOL.TMP where older releases wrote it, in the current directory
// or beside the target: a target of that name would be taken for one, and
// one that stands may be the only copy of a target that tells nothing of
// it, or anyone's file (an upload): the run stops and changes nothing.
void refuseAnOlderLeftover(DropRun& run, bool besideTarget) {
    if (besideTarget) {
        nameBesideTarget(run, run.otherName, keptCopyFile);
    } else {
        lineSetText(run.otherName, keptCopyFile);
    }
    if (dosSameFile(run.targetName.chars, run.targetName.length, run.otherName.chars, run.otherName.length)) {
        fatalIoError(operationCreate, dosAccessDenied, &run.targetName);
    }
    Trailer trailer = readTrailer(run, run.otherName);
    if (trailer.present) refuseTheLeftover(run, run.otherName, trailer.kind != noTrailer);
}

// This node's number, PCBNODE: the node's start batch sets it, and the
// nightly event runs from there. A value that is no number names none.
void findNode(TextLine& node) {
    const EnvironmentVariable variables[] = {{"PCBNODE", &node}};
    lookupEnvironment(variables, 1);
    bool digits = node.length <= 8;
    for (uint8_t i = 0; i < node.length; ++i) digits = digits && node.chars[i] >= '0' && node.chars[i] <= '9';
    if (!digits) lineClear(node);
}

// Makes KRV_LOCK.TMP this run's, or stops (see the top of this file).
void takeDirectory(DropRun& run) {
    TextLine node;
    findNode(node);
    // KRV_FREE.TMP: the run that held it stopped; KRV_HOST.TMP: a host's run
    // holds it; KRV_NODE.TMP: the DOS node whose run holds it.
    const DosDirectoryFiles inDirectory = {"KRV_FREE.TMP", "KRV_HOST.TMP", "KRV_NODE.TMP"};
    uint16_t error =
        dosTakeDirectory(run.directoryName.chars, run.directoryName.length, inDirectory, node.chars, node.length);
    if (error == dosFileExists) {
        sayLine("KRV_LOCK.TMP: another LINEDROP runs in it, or one was cut off there", nullptr);
    }
    checkIo(operationDirectory, error, &run.directoryName);
}

// Whether the file a trailer read names (run.leftoverOwner, in the
// target's home directory) is the target, whatever the spelling.
bool leftoverIsTargets(DropRun& run) {
    nameBesideTarget(run, run.otherName, "");
    lineAppendLine(run.otherName, run.leftoverOwner);
    return dosSameFile(run.otherName.chars, run.otherName.length, run.targetName.chars, run.targetName.length);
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

// Leaves no KRV_COOL.TMP in KRV_LOCK.TMP, or stops. One from a filter pass
// stands for nothing and goes. One from this target's copy back is
// finished first, as the cut-off run would have done, when the target is
// what it left: the kept lines, or a first part of them (nothing, after a
// power cut), or the whole file still as its pass read it (the cut came
// before the emptying). Another file's, or one beside a target changed
// since (a line appended after the cut), stops the run with error 80.
void settleLeftover(DropRun& run, DropFiles& files) {
    Trailer trailer = readTrailer(run, run.temporaryName);
    if (!trailer.present) return;
    if (trailer.kind != committedTrailer) {
        textDelete(run.temporaryName);
        return;
    }
    if (!leftoverIsTargets(run)) refuseTheLeftover(run, run.temporaryName, true);
    // The target still as the cut run's pass read it: it was never
    // emptied, and its kept lines are KRV_COOL.TMP's.
    Agreement agreement = firstPartOfTheKeptLines;
    if (!platformStampsFiles || !trailer.stamped || !run.targetStamped || !sameStamp(trailer.stamp, run.targetStamp)) {
        textOpenRead(files.temporary, run.temporaryName);
        agreement = compareTargetWithKeptLines(files);
        textClose(files.temporary);
    }
    if (agreement == otherText) refuseTheLeftover(run, run.temporaryName, true);
    textClose(files.target);
    if (agreement == firstPartOfTheKeptLines) {
        textOpenRewrite(files.target, run.targetName);  // a read-only target stops here
        emptyAndCopyBack(run, files, false);
    }
    textDelete(run.temporaryName);
    textOpenRead(files.target, run.targetName);
    run.targetStamped = dosFileStamp(files.target.handle, &run.targetStamp);
}

// Ends the kept lines with their Ctrl-Z and the target's name.
void writeTrailer(DropRun& run, TextFile& temporary) {
    run.keptSize = textWritten(temporary);
    textWrite(temporary, &ctrlZ, 1);
    const size_t directoryPart = directoryPartLength(run.homeName);
    textWrite(temporary, run.homeName.chars + directoryPart, run.homeName.length - directoryPart);
    if (platformStampsFiles && run.targetStamped) {
        textWrite(temporary, &ctrlZ, 1);
        writeStamp(temporary, run.targetStamp);
    }
}

}  // namespace

void makeKeptCopyNames(DropRun& run) {
    // KRV_LOCK.TMP lies beside the file itself, so that every name of it
    // (a symbolic link in another conference's directory) finds what a run
    // left there. No one directory serves a file of several hard links.
    size_t homeLength;
    if (!dosOwnName(run.targetName.chars, run.targetName.length, run.homeName.chars, textLineLimit, &homeLength)) {
        sayLine("LINEDROP: the file has other names (hard links): make them symbolic links", nullptr);
        checkIo(operationOpen, dosAccessDenied, &run.targetName);
    }
    run.homeName.length = static_cast<uint8_t>(homeLength);
    // The longest name made, KRV_COOL.TMP's, reaches the file system whole
    // or not at all: the run stops before it has changed anything.
    const size_t directoryPartLimit = dosNameLimit - (sizeof "KRV_LOCK.TMP\\KRV_COOL.TMP" - 1);
    static_assert(directoryPartLimit == 54, "the line below gives the limit");
    const size_t directoryPart = directoryPartLength(run.homeName);
    if (directoryPart > directoryPartLimit) {
        sayLine("KRV_LOCK.TMP: the target's directory is named in over 54 characters", nullptr);
        checkIo(operationDirectory, dosPathNotFound, &run.targetName);
    }
    nameBesideTarget(run, run.directoryName, "KRV_LOCK.TMP");
    nameInDirectory(run, run.temporaryName, keptCopyFile);
}

bool remakeAGoneTarget(DropRun& run, DropFiles& files) {
    // Only a glance: the run that takes KRV_LOCK.TMP next decides. An
    // image drive's emptying deletes and creates the target, and a cut
    // between the two, or a power cut's lost entry, leaves it gone.
    if (!isFilePresent(run.temporaryName)) return false;
    Trailer trailer = readTrailer(run, run.temporaryName);
    if (trailer.kind != committedTrailer || !leftoverIsTargets(run)) return false;
    // Made only where none is yet: a live run's copy back makes its own.
    if (textCreateIfAbsent(files.target, run.targetName)) textClose(files.target);
    return true;
}

void startKeptCopy(DropRun& run, DropFiles& files) {
    refuseAnOlderLeftover(run, false);
    if (directoryPartLength(run.homeName) > 0) refuseAnOlderLeftover(run, true);
    takeDirectory(run);
    lockTakeFile(run.targetLock, run.targetName);
    run.targetStamped = dosFileStamp(files.target.handle, &run.targetStamp);
    settleLeftover(run, files);
    // None there now: this run has settled what was there, and no other
    // run makes a file in KRV_LOCK.TMP while it is this run's.
    if (!textCreateIfAbsent(files.temporary, run.temporaryName)) {
        fatalIoError(operationCreate, dosFileExists, &run.temporaryName);
    }
    dosMarkIncomplete(run.temporaryName.chars, run.temporaryName.length, files.temporary.handle);
}

void replaceTargetWithKeptCopy(DropRun& run, DropFiles& files) {
    writeTrailer(run, files.temporary);
    textClose(files.target);
    textOpenRewrite(files.target, run.targetName);  // a read-only target stops here
    textWriteLineEnd(files.temporary);
    textCommit(files.temporary);  // the commit, and the kept lines, on the disk
    dosMarkComplete();
    emptyAndCopyBack(run, files, true);
    textDelete(run.temporaryName);
    lockGiveFile(run.targetLock);
    checkIo(operationDirectory, dosGiveDirectory(), &run.directoryName);
}
