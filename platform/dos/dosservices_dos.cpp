// The DOS services on real DOS: int 21h, with the program's own handlers for
// Ctrl-C (INT 23h), critical errors (INT 24h), Ctrl-Break (INT 1Bh, when
// deferred) and faults of its own code (INT 0, INT 6). Every vector hooked
// here is restored before the program ends.
#include "../dosservices.h"
#include "../bytes.h"
#include "dosmachine.h"

extern "C" {
// Shared with the handlers in start.S, which reach them through %cs:.
volatile uint16_t criticalErrorCode;
volatile uint8_t criticalErrorPending;
volatile uint8_t breakPending;

void divideErrorHandler();
void invalidOpcodeHandler();
void ctrlCHandler();
void criticalErrorHandler();
void ctrlBreakHandler();

void comMain();
[[noreturn]] void comExit(uint8_t exitCode);
[[noreturn]] void comBreakExit();
}

namespace {

const uint16_t pspCommandTail = 0x80;
const uint16_t pspEnvironmentSegment = 0x2C;

struct HookedVector {
    uint8_t number;
    bool hooked;
    uint16_t oldOffset;
    uint16_t oldSegment;
};

HookedVector divideErrorVector = {0x00, false, 0, 0};
HookedVector invalidOpcodeVector = {0x06, false, 0, 0};
HookedVector ctrlBreakVector = {0x1B, false, 0, 0};
HookedVector ctrlCVector = {0x23, false, 0, 0};
HookedVector criticalErrorVector = {0x24, false, 0, 0};
HookedVector* const vectors[] = {&divideErrorVector, &invalidOpcodeVector, &ctrlBreakVector, &ctrlCVector,
                                 &criticalErrorVector};

void hookVector(HookedVector& vector, void (*handler)()) {
    DosRegisters get = {static_cast<uint16_t>(0x3500 | vector.number), 0, 0, 0, 0, 0};
    vector.oldSegment = callDosGetVector(get);
    vector.oldOffset = get.bx;
    setVector(vector.number, codeSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handler)));
    vector.hooked = true;
}

void restoreVectors() {
    for (HookedVector* vector : vectors) {
        if (vector->hooked) setVector(vector->number, vector->oldSegment, vector->oldOffset);
        vector->hooked = false;
    }
}

// The result of a DOS call from its carry flag and AX: 0, DOS's error code,
// or for a failure that a critical error caused, 150 plus the
// critical-error code. Not inlined: a copy in every caller would take
// room that UPRESUME.COM's stack needs on the 8086.
__attribute__((noinline)) uint16_t dosResult(bool carry, uint16_t ax) {
    bool critical = criticalErrorPending != 0;
    criticalErrorPending = 0;
    if (!carry) return 0;
    if (critical) return static_cast<uint16_t>(dosDeviceErrorBase + (criticalErrorCode & 0xFF));
    return ax == 0 || ax > 255 ? dosUnnumberedError : ax;
}

uint16_t callDosChecked(DosRegisters& r) {
    bool carry = callDos(r);
    return dosResult(carry, r.ax);
}

// Names go to DOS as ASCIIZ text of at most 79 characters.
struct DosName {
    char chars[dosNameLimit + 1];
};

// False for a name that no DOS name can be: DOS would see only the part
// before a NUL, and a longer name cut short would be another file.
bool makeName(DosName& out, const char* name, size_t length) {
    return length <= dosNameLimit && copyDosName(out.chars, name, length);
}

// The file named file in the directory named directory, as makeName makes it.
bool makeNameIn(DosName& out, const DosName& directory, const char* file) {
    size_t length = 0;
    while (directory.chars[length] != '\0') ++length;
    size_t fileLength = 0;
    while (file[fileLength] != '\0') ++fileLength;
    if (length + 1 + fileLength > dosNameLimit) return false;
    moveBytes(out.chars, directory.chars, length);
    out.chars[length] = '\\';
    return copyDosName(out.chars + length + 1, file, fileLength);
}

uint16_t offsetOf(const void* pointer) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer)); }

