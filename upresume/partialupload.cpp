// The partial file a broken upload left: its bare name, its size against the
// byte count of the entry, and the copy into the resume directory.
#include "../common/fatal.h"
#include "../common/rawfile.h"
#include "../platform/bytes.h"
#include "../platform/dosservices.h"
#include "upresume.h"

namespace {

const size_t copyBlockSize = 2048;

bool sameText(const char* chars, size_t length, const char* text) {
    size_t i = 0;
    for (; i < length; ++i) {
        if (text[i] == '\0' || text[i] != chars[i]) return false;
    }
    return text[i] == '\0';
}

// DOS opens these names, with any extension and in any directory, as its
// own devices (a driver may install more: checkPartialSize asks the handle).
bool isDosDeviceName(const TextLine& name) {
    size_t stem = findByte(name.chars, name.length, '.');
    const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
    for (const char* device : devices) {
        if (sameText(name.chars, stem, device)) return true;
    }
    bool numbered = stem == 4 && name.chars[3] >= '1' && name.chars[3] <= '9';
    return numbered && (sameText(name.chars, 3, "COM") || sameText(name.chars, 3, "LPT"));
}

// linedrop's files: KRV_COOL.TMP (in the current directory, where older
// releases wrote it, or in KRV_LOCK.TMP), KRV_FREE.TMP and KRV_HOST.TMP;
// any KRV_????.TMP, also as the start of a longer name that DOS cuts to
// 8 + 3 characters.
bool isLinedropFileName(const TextLine& name) {
    size_t stem = findByte(name.chars, name.length, '.');
    return stem >= 8 && name.length - stem > 3 && sameText(name.chars, 4, "KRV_") &&
           sameText(name.chars + stem + 1, 3, "TMP");
}

}  // namespace

void extractFileName(TransferEntry& entry, const TextLine& resumeDir) {
    const TextLine& path = entry.filePath;
    lineClear(entry.fileName);
    size_t lastBackslash = path.length;
    for (size_t i = 0; i < path.length; ++i) {
        if (path.chars[i] == '\\') lastBackslash = i;
    }
    if (lastBackslash != path.length) {
        lineAppend(entry.fileName, path.chars + lastBackslash + 1, path.length - lastBackslash - 1);
    }
    lineClear(entry.destinationPath);
    lineAppendLine(entry.destinationPath, resumeDir);
    lineAppendLine(entry.destinationPath, entry.fileName);
}

// The names come from the transfer log, so from what the caller named the
// upload. DOS takes "/" as a separator too, so a name with "/" or ":" could
// put the copy outside the resume directory; "." and ".." and device names
// name no file there. An empty path names no file at all (an empty name
// would be standard input).
bool hasSafeNames(const TransferEntry& entry) {
    const TextLine& name = entry.fileName;
    bool escapes = findByte(name.chars, name.length, '/') < name.length ||
                   findByte(name.chars, name.length, ':') < name.length;
    bool dots = sameText(name.chars, name.length, ".") || sameText(name.chars, name.length, "..");
    return entry.filePath.length != 0 && !escapes && !dots && !isDosDeviceName(name);
}

// The copy must never replace a file the run itself reads or writes: with
// the resume directory beside them, a broken upload may bear their names.
// Nor linedrop's files, in a resume directory where linedrop runs (the BBS
// directory): after a cut-off rewrite KRV_COOL.TMP holds the only copy of
// the kept lines, and a copy made over the file a running linedrop writes
// them to would mix the upload's bytes into them.
bool replacesAFileToKeep(const Configuration& configuration, const TransferEntry& entry) {
    if (isLinedropFileName(entry.fileName)) return true;
    const TextLine* const keptFiles[] = {&configuration.configPath, &configuration.logPath, &configuration.recordFile,
                                         &configuration.pcboardPath};
    for (const TextLine* file : keptFiles) {
        if (dosSameFile(entry.destinationPath.chars, entry.destinationPath.length, file->chars, file->length)) {
            return true;
        }
    }
    return false;
}

bool checkPartialSize(TransferEntry& entry) {
    RawFile file;
    rawOpen(file, entry.filePath);
    // Whatever opens as a character device is no partial upload: any
    // driver can install a device name (EMMXXXX0, a CD-ROM's, a network's).
    bool isDevice = rawIsDevice(file);
    FileOffset size = isDevice ? 0 : rawSize(file);
    rawClose(file);
    // A size beyond the byte counts the log can give matches none of them.
    entry.fileSize = size <= 2147483647u ? static_cast<int32_t>(size) : -1;
    return !isDevice && entry.fileSize == entry.byteCount;
}

void copyFile(const TextLine& sourcePath, const TextLine& destinationPath) {
    RawFile source;
    rawOpen(source, sourcePath);
    // Creating a destination that is the partial file itself would empty it;
    // the file is already where a resume needs it.
    if (dosSameFile(sourcePath.chars, sourcePath.length, destinationPath.chars, destinationPath.length)) {
        rawClose(source);
        return;
    }
    RawFile destination;
    rawCreate(destination, destinationPath);
    // An incomplete copy would stand in the resume directory without a
    // record: whatever ends the program before the copy is whole (a failure,
    // a full disk, Ctrl-C) deletes it first.
    if (!destination.standardHandle) dosMarkIncomplete(destinationPath.chars, destinationPath.length, destination.handle);
    char block[copyBlockSize];
    rawCopy(source, destination, block, sizeof block);
    rawCommit(destination);  // on the disk before a record names it
    rawClose(source);
    rawClose(destination);
    dosMarkComplete();
}
