#pragma once
#include <windows.h>

// The one registered message that steers every library thread and threaded
// window; the high word of wParam holds the code.
#ifdef _WIN64
#define VO_CONTROL_MESSAGE_NAME "VO_HPM_REQ64"
#else
#define VO_CONTROL_MESSAGE_NAME "VO_HPM_REQ"
#endif

enum ThreadControlCode : WORD
{
    THM_STOP = 1,   // ends an event or worker thread's loop
    THM_TICK = 6,   // a tick timer's interval elapsed; lParam = ms accumulated
    THM_HANDLE = 9, // a wait handle was signalled; low word = slot + 1, lParam = handle
};