// Sets of handles, a flag each (a bit each would take a 32-bit shift by a
// count, a loop of its own on the 8086): those the program opened itself
// and has not closed, and those holding the lock.
const DosHandle handleLimit = 32;
struct HandleSet {
    bool holds[handleLimit];
};
HandleSet ownHandles;
HandleSet lockedHandles;
HandleSet readingHandles;  // of those, opened for reading only

void addHandle(HandleSet& handles, DosHandle handle) {
    if (handle < handleLimit) handles.holds[handle] = true;
}

void removeHandle(HandleSet& handles, DosHandle handle) {
    if (handle < handleLimit) handles.holds[handle] = false;
}

// Whether a call on a name changes an existing file: an open for writing,
// a create over it, a delete. DOS refuses each on a read-only file with 5;
// DOSBox's image drives do it as on any other file.
bool changesAFile(uint16_t function) {
    return function == 0x3D01 || function == 0x3D02 || function == 0x3C00 || function == 0x4100;
}

const uint16_t readOnlyAttribute = 0x01;

// A file's attributes (int 21h 4300h), or none where it cannot tell.
uint16_t attributesOf(const DosName& name) {
    DosRegisters r = {0x4300, 0, 0, offsetOf(name.chars), 0, 0};
    return callDosChecked(r) == 0 ? r.cx : 0;
}

uint16_t callOnName(uint16_t function, const char* name, size_t length, DosHandle* ax, uint16_t cx = 0) {
    DosName dosName;
    if (!makeName(dosName, name, length)) return dosPathNotFound;
    if (changesAFile(function) && (attributesOf(dosName) & readOnlyAttribute) != 0) return dosAccessDenied;
    DosRegisters r = {function, 0, cx, offsetOf(dosName.chars), 0, 0};
    uint16_t error = callDosChecked(r);
    if (error == 0) *ax = r.ax;
    return error;
}

// Files created on a drive with no free cluster: their first write is the
// disk full at once. DOSBox's disk-image drives write a new file's first
// bytes into the root directory when no cluster is free, over other
// entries, and report them written; DOS writes nothing.
HandleSet createdOnAFullDrive;

bool driveIsFull(DosHandle handle) {
    DosRegisters ioctl = {0x4400, handle, 0, 0, 0, 0};
    if (callDosChecked(ioctl) != 0 || (ioctl.dx & 0x80) != 0) return false;  // a device has no clusters
    DosRegisters space = {0x3600, 0, 0, static_cast<uint16_t>((ioctl.dx & 0x3F) + 1), 0, 0};
    (void)callDos(space);  // AX FFFFh: no such drive; BX: the free clusters
    return space.ax != 0xFFFF && space.bx == 0;
}

uint16_t openOnName(uint16_t function, const char* name, size_t length, DosHandle* handle, uint16_t cx = 0) {
    uint16_t error = callOnName(function, name, length, handle, cx);
    if (error != 0) return error;
    addHandle(ownHandles, *handle);
    if (function != 0x3D00 && function != 0x3D02 && driveIsFull(*handle)) addHandle(createdOnAFullDrive, *handle);
    return 0;
}

// The locked byte: far beyond the end of any text file, and below 2 GiB,
// where every redirector takes an offset.
const uint32_t lockOffset = 0x7FFFFFFF;

// Int 21h function 5Ch: AL 0 locks a region, AL 1 unlocks it; here the
// one byte at lockOffset (CX:DX), of length 1 (SI:DI).
enum RegionCall : uint8_t { regionLock = 0, regionUnlock = 1 };

uint16_t callRegion(DosHandle handle, RegionCall call) {
    DosRegisters r = {static_cast<uint16_t>(0x5C00 | call), handle, static_cast<uint16_t>(lockOffset >> 16),
                      static_cast<uint16_t>(lockOffset), 0, 1};
    return callDosChecked(r);
}

// The file dosMarkIncomplete names.
struct IncompleteFile {
    bool marked;
    DosHandle handle;
    DosName name;
};
IncompleteFile incomplete;

// The directory dosTakeDirectory took, its claim and its node's mark.
struct HeldDirectory {
    bool held;
    DosName name;
    DosName claim;
    DosName nodeMark;
};
HeldDirectory heldDirectory;

