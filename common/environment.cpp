// The environment variables a run reads (environment.h).
#include "environment.h"

#include "../platform/dosservices.h"

namespace {
const size_t environmentNameLimit = 31;  // the longest name looked for
}  // namespace

void lookupEnvironment(const EnvironmentVariable* variables, size_t count) {
    uint8_t unfound = static_cast<uint8_t>((1u << count) - 1);  // a bit for each variable
    for (size_t i = 0; i < count; ++i) lineClear(*variables[i].value);
    // Room for the longest name that can match, the equals sign and a whole value.
    char entry[environmentNameLimit + 1 + textLineLimit];
    size_t length;
    for (size_t index = 0; unfound != 0 && dosEnvironmentEntry(index, entry, sizeof entry, &length); ++index) {
        for (size_t i = 0; i < count; ++i) {
            const char* name = variables[i].name;
            size_t same = 0;  // most entries differ at once
            while (same < length && name[same] != '\0' && name[same] == entry[same]) ++same;
            bool wanted = (unfound >> i) & 1;
            if (!wanted || name[same] != '\0' || same == length || entry[same] != '=') continue;
            lineAppend(*variables[i].value, entry + same + 1, length - same - 1);
            unfound = static_cast<uint8_t>(unfound & ~(1u << i));
        }
    }
}
