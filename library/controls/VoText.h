#pragma once
#include <stddef.h>

// Copies at most srcSize bytes of src (which need not be terminated within them) into dst,
// cut so that it fits dstSize with its terminator and never ends in half a double-byte
// character of the ANSI code page. Returns the length copied. Fixed-size text fields of
// profiles come from files that may have been crafted; every read of one goes through here.
size_t VoCopyText(char* dst, size_t dstSize, const char* src, size_t srcSize);

// Cuts a terminated text in place to at most maxBytes bytes on a character boundary.
size_t VoCutText(char* text, size_t maxBytes);