uint16_t callOnDosName(uint16_t function, const DosName& name) {
    DosRegisters r = {function, 0, 0, offsetOf(name.chars), 0, 0};
    return callDosChecked(r);
}

// Gives the directory taken back: removed, or where a file in it is kept,
// with the claim created in it.
void giveDirectoryBack() {
    if (!heldDirectory.held || dosGiveDirectory() == 0) return;
    heldDirectory.held = false;
    DosRegisters create = {0x5B00, 0, 0, offsetOf(heldDirectory.claim.chars), 0, 0};
    if (callDosChecked(create) == 0) dosClose(create.ax);
}

// Releases the locks, closes every handle of the program's own and deletes
// an incomplete file, while the program's INT 24h still answers "fail".
// DOS wants locks released before their handles are closed. DOSBox's
// disk-image drives keep the sector a handle last read and write it back
// at its close: a handle that only read seeks to its file's start first,
// which reads that sector as the file now is (a handle that wrote there
// and is closed after it writes its own last).
void closeOwnFiles() {
    for (DosHandle handle = 0; handle < handleLimit; ++handle) {
        if (lockedHandles.holds[handle]) callRegion(handle, regionUnlock);
        lockedHandles.holds[handle] = false;
    }
    dosDropIncomplete();
    giveDirectoryBack();
    for (DosHandle handle = 0; handle < handleLimit; ++handle) {
        if (!ownHandles.holds[handle]) continue;
        if (readingHandles.holds[handle]) {
            DosRegisters seek = {0x4200, handle, 0, 0, 0, 0};
            (void)callDosChecked(seek);  // the end: nothing is left to tell a failure to
        }
        (void)dosClose(handle);  // as above
    }
}

const size_t largestTransfer = 0xFFF0;

}  // namespace

uint16_t dosOpen(const char* name, size_t nameLength, DosAccess access, DosHandle* handle) {
    uint16_t error = openOnName(static_cast<uint16_t>(0x3D00 | access), name, nameLength, handle);
    if (error == 0 && access == dosReadOnly) addHandle(readingHandles, *handle);
    return error;
}

uint16_t dosCreate(const char* name, size_t nameLength, DosHandle* handle, uint8_t attributes) {
    return openOnName(0x3C00, name, nameLength, handle, attributes);
}

uint8_t dosKeptAttributes(const char* name, size_t nameLength) {
    const uint16_t hiddenSystemArchive = 0x26;
    DosName dosName;
    return makeName(dosName, name, nameLength) ? static_cast<uint8_t>(attributesOf(dosName) & hiddenSystemArchive) : 0;
}

uint16_t dosCreateNew(const char* name, size_t nameLength, DosHandle* handle) {
    return openOnName(0x5B00, name, nameLength, handle);
}

uint16_t dosDelete(const char* name, size_t nameLength) {
    uint16_t ax;
    return callOnName(0x4100, name, nameLength, &ax);
}

namespace {

const size_t nodeLimit = 8;
const uint16_t diskFull = 101;  // a write the disk took only in part, as the file layer reports it

// Whether the node mark names node.
bool markNames(const char* node, size_t nodeLength) {
    DosRegisters open = {0x3D00, 0, 0, offsetOf(heldDirectory.nodeMark.chars), 0, 0};
    if (nodeLength == 0 || nodeLength > nodeLimit || callDosChecked(open) != 0) return false;
    char text[nodeLimit + 1];
    size_t done;
    bool same = dosRead(open.ax, text, sizeof text, &done) == 0 && done == nodeLength && sameBytes(text, node, done);
    (void)dosClose(open.ax);  // a file only read: nothing rests on its close
    return same;
}

// The directory's node mark, of node alone: in a directory taken over, one
// standing there goes first.
uint16_t writeNodeMark(bool takenOver, const char* node, size_t nodeLength) {
    if (takenOver) (void)callOnDosName(0x4100, heldDirectory.nodeMark);  // none there, mostly
    if (nodeLength == 0) return 0;
    DosRegisters create = {0x5B00, 0, 0, offsetOf(heldDirectory.nodeMark.chars), 0, 0};
    uint16_t error = callDosChecked(create);
    if (error != 0) return error;
    size_t done;
    error = dosWrite(create.ax, node, nodeLength, &done);
    uint16_t closed = dosClose(create.ax);
    if (error == 0 && done < nodeLength) error = diskFull;
    return error != 0 ? error : closed;
}

}  // namespace

