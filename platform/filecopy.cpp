// dosCopy as the loop of dosRead and dosWrite it stands for, for the
// platforms with no form of their own (the 8086 one is assembly).
#include "dosservices.h"

uint16_t dosCopy(DosHandle source, DosHandle destination, char* buffer, size_t count, DosCopyOutcome* outcome) {
    *outcome = {0, false, false};
    for (;;) {
        size_t got, put;
        ++outcome->calls;
        outcome->lastWasWrite = false;
        uint16_t error = dosRead(source, buffer, count, &got);
        if (error != 0 || got == 0) return error;
        ++outcome->calls;
        outcome->lastWasWrite = true;
        error = dosWrite(destination, buffer, got, &put);
        if (error != 0) return error;
        if (put != got) {
            outcome->diskFull = true;
            return 0;
        }
    }
}
