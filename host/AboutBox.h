// The host's about box: the product title and the version text made from the
// host's own FileVersion.
#pragma once

#include <windows.h>

// What the about box shows; the host fills it from its application object.
struct AboutBoxInfo
{
    const char* title;      // the program title ("Veltranne")
    const char* modulePath; // the executable whose version resource is read
    int versionControlId;   // the dialog's line that receives title and version
};

// Dialog procedure of the about template; the WM_INITDIALOG lParam is an
// AboutBoxInfo, or null to keep the template's text.
INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the about box modally; returns the id that closed it (IDOK or IDCANCEL),
// or -1 when the dialog could not be created.
INT_PTR ShowAboutBox(HINSTANCE instance, int templateId, HWND owner, const AboutBoxInfo& info);

// The line the about box shows: title, two blanks and the version text,
// truncated to the buffer.
char* ComposeAboutLine(const char* title, const char* versionText, char* buffer, size_t size);
