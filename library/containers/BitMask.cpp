#include "library/containers/BitMask.h"

uint32_t BitMask(int n)
{
    // Free-id bitmaps index with ids that may come from a file: an id outside
    // the word has no bit rather than an undefined shift.
    if (n < 0 || n > 31) return 0;
    return 1u << n;
}
