#pragma once

#include <windows.h>
#include <cstddef>

// Bounded text for the dialogs' fixed buffers. Texts are in the system code
// page: a cut never splits a double-byte character.

// Appends as much of `text` as fits into `buffer` (of `size` bytes, holding a
// terminated text) in whole characters; returns the new length.
size_t AppendWhole(char* buffer, size_t size, const char* text);

// Caption of the name boxes: the title followed by " (max.:%d/%d)" with the
// byte limit size - 1 and the double-byte limit (size - 1) / 2. A title too
// long for the buffer is cut so that the limits always show.
void FormatLimitCaption(char* buffer, size_t bufferSize, const char* title, unsigned size);
