// Ctrl-C, Ctrl-Break and the end of the process on a POSIX host. Both keys
// are SIGINT: by default it ends the program at once with the break exit
// code; deferred, it is only remembered until the program acts on it.
#include "../dosservices.h"
#include "posixprocess.h"

#include <signal.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t breakPending;

void endOnBreak(int) {
    dosDropIncomplete();
    posixGiveDirectoryBack();
    _exit(dosBreakExitCode);
}
void rememberBreak(int) { breakPending = 1; }

void handleBreak(void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

void posixStartProcess(int argc, char** argv) {
    posixSetArguments(argc, argv);
    handleBreak(endOnBreak);
}

void dosDeferBreak() { handleBreak(rememberBreak); }

void dosActOnBreak() {
    if (!breakPending) return;
    posixShowBreak();
    dosExit(dosBreakExitCode);
}

void dosExit(uint8_t exitCode) {
    dosDropIncomplete();
    posixGiveDirectoryBack();
    posixRestoreScreen();
    _exit(exitCode);
}
