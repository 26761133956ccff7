// The DOS services both programs use, as plain procedures. Exactly one
// implementation is linked into a binary: platform/posix/ for a Linux host,
// platform/dos/ for a real-mode .COM program. Nothing above this header
// touches the operating system.
//
// Every operation that can fail returns a DOS error number (0 = success) and
// never prints or ends the program: deciding that a failure is fatal belongs
// to common/fatal.h. After a failed open or create no handle is open.
#pragma once
#include <stddef.h>
#include <stdint.h>

// The platform's sizes (platformFileBufferSize, platformWaitsPerMinute):
// platformsizes.h of the platform folder the build puts on the include path.
#include "platformsizes.h"

typedef uint16_t DosHandle;

const DosHandle dosStandardInput = 0;
const DosHandle dosStandardOutput = 1;

// DOS error numbers the platform layer itself returns.
const uint16_t dosInvalidFunction = 1;
const uint16_t dosFileNotFound = 2;
const uint16_t dosPathNotFound = 3;
const uint16_t dosTooManyOpenFiles = 4;
const uint16_t dosAccessDenied = 5;
const uint16_t dosInvalidHandle = 6;
const uint16_t dosLockViolation = 33;
const uint16_t dosFileExists = 80;
// A device error is dosDeviceErrorBase plus the critical-error code 0 to 12.
const uint16_t dosDeviceErrorBase = 150;
const uint16_t dosWriteProtected = 150;
const uint16_t dosDriveNotReady = 152;
const uint16_t dosWriteFault = 160;
const uint16_t dosReadFault = 161;
const uint16_t dosGeneralFailure = 162;
// A failure the system reported without a number that fits an exit code
// (0, or above 255: DOSBox can leave the function number in AX).
const uint16_t dosUnnumberedError = 199;

const size_t dosNameLimit = 79;

enum DosAccess : uint8_t { dosReadOnly = 0, dosReadWrite = 2 };
enum DosSeekOrigin : uint8_t { dosFromStart = 0, dosFromCurrent = 1, dosFromEnd = 2 };

// Names: at most 79 characters (dosNameLimit) reach the file system; a
// longer name gives dosPathNotFound, as DOS gives for a path too long, and
// is never cut short: that would be another file. A name holding a character that no DOS name can hold gives
// dosPathNotFound before the system sees it: DOS would read a name only up
// to a NUL, so "NUL<00>\X" would open the NUL device. Each part of a name
// is a DOS name: 8 + 3 characters, trailing blanks dropped. A name on a
// drive never leaves that drive's root directory, whatever ".." it holds.
// The empty name is not special here (common/ maps it to the standard
// handles); it gives dosFileNotFound or dosPathNotFound.
inline bool dosNameForbids(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u > '>' ? c == '|' : u < 32 || c == '"' || c == '<' || c == '>';  // letters test once
}

// Opens an existing file in compatibility sharing mode. A directory gives
// dosAccessDenied, and so does dosReadWrite on a file with the read-only
// attribute. Nothing is created or truncated.
uint16_t dosOpen(const char* name, size_t nameLength, DosAccess access, DosHandle* handle);

// Creates a file with normal attributes (or those given, of the ones
// dosKeptAttributes tells), or empties an existing one, open for reading
// and writing. A read-only file, a directory or (on a host) a symbolic
// link under that name gives dosAccessDenied and stays untouched.
uint16_t dosCreate(const char* name, size_t nameLength, DosHandle* handle, uint8_t attributes = 0);
// The attributes of a file that one made anew under its name gets back:
// hidden, system and archive; 0 for none, no such file, or a host, whose
// files have none of them.
uint8_t dosKeptAttributes(const char* name, size_t nameLength);

// Creates a new file like dosCreate, but an existing file under that name
// gives dosFileExists and stays untouched.
uint16_t dosCreateNew(const char* name, size_t nameLength, DosHandle* handle);

// Reads up to count bytes. *done is 0 only at the end of the file; fewer
// than count bytes before the end is no error (devices, pipes).
uint16_t dosRead(DosHandle handle, void* buffer, size_t count, size_t* done);

