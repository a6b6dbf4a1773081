#pragma once

#include <windows.h>

// Makes the window the foreground window despite the system's foreground
// lock: the lock time-out is set to 0 for the duration of the call and put
// back as it was. Takes at least 100 ms and at most about 3.1 s.
void ForceForeground(HWND window);
