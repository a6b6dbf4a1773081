/* Exported interface of the system hook library (grapnel.dll, grapnel64.dll).
 * Plain C, callable from C and C++. Every export uses the C calling
 * convention, so the 32-bit names are undecorated and GetProcAddress finds
 * them by their plain names. */
#ifndef VELTRANE_HOOK_GRAPNEL_H
#define VELTRANE_HOOK_GRAPNEL_H

#include <windows.h>
#include <stdint.h>

#include "hook/HookStateBlock.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef GRAPNEL_BUILD
#define PXAPI __declspec(dllexport) __cdecl
#else
#define PXAPI __declspec(dllimport) __cdecl
#endif

#if defined(_WIN64)
#define GRAPNEL_DLL_NAME "grapnel64.dll"
#else
#define GRAPNEL_DLL_NAME "grapnel.dll"
#endif

int PXAPI PxDllInit(void);
int PXAPI PxFinit(int flag);
int PXAPI PxHkEnable(int flag);
int PXAPI PxInstallHook(int index, int install);
int PXAPI PxRequestMessage(HWND window, int add);
int PXAPI PxRegDisWnd(HWND window);
uint32_t PXAPI GetMilliSec(ClickTimer* timer);
HWND PXAPI GetHitWnd(void);
HWND PXAPI GetFocusWnd(void);
HWND PXAPI GetContextMenu(void);
void PXAPI SetKillButton(uint32_t mask);
void PXAPI SetScrollWatch(int id, HWND vertical, HWND horizontal, HWND moveWatch1, HWND moveWatch2,
                          int value, int flags);
uint32_t PXAPI GetScrollWatch(void);
int PXAPI SendWmINfo(HWND watched, int scrollArea, int passToWatched);
int PXAPI GetIme(ImeStatus* state);
int PXAPI SetIme(const ImeStatus* request);
int PXAPI SetImeThread(uint32_t threadId);

/* Reads the standard scroll bar information (SB_VERT or SB_HORZ) of a window
 * that may live in another process. This is the fallback for systems whose
 * GetScrollInfo fails across processes (Wine keeps that data process-local):
 * call GetScrollInfo first and this only when it fails. The hook running in
 * the window's own thread answers by calling GetScrollInfo there, so it works
 * only while this build's hooks are installed and the window belongs to a
 * process of the same bitness. info->cbSize and info->fMask are the caller's
 * as for GetScrollInfo. Returns nonzero when info was filled; 0 when the bar
 * value is invalid, the window does not answer within timeoutMs (at most
 * 5000) or its GetScrollInfo failed. */
int PXAPI PxReadScrollInfo(HWND window, int bar, SCROLLINFO* info, unsigned timeoutMs);

/* Signatures of the exports bound by name at run time. */
typedef int(__cdecl* PFN_GetIme)(ImeStatus*);
typedef int(__cdecl* PFN_SetIme)(const ImeStatus*);
typedef int(__cdecl* PFN_SetImeThread)(uint32_t);

/* Exported only by the test build of the library (grapnel_seam, grapnel_seam64),
 * never by the product: arms (nonzero) or disarms a one-shot in-page error
 * inside the next wheel pass-or-swallow decision made in this process, so
 * tests can check that a fault lets the wheel through. */
void PXAPI PxArmWheelFault(int armed);

#ifdef __cplusplus
}
#endif

#endif
