#pragma once
#include <stdint.h>

// A window's place: position and (client or outer, as the user says) size.
struct PlaceRect
{
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};
