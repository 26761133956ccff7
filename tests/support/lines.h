// Text lines made from test strings.
#pragma once
#include <string>

#include "../../common/textline.h"

inline TextLine textLineOf(const std::string& text) {
    TextLine line;
    lineClear(line);
    lineAppend(line, text.data(), text.size());
    return line;
}