uint16_t dosTakeDirectory(const char* name, size_t nameLength, const DosDirectoryFiles& files, const char* node,
                          size_t nodeLength) {
    DosName mark;
    if (!makeName(heldDirectory.name, name, nameLength) ||
        !makeNameIn(heldDirectory.claim, heldDirectory.name, files.claim) ||
        !makeNameIn(mark, heldDirectory.name, files.hostMark) ||
        !makeNameIn(heldDirectory.nodeMark, heldDirectory.name, files.nodeMark)) {
        return dosPathNotFound;
    }
    uint16_t error = callOnDosName(0x3900, heldDirectory.name);
    const uint16_t directoryAttribute = 0x10;
    // Where no directory stands, what refused to make it is the answer.
    // Of two deleters of one file, one only succeeds.
    const bool standing = error != 0 && (attributesOf(heldDirectory.name) & directoryAttribute) != 0;
    if (standing) {
        bool taken = callOnDosName(0x4300, mark) != 0 &&
                     (callOnDosName(0x4100, heldDirectory.claim) == 0 ||
                      (markNames(node, nodeLength) && callOnDosName(0x4100, heldDirectory.nodeMark) == 0));
        error = taken ? 0 : dosFileExists;
    }
    heldDirectory.held = error == 0;
    // A mark that cannot be made ends the program, which gives the directory back.
    return error != 0 ? error : writeNodeMark(standing, node, nodeLength);
}

uint16_t dosGiveDirectory() {
    (void)callOnDosName(0x4100, heldDirectory.nodeMark);  // none, where no node is given
    uint16_t error = callOnDosName(0x3A00, heldDirectory.name);
    if (error == 0) heldDirectory.held = false;
    return error;
}

// The reads and writes go through callDosShort: a copy makes one of each
// per block, and the registers in memory cost a twentieth of the copy's
// time on a 386.
uint16_t dosRead(DosHandle handle, void* buffer, size_t count, size_t* done) {
    uint16_t ax = 0x3F00;
    uint16_t dx = offsetOf(buffer);
    bool carry = callDosShort(ax, handle, static_cast<uint16_t>(count < largestTransfer ? count : largestTransfer), dx);
    uint16_t error = dosResult(carry, ax);
    *done = error == 0 ? ax : 0;
    return error;
}

uint16_t dosWrite(DosHandle handle, const void* buffer, size_t count, size_t* done) {
    *done = 0;  // a count of 0 writes nothing: DOS would cut the file here
    if (handle < handleLimit && createdOnAFullDrive.holds[handle]) return 0;
    const char* bytes = static_cast<const char*>(buffer);
    while (*done < count) {
        size_t piece = count - *done < largestTransfer ? count - *done : largestTransfer;
        uint16_t ax = 0x4000;
        uint16_t dx = offsetOf(bytes + *done);
        bool carry = callDosShort(ax, handle, static_cast<uint16_t>(piece), dx);
        uint16_t error = dosResult(carry, ax);
        if (error != 0) return error;
        *done += ax;
        if (ax < piece) break;  // the disk is full
    }
    return 0;
}

#ifdef __MSP430__
// The 8086's loop in assembly; the 386 build takes platform/filecopy.cpp.
uint16_t dosCopy(DosHandle source, DosHandle destination, char* buffer, size_t count, DosCopyOutcome* outcome) {
    if (destination < handleLimit && createdOnAFullDrive.holds[destination]) {
        // The first read, then its write, which the full drive takes none of.
        size_t got;
        *outcome = {1, false, false};
        uint16_t error = dosRead(source, buffer, count, &got);
        if (error == 0 && got != 0) *outcome = {2, true, true};
        return error;
    }
    DosCopyLoop loop = {source, destination, offsetOf(buffer), static_cast<uint16_t>(count), outcome, 0};
    bool carry = copyByDos(loop);
    return dosResult(carry, loop.ax);
}
#endif

