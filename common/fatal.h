// The one way a failure ends a program, and the normal stop.
//
// Every file operation is checked right after it with checkIo. The first
// failure writes the fatal I/O error report on standard output,
//     File: NAME<CR><LF>
//     Runtime error NNN at KKKK:CCCC.<CR><LF>
// where NAME is the file the failing operation was on, as the program had
// its name, control characters shown as '?' (a standard handle has no name
// and no such line), NNN is the error number, KKKK the kind of file
// operation that failed and CCCC how many file operations the run had made
// up to and including it (both hexadecimal). The report line stays the
// last line: batch files look for it. The program then ends with the
// error number as its exit code; a number that exit code cannot carry (0,
// 1, above 254) is 199.
// Before the process ends the platform gives back the program's locks,
// closes its files and deletes a copy marked incomplete (dosExit,
// dosMarkIncomplete); every other file stays as it is.
#pragma once
#include <stdint.h>

#include "../platform/fileoperations.h"
#include "textline.h"

// Error numbers the file layer adds to those of DOS.
const uint16_t errorDiskRead = 100;   // an exact read got fewer bytes
const uint16_t errorDiskWrite = 101;  // a text write the disk took only in part
const uint16_t errorFileNotOpen = 103;

// Counts one file operation on file (nullptr: a standard handle); a
// non-zero error ends the program.
void checkIo(FileOperation operation, uint16_t error, const TextLine* file);
// Counts calls file operations made in one go, all but the last known to
// have succeeded; the last one's error ends the program as checkIo's does.
void checkIoCalls(FileOperation operation, uint16_t error, uint16_t calls, const TextLine* file);

// Writes the fatal I/O error report and ends the program.
[[noreturn]] void fatalIoError(FileOperation operation, uint16_t error, const TextLine* file);

// Writes text, then more (or nothing), as a line on standard output, each
// control character shown as '?': a line a program says before its report
// or its stop, on the report's own way out. It counts no file operation.
void sayLine(const char* text, const TextLine* more);

// Ends the program with exitCode.
[[noreturn]] void stopProgram(uint8_t exitCode);
