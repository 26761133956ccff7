// Appending a rescue record to arbitrary existing record files: the file is
// cut at the first Ctrl-Z among its last 128 bytes, everything before the
// cut stays byte for byte, and exactly one whole record follows.
#include <stdlib.h>

#include <string>

#include "../../upresume/upresume.h"
#include "fuzzprocess.h"

namespace {

RunState run;

void set(TextLine& line, const std::string& text) {
    lineClear(line);
    lineAppend(line, text.data(), text.size());
}

void append() { appendRescueRecord(run); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enterScratchDirectory();
    set(run.recordFile, "RESCUE.LOG");
    set(run.callerName, "SOME CALLER              ");
    set(run.fileName, "GAME.ZIP");
    set(run.filePath, "C:\\UP\\GAME.ZIP");
    set(run.handoffLine, "conference 3");
    run.fileSize = 46532;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string before(reinterpret_cast<const char*>(data), size);
    writeBytes("RESCUE.LOG", before);
    if (runUntilExit(append) != -1) abort();
    std::string after = readBytes("RESCUE.LOG");
    size_t from = before.size() > 128 ? before.size() - 128 : 0;
    size_t cut = before.find('\x1a', from);
    if (cut == std::string::npos) cut = before.size();
    std::string record = "SOME CALLER               GAME.ZIP 46532 C:\\UP\\GAME.ZIP conference 3\r\n";
    if (after != before.substr(0, cut) + record) abort();
    return 0;
}
