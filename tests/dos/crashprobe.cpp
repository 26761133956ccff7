// CRASH.COM, a test tool: a fault in the program's own code, which the DOS
// platform's handlers turn into a message and exit code 200.
//     CRASH DIVIDE   divides by zero (INT 0)
//     CRASH OPCODE   executes an instruction no x86 has (ud2: INT 6)
#include "../../common/arguments.h"

namespace {

volatile uint32_t zero = 0;
volatile uint32_t quotient;

}  // namespace

void programMain() {
    TextLine what;
    argumentAt(1, what);
    if (what.length > 0 && what.chars[0] == 'D') quotient = 1000 / zero;
    asm volatile("ud2");
}
