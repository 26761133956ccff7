// The one table of where a failure stands in a run's fatal report,
// "Runtime error NNN at KKKK:CCCC.", for the runs the rows make again and
// again: the kind of file operation and how many the run had made up to
// and including it. A file operation added to a program changes the counts
// here, and every row that names a step follows.
#pragma once
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "../../common/fatal.h"

struct Step {
    FileOperation kind;
    unsigned count;
};

// "NNN at KKKK:CCCC", as the manual's tables write a report.
inline std::string reportText(int error, Step step) {
    char text[32];
    snprintf(text, sizeof text, "%03d at %04X:%04X", error, static_cast<unsigned>(step.kind), step.count);
    return text;
}

// The report as the program writes it: the line that names the file the
// failing operation was on, then the report line.
inline std::string reportLine(int error, Step step) { return "Runtime error " + reportText(error, step) + ".\r\n"; }
// A name as that line shows it: a control character is '?'.
inline std::string shownName(std::string name) {
    for (char& c : name) {
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    }
    return name;
}
inline std::string report(int error, Step step, const std::string& file) {
    return "File: " + file + "\r\n" + reportLine(error, step);
}

// How a report on file of that error and kind starts, for a row whose
// count depends on the drive.
inline std::string reportStart(int error, FileOperation kind, const std::string& file) {
    const std::string whole = report(error, {kind, 0}, file);
    return whole.substr(0, whole.rfind(':') + 1);  // up to the count
}

inline testing::AssertionResult startsWith(const std::string& text, const std::string& start) {
    if (text.compare(0, start.size(), start) == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "\"" << text << "\" does not start with \"" << start << "\"";
}

// upresume on a node laid out as node.h's, with one broken upload of at
// most one copy block (finished ones before it add nothing), appending to
// an existing record file.
namespace upresumeStep {
const Step openConfig = {operationOpen, 0x01};
const Step readConfig = {operationRead, 0x02};
const Step openHandoff = {operationOpen, 0x04};
const Step deleteHandoff = {operationDelete, 0x07};
const Step openLog = {operationOpen, 0x08};  // after its presence test, which counts nothing
const Step readLog = {operationRead, 0x09};
const Step openPcboardSys = {operationOpen, 0x0A};
const Step readCallerName = {operationRead, 0x0C};
const Step openPartial = {operationOpen, 0x0E};
const Step createCopy = {operationCreate, 0x15};
const Step bringTheCopyToTheDisk = {operationCommit, 0x18};
const Step closeCopy = {operationClose, 0x1A};
const Step openRecordFile = {operationOpen, 0x1C};   // one that is there
const Step createRecordFile = {operationCreate, 0x1C};  // one that is not
const Step lockRecordFile = {operationLock, 0x1E};
const Step seekRecordFileEnd = {operationSeek, 0x1F};
const Step writeRecord = {operationWrite, 0x23};
const Step bringTheRecordToTheDisk = {operationCommit, 0x24};
}  // namespace upresumeStep

// linedrop on a file within one buffer (16 KiB), in a directory where no
// KRV_COOL.TMP or KRV_LOCK.TMP stands, up to the refusals of a leftover.
namespace linedropStep {
const Step refuseAFileOfSeveralNames = {operationOpen, 0x01};  // after the line that says so, before any file
const Step refuseALongDirectory = {operationDirectory, 0x01};  // after the line that says so, before any file
const Step openTarget = {operationOpen, 0x01};
const Step openAGoneTarget = {operationOpen, 0x08};  // after a look at a KRV_COOL.TMP beside it
const Step testTargetForADevice = {operationDevice, 0x02};
const Step refuseATemporaryName = {operationCreate, 0x02};  // a target named as older releases' KRV_COOL.TMP
const Step lookForAnOlderLeftover = {operationOpen, 0x03};  // KRV_COOL.TMP in the current directory
const Step refuseAnOlderLeftover = {operationCreate, 0x09};  // one there, whose trailer names no file
const Step refuseAnOlderLeftoverOfAFile = {operationCreate, 0x09};  // after the line that names it
const Step takeTheDirectory = {operationDirectory, 0x03};
const Step refuseAHeldDirectory = {operationDirectory, 0x03};  // after the line that says so
const Step openTargetsLock = {operationOpen, 0x04};
const Step takeTargetsLock = {operationLock, 0x05};
const Step lookForALeftover = {operationOpen, 0x06};  // KRV_COOL.TMP in KRV_LOCK.TMP
const Step deleteAFilterPassLeftover = {operationDelete, 0x0D};
const Step refuseALeftover = {operationCreate, 0x0C};  // a committed KRV_COOL.TMP of another file, after the line
const Step createTemporaryFile = {operationCreate, 0x06};
const Step readTarget = {operationRead, 0x08};
const Step closeTargetAfterFilter = {operationClose, 0x0A};
const Step openTargetToRewrite = {operationOpen, 0x0B};
const Step writeKeptLines = {operationWrite, 0x0F};  // with their trailer and the commit: a short write, the rest tried
const Step bringTheCommitToTheDisk = {operationCommit, 0x0E};
const Step emptyTarget = {operationTruncate, 0x0F};
const Step findEmptiedTargetsSize = {operationSeek, 0x10};
const Step bringTheEmptiedTargetToTheDisk = {operationCommit, 0x11};
const Step rewindTemporaryFile = {operationSeek, 0x12};
const Step readInTheCopyBack = {operationRead, 0x13};
const Step bringTheTargetToTheDisk = {operationCommit, 0x15};
const Step completeTarget = {operationClose, 0x16};
const Step writeInTheCopyBack = {operationWrite, 0x16};  // a short write, as the target goes to the disk
const Step closeTemporaryAfterCopyBack = {operationClose, 0x17};
const Step deleteTemporaryFile = {operationDelete, 0x18};
const Step giveTheLockBack = {operationUnlock, 0x19};
const Step rewindTheLocksHandle = {operationSeek, 0x1A};
const Step closeTheLocksHandle = {operationClose, 0x1B};
const Step giveTheDirectoryBack = {operationDirectory, 0x1C};
}  // namespace linedropStep
