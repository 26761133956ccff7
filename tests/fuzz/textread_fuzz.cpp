// The text reader on arbitrary bytes, against a model of the text-file
// rules: the text ends at the first Ctrl-Z, CR LF, CR or LF ends a line, a
// line gives its first 255 characters, and reads at
// the end give empty lines while the end-of-text test stays true.
#include <stdlib.h>

#include <string>
#include <vector>

#include "../../common/textfile.h"
#include "fuzzprocess.h"
#include "lines.h"

namespace {

// The reader gives each line's first 255 characters.
std::vector<std::string> modelLines(const std::string& bytes) {
    std::vector<std::string> lines = dosTextLines(bytes);
    for (auto& line : lines) line.resize(std::min<size_t>(line.size(), 255));
    return lines;
}

TextFile file;
std::vector<std::string> readLines;

void readEverything() {
    TextLine name;
    lineSetText(name, "TEXT.TXT");
    textOpenRead(file, name);
    TextLine line;
    readLines.clear();
    while (!textAtEnd(file)) {
        textReadLine(file, line);
        readLines.emplace_back(line.chars, line.length);
    }
    for (int i = 0; i < 2; ++i) {
        textReadLine(file, line);
        if (line.length != 0 || !textAtEnd(file)) abort();
    }
    textClose(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enterScratchDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    writeBytes("TEXT.TXT", bytes);
    if (runUntilExit(readEverything) != -1) abort();  // no file operation may fail
    if (readLines != modelLines(bytes)) abort();
    return 0;
}
