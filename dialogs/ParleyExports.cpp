// The dialogs library's exports: each creates its dialog object, runs the
// modal dialog from this library's resources and frees the object.
#include "dialogs/parley.h"

#include "dialogs/VoClsNameDialog.h"
#include "dialogs/VoNameDialog.h"
#include "dialogs/VoSearchDialog.h"
#include "dialogs/VoUnregDlg.h"

#include <memory>
#include <new>

namespace {

// Module handle saved at process attach and passed to each dialog, whose templates and strings
// come from this library and not from the caller.
HINSTANCE g_instance = nullptr;

// Shared body of the two name boxes: 0 without showing anything for a zero size or null buffer, -1
// when the object cannot be allocated, else the dialog's own result.
template <typename Dialog>
int OpenNameBox(HWND owner, POINT position, const char* title, uint32_t size, char* buffer)
{
    if (size == 0 || !buffer) return 0;
    // Callers give the position in the owner's client coordinates, and the dialogs place
    // themselves in screen coordinates.
    ClientToScreen(owner, &position);
    std::unique_ptr<Dialog> dialog(new (std::nothrow) Dialog(owner, position, title, size, buffer));
    if (!dialog) return -1;
    return dialog->Run(g_instance);
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    // Only process attach is handled, so thread notices are turned off.
    if (reason == DLL_PROCESS_ATTACH) {
        g_instance = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

HWND PARLEYAPI OpenSearchDialog(uint32_t notifyMessage, HWND owner)
{
    // The object is freed when this function returns, so the returned window outlives it; null
    // means it could not be allocated.
    std::unique_ptr<VoSearchDialog> dialog(new (std::nothrow)
                                               VoSearchDialog(owner, notifyMessage, g_instance));
    if (!dialog) return nullptr;
    return dialog->Run();
}

int PARLEYAPI OpenNameDialog(HWND owner, POINT position, const char* title, uint32_t size,
                             char* buffer)
{
    return OpenNameBox<VoNameDialog>(owner, position, title, size, buffer);
}

int PARLEYAPI OpenCnameChgDialog(HWND owner, POINT position, const char* title, uint32_t size,
                                 char* buffer)
{
    return OpenNameBox<VoClsNameDialog>(owner, position, title, size, buffer);
}

int PARLEYAPI OpenUnregDialog(HWND owner, POINT position, const char* mutexName,
                              const char* productKey)
{
    // Unlike the name boxes, no argument is checked before the dialog is built; -1 means the
    // object could not be allocated.
    ClientToScreen(owner, &position);
    std::unique_ptr<VoUnregDlg> dialog(new (std::nothrow)
                                           VoUnregDlg(owner, position, mutexName, productKey));
    if (!dialog) return -1;
    return dialog->Run(g_instance);
}
