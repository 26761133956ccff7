// Text lines made from test strings, and the models of the text-file rules
// that the tests hold the programs to, written from the rules rather than
// from the code.
#pragma once
#include <string>
#include <vector>

#include "../../common/textline.h"

inline TextLine textLineOf(const std::string& text) {
    TextLine line;
    lineClear(line);
    lineAppend(line, text.data(), text.size());
    return line;
}

// The lines of a DOS text, whole: the text ends at its first Ctrl-Z, and a
// line ends at CR LF, a CR alone or an LF alone (LF CR is two line ends);
// an unended last line counts.
inline std::vector<std::string> dosTextLines(const std::string& bytes) {
    std::string text = bytes.substr(0, bytes.find('\x1a'));
    std::vector<std::string> lines;
    size_t position = 0;
    while (position < text.size()) {
        size_t end = text.find_first_of("\r\n", position);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(position, end - position));
        position = end + 1;
        if (end < text.size() && text[end] == '\r' && position < text.size() && text[position] == '\n') ++position;
    }
    return lines;
}

// What an append leaves of a record file before it writes: the file cut at
// the first Ctrl-Z among its last 128 bytes.
inline std::string textBeforeAppend(const std::string& bytes) {
    size_t from = bytes.size() > 128 ? bytes.size() - 128 : 0;
    return bytes.substr(0, bytes.find('\x1a', from));
}

// What an append of record leaves: the file cut as above, a line end when
// no Ctrl-Z was cut and the last line has none, then the record.
inline std::string textAfterAppend(const std::string& bytes, const std::string& record) {
    std::string cut = textBeforeAppend(bytes);
    bool unended = cut.size() == bytes.size() && !cut.empty() && cut.back() != '\r' && cut.back() != '\n';
    return cut + (unended ? "\r\n" : "") + record;
}
