#pragma once
#include <windows.h>

// Codes of the engine's event thread's control message (high word of wParam).
enum EngineCode : WORD
{
    RCM_CATEGORY_CHANGED = 0x000D,
    RCM_FIND_TARGET = 0x1300,
    RCM_REFIND_TARGET = 0x1301,
    RCM_FORGET_TARGET = 0x1302,
    RCM_WHEEL = 0x1400,
    RCM_WHEEL_TIME = 0x7000,
    RCM_PROBE_FAILED = 0x7068,
};
