// The PC text screen on a host is the controlling terminal, written through
// /dev/tty so that redirecting standard output captures none of it. Colours
// become SGR codes; the terminal wraps and scrolls. A terminal cannot be
// asked for the cell under the cursor, so the start-up colours are light
// grey on black. Without a controlling terminal the screen output is lost.
#include "../dosservices.h"
#include "posixprocess.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace {

const uint8_t startColours = 0x07;

int terminal = -1;
int shownColours = -1;  // the colours the terminal now writes in

void put(const char* chars, size_t count) {
    if (terminal < 0) return;
    while (count > 0) {
        ssize_t put = write(terminal, chars, count);
        if (put <= 0) return;
        chars += put;
        count -= static_cast<size_t>(put);
    }
}

void showColours(uint8_t colours) {
    if (colours == shownColours) return;
    // PC colour numbers in ANSI order: black blue green cyan red magenta brown grey.
    const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    int foreground = colours & 15;
    int background = (colours >> 4) & 7;
    char code[32];
    int length = snprintf(code, sizeof code, "\x1b[0;%d;%dm",
                          (foreground >= 8 ? 90 : 30) + ansi[foreground & 7], 40 + ansi[background]);
    put(code, static_cast<size_t>(length));
    shownColours = colours;
}

}  // namespace

uint8_t screenStart() {
    if (terminal < 0) terminal = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    return startColours;
}

void screenClear(uint8_t colours) {
    showColours(colours);
    put("\x1b[2J\x1b[H", 7);
}

void screenWrite(const char* chars, size_t count, uint8_t colours) {
    showColours(colours);
    put(chars, count);
}

void posixRestoreScreen() {
    if (shownColours >= 0) put("\x1b[0m", 4);
}

void posixShowBreak() { put("^C\r\n", 4); }
