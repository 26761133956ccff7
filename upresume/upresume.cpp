// The run of upresume: the screen, the configuration, and one scan of the
// transfer log in which every E or L entry is checked and maybe rescued.
#include "../common/arguments.h"
#include "../common/fatal.h"
#include "../common/rawfile.h"
#include "../platform/dosservices.h"
#include "upresume.h"

namespace {

const uint8_t darkGrey = 8;

// Neither starts zeroed: each field of the run's records is set by the
// step that fills it before a later one reads it, and the files are set
// closed first.
PLATFORM_UNCLEARED RunState run;
PLATFORM_UNCLEARED FileBuffers files;  // too large for a DOS program's stack

// Writes one screen line; a remembered Ctrl-Break ends the program first.
void showLine(const char* text, uint8_t colours) {
    dosActOnBreak();
    size_t length = 0;
    while (text[length] != '\0') ++length;
    screenWrite(text, length, colours);
    screenWrite("\r\n", 2, colours);
}

// An entry of a broken transfer: status letter E or L.
bool isBrokenTransfer(const TextLine& line) {
    return line.length > 0 && (line.chars[0] == 'E' || line.chars[0] == 'L');
}

}  // namespace

void programMain() {
    textSetClosed(files.logFile);
    textSetClosed(files.workFile);
    Configuration& configuration = run.configuration;
    TransferEntry& entry = run.entry;
    dosDeferBreak();
    const uint8_t startColours = screenStart();
    argumentAt(1, configuration.configPath);
    if (configuration.configPath.length == 0) {
        showLine(" Specify path and name of config file!", startColours);
        stopProgram(exitRefused);
    }

    screenClear(startColours);
    const uint8_t textColours = static_cast<uint8_t>((startColours & 0xF0) | darkGrey);
    showLine("KaRVoN upload resume  v1.91                      Coded by   nOx5 and PiM", textColours);
    showLine("", textColours);
    showLine(" Now checking for resume files ", textColours);

    loadConfiguration(configuration, files.workFile);
    if (!isFilePresent(configuration.logPath)) stopProgram(exitRefused);

    // One entry's story: a broken upload, the caller, names that are safe
    // and none of the run's own files, the size that DSZ logged; then the
    // copy, the record and one empty line on the screen.
    TextFile& log = files.logFile;
    textOpenRead(log, configuration.logPath);
    TextLine line;
    while (!textAtEnd(log)) {
        textReadLine(log, line);
        upperCaseLine(line, entry.entryLine);
        if (!isBrokenTransfer(entry.entryLine)) continue;
        parseTransferEntry(entry);
        readCallerName(configuration.pcboardPath, entry.callerName);
        extractFileName(entry, configuration.resumeDir);
        if (!hasSafeNames(entry)) continue;
        if (replacesAFileToKeep(configuration, entry)) continue;
        if (!checkPartialSize(entry)) continue;
        copyFile(entry.filePath, entry.destinationPath);
        appendRescueRecord(configuration, entry, files.workFile);
        showLine("", textColours);
    }
    textClose(log);
    stopProgram(0);
}
