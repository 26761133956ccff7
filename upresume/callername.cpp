// The caller's name from the BBS host's PCBOARD.SYS: 25 bytes at offset 84,
// taken as they stand. The file is opened for reading and writing, as every
// raw file is, though it is only read.
#include "../common/rawfile.h"
#include "upresume.h"

namespace {

const uint64_t callerNameOffset = 84;
const size_t callerNameLength = 25;

}  // namespace

void composePcboardPath(const RunState& run, TextLine& path) {
    lineClear(path);
    lineAppendLine(path, run.pcbDrive);
    lineAppendLine(path, run.pcbDir);
    lineAppendText(path, "\\PCBOARD.SYS");
}

void readCallerName(RunState& run) {
    TextLine path;
    composePcboardPath(run, path);
    RawFile file;
    rawOpen(file, path);
    rawSeek(file, callerNameOffset);
    rawReadExact(file, run.callerName.chars, callerNameLength);
    rawClose(file);
    run.callerName.length = callerNameLength;
}
