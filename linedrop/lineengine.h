// linedrop's line engine: copying whole lines with every line end made
// CR LF, and finding where lines end, on the platform's byte searches.
// Two forms behind these declarations: C++ (lineengine.cpp) for Linux and
// the 386 build, and 8086 assembly (lineengine8086.S) for the XT, where
// the kept lines' copy is most of a run's time.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "../platform/bytes.h"

extern "C" {

// Copying whole lines with every line end as CR LF: a CR LF stays, a CR or
// an LF alone becomes CR LF. The record is the copy's state from call to
// call. Where the next CR and LF stand in the block is found once for
// each: a scan for one goes on only from where the last one of its kind
// stopped, so each byte is looked at a bounded number of times whatever
// the line ends. The places asked about (at) only grow.
struct LineCopy {
    const char* chars;  // the block
    size_t count;
    size_t cr;          // the first CR at or after at, or count, once cr >= at
    size_t lf;          // the first LF likewise
    size_t at;          // the next byte to copy
    size_t end;         // the lines copied are those that end before it
    char* to;           // where the copy goes on,
    size_t room;        // and how many bytes fit there
};
// Copies the lines from at that end before end (and, when end is count, an
// unended last line) as much as room takes: a line's text also in part, a
// line end only whole. It stops at the start of a line that goes on to end
// or past it, with room to spare; a CR LF is never split by end.
void copyWithCrLf(LineCopy& copy);
// The first CR or LF at or after from (at most count, and no less than the
// places asked about before), the record's next CR and LF brought there.
size_t findLineEndFrom(LineCopy& lines, size_t from);
// Where the last line in [from, to) starts (after the last line end there,
// or from), found forward, when every line end in [from, to) is CR LF;
// from is a line's start, so an LF there is one alone, and a CR at to - 1
// counts as no CR LF. Otherwise notAllCrLf. The record's next CR and LF
// are brought to from, or (with an answer) as far as to.
size_t findCrLfLineStart(LineCopy& lines, size_t from, size_t to);
}
const size_t notAllCrLf = SIZE_MAX;
#ifdef __MSP430__
// The 8086 assembly reads the record at these offsets.
static_assert(offsetof(LineCopy, cr) == 4 && offsetof(LineCopy, at) == 8 && offsetof(LineCopy, room) == 14,
              "LineCopy as lineengine8086.S reads it");
#endif
