// A probe's host build: putChar to standard output.
#include <stdio.h>

#include "probe.h"

void putChar(char c) { fputc(c, stdout); }
int main() { probeMain(); }
