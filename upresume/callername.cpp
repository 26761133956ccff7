// The caller's name from the BBS host's PCBOARD.SYS: 25 bytes at offset 84,
// taken as they stand. The file is opened for reading and writing
// (rawOpen), though it is only read: a read-only PCBOARD.SYS is error 5.
#include "../common/rawfile.h"
#include "upresume.h"

namespace {

const FileOffset callerNameOffset = 84;
const size_t callerNameLength = 25;

}  // namespace

void readCallerName(const TextLine& pcboardPath, TextLine& callerName) {
    RawFile file;
    rawOpen(file, pcboardPath);
    rawSeek(file, callerNameOffset);
    rawReadExact(file, callerName.chars, callerNameLength);
    rawClose(file);
    callerName.length = callerNameLength;
}
