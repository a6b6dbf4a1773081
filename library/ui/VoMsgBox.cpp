/*
 * Wraps MessageBoxA: each public call picks an icon and caption, and the by-id forms load text and
 * caption from the string table.
 */
#include "library/ui/VoMsgBox.h"

namespace {

const char kErrorCaption[] = "error";

} // namespace

int VoMsgBox::Show(HWND owner, const char* text, const char* caption, UINT icon, int ask)
{
    // Show is the one place every box's style is built, so the foreground flag reaches them all.
    UINT style = icon | MB_SETFOREGROUND;
    if (ask == 1) style |= MB_OKCANCEL | MB_DEFBUTTON2;
    return MessageBoxA(owner, text, caption, style);
}

int VoMsgBox::ErrorById(HWND owner, HINSTANCE instance, UINT textId, int ask)
{
    char text[260];
    // A missing string becomes empty text; LoadStringA cuts longer ones to fit the 260-byte
    // buffer.
    if (LoadStringA(instance, textId, text, sizeof(text)) <= 0) text[0] = '\0';
    return Show(owner, text, kErrorCaption, MB_ICONERROR, ask);
}

int VoMsgBox::WarningById(HWND owner, HINSTANCE instance, UINT textId, UINT captionId, int ask)
{
    char text[260];
    char caption[260];
    if (LoadStringA(instance, textId, text, sizeof(text)) <= 0) text[0] = '\0';
    if (LoadStringA(instance, captionId, caption, sizeof(caption)) <= 0) caption[0] = '\0';
    return Show(owner, text, caption, MB_ICONWARNING, ask);
}

int VoMsgBox::Info(HWND owner, const char* text, const char* caption, int ask)
{
    return Show(owner, text, caption, MB_ICONINFORMATION, ask);
}

int VoMsgBox::Error(HWND owner, const char* text, int ask)
{
    return Show(owner, text, kErrorCaption, MB_ICONERROR, ask);
}