uint16_t dosSeek(DosHandle handle, FileDistance offset, DosSeekOrigin origin, FileOffset* position) {
    uint32_t distance = static_cast<uint32_t>(offset);
    DosRegisters r = {static_cast<uint16_t>(0x4200 | origin), handle, static_cast<uint16_t>(distance >> 16),
                      static_cast<uint16_t>(distance), 0, 0};
    uint16_t error = callDosChecked(r);
    if (error == 0) *position = (static_cast<uint32_t>(r.dx) << 16) | r.ax;
    return error;
}

uint16_t dosTruncate(DosHandle handle) {
    DosRegisters r = {0x4000, handle, 0, 0, 0, 0};  // a write of no bytes cuts the file at the position
    return callDosChecked(r);
}

uint16_t dosClose(DosHandle handle) {
    DosRegisters r = {0x3E00, handle, 0, 0, 0, 0};
    removeHandle(ownHandles, handle);  // DOS frees the handle also when the close fails
    removeHandle(createdOnAFullDrive, handle);
    removeHandle(readingHandles, handle);
    return callDosChecked(r);
}

uint16_t dosCommit(DosHandle handle, const char*, size_t) {
#ifdef PLATFORM_NO_COMMIT
    (void)handle;
    return 0;  // the control build of the power-cut tests: nothing asked of the disk
#endif
    // Commit file writes the file's buffers and its directory entry; DOS
    // before 3.3 lacks it, and a duplicate handle closed does the same.
    DosRegisters commit = {0x6800, handle, 0, 0, 0, 0};
    uint16_t error = callDosChecked(commit);
    if (error == dosInvalidFunction) {
        DosRegisters duplicate = {0x4500, handle, 0, 0, 0, 0};
        error = callDosChecked(duplicate);
        if (error != 0) return error;
        DosRegisters close = {0x3E00, duplicate.ax, 0, 0, 0, 0};
        error = callDosChecked(close);
    }
    if (error != 0) return error;
    // DOSBox keeps what is written to a host file in a buffer that only a
    // seek or the last close empties: a seek to where the file stands.
    DosRegisters stay = {0x4201, handle, 0, 0, 0, 0};
    error = callDosChecked(stay);
    if (error != 0) return error;
    // Disk reset writes out every buffer DOS holds, the directory sectors
    // of a name just made or renamed among them; a write-behind cache
    // (SMARTDRV's) writes out what it holds before it returns.
    // It gives no error of its own: a disk that fails those writes says so
    // through int 24h.
    DosRegisters reset = {0x0D00, 0, 0, 0, 0, 0};
    (void)callDos(reset);  // (see above: its error comes through int 24h)
    return dosResult(criticalErrorPending != 0, 0);
}

uint16_t dosLock(DosHandle handle) {
    uint16_t error = callRegion(handle, regionLock);
    if (error == 0) addHandle(lockedHandles, handle);
    return error;
}

uint16_t dosUnlock(DosHandle handle) {
    removeHandle(lockedHandles, handle);
    return callRegion(handle, regionUnlock);
}

void dosWaitBriefly() {
    const uint16_t biosData = 0x40;
    const uint16_t timerTicks = 0x6C;
    uint16_t start = peekWord(biosData, timerTicks);
    while (peekWord(biosData, timerTicks) == start) releaseTimeSlice();
}

bool dosSameFile(const char* first, size_t firstLength, const char* second, size_t secondLength) {
    if (firstLength == 0 || secondLength == 0) return false;  // the empty name names no file
    // TRUENAME gives each name's full canonical form.
    char canonical[2][128];
    const char* names[2] = {first, second};
    size_t lengths[2] = {firstLength, secondLength};
    for (int i = 0; i < 2; ++i) {
        DosName dosName;
        if (!makeName(dosName, names[i], lengths[i])) return false;
        DosRegisters r = {0x6000, 0, 0, 0, offsetOf(dosName.chars), offsetOf(canonical[i])};
        if (callDosChecked(r) != 0) return false;
    }
    for (size_t i = 0; i < sizeof canonical[0]; ++i) {
        if (canonical[0][i] != canonical[1][i]) return false;
        if (canonical[0][i] == '\0') return true;
    }
    return true;
}

bool dosOwnName(const char* name, size_t nameLength, char* own, size_t, size_t* ownLength) {
    moveBytes(own, name, nameLength);
    *ownLength = nameLength;
    return true;
}

