#include "fatal.h"

#include "../platform/dosservices.h"

namespace {

uint16_t fileOperationCount;

void putHexWord(uint16_t value) {
    const char digits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) dosRawPutChar(digits[(value >> shift) & 15]);
}

void putText(const char* text) {
    while (*text != '\0') dosRawPutChar(*text++);
}

void putShown(const TextLine& line) {
    for (uint8_t i = 0; i < line.length; ++i) dosRawPutChar(showableChar(line.chars[i]));
}

__attribute__((noinline)) void putFileLine(const TextLine& file) {
    putText("File: ");
    putShown(file);
    putText("\r\n");
}

}  // namespace

void sayLine(const char* text, const TextLine* more) {
    for (; *text != '\0'; ++text) dosRawPutChar(showableChar(*text));
    if (more != nullptr) putShown(*more);
    putText("\r\n");
}

void checkIo(FileOperation operation, uint16_t error, const TextLine* file) {
    ++fileOperationCount;
    if (error != 0) fatalIoError(operation, error, file);
}

void checkIoCalls(FileOperation operation, uint16_t error, uint16_t calls, const TextLine* file) {
    fileOperationCount = static_cast<uint16_t>(fileOperationCount + calls - 1);
    checkIo(operation, error, file);
}

void fatalIoError(FileOperation operation, uint16_t error, const TextLine* file) {
    // The report and the exit code give the same number, and never one that
    // means success, a refusal (1: a usage refusal, no transfer log) or
    // Ctrl-Break: DOS's error 1, invalid function, is 199 too.
    if (error <= dosInvalidFunction || error > 254) error = dosUnnumberedError;
    dosActOnBreak();  // a remembered Ctrl-Break ends the program instead of the report
    // The unfinished file goes first: on a full disk the report needs its
    // room (DOSBox's image drives write a new file's text into the
    // directory when there is none).
    dosDropIncomplete();
    if (file != nullptr) putFileLine(*file);
    putText("Runtime error ");
    dosRawPutChar(static_cast<char>('0' + error / 100 % 10));
    dosRawPutChar(static_cast<char>('0' + error / 10 % 10));
    dosRawPutChar(static_cast<char>('0' + error % 10));
    putText(" at ");
    putHexWord(operation);
    dosRawPutChar(':');
    putHexWord(fileOperationCount);
    putText(".\r\n");
    dosExit(static_cast<uint8_t>(error));
}

void stopProgram(uint8_t exitCode) {
    dosActOnBreak();
    dosExit(exitCode);
}
