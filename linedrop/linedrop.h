// linedrop's run: its records, and the two stories programMain tells with
// them, each in a file of its own: the filter pass (filterpass.cpp), which
// writes the kept lines, and the kept copy (keptcopy.cpp), which makes
// them the target's text with never a moment where a kept line exists
// nowhere complete.
#pragma once
#include <stdint.h>

#include "../common/filelock.h"
#include "../common/textfile.h"
#include "../common/textline.h"

// The two files, each with its buffer: too large for a DOS program's stack.
struct DropFiles {
    TextFile target;
    TextFile temporary;
};

struct DropRun {
    TextLine targetName;
    TextLine temporaryName;   // KRV_COOL.TMP
    TextLine stagingName;     // what KRV_COOL.TMP is written as
    TextLine dropText;
    FileLock targetLock;
    TextLine leftoverOwner;   // the file a KRV_COOL.TMP left before belongs to
    FileOffset keptSize;        // the kept lines this run wrote to KRV_COOL.TMP
    FileOffset temporarySize;   // and with the trailer's Ctrl-Z and name
};

// Writes the lines of target's text that do not hold dropText to
// temporary, each line end as CR LF.
void filterPass(TextFile& target, TextFile& temporary, const TextLine& dropText);

// The kept copy around the filter pass. The staging name from the
// target's name, before the target is opened.
void makeStagingName(DropRun& run);
// Before the pass, the target's lock taken: no KRV_COOL.TMP in the way (an
// earlier run's finished or refused), the target open for reading, and
// the staging file created on files.temporary.
void startKeptCopy(DropRun& run, DropFiles& files);
// After it: the kept lines committed as KRV_COOL.TMP, the target emptied
// and the kept lines copied back, and KRV_COOL.TMP deleted.
void replaceTargetWithKeptCopy(DropRun& run, DropFiles& files);

// Writes the text of from's window, and of every fill after it, to to.
void copyThrough(TextFile& from, TextFile& to);

// Writes text and more (or nullptr) as a line on standard output, through
// scratch's record, not in use then (a record is too large for the stack).
void sayLine(TextFile& scratch, const char* text, const TextLine* more);
