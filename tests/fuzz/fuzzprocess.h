// What the fuzz targets share. The process end: dosExit returns to the
// target through a long jump instead of ending the process, so one process
// can run the programs' own code many times. And a scratch directory with
// whole-file reads and writes for the files the code works on.
#pragma once
#include <stdint.h>

#include <string>

// Runs body; returns the exit code it ended with through dosExit, or -1
// when it returned without ending.
int runUntilExit(void (*body)());

// Makes a fresh directory under /tmp the working directory.
void enterScratchDirectory();
void writeBytes(const char* path, const std::string& bytes);
std::string readBytes(const char* path);
