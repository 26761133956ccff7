// SCREEN.COM, a test tool: writes the text screen as it stands (80x25
// cells of character and attribute from video memory) and then the cursor
// column and row to SCREEN.BIN in the current directory. "SCREEN PAINT"
// instead colours the cursor's row white on blue, blinking (9Fh), so that
// a program can start on a coloured background. "SCREEN KEYS" takes the
// keys waiting in the BIOS keyboard buffer and writes them to KEYS.TXT.
#include "../../common/arguments.h"
#include "../../common/rawfile.h"
#include "../../platform/dos/dosmachine.h"

namespace {

void saveWaitingKeys() {
    static char keys[64];
    size_t count = 0;
    uint8_t key;
    while (count < sizeof keys && takeKey(key)) keys[count++] = static_cast<char>(key);
    TextLine name;
    lineSetText(name, "KEYS.TXT");
    RawFile file;
    rawCreate(file, name);
    rawWrite(file, keys, count);
    rawClose(file);
}

}  // namespace

void programMain() {
    TextLine mode;
    argumentAt(1, mode);
    if (mode.length == 4 && mode.chars[0] == 'K') {
        saveWaitingKeys();
        return;
    }
    if (argumentCount() == 1) {
        uint16_t row = peekByte(0x40, 0x51);
        for (uint16_t column = 0; column < 80; ++column) {
            uint16_t cell = static_cast<uint16_t>((row * 80 + column) * 2);
            pokeWord(0xB800, cell, static_cast<uint16_t>(0x9F00 | peekByte(0xB800, cell)));
        }
        return;
    }
    static char cells[80 * 25 * 2 + 2];
    for (uint16_t i = 0; i < 80 * 25 * 2; ++i) cells[i] = static_cast<char>(peekByte(0xB800, i));
    cells[80 * 25 * 2] = static_cast<char>(peekByte(0x40, 0x50));      // column
    cells[80 * 25 * 2 + 1] = static_cast<char>(peekByte(0x40, 0x51));  // row
    TextLine name;
    lineSetText(name, "SCREEN.BIN");
    RawFile file;
    rawCreate(file, name);
    rawWrite(file, cells, sizeof cells);
    rawClose(file);
}
