// The probe's host build: putChar to standard output.
#include <stdio.h>

void probeMain();
void putChar(char c) { fputc(c, stdout); }
int main() { probeMain(); }
