/*
 * Finds an argument by fetching the command tail and walking it from the start on every call, so
 * nothing is kept in between; argumentCount asks for rising numbers until one comes back empty.
 */
#include "arguments.h"

#include "../platform/dosservices.h"

namespace {

const size_t commandTailLimit = 127;

// Without the cast, characters above 127 would be negative where char is signed, and count as
// separators.
bool isSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

void argumentAt(size_t number, TextLine& argument) {
    char tail[commandTailLimit];
    size_t length = dosCommandTail(tail, sizeof tail);
    lineClear(argument);
    size_t position = 0;
    for (size_t found = 0; found < number; ++found) {
        while (position < length && isSeparator(tail[position])) ++position;
        if (position == length) return;
        size_t start = position;
        while (position < length && !isSeparator(tail[position])) ++position;
        if (found + 1 == number) lineAppend(argument, tail + start, position - start);
    }
}

size_t argumentCount() {
    TextLine argument;
    size_t count = 0;
    for (;;) {
        argumentAt(count + 1, argument);
        if (argument.length == 0) return count;
        ++count;
    }
}
