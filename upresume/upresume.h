// upresume CONFIGFILE: after a file transfer, saves every broken upload whose
// partial file holds exactly the byte count of its transfer log entry into a
// resume directory, and appends a rescue record line for each.
//
// The run's state is three records, each filled by one step and read by
// the later ones: the configuration (config file, environment, hand-off
// file), the transfer entry in hand, and the two file buffers.
#pragma once
#include <stdint.h>

#include "../common/textfile.h"
#include "../common/textline.h"

const uint8_t exitRefused = 1;  // no config file argument, or no transfer log

// What the run is set up with: loadConfiguration fills it once.
struct Configuration {
    TextLine configPath;   // the first argument
    TextLine resumeDir;    // config line 5: prefix of the rescued copies
    TextLine recordFile;   // config line 6: the rescue record file
    TextLine pcbDrive;     // PCBDRIVE
    TextLine pcbDir;       // PCBDIR
    TextLine dszLog;       // DSZLOG: the transfer log, relative to the BBS directory
    TextLine handoffLine;  // first line of the hand-off file
    TextLine logPath;      // PCBDRIVE + PCBDIR + "\" + DSZLOG
    TextLine pcboardPath;  // PCBDRIVE + PCBDIR + "\PCBOARD.SYS"
};

// The transfer log entry in hand, filled step by step as it is checked.
struct TransferEntry {
    TextLine entryLine;        // the log line, upper-cased
    TextLine filePath;         // parseTransferEntry
    int32_t byteCount;         // parseTransferEntry
    TextLine callerName;       // readCallerName: always 25 characters
    TextLine fileName;         // extractFileName: after the last backslash of filePath
    TextLine destinationPath;  // extractFileName: the resume directory + fileName
    int32_t fileSize;          // checkPartialSize
};

// The two text files open at once, each with its buffer: the transfer log
// through the scan, and the one other text file open at a time (the config
// file, the hand-off file, the rescue record file). Together they take most
// of a DOS program's 64 KiB, so there are no others.
struct FileBuffers {
    TextFile logFile;
    TextFile workFile;
};

struct RunState {
    Configuration configuration;
    TransferEntry entry;
};

// Reads config lines 5 to 7 from configuration.configPath, the node's
// environment variables and the hand-off line, deletes the hand-off file,
// and composes the paths of the transfer log and PCBOARD.SYS.
void loadConfiguration(Configuration& configuration, TextFile& workFile);

// filePath and byteCount from entryLine.
void parseTransferEntry(TransferEntry& entry);

// The 25 bytes at offset 84 of PCBOARD.SYS.
void readCallerName(const TextLine& pcboardPath, TextLine& callerName);

// fileName from filePath, and the copy's destinationPath.
void extractFileName(TransferEntry& entry, const TextLine& resumeDir);
// Whether the entry's names can safely make a copy: a path is there, and
// fileName stays in the resume directory and is no device.
bool hasSafeNames(const TransferEntry& entry);
// Whether the copy would replace a file of the run's own (the config file,
// the transfer log, the rescue record file, PCBOARD.SYS) or one of
// linedrop's files (KRV_COOL.TMP, KRV_????.TMP).
bool replacesAFileToKeep(const Configuration& configuration, const TransferEntry& entry);
// Sets fileSize from the partial file; whether it matches byteCount (a
// name that opens a character device matches nothing).
bool checkPartialSize(TransferEntry& entry);
// Copies sourcePath to destinationPath in blocks of 2048 bytes.
void copyFile(const TextLine& sourcePath, const TextLine& destinationPath);

// Appends the rescue record line of the entry.
void appendRescueRecord(const Configuration& configuration, const TransferEntry& entry, TextFile& record);
