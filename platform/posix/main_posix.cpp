// The program's start on a POSIX host.
#include "../dosservices.h"
#include "posixprocess.h"

int main(int argc, char** argv) {
    posixStartProcess(argc, argv);
    programMain();
    dosExit(0);
}
