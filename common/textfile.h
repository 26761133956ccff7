// Text files, read and written through one buffer.
//
// Reading: a line is the characters up to the next CR or LF; the line end
// is that CR and one LF directly after it, or an LF alone. A line
// longer than 255 characters gives its first 255 and the rest is skipped.
// The text ends at the physical end or at the first Ctrl-Z; reads at the end
// give empty lines. Writing: each line is followed by CR LF and no Ctrl-Z is
// ever written; a write the disk takes only in part is error 101, and what
// the disk took of it is taken back first, so no line stays half written.
//
// The empty name stands for standard input when reading and for standard
// output when creating or appending; standard handles are never closed.
// Every operation checks its file operations and ends the program through
// common/fatal.h on the first failure. An open keeps the name it was given,
// for the report's line that names the file: the name must stay as it is
// while the file is open.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "../platform/dosservices.h"
#include "textline.h"

const size_t textBufferSize = platformFileBufferSize;

enum TextMode : uint8_t { textClosed, textReading, textWriting };

struct TextFile {
    DosHandle handle;
    TextMode mode;
    const TextLine* name;  // as the open was given it, for a report; nullptr for a standard handle
    bool standardHandle;
    bool isDevice;      // writing: every write goes out at once
    bool locked;        // appending: holds the file's lock (filelock.h)
    bool textEnded;     // reading: nothing of the text follows buffer[end]
    size_t start;       // reading: the unread text is buffer[start, end)
    size_t end;         // writing: the pending bytes are buffer[0, end)
    FileOffset flushed;   // writing: bytes already handed to the file
    FileOffset windowAt;  // reading: the file offset of buffer[0]
    FileOffset spanEnd;   // reading: where a span the reader named ends (textReadSpan), or textNoSpan
    FileOffset tailEnd;   // appending: where the file ended before it was cut at a Ctrl-Z
    char buffer[textBufferSize];
};

// Makes the record a closed file, for a record that does not start zeroed
// (PLATFORM_UNCLEARED): its mode is the one field read before an open,
// which sets them all.
void textSetClosed(TextFile& file);
// Opens an existing file for reading, with read-only access.
void textOpenRead(TextFile& file, const TextLine& name);
// The same, where there is such a file: false, with nothing opened and
// nothing counted, where there is none (error 2).
bool textOpenReadIfPresent(TextFile& file, const TextLine& name);
// Where in the file the window starts, and reading again from there.
FileOffset textReadPosition(const TextFile& file);
void textSeekRead(TextFile& file, FileOffset position);
// Reading the length bytes from position on as the whole text, for a
// reader that knows where its text ends: no Ctrl-Z is looked for in them.
// (The text ends sooner where the file does.) textSeekRead ends the span.
const FileOffset textNoSpan = ~static_cast<FileOffset>(0);
void textReadSpan(TextFile& file, FileOffset position, FileOffset length);
// Creates a file, or empties an existing one, for writing.
void textCreate(TextFile& file, const TextLine& name);
// Creates a file for appending (as textAppend) only if none exists under
// that name: false, with nothing opened, when one does.
bool textCreateNew(TextFile& file, const TextLine& name);
// Creates a file for writing only if none exists under that name: false,
// with nothing opened, when one does (another program's, say, made a
// moment ago).
bool textCreateIfAbsent(TextFile& file, const TextLine& name);
// Opens an existing file with read and write access, to be rewritten: the
// file itself (on a host, through a symbolic link, which stays a link).
// Nothing in it changes until textEmpty.
void textOpenRewrite(TextFile& file, const TextLine& name);
// Empties a file opened by textOpenRewrite under that name. The emptied
// file is brought to the disk (dosCommit) before anything is written, so
// that it reaches the disk as empty. Where the drive does not cut a file short
// (DOSBox's disk-image drives ignore the 0-byte write that cuts it), it is
// deleted and created anew under its name instead.
void textEmpty(TextFile& file, const TextLine& name);
// Opens an existing file for writing at its end. A disk file is locked
// against the other programs that change it (filelock.h) until it is
// closed, and then its last 128 bytes are searched for a Ctrl-Z and the
// file is cut at the first one; a file that holds none and does not end
// with a line end gets one before what is written. Standard output is
// written where it stands. Where the drive did not cut the file (DOSBox's
// disk-image drives) and the old tail reaches past what was written, a
// Ctrl-Z at the close ends the text before it.
void textAppend(TextFile& file, const TextLine& name);
// Writes what is pending, gives a lock back and closes; closing a closed
// file is error 103.
void textClose(TextFile& file);
// Whether the open file is a character device (a console, NUL, a driver's).
bool textIsDevice(TextFile& file);

// The end-of-text test: true when no character of the text remains. It
// reads ahead when the buffer is empty, and consumes nothing.
bool textAtEnd(TextFile& file);
void textReadLine(TextFile& file, TextLine& line);

// Reading by blocks, for a program that scans the text itself: the window
// is the unread text in the buffer, textUnreadCount bytes from textUnread.
// Its bytes stay where they are until the next textFill, textAtEnd or
// textReadLine. A window of textBufferSize bytes is full: a fill adds
// nothing to it.
inline const char* textUnread(const TextFile& file) { return file.buffer + file.start; }
inline size_t textUnreadCount(const TextFile& file) { return file.end - file.start; }
// Whether no text follows the window in the file.
inline bool textWindowEndsText(const TextFile& file) { return file.textEnded; }
// Consumes the first count bytes of the window (count <= textUnreadCount).
inline void textConsume(TextFile& file, size_t count) { file.start += count; }
// Moves the unread text to the front of the buffer and reads more behind it
// (nothing when the buffer is full or the text has ended).
void textFill(TextFile& file);

// Writes count bytes: a few are gathered in the buffer, and a block of
// textDirectWriteSize or more goes out from where it stands, after what is
// pending. (In DOSBox a DOS write costs about what moving a few KiB does:
// smaller blocks written at once made linedrop slower there.)
const size_t textDirectWriteSize = 4096;
void textWrite(TextFile& file, const char* chars, size_t count);
void textWriteLineEnd(TextFile& file);
// Writing in the buffer itself, for a writer that makes its bytes there:
// where the next byte goes, with *room for at least a line end (what is
// pending goes out first when less is left); then how many were made.
char* textSpace(TextFile& file, size_t* room);
void textFilled(TextFile& file, size_t count);
// Writes the line's characters and CR LF.
void textWriteLine(TextFile& file, const TextLine& line);
void textFlush(TextFile& file);
// Writes what is pending (and an append's Ctrl-Z, as textClose does) and
// brings the file to the disk (dosCommit), the file still open for
// writing. Standard output and a device are only written.
void textCommit(TextFile& file);
// Reads the first length bytes of a file being written, through the same
// handle, as its text (textReadSpan): what is pending is written first.
void textReadFromStart(TextFile& file, FileOffset length);
// How many bytes have been written to the file, pending ones included.
FileOffset textWritten(const TextFile& file);

// Deletes a file by name.
void textDelete(const TextLine& name);
