#pragma once
#include <windows.h>
#include <stdint.h>

#include "library/windows/PlaceRect.h"

// What VoBaseWindow::Create makes a window from.
struct WindowCreateInfo
{
    HINSTANCE instance;
    const char* className; // null: "VoBaseWndClass"
    const char* title;     // null: empty
    const PlaceRect* rect; // null: CW_USEDEFAULT for all four
    uint32_t style;
    uint32_t exStyle;
    int32_t showCommand;
    void* createParam; // the VoBaseWindow to bind
};
