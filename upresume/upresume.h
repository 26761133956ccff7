// upresume CONFIGFILE: after a file transfer, saves every broken upload whose
// partial file holds exactly the byte count of its transfer log entry into a
// resume directory, and appends a rescue record line for each.
//
// One RunState serves the whole run; each operation sets only its own fields.
#pragma once
#include <stdint.h>

#include "../common/textfile.h"
#include "../common/textline.h"

const uint8_t exitRefused = 1;  // no config file argument, or no transfer log

struct RunState {
    // The config file's path (the first argument), the configuration
    // (loadConfiguration) and the transfer log's path.
    TextLine configPath;
    TextLine resumeDir;    // config line 5: prefix of the rescued copies
    TextLine recordFile;   // config line 6: the rescue record file
    TextLine pcbDrive;     // PCBDRIVE
    TextLine pcbDir;       // PCBDIR
    TextLine dszLog;       // DSZLOG: the transfer log, relative to the BBS directory
    TextLine handoffLine;  // first line of the hand-off file
    TextLine logPath;
    // The transfer log entry in hand.
    TextLine entryLine;    // upper-cased
    TextLine filePath;
    int32_t byteCount;
    TextLine callerName;   // always 25 characters
    TextLine fileName;     // what follows the last backslash of filePath
    int32_t fileSize;
    bool rescueFlag;
    // Files: the transfer log, open through the scan, and the one other text
    // file open at a time (config file, hand-off file, rescue record file).
    TextFile logFile;
    TextFile workFile;
};

// The file presence test: the name is not empty and the file opens for
// reading and writing and closes again. Any failure means absent.
bool isFilePresent(const TextLine& name);

// Reads config lines 5 to 7, the node's environment variables and the
// hand-off line, and deletes the hand-off file.
void loadConfiguration(RunState& run, const TextLine& configPath);
// The value of an environment variable by its exact name; unset is empty.
void lookupEnvironment(const char* name, TextLine& value);

// The line with a to z in capitals; nothing else changes.
void upperCaseLine(const TextLine& line, TextLine& upperCased);
// filePath and byteCount from entryLine.
void parseTransferEntry(RunState& run);

// callerName: the 25 bytes at offset 84 of PCBOARD.SYS in the BBS directory.
void readCallerName(RunState& run);
// The path of PCBOARD.SYS: PCBDRIVE, PCBDIR, "\PCBOARD.SYS".
void composePcboardPath(const RunState& run, TextLine& path);

// fileName from filePath.
void extractFileName(RunState& run);
// Refuses (rescueFlag no) an entry whose names can't safely make a copy:
// no path, or a fileName that leaves the resume directory or is a device.
void refuseUnsafeNames(RunState& run);
// Refuses an entry whose copy would replace a file of the run's own: the
// config file, the transfer log, the rescue record file or PCBOARD.SYS.
void refuseRunFiles(RunState& run, const TextLine& destinationPath);
// fileSize of the partial file; rescueFlag no when it differs from byteCount
// or when the name opens a character device.
void checkPartialSize(RunState& run);
// Copies sourcePath to destinationPath in blocks of 2048 bytes.
void copyFile(const TextLine& sourcePath, const TextLine& destinationPath);

// Appends the rescue record line of the entry in hand.
void appendRescueRecord(RunState& run);
