// The text line: at most 255 one-byte characters, no character-set
// conversion. A text joined from others is cut to its first 255 characters.
#pragma once
#include <stddef.h>
#include <stdint.h>

const size_t textLineLimit = 255;

struct TextLine {
    uint8_t length;
    char chars[textLineLimit];
};

void lineClear(TextLine& line);
// Appends count characters, as many as still fit.
void lineAppend(TextLine& line, const char* chars, size_t count);
void lineAppendLine(TextLine& line, const TextLine& tail);
// Appends a zero-terminated literal.
void lineAppendText(TextLine& line, const char* text);
void lineSetText(TextLine& line, const char* text);
// A character as a line of output may show it: a control character is '?'
// (a name or text from outside could steer a console driver such as
// ANSI.SYS with ESC).
inline char showableChar(char c) { return (static_cast<uint8_t>(c) < 32 || c == 127) ? '?' : c; }
// The line with a to z in capitals; nothing else changes. Transfer log
// lines and environment names are matched in capitals, as DOS keeps them.
void upperCaseLine(const TextLine& line, TextLine& upperCased);
