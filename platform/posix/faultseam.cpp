// The DOSFAULT schedule of a test build (see faultseam.h).
#include "faultseam.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

// Set by the handler and not cleared again, which suffices because a pause fires at most once in a
// process.
volatile sig_atomic_t goAhead;
void allowToGoOn(int) { goAhead = 1; }

// Waits for SIGUSR1 (or a kill), then goes on with the operation.
void waitForTheGoAhead() {
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    // SIGUSR1 is blocked before the flag is tested, so one that arrives between the test and the
    // wait stays pending. sigsuspend swaps in the old mask and sleeps in one step, so that wake-up
    // is not lost.
    sigprocmask(SIG_BLOCK, &blocked, &previous);
    struct sigaction action = {};
    action.sa_handler = allowToGoOn;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr);
    while (!goAhead) sigsuspend(&previous);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// What the chosen operation meets (faultseam.h), by the name DOSFAULT gives it.
enum FaultAction : uint8_t { actionError, actionShort, actionUncut, actionBreak, actionCrash, actionHold, actionPause,
                             actionHeld, actionNoWait, actionLimit };
// Indexed by FaultAction, so the order must match the enum. actionError has no name of its own: it
// is what remains when no name matches.
const char* const actionNames[actionLimit] = {"",      "short", "uncut", "break", "crash",
                                              "hold",  "pause", "held",  "nowait"};

struct FaultSchedule {
    bool parsed;
    bool active;
    bool anyKind;
    FileOperation kind;
    // The operation that fails, counted from 1; for actionHeld, how many attempts find the lock
    // held.
    unsigned long ordinal;
    FaultAction action;
    uint16_t error;  // actionError's
    unsigned long seen;
};

FaultSchedule schedule;

[[noreturn]] void refuseSchedule(const char* why, const char* text) {
    fprintf(stderr, "dosfault: %s: '%s'\n", why, text);
    abort();
}

void parseSchedule() {
    // Set first, so that an unset or empty DOSFAULT is also looked up only once.
    schedule.parsed = true;
    const char* text = getenv("DOSFAULT");
    if (text == nullptr || *text == '\0') return;
    char kind[16] = {0};
    char what[16] = {0};
    unsigned long ordinal = 0;
    // "write:3:short" gives kind "write", ordinal 3 and what "short". Zero is refused because seen
    // is raised before it is compared, so the count starts at 1.
    if (sscanf(text, "%15[a-z]:%lu:%15s", kind, &ordinal, what) != 3 || ordinal == 0) {
        refuseSchedule("bad schedule", text);
    }
    schedule.anyKind = strcmp(kind, "any") == 0;
    bool known = schedule.anyKind;
    for (int k = 1; k < operationLimit && !known; ++k) {
        if (*fileOperationNames[k] != '\0' && strcmp(kind, fileOperationNames[k]) == 0) {
            schedule.kind = static_cast<FileOperation>(k);
            known = true;
        }
    }
    if (!known) refuseSchedule("unknown kind", text);
    schedule.ordinal = ordinal;
    schedule.action = actionError;
    for (int a = 1; a < actionLimit; ++a) {
        if (strcmp(what, actionNames[a]) == 0) schedule.action = static_cast<FaultAction>(a);
    }
    const bool lockOnly = schedule.action == actionHeld || schedule.action == actionNoWait;
    if (lockOnly && schedule.kind != operationLock) refuseSchedule("only a lock can be held or waited for", text);
    if (schedule.action == actionUncut && schedule.kind != operationTruncate) {
        refuseSchedule("only a truncate can be uncut", text);
    }
    // The action stays set while active stays false: injectedWaitsTakeNoTime looks only at the
    // action.
    if (schedule.action == actionNoWait) return;  // no fault at all: only the waits change
    if (schedule.action == actionError) schedule.error = static_cast<uint16_t>(atoi(what));
    schedule.active = true;
}

}  // namespace

FaultOutcome injectedFault(FileOperation kind) {
    if (!schedule.parsed) parseSchedule();
    FaultOutcome outcome{0, false, false, false};
    if (!schedule.active || (!schedule.anyKind && kind != schedule.kind)) return outcome;
    if (schedule.action == actionHeld) {
        // With ordinal 2, attempts 1 and 2 find the lock held and the third does not. The schedule
        // stays active and nothing is announced.
        outcome.lockHeld = ++schedule.seen <= schedule.ordinal;
        return outcome;
    }
    // Tested before counting, so "any:3:short" means the third write, whatever other operations
    // come between.
    if (schedule.action == actionShort && kind != operationWrite) return outcome;  // only writes can be short
    if (++schedule.seen != schedule.ordinal) return outcome;
    // Disarmed before acting, so operations after this one run normally.
    schedule.active = false;
    // Announced before the switch, since a crash or a hold does not come back. The name is that of
    // the operation met, which "any" leaves open.
    fprintf(stderr, "dosfault: %s #%lu\n", fileOperationNames[kind], schedule.ordinal);
    switch (schedule.action) {
        case actionCrash: raise(SIGKILL); break;  // no handler, no flush, no close: as kill -9 or a crash
        case actionHold: for (;;) pause();
        case actionPause: waitForTheGoAhead(); break;
        // With endOnBreak installed this does not return; after dosDeferBreak the break is only
        // remembered and the operation goes ahead.
        case actionBreak: raise(SIGINT); break;
        case actionShort: outcome.shortWrite = true; break;
        case actionUncut: outcome.uncut = true; break;
        default: outcome.error = schedule.error; break;
    }
    return outcome;
}

// Parses too, as it may be asked before any operation has called injectedFault.
bool injectedWaitsTakeNoTime() {
    if (!schedule.parsed) parseSchedule();
    return schedule.action == actionHeld || schedule.action == actionNoWait;
}
