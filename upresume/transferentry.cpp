// Transfer log entries as the protocol driver writes them, e.g.
//   E  46532 38400 bps 3324 cps   3 errors     6 1024 C:\UP\GAME.ZIP 1177
// Only three things are read: the status letter (column 1), the byte count
// (the first word from column 3 on that starts with a digit) and the path
// (from the drive letter before the first ":\" up to the next blank).
#include "upresume.h"

namespace {

const int32_t largestByteCount = 2147483647;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal value of a word of digits only, at most largestByteCount;
// any other word gives 0.
int32_t wordValue(const char* word, size_t length) {
    int32_t value = 0;
    for (size_t i = 0; i < length; ++i) {
        if (!isDigit(word[i])) return 0;
        int32_t digit = word[i] - '0';
        if (value > (largestByteCount - digit) / 10) return 0;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

void parseTransferEntry(TransferEntry& entry) {
    const char* chars = entry.entryLine.chars;
    const size_t length = entry.entryLine.length;

    // The path text starts at the drive letter before the first ":\", or is
    // the whole line; the path is that text up to its first blank. A path
    // that runs to the end of the line, with no blank after it, is empty.
    size_t pathStart = 0;
    for (size_t i = 0; i + 1 < length; ++i) {
        if (chars[i] == ':' && chars[i + 1] == '\\') {
            pathStart = i > 0 ? i - 1 : 0;
            break;
        }
    }
    size_t pathEnd = pathStart;
    while (pathEnd < length && chars[pathEnd] != ' ') ++pathEnd;
    lineClear(entry.filePath);
    if (pathEnd < length) lineAppend(entry.filePath, chars + pathStart, pathEnd - pathStart);

    // The byte count: the word from the first digit at column 3 or later up
    // to the next blank; anything but digits, or too large a value, is 0.
    size_t wordStart = 2;
    while (wordStart < length && !isDigit(chars[wordStart])) ++wordStart;
    size_t wordEnd = wordStart;
    while (wordEnd < length && chars[wordEnd] != ' ') ++wordEnd;
    entry.byteCount = wordValue(chars + wordStart, wordEnd - wordStart);
}