// Writes count bytes. A full disk is no error: *done is then below count.
// A write of 0 bytes does nothing.
uint16_t dosWrite(DosHandle handle, const void* buffer, size_t count, size_t* done);

// Copies source, from its position to its end, into destination in blocks
// of count bytes through buffer: the reads and writes of a loop of dosRead
// and dosWrite, made in one call (on the 8086, a few instructions a block
// where the loop would take hundreds). It stops at the end, at the first
// failure, whose error it returns, or at a write the disk took only in part.
struct DosCopyOutcome {
    uint16_t calls;     // the reads and writes made, the last one included
    bool lastWasWrite;
    bool diskFull;      // the last write took fewer bytes than it was given
};
uint16_t dosCopy(DosHandle source, DosHandle destination, char* buffer, size_t count, DosCopyOutcome* outcome);

// Moves the file position; *position receives the new one from the start.
uint16_t dosSeek(DosHandle handle, FileDistance offset, DosSeekOrigin origin, FileOffset* position);

// Cuts the file at its current position.
uint16_t dosTruncate(DosHandle handle);

// Closes a handle. A handle that is not open gives dosInvalidHandle.
uint16_t dosClose(DosHandle handle);

// Brings an open file to the disk before it returns, the handle left open:
// its data, its size and the directory entry its name (the file's, as it
// was opened) stands in, also one just created or made anew; a
// power cut afterwards loses none of it. Beneath the system's own caches:
// on a host fsync of the file and of its directory; on DOS commit file
// (68h; before DOS 3.3 a duplicate handle closed), then disk reset (0Dh),
// which every DOS disk cache honours by writing out what it holds.
// DOSBox writes through its host's cache, which nothing here reaches.
uint16_t dosCommit(DosHandle handle, const char* name, size_t nameLength);

// Deletes a file. A read-only file or a directory gives dosAccessDenied.
uint16_t dosDelete(const char* name, size_t nameLength);

// A directory taken for this program alone while it works in it, in one
// step on every system the programs run on: of two programs taking one
// name at once, in one DOSBox or in two on one host directory, one only
// succeeds. Its files, named within it:
struct DosDirectoryFiles {
    const char* claim;     // a program that held it leaves it to free it
    const char* hostMark;  // a host program holds it
    const char* nodeMark;  // a DOS node holds it: the file holds the node's text
};
// dosTakeDirectory makes it, or where it stands, deletes the claim in it. A
// host program marks it with hostMark, and holds a lock of the directory
// that holds it while it does (the system drops a lock when its process
// ends, however it ends): so on a host, one that holds the host mark is
// taken over under that lock (its claim deleted too), as the program that
// marked it was killed; and on DOS, where nothing tells whether that
// program still runs, one that holds the host mark is held. On DOS the
// node mark (node: its text, at most 8 characters) tells what nothing else
// does: a PC, or a window of a multitasker, runs one program at a time, so
// a directory whose node mark names this node was held by a program that
// has ended, and is taken over by deleting the mark. Whoever takes the
// directory deletes a node mark found in it and, on DOS with a node given,
// writes its own. A directory held elsewhere gives dosFileExists; one that
// cannot be made (a read-only directory, a file under that name) the
// reason, as a make gives it; on a host dosLockViolation when another
// program there holds the lock for over a minute. From then on every end
// of the program but a kill gives the directory back: deletes the marks,
// removes the directory, and where a file is kept in it, creates the
// claim in it.
uint16_t dosTakeDirectory(const char* name, size_t nameLength, const DosDirectoryFiles& files, const char* node,
                          size_t nodeLength);
// Gives the directory taken back: the marks deleted, the directory removed;
// one that holds a file gives dosAccessDenied, and stays taken.
uint16_t dosGiveDirectory();

