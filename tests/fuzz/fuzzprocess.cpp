#include "fuzzprocess.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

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
    longjmp(exitJump, 1);
}

void dosDeferBreak() {}
void dosActOnBreak() {}

void enterScratchDirectory() {
    char directory[] = "/tmp/krv-fuzz.XXXXXX";
    if (mkdtemp(directory) == nullptr || chdir(directory) != 0) abort();
}

void writeBytes(const char* path, const std::string& bytes) {
    FILE* out = fopen(path, "wb");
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
