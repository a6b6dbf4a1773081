/* Exported interface of the dialogs library (parley.dll, parley64.dll).
 * Plain C with the C calling convention, so the 32-bit names are
 * undecorated. Every call runs a modal dialog on the caller's thread and
 * creates and frees its dialog object within the call. */
#ifndef VELTRANE_DIALOGS_PARLEY_H
#define VELTRANE_DIALOGS_PARLEY_H

#include <windows.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef PARLEY_BUILD
#define PARLEYAPI __declspec(dllexport) __cdecl
#else
#define PARLEYAPI __declspec(dllimport) __cdecl
#endif

#if defined(_WIN64)
#define PARLEY_DLL_NAME "parley64.dll"
#else
#define PARLEY_DLL_NAME "parley.dll"
#endif

/* Lets the user drag the dialog's icon onto a window of any program. Returns
 * the picked window after "登録", or 0 after "キャンセル", without a pick or
 * when the dialog cannot run. notifyMessage is the message id with which the
 * picker reports the window to the dialog. */
HWND PARLEYAPI OpenSearchDialog(uint32_t notifyMessage, HWND owner);

/* Edits the text in buffer (size bytes, terminator included) in a small box
 * whose corner is at `position` in the owner's client coordinates; the
 * caption is the title (or "名前の入力") with the limits " (max.:%d/%d)".
 * Returns 1 when closed, 0 for a null buffer or size 0 (nothing shown), -1
 * when the dialog cannot run. */
int PARLEYAPI OpenNameDialog(HWND owner, POINT position, const char* title, uint32_t size,
                             char* buffer);
/* The class-name shortening box: as OpenNameDialog; "取消" leaves an empty
 * buffer and also returns 1. */
int PARLEYAPI OpenCnameChgDialog(HWND owner, POINT position, const char* title, uint32_t size,
                                 char* buffer);

/* Asks for confirmation and erases HKEY_CURRENT_USER\Software\Vorlanthe\
 * <productKey> (and the maker's key when nothing else is left in it), unless
 * the mutex named mutexName exists. Returns 1 when the dialog was closed, -1
 * when it cannot run. */
int PARLEYAPI OpenUnregDialog(HWND owner, POINT position, const char* mutexName,
                              const char* productKey);

#ifdef __cplusplus
}
#endif

#endif
