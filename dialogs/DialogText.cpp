/*
 * Fits text into the dialogs' fixed buffers without splitting a double-byte character. AppendWhole
 * copies one or two bytes per step. FormatLimitCaption uses it to cut the title to the room its
 * limits suffix leaves, then appends the suffix.
 */
#include "dialogs/DialogText.h"

#include <cstdio>
#include <cstring>

size_t AppendWhole(char* buffer, size_t size, const char* text)
{
    size_t used = strlen(buffer);
    if (!text) return used;
    while (*text && used + 1 < size) {
        size_t step = IsDBCSLeadByte(static_cast<BYTE>(text[0])) && text[1] ? 2 : 1;
        if (used + step + 1 > size) break;
        memcpy(buffer + used, text, step);
        used += step;
        text += step;
    }
    buffer[used] = '\0';
    return used;
}

void FormatLimitCaption(char* buffer, size_t bufferSize, const char* title, unsigned size)
{
    if (!buffer || bufferSize == 0) return;
    char suffix[48];
    // A size of 0 keeps the limit at 0 instead of wrapping; size 256 shows " (max.:255/127)".
    unsigned limit = size > 0 ? size - 1 : 0;
    snprintf(suffix, sizeof(suffix), " (max.:%u/%u)", limit, limit / 2);
    buffer[0] = '\0';
    size_t suffixLength = strlen(suffix);
    if (suffixLength + 1 < bufferSize) AppendWhole(buffer, bufferSize - suffixLength, title);
    AppendWhole(buffer, bufferSize, suffix);
}
