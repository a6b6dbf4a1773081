#include "host/VoTrayIcon.h"

#include <cstring>

namespace {

// The shell reads the record by its size; the 32-bit host passes the
// version-2 record of 488 bytes.
static_assert(sizeof(void*) != 4 || NOTIFYICONDATAA_V2_SIZE == 488, "tray record size");

void CopyBounded(char* dst, size_t size, const char* src)
{
    if (!src) src = "";
    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

} // namespace

VoTrayIcon::VoTrayIcon(HINSTANCE instance, HWND owner, UINT iconId, UINT menuId,
                       int subMenuPosition)
    : m_menu(new VoHostMenu(instance, menuId, subMenuPosition)), m_instance(instance),
      m_owner(owner), m_data(), m_iconId(iconId),
      m_callbackId(RegisterWindowMessageA("VO_HPM_NTIFYICON")),
      m_taskbarCreatedId(RegisterWindowMessageA("TaskbarCreated"))
{}

VoTrayIcon::~VoTrayIcon()
{
    Destroy();
}

int VoTrayIcon::Add(HICON icon, const char* tip, int32_t value)
{
    if (!m_callbackId || !m_taskbarCreatedId) return 0;
    m_icon = icon;
    m_value = value;
    if (tip != m_tip) CopyBounded(m_tip, sizeof m_tip, tip);
    m_data = NOTIFYICONDATAA();
    // The version-2 layout: the fields every shell since Windows 2000 reads.
    m_data.cbSize = NOTIFYICONDATAA_V2_SIZE;
    m_data.hWnd = m_owner;
    m_data.uID = m_iconId;
    m_data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_data.uCallbackMessage = m_callbackId;
    m_data.hIcon = icon;
    CopyBounded(m_data.szTip, sizeof m_tip, m_tip);
    // No taskbar yet: the shell's TaskbarCreated brings the icon later.
    Shell_NotifyIconA(NIM_ADD, &m_data);
    m_popup = GetPopup();
    return 1;
}

int VoTrayIcon::Restore()
{
    return Add(m_icon, m_tip, m_value);
}

int VoTrayIcon::Remove()
{
    NOTIFYICONDATAA data = {};
    data.cbSize = NOTIFYICONDATAA_V2_SIZE;
    data.hWnd = m_owner;
    data.uID = m_iconId;
    Shell_NotifyIconA(NIM_DELETE, &data);
    return 1;
}

void VoTrayIcon::Destroy()
{
    if (m_iconId) Remove();
    m_popup = nullptr;
    m_menu.reset();
}

int VoTrayIcon::OnNotify(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != m_callbackId || !m_callbackId) return 0;
    if (wParam != m_iconId) return 0;
    switch (static_cast<UINT>(lParam)) {
    case WM_MOUSEMOVE:
        return 1;
    case WM_LBUTTONUP:
        return 2;
    case WM_RBUTTONUP:
        ShowMenu();
        return 0;
    default:
        return 0;
    }
}

int VoTrayIcon::ShowMenu()
{
    POINT cursor = {};
    GetCursorPos(&cursor);
    // Without the foreground the menu would not close on a click elsewhere.
    SetForegroundWindow(m_owner);
    if (m_menu) m_menu->Track(m_owner, cursor.x, cursor.y);
    // A message after the menu closes lets the shell see the owner active
    // again, so the next right-click opens the menu at once.
    PostMessageA(m_owner, WM_USER, 0, 0);
    return 1;
}

int VoTrayIcon::AddItem(const char* text, UINT command)
{
    if (!m_menu) return 0;
    return command == 0 ? m_menu->AppendSeparator() : m_menu->InsertItem(text, command);
}

int VoTrayIcon::InsertItemOrSeparator(const char* text, UINT command, UINT before)
{
    if (!m_menu) return 0;
    return command == 0 ? m_menu->AppendSeparator()
                        : m_menu->InsertItemBefore(text, command, before);
}
