// The PC text screen: the video BIOS for the mode, the cursor and scrolling,
// and characters written straight into video memory at the cursor.
#include "../bytes.h"
#include "../dosservices.h"
#include "dosmachine.h"

namespace {

const uint16_t biosDataSegment = 0x40;
const uint16_t biosPageOffset = 0x4E;   // where the active page starts in video memory
const uint16_t biosLastRow = 0x84;      // rows less one (EGA and later)

// Filled by readMode, except lastColours, which screenStart, screenClear and screenWrite set. The
// writing code trusts these values and does not ask the BIOS for the mode again.
struct Screen {
    uint16_t videoSegment;
    uint16_t pageStart;
    uint8_t page;
    uint8_t columns;
    uint8_t rows;
    uint8_t lastColours;
};

Screen screen = {0xB800, 0, 0, 80, 25, 0x07};

void readMode() {
    DosRegisters r = {0x0F00, 0, 0, 0, 0, 0};
    callVideo(r);
    uint8_t mode = static_cast<uint8_t>(r.ax & 0x7F);
    // Modes 0 to 3 and 7 are text and stay as they are; any other is switched to mode 3.
    if (mode > 3 && mode != 7) {
        DosRegisters setMode = {0x0003, 0, 0, 0, 0, 0};
        callVideo(setMode);
        // The mode set can change the width and the page, so both are asked for again before r is
        // used below.
        r = DosRegisters{0x0F00, 0, 0, 0, 0, 0};
        callVideo(r);
        mode = static_cast<uint8_t>(r.ax & 0x7F);
    }
    screen.videoSegment = mode == 7 ? 0xB000 : 0xB800;
    screen.columns = static_cast<uint8_t>(r.ax >> 8);
    screen.page = static_cast<uint8_t>(r.bx >> 8);
    screen.pageStart = peekWord(biosDataSegment, biosPageOffset);
    // A BIOS that keeps no row count is taken to leave 0 here, which gives 25 rows; a stored 49
    // gives 50.
    uint8_t lastRow = peekByte(biosDataSegment, biosLastRow);
    screen.rows = lastRow != 0 ? static_cast<uint8_t>(lastRow + 1) : 25;
}

void cursor(uint8_t* row, uint8_t* column) {
    DosRegisters r = {0x0300, static_cast<uint16_t>(screen.page << 8), 0, 0, 0, 0};
    callVideo(r);
    *row = static_cast<uint8_t>(r.dx >> 8);
    *column = static_cast<uint8_t>(r.dx);
}

void placeCursor(uint8_t row, uint8_t column) {
    DosRegisters r = {0x0200, static_cast<uint16_t>(screen.page << 8), 0, static_cast<uint16_t>((row << 8) | column), 0, 0};
    callVideo(r);
}

// Where the cell at row and column lies in video memory.
uint16_t cellAt(uint8_t row, uint8_t column) {
    return static_cast<uint16_t>(screen.pageStart + (row * screen.columns + column) * 2);
}

// Scrolls the whole screen up by lines (0: clears it), filling with colours.
void scrollUp(uint8_t lines, uint8_t colours) {
    // BH holds the fill colours, CX the top left corner and DX the bottom right: 80 by 25 gives DX
    // = 0x184F.
    DosRegisters r = {static_cast<uint16_t>(0x0600 | lines), static_cast<uint16_t>(colours << 8), 0,
                      static_cast<uint16_t>(((screen.rows - 1) << 8) | (screen.columns - 1)), 0, 0};
    callVideo(r);
}

// The row after row, the screen scrolled up when row is the last.
uint8_t nextRow(uint8_t row, uint8_t colours) {
    if (row + 1 < screen.rows) return static_cast<uint8_t>(row + 1);
    scrollUp(1, colours);
    return row;
}

}  // namespace

uint8_t screenLastColours() { return screen.lastColours; }

uint8_t screenStart() {
    readMode();
    // Function 08h returns the attribute of the cell under the cursor in AH. It needs the page
    // that readMode has just found.
    DosRegisters r = {0x0800, static_cast<uint16_t>(screen.page << 8), 0, 0, 0, 0};
    callVideo(r);
    screen.lastColours = static_cast<uint8_t>((r.ax >> 8) & 0x7F);  // without the blink bit
    return screen.lastColours;
}

void screenClear(uint8_t colours) {
    scrollUp(0, colours);
    placeCursor(0, 0);
    screen.lastColours = colours;
}

void screenWrite(const char* chars, size_t count, uint8_t colours) {
    uint8_t row;
    uint8_t column;
    cursor(&row, &column);
    while (count > 0) {
        size_t text = findLineEnd(chars, count);
        if (text > 0) {  // the characters up to a line end, or to the row's end
            size_t room = static_cast<size_t>(screen.columns - column);
            if (text > room) text = room;
            CellRun cells = {screen.videoSegment, cellAt(row, column), chars, text, colours};
            pokeCells(cells);
            column = static_cast<uint8_t>(column + text);
            if (column == screen.columns) {
                column = 0;
                row = nextRow(row, colours);
            }
        } else {
            text = 1;
            if (*chars == '\r') {
                column = 0;
            } else {
                row = nextRow(row, colours);
            }
        }
        chars += text;
        count -= text;
    }
    placeCursor(row, column);
    screen.lastColours = colours;
}
