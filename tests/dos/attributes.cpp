// ATTR.COM FILE, a test tool: writes FILE's attribute byte in decimal and
// CR LF, which neither DOSBox's own ATTRIB (which shows nothing) nor the
// host can tell.
#include "../../common/arguments.h"
#include "../../common/fatal.h"
#include "../../common/textfile.h"
#include "../../platform/dos/dosmachine.h"

namespace {

TextFile out;

}  // namespace

void programMain() {
    textSetClosed(out);
    TextLine name, noName, line;
    argumentAt(1, name);
    char path[80] = {};
    for (size_t i = 0; i < name.length && i < sizeof path - 1; ++i) path[i] = name.chars[i];
    const uint16_t at = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(path));
    DosRegisters get = {0x4300, 0, 0, at, 0, 0};
    if (callDos(get)) stopProgram(2);
    char digits[4];
    size_t count = 0;
    for (uint16_t v = get.cx & 0xFF;; v = static_cast<uint16_t>(v / 10)) {
        digits[count++] = static_cast<char>('0' + v % 10);
        if (v < 10) break;
    }
    lineClear(line);
    while (count > 0) lineAppend(line, &digits[--count], 1);
    lineClear(noName);
    textCreate(out, noName);
    textWriteLine(out, line);
    textClose(out);
    stopProgram(0);
}
