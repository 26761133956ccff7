// What the parts of the POSIX platform tell one another.
#pragma once

// Keeps the host's arguments, from which dosCommandTail builds the command
// tail, and makes SIGINT end the program.
void posixStartProcess(int argc, char** argv);
void posixSetArguments(int argc, char** argv);
// Gives back the directory dosTakeDirectory took, if it is held.
void posixGiveDirectoryBack();

// The screen: give the terminal its own colours back at the end, and show
// a Ctrl-Break that is acted on.
void posixRestoreScreen();
void posixShowBreak();

