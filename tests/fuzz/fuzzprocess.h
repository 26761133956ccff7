// The process end for fuzz targets: dosExit returns to the target through
// a long jump instead of ending the process, so one process can run the
// programs' own code many times.
#pragma once
#include <stdint.h>

// Runs body; returns the exit code it ended with through dosExit, or -1
// when it returned without ending.
int runUntilExit(void (*body)());
