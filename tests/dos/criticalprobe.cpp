// CRITICAL.COM, a test tool: raises INT 24h by hand (DOSBox never does) as a
// "drive not ready" (code 2), then lets the next file operation fail. The
// program's handler must answer "fail" without asking anyone, and the
// failure must be reported as error 152.
#include "../../common/textfile.h"

void programMain() {
    uint32_t ax = 0;
    asm volatile("int $0x24" : "+a"(ax) : "D"(static_cast<uint32_t>(2)) : "memory", "cc");
    static TextFile file;
    TextLine name;
    lineSetText(name, "NOFILE.XYZ");
    textOpenRead(file, name);
}
