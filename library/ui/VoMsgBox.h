#pragma once

#include <windows.h>

// Error, warning and information boxes. Each takes the foreground; with
// ask = 1 it offers OK and Cancel with Cancel as the default, otherwise OK only.
// Returns MessageBoxA's result.
class VoMsgBox
{
public:
    // Text from the string table, caption "error".
    int ErrorById(HWND owner, HINSTANCE instance, UINT textId, int ask);
    // Text and caption from the string table.
    int WarningById(HWND owner, HINSTANCE instance, UINT textId, UINT captionId, int ask);
    int Info(HWND owner, const char* text, const char* caption, int ask);
    // Caption "error".
    int Error(HWND owner, const char* text, int ask);

private:
    static int Show(HWND owner, const char* text, const char* caption, UINT icon, int ask);
};
