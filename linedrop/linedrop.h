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
    TextLine homeName;        // the target in the directory that holds it, its links resolved
    TextLine dropText;
    // KRV_LOCK.TMP beside the target: the runs on the files of one
    // directory take turns in it, and it holds their KRV_COOL.TMP.
    TextLine directoryName;
    TextLine temporaryName;   // KRV_COOL.TMP in it
    TextLine otherName;       // a name made where it is needed
    TextLine leftoverOwner;   // the name in the trailer of a KRV_COOL.TMP found
    FileLock targetLock;
    FileOffset keptSize;      // the kept lines this run wrote to KRV_COOL.TMP
    DosFileStamp targetStamp;  // the target as the filter pass reads it
    bool targetStamped;
};

// Writes the lines of target's text that do not hold dropText to
// temporary, each line end as CR LF.
void filterPass(TextFile& target, TextFile& temporary, const TextLine& dropText);

// The kept copy around the filter pass. The names from the directory that
// holds the target, whatever name it was given by, or a stop for a target
// of several names (hard links) or names too long (over 54 characters
// before the target's).
void makeKeptCopyNames(DropRun& run);
// For a target that is not there: where KRV_LOCK.TMP beside it holds its
// committed kept lines, makes it again, empty, for the run to finish the
// copy back as after a power cut; false where nothing tells of it.
bool remakeAGoneTarget(DropRun& run, DropFiles& files);
// Before the pass, the target open for reading: no KRV_COOL.TMP of an
// older release in the way, KRV_LOCK.TMP this run's, the target's lock
// taken, what a run before left in it finished or refused, and
// KRV_COOL.TMP created on files.temporary.
void startKeptCopy(DropRun& run, DropFiles& files);
// After it: the kept lines committed, the target emptied and the kept
// lines copied back, KRV_COOL.TMP deleted and KRV_LOCK.TMP given back.
void replaceTargetWithKeptCopy(DropRun& run, DropFiles& files);

// Writes the text of from's window, and of every fill after it, to to.
void copyThrough(TextFile& from, TextFile& to);

