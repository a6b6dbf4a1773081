// The hook notification protocol: codes posted with the carrier message
// (code in the high word of wParam), thread notices and requests.
#ifndef VELTRANE_HOOK_HOOKCODES_H
#define VELTRANE_HOOK_HOOKCODES_H

/* Carrier messages; the 64-bit build posts the first, the 32-bit build the second. */
#define VO_CARRIER_NAME64 "VO_HPM_REQ64"
#define VO_CARRIER_NAME32 "VO_HPM_REQ"
#if defined(_WIN64)
#define VO_CARRIER_NAME VO_CARRIER_NAME64
#else
#define VO_CARRIER_NAME VO_CARRIER_NAME32
#endif
#define VO_LEGACY_WHEEL_NAME "MSWHEEL_ROLLMSG"

/* Hook notifications. */
#define HPM_SCREENSAVE 0x000C
#define HPM_TARGET_WHEEL 0x0300
#define HPM_SETCURSOR 0x0303
#define HPM_ACTIVATE 0x0304
#define HPM_MOUSEMOVE 0x0307
#define HPM_KEYDOWN 0x0308
#define HPM_KEYUP 0x0309
#define HPM_SYSKEYDOWN 0x030A
#define HPM_SYSKEYUP 0x030B
#define HPM_LBUTTONDOWN 0x030C
#define HPM_LBUTTONUP 0x030D
#define HPM_RBUTTONDOWN 0x030E
#define HPM_RBUTTONUP 0x030F
#define HPM_MBUTTONDOWN 0x0310
#define HPM_MBUTTONUP 0x0311
#define HPM_WHEEL 0x0314
#define HPM_LBUTTONDBLCLK 0x0315
#define HPM_RBUTTONDBLCLK 0x0316
#define HPM_MBUTTONDBLCLK 0x0317
#define HPM_X1BUTTONDOWN 0x0318
#define HPM_X1BUTTONUP 0x0319
#define HPM_X1BUTTONDBLCLK 0x031A
#define HPM_X2BUTTONDOWN 0x031B
#define HPM_X2BUTTONUP 0x031C
#define HPM_X2BUTTONDBLCLK 0x031D
#define HPM_TARGET_MOVED 0x031E
#define HPM_CAPTURE_CHANGED 0x031F
#define HPM_CLICK_WND 0x1100
#define HPM_CLICK_HIT 0x1101
#define HPM_CLICK_POS 0x1102
#define HPM_DBLCLICK_WND 0x1103
#define HPM_DBLCLICK_HIT 0x1104
#define HPM_DBLCLICK_POS 0x1105
#define HPM_CHORD_START 0x110C
#define HPM_CHORD_CANCEL 0x110D
#define HPM_CHORD_END 0x110E
#define HPM_KILLBUTTON 0x1602

/* Thread notices. */
#define HPM_IME_APPLIED 0x0700
#define HPM_IME_ENDCOMPOSITION 0x0702

/* Requests sent to a window with the carrier message. */
#define HPM_IME_GET 10
#define HPM_IME_SET 11

/* Hook table indexes for PxInstallHook. */
#define HOOK_INDEX_CALLWNDPROC 0
#define HOOK_INDEX_CALLWNDPROCRET 1
#define HOOK_INDEX_GETMESSAGE 2
#define HOOK_INDEX_KEYBOARD 3

#define HPM_CODE(wParam) ((unsigned)(((unsigned long long)(wParam) >> 16) & 0xFFFF))
#define HPM_LOW(wParam) ((unsigned)((unsigned long long)(wParam)&0xFFFF))

#endif
