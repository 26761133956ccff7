// Parsing of upper-cased transfer log entries on arbitrary lines, against
// a model of the entry rules: the path runs from the letter before
// the first ":\" (or from the line's start) to the next blank, and is empty
// without one; the byte count is the word from the first digit at column 3
// on, up to the next blank, when it is all digits and at most 2147483647.
#include <stdlib.h>

#include <string>

#include "../../upresume/upresume.h"
#include "lines.h"

namespace {

std::string pathModel(const std::string& line) {
    size_t mark = line.find(":\\");
    size_t start = mark != std::string::npos && mark >= 1 ? mark - 1 : 0;
    size_t blank = line.find(' ', start);
    return blank == std::string::npos ? std::string() : line.substr(start, blank - start);
}

long long countModel(const std::string& line) {
    size_t start = line.size() > 2 ? line.find_first_of("0123456789", 2) : std::string::npos;
    if (start == std::string::npos) return 0;
    std::string word = line.substr(start, line.find(' ', start) - start);
    long long value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
        if (value > 2147483647) return 0;
    }
    return value;
}

TransferEntry entry;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size < 255 ? size : 255);
    upperCaseLine(textLineOf(line), entry.entryLine);
    std::string upper(entry.entryLine.chars, entry.entryLine.length);
    parseTransferEntry(entry);
    if (std::string(entry.filePath.chars, entry.filePath.length) != pathModel(upper)) abort();
    if (entry.byteCount != countModel(upper)) abort();
    if (std::string(entry.entryLine.chars, entry.entryLine.length) != upper) abort();  // left unchanged
    return 0;
}
