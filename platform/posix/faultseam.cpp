// The DOSFAULT schedule of a test build (see faultseam.h).
#include "faultseam.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t goAhead;
void allowToGoOn(int) { goAhead = 1; }

// Waits for SIGUSR1 (or a kill), then goes on with the operation.
void waitForTheGoAhead() {
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigprocmask(SIG_BLOCK, &blocked, &previous);
    struct sigaction action = {};
    action.sa_handler = allowToGoOn;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr);
    while (!goAhead) sigsuspend(&previous);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

const char* const kindNames[faultKindCount] = {
    "open", "create", "read", "write", "seek", "truncate", "close", "delete", "device", "lock", "unlock", "commit",
    "directory"};

struct FaultSchedule {
    bool parsed;
    bool active;
    bool anyKind;
    FaultKind kind;
    unsigned long ordinal;
    uint16_t error;
    bool shortWrite;
    bool uncut;
    bool raiseBreak;
    bool crash;
    bool hold;
    bool pause;
    bool lockHeld;
    bool noWait;
    unsigned long seen;
};

FaultSchedule schedule;

void parseSchedule() {
    schedule.parsed = true;
    const char* text = getenv("DOSFAULT");
    if (text == nullptr || *text == '\0') return;
    char kind[16] = {0};
    char what[16] = {0};
    unsigned long ordinal = 0;
    if (sscanf(text, "%15[a-z]:%lu:%15s", kind, &ordinal, what) != 3 || ordinal == 0) {
        fprintf(stderr, "dosfault: bad schedule '%s'\n", text);
        abort();
    }
    schedule.anyKind = strcmp(kind, "any") == 0;
    bool known = schedule.anyKind;
    for (int k = 0; k < faultKindCount && !known; ++k) {
        if (strcmp(kind, kindNames[k]) == 0) {
            schedule.kind = static_cast<FaultKind>(k);
            known = true;
        }
    }
    if (!known) {
        fprintf(stderr, "dosfault: unknown kind '%s'\n", kind);
        abort();
    }
    schedule.ordinal = ordinal;
    schedule.shortWrite = strcmp(what, "short") == 0;
    schedule.uncut = strcmp(what, "uncut") == 0;
    schedule.raiseBreak = strcmp(what, "break") == 0;
    schedule.crash = strcmp(what, "crash") == 0;
    schedule.hold = strcmp(what, "hold") == 0;
    schedule.pause = strcmp(what, "pause") == 0;
    schedule.lockHeld = strcmp(what, "held") == 0;
    schedule.noWait = strcmp(what, "nowait") == 0;
    if ((schedule.lockHeld || schedule.noWait) && schedule.kind != faultLock) {
        fprintf(stderr, "dosfault: only a lock can be held or waited for: '%s'\n", text);
        abort();
    }
    if (schedule.noWait) return;  // no fault at all: only the waits change
    if (schedule.uncut && schedule.kind != faultTruncate) {
        fprintf(stderr, "dosfault: only a truncate can be uncut: '%s'\n", text);
        abort();
    }
    if (!schedule.shortWrite && !schedule.uncut && !schedule.raiseBreak && !schedule.crash && !schedule.hold && !schedule.pause &&
        !schedule.lockHeld) {
        schedule.error = static_cast<uint16_t>(atoi(what));
    }
    schedule.active = true;
}

}  // namespace

FaultOutcome injectedFault(FaultKind kind) {
    if (!schedule.parsed) parseSchedule();
    FaultOutcome outcome{0, false, false, false};
    if (!schedule.active || (!schedule.anyKind && kind != schedule.kind)) return outcome;
    if (schedule.lockHeld) {
        outcome.lockHeld = ++schedule.seen <= schedule.ordinal;
        return outcome;
    }
    if (schedule.shortWrite && kind != faultWrite) return outcome;  // only writes can be short
    if (++schedule.seen != schedule.ordinal) return outcome;
    schedule.active = false;
    fprintf(stderr, "dosfault: %s #%lu\n", kindNames[kind], schedule.ordinal);
    if (schedule.crash) {
        raise(SIGKILL);  // no handler, no flush, no close: as kill -9 or a crash
    } else if (schedule.hold) {
        for (;;) pause();
    } else if (schedule.pause) {
        waitForTheGoAhead();
    } else if (schedule.raiseBreak) {
        raise(SIGINT);
    } else if (schedule.shortWrite) {
        outcome.shortWrite = true;
    } else if (schedule.uncut) {
        outcome.uncut = true;
    } else {
        outcome.error = schedule.error;
    }
    return outcome;
}

bool injectedWaitsTakeNoTime() {
    if (!schedule.parsed) parseSchedule();
    return schedule.lockHeld || schedule.noWait;
}
