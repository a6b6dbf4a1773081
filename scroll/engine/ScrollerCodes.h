#pragma once
#include <windows.h>

// Codes of the scroller thread's control message (high word of wParam).
enum ScrollerCode : WORD
{
    SCM_ACCEL = 0x7065,
    SCM_DECEL = 0x7066,
    SCM_SET_TARGET = 0x71F5,
    SCM_HIT_FLAGS = 0x71F6,
    SCM_BUTTON = 0x71F7,
    SCM_KEY = 0x71F8,
    SCM_SWITCH = 0x71F9,
    SCM_WHEEL = 0x71FA,
    SCM_LINES = 0x71FF,
    SCM_HF_START = 0x7200,
    SCM_HF_OPTIONS = 0x7203,
    SCM_HF_STOP = 0x7204,
    SCM_STYLE = 0x7205,
    SCM_HF_SLOWEST = 0x7206,
    SCM_HF_FASTEST = 0x7207,
    SCM_HF_FACTOR = 0x7208,
    SCM_HF_MAXSTEP = 0x7209,
};
