#pragma once
#include <windows.h>
#include <stdint.h>

// Payload of one node of a sprite list: a piece of a bitmap resource as a device bitmap of its
// own, with an optional mask for drawing it through.
struct SpriteBitmap
{
    HBITMAP image;
    HBITMAP mask; // 0 without transparency
    int32_t width;
    int32_t height;
    int32_t transparent; // 1: drawn through the mask
};

// Where one sprite goes on a surface page.
struct SpriteDraw
{
    const SpriteBitmap* sprite;
    int32_t x;
    int32_t y;
};
