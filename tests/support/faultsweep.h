// The single-fault sweep of the test builds: a run for every file
// operation in turn.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "run.h"

// Calls runWith with DOSFAULT schedules KIND:N:WHAT for N = 1, 2, ... until
// a run meets no injected fault (nothing on its standard error): the run
// had fewer than N operations of that kind. True when that came within 200.
// The checks of each run are runWith's own.
inline bool sweepEveryOperation(const std::string& kind, const std::string& what,
                                const std::function<RunResult(const std::string& fault)>& runWith) {
    for (int n = 1; n < 200; ++n) {
        std::string fault = kind + ":" + std::to_string(n) + ":" + what;
        SCOPED_TRACE(fault);
        if (runWith(fault).err.empty()) return true;
    }
    return false;
}
