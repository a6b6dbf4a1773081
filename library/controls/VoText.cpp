/*
 * Provides a bounded copy and an in-place cut of ANSI text that never split a double-byte
 * character. Both walk the text with IsDBCSLeadByte and step two bytes over a lead byte and its
 * trail.
 */
#include "library/controls/VoText.h"

#include <windows.h>

size_t VoCopyText(char* dst, size_t dstSize, const char* src, size_t srcSize)
{
    if (!dst || dstSize == 0) return 0;
    size_t n = 0;
    if (src) {
        // One byte is held back for the terminator.
        size_t limit = dstSize - 1;
        while (n < srcSize && n < limit && src[n]) {
            if (IsDBCSLeadByte(static_cast<BYTE>(src[n]))) {
                // A lead byte needs its trail byte inside both bounds.
                if (n + 1 >= srcSize || n + 1 >= limit || !src[n + 1]) break;
                dst[n] = src[n];
                dst[n + 1] = src[n + 1];
                n += 2;
                continue;
            }
            dst[n] = src[n];
            ++n;
        }
    }
    dst[n] = '\0';
    return n;
}

size_t VoCutText(char* text, size_t maxBytes)
{
    if (!text) return 0;
    size_t n = 0;
    while (text[n] && n < maxBytes) {
        // A lead byte followed directly by the terminator counts as one byte.
        size_t step = IsDBCSLeadByte(static_cast<BYTE>(text[n])) && text[n + 1] ? 2 : 1;
        // With "\x82\xA0\x82\xA0" and maxBytes 3, n reaches 2, and the next two-byte step would
        // end at 4, so the text is cut to 2 bytes.
        if (n + step > maxBytes) break;
        n += step;
    }
    text[n] = '\0';
    return n;
}
