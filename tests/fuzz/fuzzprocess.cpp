/*
 * Ends a run of program code by a jump back into runUntilExit, and keeps the files of such runs in
 * a scratch directory. dosExit may be called only while runUntilExit's body is running, since both
 * share one jump target. File failures abort, which stops the fuzzer.
 */
#include "fuzzprocess.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "../../platform/dosservices.h"

namespace {

jmp_buf exitJump;
int exitCode;

}  // namespace

int runUntilExit(void (*body)()) {
    if (setjmp(exitJump) != 0) return exitCode;
    body();
    return -1;
}

void dosExit(uint8_t code) {
    exitCode = code;
    // Exit code 0 could not travel as the jump's value, because setjmp would then return 1;
    // exitCode carries it.
    longjmp(exitJump, 1);
}

void dosDeferBreak() {}
void dosActOnBreak() {}

namespace {

char scratchDirectory[] = "/tmp/krv-fuzz.XXXXXX";

// At the fuzzer's normal end; after a crash the directory stays, with the
// files of the input that crashed.
void removeScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(scratchDirectory, ignored);
}

}  // namespace

void enterScratchDirectory() {
    // mkdtemp writes the real name over the X's, where removeScratchDirectory later reads it.
    if (mkdtemp(scratchDirectory) == nullptr || chdir(scratchDirectory) != 0) abort();
    atexit(removeScratchDirectory);
}

void writeBytes(const char* path, const std::string& bytes) {
    FILE* out = fopen(path, "wb");
    // Buffered bytes may fail to reach the file only at fclose, so its result counts too.
    if (out == nullptr || fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || fclose(out) != 0) abort();
}

std::string readBytes(const char* path) {
    FILE* in = fopen(path, "rb");
    if (in == nullptr) abort();
    std::string bytes;
    for (int c; (c = fgetc(in)) != EOF;) bytes += static_cast<char>(c);
    fclose(in);
    return bytes;
}
