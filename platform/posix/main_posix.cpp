// Process start-up on a POSIX host: keeps the arguments for the command tail,
// makes Ctrl-C (SIGINT) end the program at once with the break exit code, and
// runs the program.
#include "../dosservices.h"
#include "posixprocess.h"

#include <signal.h>
#include <unistd.h>

namespace {

void onBreak(int) { _exit(dosBreakExitCode); }

}  // namespace

int main(int argc, char** argv) {
    posixSetArguments(argc, argv);
    struct sigaction action = {};
    action.sa_handler = onBreak;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    programMain();
    dosExit(0);
}
