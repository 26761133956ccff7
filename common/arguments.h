// Command-line arguments: the command tail DOS hands over (at most 126
// characters), split at runs of characters with codes 0 to 32. There is no
// quoting: a double quote is an ordinary character, and no argument is empty.
#pragma once
#include <stddef.h>

#include "textline.h"

size_t argumentCount();
// Argument number (from 1); one beyond the last gives the empty text.
void argumentAt(size_t number, TextLine& argument);