// The lock that gives one program at a time a shared file (the nodes of a
// BBS writing one rescue record file). It is no lock on the file's bytes,
// which every other program reads and writes as ever, but on one fixed
// byte far beyond any end of a text file, used as a mutex. dosLock gives
// dosLockViolation while another handle holds it, and dosInvalidFunction
// where the system has no locks (DOS without SHARE or a network
// redirector). Every end of the program releases the locks it holds.
//
// dosLock takes the lock for handle, or gives one of those errors.
uint16_t dosLock(DosHandle handle);
// dosUnlock gives back the lock that dosLock took on that handle. The
// programs never unlock a handle that holds no lock: DOS with SHARE would
// answer dosLockViolation, the host 0.
uint16_t dosUnlock(DosHandle handle);
// Waits a little (platformWaitsPerMinute of these make a minute), leaving
// the time to other programs (the other nodes of a multitasker among them).
void dosWaitBriefly();

// Tells whether two names name one file, whatever the spelling: the same
// existing file (on a host: one device and inode), or, where neither
// exists yet, the file that creating either would make.
bool dosSameFile(const char* first, size_t firstLength, const char* second, size_t secondLength);

// The name of an existing file in the directory that holds it: on a host
// its symbolic links resolved, through the drive that holds the file (the
// name as given where no DOS name of at most capacity reaches it); on DOS,
// which has no links, the name as given, as for a file that is not there.
// A name as given is at most capacity long.
// False for a file of several names (hard links on a host): none is its
// own, and one directory cannot stand for them all.
bool dosOwnName(const char* name, size_t nameLength, char* own, size_t capacity, size_t* ownLength);

// What a file was when it was last written: on a host its size and its
// modification time (seconds and nanoseconds folded together), which a
// journalling file system keeps in step with the data through a power
// cut. A query, as dosSameFile is: false where the system does not tell
// (DOS, whose FAT entries may lag behind a cut), and nothing then rests
// on it.
struct DosFileStamp {
    FileOffset size;
    uint32_t written;
};
bool dosFileStamp(DosHandle handle, DosFileStamp* stamp);

// Asks whether the handle is a character device (console, NUL, a printer).
// After a failure *isDevice is false.
uint16_t dosIsDevice(DosHandle handle, bool* isDevice);

// The command tail as DOS hands it over: a blank, then the arguments as
// typed, at most 126 characters in all.
size_t dosCommandTail(char* tail, size_t capacity);

// The environment entry at index (from 0), "NAME=value", cut to capacity.
// Returns false when there is no such entry.
bool dosEnvironmentEntry(size_t index, char* entry, size_t capacity, size_t* length);

// Writes one character to standard output with no Ctrl-C test and no error.
void dosRawPutChar(char c);

// Ends the process with an exit code. The program's own handles are closed
// first, with its own critical-error handling still in place, so a failing
// device never asks anyone; a failing close then changes nothing.
[[noreturn]] void dosExit(uint8_t exitCode);

// A file being written that must not outlive an unfinished run: from
// dosMarkIncomplete until dosMarkComplete, every end of the program
// (dosExit, Ctrl-C, Ctrl-Break) closes the handle and deletes the file.
// One file at a time.
void dosMarkIncomplete(const char* name, size_t nameLength, DosHandle handle);
void dosMarkComplete();
// Closes and deletes the marked file now, if there is one, nothing of it
// reported: before a failure's report, so that the report's own file finds
// the room the unfinished one took on a full disk.
void dosDropIncomplete();

// Ctrl-C and Ctrl-Break. By default either ends the program at once with
// dosBreakExitCode and nothing shown. After dosDeferBreak a Ctrl-Break is
// only remembered, and dosActOnBreak, when one is, empties the keyboard
// buffer, shows "^C" and a line end on the screen and ends the program.
const uint8_t dosBreakExitCode = 255;
void dosDeferBreak();
void dosActOnBreak();

// The PC text screen, written directly and never through standard output.
// screenStart switches a display that is not in a text mode to mode 3 and
// returns the start-up colours: the attribute of the cell under the cursor
// with the blink bit cleared. Colours are PC text attributes (background in
// the high four bits). Writing moves the cursor on, CR and LF move it as on
// a terminal, text wraps at the right edge and the bottom line scrolls.
uint8_t screenStart();
void screenClear(uint8_t colours);  // the whole screen; the cursor goes top-left
void screenWrite(const char* chars, size_t count, uint8_t colours);

// The program's own start, called once by the platform after it has set up
// the process (Ctrl-C and critical-error handling). It ends through dosExit.
void programMain();
