// BAREIO.COM, a benchmark tool: only the file I/O of the programs, straight
// through the DOS services, as the floor their times are measured against.
//     BAREIO LIST.TXT          linedrop's I/O: the file to KRV_COOL.TMP in
//                              16 KiB blocks, back into the file, and the
//                              temporary file deleted
//     BAREIO COPY FROM TO      upresume's copy: 2048-byte blocks
#include "../../common/arguments.h"
#include "../../common/fatal.h"
#include "../../platform/dosservices.h"

namespace {

char buffer[16384];

void copy(const TextLine& from, const TextLine& to, size_t blockSize) {
    DosHandle source, destination;
    checkIo(operationOpen, dosOpen(from.chars, from.length, dosReadOnly, &source));
    checkIo(operationCreate, dosCreate(to.chars, to.length, &destination));
    for (size_t got, put; dosRead(source, buffer, blockSize, &got) == 0 && got != 0;) {
        dosWrite(destination, buffer, got, &put);
    }
    dosClose(source);
    dosClose(destination);
}

}  // namespace

void programMain() {
    TextLine first, from, to;
    argumentAt(1, first);
    if (argumentCount() == 3) {
        argumentAt(2, from);
        argumentAt(3, to);
        copy(from, to, 2048);
    } else {
        lineSetText(to, "KRV_COOL.TMP");
        copy(first, to, sizeof buffer);
        copy(to, first, sizeof buffer);
        dosDelete(to.chars, to.length);
    }
    stopProgram(0);
}
