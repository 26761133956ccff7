// linedrop FILE TEXT: rewrites a text file without the lines that contain
// TEXT, through the temporary file KRV_COOL.TMP in the directory
// KRV_LOCK.TMP beside FILE (see keptcopy.cpp).
//
// Lines are kept whole and searched whole, however long; memory stays one
// buffer per file. The text of FILE ends at its first Ctrl-Z, and what
// follows that is not carried over. A line ends at CR LF, a CR or an LF
// (a file saved on a Unix host); every kept line is written back with
// CR LF. A kept line exists in full, in FILE or in KRV_COOL.TMP, after any
// single failure: each file is completed and closed before the other one is
// emptied or deleted; and the next run, on any file, never destroys a
// KRV_COOL.TMP that holds the only complete copy (see keptcopy.cpp).
// FILE's lock (common/filelock.h), held through a handle of its own from
// before the filter pass until KRV_COOL.TMP is gone, keeps out the other
// programs that lock it: the nodes appending to a record file.
#include "../common/arguments.h"
#include "../common/fatal.h"
#include "../platform/dosservices.h"
#include "linedrop.h"

namespace {

const uint8_t exitUsage = 1;

DropRun run;
PLATFORM_UNCLEARED DropFiles files;

[[noreturn]] void refuseWithUsage() {
    sayLine("Usage: LINEDROP file text", nullptr);
    stopProgram(exitUsage);
}

// Opens the target for reading, refusing a device (DOSBox's NUL reads
// zeros without end). A target that is not there is made again where a
// cut-off run left its kept lines, or the run stops as its open does.
void openTarget() {
    if (!textOpenReadIfPresent(files.target, run.targetName)) {
        if (!remakeAGoneTarget(run, files)) checkIo(operationOpen, dosFileNotFound, &run.targetName);
        textOpenRead(files.target, run.targetName);
    }
    if (textIsDevice(files.target)) fatalIoError(operationDevice, dosAccessDenied, &run.targetName);
}

}  // namespace

void copyThrough(TextFile& from, TextFile& to) {
    while (!textAtEnd(from)) {
        size_t count = textUnreadCount(from);
        textWrite(to, textUnread(from), count);
        textConsume(from, count);
    }
}

void programMain() {
    textSetClosed(files.target);
    textSetClosed(files.temporary);
    if (argumentCount() < 2) refuseWithUsage();
    argumentAt(1, run.targetName);
    argumentAt(2, run.dropText);
    makeKeptCopyNames(run);
    openTarget();
    startKeptCopy(run, files);
    filterPass(files.target, files.temporary, run.dropText);
    replaceTargetWithKeptCopy(run, files);
    stopProgram(0);
}
