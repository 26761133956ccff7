#include "fuzzprocess.h"

#include <setjmp.h>

#include "../../platform/dosservices.h"

namespace {

jmp_buf exitJump;
int exitCode;

}  // namespace

int runUntilExit(void (*body)()) {
    if (setjmp(exitJump) != 0) return exitCode;
    body();
    return -1;
}

void dosExit(uint8_t code) {
    exitCode = code;
    longjmp(exitJump, 1);
}

void dosDeferBreak() {}
void dosActOnBreak() {}
