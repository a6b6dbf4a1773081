#pragma once

#include <cstdint>

// The gesture vocabulary of WHEELKEY entries, shared by the settings parser
// and the gesture engine.

// CLICK 0x10, DBLCLICK 0x18, LONGCLICK 0x20, RNDWHEEL 0x28, ENABLE 2; any
// other text -1.
int32_t GetGestureKind(const char* keyword);
// A wheel pattern: for each character i, a down arrow or "V" sets bit i, an
// up arrow or "A" clears it (bits past the 16th are not kept); the result is
// count << 16 | bits, or -1 for an empty text or any other character.
int32_t ParsePattern(const char* text);
