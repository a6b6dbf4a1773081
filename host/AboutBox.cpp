#include "host/AboutBox.h"

#include "host/VoVersion.h"

#include <cstdio>
#include <memory>
#include <new>

namespace {

constexpr size_t kVersionTextSize = 32;
constexpr size_t kLineSize = 48;

} // namespace

char* ComposeAboutLine(const char* title, const char* versionText, char* buffer, size_t size)
{
    if (size == 0) return buffer;
    // snprintf truncates and terminates; a long title loses its tail, never
    // the memory behind the buffer.
    int wanted =
        snprintf(buffer, size, "%s  %s", title ? title : "", versionText ? versionText : "");
    if (wanted >= static_cast<int>(size)) {
        // Drop a lead byte whose trail byte was cut off.
        size_t i = 0;
        while (buffer[i]) {
            if (IsDBCSLeadByte(static_cast<BYTE>(buffer[i]))) {
                if (!buffer[i + 1]) {
                    buffer[i] = '\0';
                    break;
                }
                i += 2;
            } else {
                ++i;
            }
        }
    }
    return buffer;
}

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        const auto* info = reinterpret_cast<const AboutBoxInfo*>(lParam);
        if (!info) return TRUE;
        std::unique_ptr<VoVersion> version(new (std::nothrow) VoVersion(info->modulePath));
        std::unique_ptr<char[]> text(new (std::nothrow) char[kVersionTextSize]);
        std::unique_ptr<char[]> line(new (std::nothrow) char[kLineSize]);
        if (version && text && line &&
            version->GetVersionText(text.get(), kVersionTextSize,
                                    VERSION_TEXT_LONG_PREFIX | VERSION_TEXT_DOT)) {
            ComposeAboutLine(info->title, text.get(), line.get(), kLineSize);
            SetDlgItemTextA(dialog, info->versionControlId, line.get());
        }
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR ShowAboutBox(HINSTANCE instance, int templateId, HWND owner, const AboutBoxInfo& info)
{
    return DialogBoxParamA(instance, MAKEINTRESOURCEA(templateId), owner, AboutDialogProc,
                           reinterpret_cast<LPARAM>(&info));
}
