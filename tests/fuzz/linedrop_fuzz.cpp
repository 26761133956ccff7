// linedrop's whole run on arbitrary file contents and drop texts, against
// the model of the filter: the text up to the first Ctrl-Z, split at CR LF,
// CR or LF, without the lines that hold the drop text, each ended by CR LF,
// however long the lines are.
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "../../platform/posix/posixprocess.h"
#include "linedrop_support.h"
#include "fuzzprocess.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enterScratchDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte gives the drop text's length, the bytes after it the
    // text itself (as the command line delivers it: no codes of 32 or less).
    size_t length = 1 + data[0] % 6;
    if (size < 1 + length) return 0;
    std::string drop;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = data[1 + i];
        drop += static_cast<char>(c <= 32 ? c + 33 : c);
    }
    std::string bytes(reinterpret_cast<const char*>(data) + 1 + length, size - 1 - length);
    writeBytes("LIST.TXT", bytes);
    static char program[] = "linedrop", target[] = "LIST.TXT";
    std::string dropArgument = drop;
    char* argv[] = {program, target, dropArgument.data(), nullptr};
    posixSetArguments(3, argv);
    if (runUntilExit(programMain) != 0) abort();
    std::string after = readBytes("LIST.TXT");
    if (after != expectedAfterDrop(bytes, drop)) abort();
    if (access(temporaryName.c_str(), F_OK) == 0) abort();
    return 0;
}
