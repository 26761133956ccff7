/*
 * Builds counted lines in place; every append goes through lineAppend, which starts at the current
 * length, so a fresh line must be cleared first.
 */
#include "textline.h"

#include "../platform/bytes.h"

void lineClear(TextLine& line) { line.length = 0; }

void lineAppend(TextLine& line, const char* chars, size_t count) {
    size_t room = textLineLimit - line.length;
    // At length 250 the room is 5, so 8 characters are cut to 5 and the length, 255, still fits
    // its uint8_t.
    if (count > room) count = room;
    moveBytes(line.chars + line.length, chars, count);
    line.length = static_cast<uint8_t>(line.length + count);
}

void lineAppendLine(TextLine& line, const TextLine& tail) { lineAppend(line, tail.chars, tail.length); }

void lineAppendText(TextLine& line, const char* text) {
    size_t count = 0;
    while (text[count] != '\0') ++count;
    lineAppend(line, text, count);
}

void lineSetText(TextLine& line, const char* text) {
    lineClear(line);
    lineAppendText(line, text);
}

void upperCaseLine(const TextLine& line, TextLine& upperCased) {
    upperCased.length = line.length;
    copyUpperCase(upperCased.chars, line.chars, line.length);
}