// DOS tells no stamp to rest on: after a power cut a FAT directory entry
// can keep the size, date and time of a file whose clusters DOS had freed
// already (a file being emptied), so they do not tell an untouched file.
bool dosFileStamp(DosHandle, DosFileStamp*) { return false; }

uint16_t dosIsDevice(DosHandle handle, bool* isDevice) {
    DosRegisters r = {0x4400, handle, 0, 0, 0, 0};
    uint16_t error = callDosChecked(r);
    *isDevice = error == 0 && (r.dx & 0x80) != 0;
    return error;
}

size_t dosCommandTail(char* tail, size_t capacity) {
    const uint16_t psp = dataSegment();
    size_t length = peekByte(psp, pspCommandTail);
    if (length > 126) length = 126;
    if (length > capacity) length = capacity;
    for (size_t i = 0; i < length; ++i) tail[i] = static_cast<char>(peekByte(psp, static_cast<uint16_t>(pspCommandTail + 1 + i)));
    return length;
}

namespace {

// Where the entry after the last one read starts. Callers walk the entries
// in order, and each walk from the block's start again took a third of a
// second on an XT when each byte was a far-memory call of its own.
struct EnvironmentCursor {
    size_t index;
    uint16_t offset;
};
EnvironmentCursor nextEntry = {0, 0};

}  // namespace

bool dosEnvironmentEntry(size_t index, char* entry, size_t capacity, size_t* length) {
    const uint16_t environment = peekWord(dataSegment(), pspEnvironmentSegment);
    size_t at = 0;
    uint16_t offset = 0;
    if (index >= nextEntry.index) {
        at = nextEntry.index;
        offset = nextEntry.offset;
    }
    for (;; ++at) {
        uint16_t n = peekString(environment, offset, entry, at == index ? static_cast<uint16_t>(capacity) : 0);
        if (n == 0) return false;  // the empty entry ends the block
        offset = static_cast<uint16_t>(offset + n + 1);
        if (at == index) {
            nextEntry = {index + 1, offset};
            *length = n < capacity ? n : capacity;
            return true;
        }
    }
}

void dosRawPutChar(char c) {
    DosRegisters r = {0x0600, 0, 0, static_cast<uint8_t>(c), 0, 0};  // direct output: no Ctrl-C test
    (void)callDos(r);  // it gives no error
}

void dosMarkIncomplete(const char* name, size_t nameLength, DosHandle handle) {
    incomplete.marked = makeName(incomplete.name, name, nameLength);
    incomplete.handle = handle;
}

void dosMarkComplete() { incomplete.marked = false; }

void dosDropIncomplete() {
    if (!incomplete.marked) return;
    (void)dosClose(incomplete.handle);  // it goes whatever its close says
    DosRegisters remove = {0x4100, 0, 0, offsetOf(incomplete.name.chars), 0, 0};
    callDosChecked(remove);
    incomplete.marked = false;
}

void dosExit(uint8_t exitCode) {
    closeOwnFiles();
    restoreVectors();
    DosRegisters r = {static_cast<uint16_t>(0x4C00 | exitCode), 0, 0, 0, 0, 0};
    (void)callDos(r);  // it does not return
    __builtin_unreachable();
}

void dosDeferBreak() { hookVector(ctrlBreakVector, ctrlBreakHandler); }

void dosActOnBreak() {
    if (!breakPending) return;
    emptyKeyboardBuffer();
    screenWrite("^C\r\n", 4, screenLastColours());
    comBreakExit();
}

void comMain() {
    // Ctrl-C and critical errors first: a Ctrl-C in between would end the
    // program through the parent's INT 23h, with INT 0 and 6 still hooked.
    hookVector(ctrlCVector, ctrlCHandler);
    hookVector(criticalErrorVector, criticalErrorHandler);
    hookVector(divideErrorVector, divideErrorHandler);
    hookVector(invalidOpcodeVector, invalidOpcodeHandler);
    programMain();
    dosExit(0);
}

void comExit(uint8_t exitCode) { dosExit(exitCode); }

void comBreakExit() { dosExit(dosBreakExitCode); }
