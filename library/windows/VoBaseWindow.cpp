/*
 * Registers a class for each window and creates the window with its object as the creation
 * parameter. The shared procedure VoBaseWindowProc finds the object through the VO_WNDBASE_PROP
 * property. If the object is not yet bound, it takes it from the first WM_NCCREATE, WM_CREATE or
 * WM_INITDIALOG and binds it with Attach. It then passes each message to the virtual WindowProc,
 * and detaches on WM_DESTROY. RunMessageLoop pumps the calling thread's queue until WM_QUIT.
 */
#include "library/windows/VoBaseWindow.h"

#include <string.h>

const char* const VoBaseWindow::kDefaultClass = "VoBaseWndClass";

namespace {
// Copies at most size - 1 characters and always terminates, so a null or over-long source gives an
// empty or truncated string; size must be at least 1.
void CopyText(char* dest, size_t size, const char* src)
{
    strncpy(dest, src ? src : "", size - 1);
    dest[size - 1] = '\0';
}
} // namespace

VoBaseWindow::VoBaseWindow(VoBaseWindow* owner, HINSTANCE instance)
    : m_owner(owner), m_createParam(nullptr), m_instance(instance),
      m_hwnd(nullptr), m_rect{0, 0, 0, 0}, m_oldProc(0), m_dialog(0), m_quitOnDestroy(0)
{
    m_title[0] = '\0';
    m_className[0] = '\0';
}

VoBaseWindow::~VoBaseWindow() {}

int VoBaseWindow::Create(const WindowCreateInfo* info)
{
    if (!info) return 0;
    m_instance = info->instance;
    m_createParam = info->createParam;
    CopyText(m_title, sizeof(m_title), info->title);
    CopyText(m_className, sizeof(m_className), info->className ? info->className : kDefaultClass);
    if (info->rect)
        m_rect = *info->rect;
    else
        m_rect = {CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};

    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &VoBaseWindowProc;
    wc.hInstance = m_instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = m_className;
    // One window per class and module: a second registration fails.
    if (!RegisterClassExA(&wc)) return 0;

    HWND parent = m_owner ? m_owner->GetHwnd() : nullptr;
    // m_createParam reaches WM_NCCREATE as lpCreateParams, where VoBaseWindowProc reads it as a
    // VoBaseWindow pointer, so callers must pass the object itself.
    m_hwnd =
        CreateWindowExA(info->exStyle, m_className, m_title, info->style, m_rect.x, m_rect.y,
                        m_rect.width, m_rect.height, parent, nullptr, m_instance, m_createParam);
    if (!m_hwnd) return 0;
    ShowWindow(m_hwnd, info->showCommand);
    UpdateWindow(m_hwnd);
    return 1;
}

int VoBaseWindow::Attach(HWND hwnd)
{
    if (!IsWindow(hwnd)) return 0;
    // m_hwnd is set even when the binding then fails and 0 is returned.
    m_hwnd = hwnd;
    return VoBindWindowObject(hwnd, this, &VoBaseWindowProc, &m_oldProc, &m_dialog);
}

int VoBaseWindow::Detach()
{
    return VoUnbindWindowObject(&m_hwnd, m_oldProc, m_dialog);
}

int VoBaseWindow::PlaceWindow(HWND hwnd, const PlaceRect* r, DWORD styleAdd, DWORD styleRemove,
                              DWORD exAdd, DWORD exRemove)
{
    // Hidden first, so that the style change and the frame recomputation are not drawn.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    DWORD style =
        (static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)) | styleAdd) & ~styleRemove;
    DWORD ex = (static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_EXSTYLE)) | exAdd) & ~exRemove;
    SetWindowLongPtrA(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
    SetWindowLongPtrA(hwnd, GWL_EXSTYLE, static_cast<LONG_PTR>(ex));
    // Recompute the frame for the new styles at the old place.
    SetWindowPos(hwnd, nullptr, wr.left, wr.top, wr.right - wr.left, wr.bottom - wr.top,
                 SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // r gives the client size; AdjustWindowRectEx grows it to the outer size that the new styles
    // and any menu need.
    RECT outer = {0, 0, r->width, r->height};
    AdjustWindowRectEx(&outer, style, GetMenu(hwnd) != nullptr, ex);
    UINT flags = SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOACTIVATE;
    // x of -1 keeps the current position, and y is then ignored too; only the size changes.
    if (r->x == -1) flags |= SWP_NOMOVE;
    SetWindowPos(hwnd, nullptr, r->x, r->y, outer.right - outer.left, outer.bottom - outer.top,
                 flags);
    UpdateWindow(hwnd);
    return 1;
}

int VoBaseWindow::RunMessageLoop()
{
    MSG msg = {};
    BOOL got;
    while ((got = GetMessageA(&msg, nullptr, 0, 0)) != 0) {
        // GetMessage returns -1 on error; the loop ends then as well as on WM_QUIT.
        if (got == -1) break;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // After WM_QUIT this is the exit code passed to PostQuitMessage, 0 for windows that quit on
    // destroy.
    return static_cast<int>(msg.wParam);
}

LRESULT CALLBACK VoBaseWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    VoBaseWindow* self = static_cast<VoBaseWindow*>(GetPropA(hwnd, VO_WNDBASE_PROP));
    if (!self) {
        // Messages that arrive before one of these, or that fail to bind, go to the default
        // handling below.
        if (msg == WM_NCCREATE || msg == WM_CREATE)
            self = static_cast<VoBaseWindow*>(
                reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        else if (msg == WM_INITDIALOG)
            self = reinterpret_cast<VoBaseWindow*>(lParam);
        if (self && !self->Attach(hwnd)) self = nullptr;
    }
    // An unbound dialog returns 0, meaning not handled, since dialogs must not call DefWindowProc.
    if (!self) return VoIsDialogWindow(hwnd) ? 0 : DefWindowProcA(hwnd, msg, wParam, lParam);
    LRESULT result = self->WindowProc(hwnd, msg, wParam, lParam);
    // Detached only after WindowProc has handled WM_DESTROY, so the handler still reaches the
    // object; the posted quit ends this thread's RunMessageLoop.
    if (msg == WM_DESTROY) {
        self->Detach();
        if (self->m_quitOnDestroy) PostQuitMessage(0);
    }
    return result;
}
