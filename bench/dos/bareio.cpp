// BAREIO.COM, a benchmark tool: only the file I/O of the programs, straight
// through int 21h, as the floor their times are measured against. It goes
// around the platform layer, so that the layer's own cost per call counts
// against the programs.
//     BAREIO LIST.TXT          linedrop's I/O: the file to KRV_COOL.TMP in
//                              16 KiB blocks, back into the file, and the
//                              temporary file deleted
//     BAREIO COPY FROM TO      upresume's copy: 2048-byte blocks
#include "../../common/arguments.h"
#include "../../platform/dosservices.h"
#include "../../platform/dos/dosmachine.h"

namespace {

char buffer[16384];

// int 21h with AX, BX, CX, DX; gives AX. Every result is dropped: the
// benchmark checks each output byte for byte afterwards, so a failure shows
// there, and a check here would be work the floor must not do.
uint16_t int21(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    DosRegisters r = {ax, bx, cx, dx, 0, 0};
    (void)callDos(r);  // the carry flag, dropped
    return r.ax;
}

struct AsciizName {
    char chars[textLineLimit + 1];
};

uint16_t offsetOf(const void* pointer) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer)); }

const AsciizName& asciiz(const TextLine& line, AsciizName& name) {
    for (size_t i = 0; i < line.length; ++i) name.chars[i] = line.chars[i];
    name.chars[line.length] = '\0';
    return name;
}

void copy(const TextLine& from, const TextLine& to, uint16_t blockSize) {
    AsciizName fromName, toName;
    uint16_t source = int21(0x3D00, 0, 0, offsetOf(asciiz(from, fromName).chars));     // open, read-only
    uint16_t destination = int21(0x3C00, 0, 0, offsetOf(asciiz(to, toName).chars));   // create
    for (;;) {
        uint16_t got = int21(0x3F00, source, blockSize, offsetOf(buffer));             // read
        if (got == 0) break;
        int21(0x4000, destination, got, offsetOf(buffer));                             // write
    }
    int21(0x3E00, source, 0, 0);       // close
    int21(0x3E00, destination, 0, 0);  // close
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
        AsciizName name;
        int21(0x4100, 0, 0, offsetOf(asciiz(to, name).chars));  // delete
    }
    dosExit(0);  // the platform's end puts back the vectors it hooked at the start
}
