// Appending a rescue record to arbitrary existing record files: the file is
// cut at the first Ctrl-Z among its last 128 bytes, everything before the
// cut stays byte for byte, and exactly one whole record follows, on a line
// of its own unless it continues the line before a Ctrl-Z.
#include <stdlib.h>

#include <string>

#include "../../upresume/upresume.h"
#include "fuzzprocess.h"
#include "lines.h"

namespace {

RunState run;
FileBuffers files;

void append() { appendRescueRecord(run.configuration, run.entry, files.workFile); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enterScratchDirectory();
    run.configuration.recordFile = textLineOf("RESCUE.LOG");
    run.configuration.handoffLine = textLineOf("conference 3");
    run.entry.callerName = textLineOf("SOME CALLER              ");
    run.entry.fileName = textLineOf("GAME.ZIP");
    run.entry.filePath = textLineOf("C:\\UP\\GAME.ZIP");
    run.entry.fileSize = 46532;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string before(reinterpret_cast<const char*>(data), size);
    writeBytes("RESCUE.LOG", before);
    if (runUntilExit(append) != -1) abort();
    std::string after = readBytes("RESCUE.LOG");
    std::string record = "SOME CALLER               GAME.ZIP 46532 C:\\UP\\GAME.ZIP conference 3\r\n";
    if (after != textAfterAppend(before, record)) abort();
    return 0;
}
