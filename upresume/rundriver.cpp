// The run of upresume: the screen, the configuration, and one scan of the
// transfer log in which every E or L entry is checked and maybe rescued.
#include "../common/arguments.h"
#include "../common/fatal.h"
#include "upresume.h"

namespace {

const uint8_t darkGrey = 8;

RunState run;  // holds two file buffers: too large for a DOS program's stack

// Writes one screen line; a remembered Ctrl-Break ends the program first.
void showLine(const char* text, uint8_t colours) {
    dosActOnBreak();
    size_t length = 0;
    while (text[length] != '\0') ++length;
    screenWrite(text, length, colours);
    screenWrite("\r\n", 2, colours);
}

bool isTransferEntry(const TextLine& line) {
    return line.length > 0 && (line.chars[0] == 'E' || line.chars[0] == 'L');
}


}  // namespace

bool isFilePresent(const TextLine& name) {
    if (name.length == 0) return false;
    DosHandle handle;
    if (dosOpen(name.chars, name.length, dosReadWrite, &handle) != 0) return false;
    return dosClose(handle) == 0;
}

void programMain() {
    dosDeferBreak();
    const uint8_t startColours = screenStart();
    argumentAt(1, run.configPath);
    if (run.configPath.length == 0) {
        showLine(" Specify path and name of config file!", startColours);
        stopProgram(exitRefused);
    }

    screenClear(startColours);
    const uint8_t textColours = static_cast<uint8_t>((startColours & 0xF0) | darkGrey);
    showLine("KaRVoN upload resume  v1.91                      Coded by   nOx5 and PiM", textColours);
    showLine("", textColours);
    showLine(" Now checking for resume files ", textColours);

    loadConfiguration(run, run.configPath);
    lineClear(run.logPath);
    lineAppendLine(run.logPath, run.pcbDrive);
    lineAppendLine(run.logPath, run.pcbDir);
    lineAppendText(run.logPath, "\\");
    lineAppendLine(run.logPath, run.dszLog);
    if (!isFilePresent(run.logPath)) stopProgram(exitRefused);

    textOpenRead(run.logFile, run.logPath);
    TextLine line;
    TextLine destinationPath;
    while (!textAtEnd(run.logFile)) {
        run.rescueFlag = true;
        textReadLine(run.logFile, line);
        upperCaseLine(line, run.entryLine);
        if (!isTransferEntry(run.entryLine)) continue;
        parseTransferEntry(run);
        readCallerName(run);
        extractFileName(run);
        lineClear(destinationPath);
        lineAppendLine(destinationPath, run.resumeDir);
        lineAppendLine(destinationPath, run.fileName);
        refuseUnsafeNames(run);
        if (run.rescueFlag) refuseRunFiles(run, destinationPath);
        if (run.rescueFlag) checkPartialSize(run);
        if (run.rescueFlag) {
            copyFile(run.filePath, destinationPath);
            appendRescueRecord(run);
            showLine("", textColours);
        }
    }
    textClose(run.logFile);
    stopProgram(0);
}
