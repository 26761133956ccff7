// The rescue record file: one line per rescued upload, appended, never read
// back. The empty name is standard output. A line is the caller name (25
// characters), the bare file name, the size in decimal, the path and the
// hand-off line, with one blank between fields and CR LF at the end.
#include "../common/rawfile.h"
#include "upresume.h"

namespace {

void writeField(TextFile& file, const TextLine& field) { textWrite(file, field.chars, field.length); }

void writeDecimal(TextFile& file, int32_t value) {
    char digits[10];
    size_t count = 0;
    uint32_t rest = static_cast<uint32_t>(value);
    do {
        digits[sizeof digits - ++count] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    textWrite(file, digits + sizeof digits - count, count);
}

}  // namespace

void appendRescueRecord(const Configuration& configuration, const TransferEntry& entry, TextFile& record) {
    // A file the presence test missed may still be there, behind a passing
    // fault: it is never emptied. Appending to it meets whatever keeps it
    // from being present (a read-only file gives error 5).
    bool created = !isFilePresent(configuration.recordFile) && textCreateNew(record, configuration.recordFile);
    if (!created) textAppend(record, configuration.recordFile);
    writeField(record, entry.callerName);
    textWrite(record, " ", 1);
    writeField(record, entry.fileName);
    textWrite(record, " ", 1);
    writeDecimal(record, entry.fileSize);
    textWrite(record, " ", 1);
    writeField(record, entry.filePath);
    textWrite(record, " ", 1);
    writeField(record, configuration.handoffLine);
    textWriteLineEnd(record);
    textCommit(record);  // on the disk before the run says it is done
    textClose(record);
}
