// The 8086 translation's probe: upresume's transfer-entry parsing and
// upper-casing, unchanged, on a table of log lines; each result is written
// as "PATH|COUNT-IN-HEX" on a line of its own through putChar. Built for the
// host and, through the MSP430 compiler and the translator, for an 8086:
// the two must write the same bytes.
#include "../../upresume/upresume.h"
#include "probe.h"

namespace {

const char* const lines[] = {
    "E  46532 38400 bps 3324 cps   3 errors     6 1024 C:\\UP\\GAME.ZIP 1177",
    "e    900 38400 bps 1 cps 0 errors 6 1024 c:\\up\\a.zip 1",
    "L 2147483647 X:\\A 7",
    "E 2147483648 X:\\A 7",
    "E 000512 X:\\A 7",
    "E 99999999999 X:\\A 7",
    "E 900 A.ZIP 7",
    "E 0 C:\\UP\\A.ZIP",
    "Z 65536 D:\\UPLOADS\\BIG.ARJ x",
    "",
};

void putText(const char* chars, size_t count) {
    for (size_t i = 0; i < count; ++i) putChar(chars[i]);
}

void putHex(uint32_t value) {
    for (int shift = 28; shift >= 0; shift -= 4) putChar("0123456789ABCDEF"[(value >> shift) & 15]);
}

}  // namespace

void probeMain() {
    static TransferEntry entry;
    for (const char* text : lines) {
        TextLine line;
        lineSetText(line, text);
        upperCaseLine(line, entry.entryLine);
        parseTransferEntry(entry);
        putText(entry.filePath.chars, entry.filePath.length);
        putChar('|');
        putHex(static_cast<uint32_t>(entry.byteCount));
        putChar('\r');
        putChar('\n');
    }
}
