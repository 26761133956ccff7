// What the POSIX start-up hands to the services: the host's arguments, from
// which dosCommandTail builds the command tail DOS would give.
#pragma once

void posixSetArguments(int argc, char** argv);
