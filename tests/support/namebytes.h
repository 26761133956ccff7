// The bytes of a DOS name, as the name tables take them.
#pragma once
#include <string>
#include <vector>

// The bytes no DOS name may hold: the control codes and " < > |. A name
// with one is path not found. CR, LF and Ctrl-Z are left out: they end a
// line or a text before any name is taken from it.
inline std::vector<char> forbiddenNameBytes() {
    std::vector<char> bytes;
    for (int c = 0; c < 32; ++c) {
        if (c != '\r' && c != '\n' && c != 0x1a) bytes.push_back(static_cast<char>(c));
    }
    for (char c : {'"', '<', '>', '|'}) bytes.push_back(c);
    return bytes;
}

// The bytes every DOS name may hold besides letters and digits: the
// punctuation DOS allows, and 128 to 255, letters in code page 437 (CAFÉ is
// CAF\x90). Left out are the bytes with a meaning of their own in a log
// line or a path (blank \ / : . * ?) and those each DOS takes its own way
// (+ , ; = [ ]).
inline std::vector<char> allowedNameBytes() {
    std::vector<char> bytes;
    for (char c : std::string("!#$%&'()-@^_`{}~")) bytes.push_back(c);
    for (int c = 128; c < 256; ++c) bytes.push_back(static_cast<char>(c));
    return bytes;
}
