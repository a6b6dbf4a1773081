#pragma once
#include <windows.h>

// Codes of the boomerang popup's control message (high word of wParam).
enum BoomerangCode : WORD
{
    IWM_SHOW_COUNT = 0x72BD,       // lParam: line count, sign-extended 16 bits
    IWM_SHOW_RECOGNITION = 0x72BE, // lParam: recognition value (informational)
    IWM_SET_REVERT = 0x72C1,       // lParam: revert delay in ms
};
