// CRITICAL.COM, a test tool: raises INT 24h by hand (DOSBox never does) as a
// "drive not ready" (code 2), then lets the next file operation fail. The
// program's handler must answer "fail" without asking anyone, and that
// failure must be error 152; the failure after it, an ordinary one, must
// be itself again: the report names NOFILE.XYZ and says "Runtime error 002
// at 0001:0001.".
#include "../../common/fatal.h"
#include "../../common/textfile.h"

void programMain() {
    uint32_t ax = 0;
    asm volatile("int $0x24" : "+a"(ax) : "D"(static_cast<uint32_t>(2)) : "memory", "cc");
    static TextFile file;
    TextLine name;
    lineSetText(name, "NOFILE.XYZ");
    DosHandle handle;
    if (dosOpen(name.chars, name.length, dosReadOnly, &handle) != dosDriveNotReady) stopProgram(1);
    textOpenRead(file, name);
}
