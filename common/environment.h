// The environment variables a run reads, found in one walk through the
// environment DOS gives the program.
#pragma once
#include <stddef.h>

#include "textline.h"

// A variable by its exact name in capitals (DOS keeps them so), and where
// its value goes.
struct EnvironmentVariable {
    const char* name;
    TextLine* value;
};

// The values of at most 8 variables; an unset one is empty, and of a name
// set twice the first entry counts.
void lookupEnvironment(const EnvironmentVariable* variables, size_t count);
