#include "library/windows/VoPopwnd.h"
#include "library/finders/OsVersion.h"
#include "library/threads/VoThreadMessages.h"

const char* const VoPopwnd::kClassName = "VoPopwndClass";

namespace {
// How long the owner waits for the window thread: its window has been closed
// by then, so only a hung thread takes this long.
const DWORD kJoinTimeoutMs = 5000;
const DWORD kCreateTimeoutMs = 10000;
} // namespace

VoPopwnd::VoPopwnd(VoBaseWindow* owner, HINSTANCE instance)
    : VoBaseWindow(owner, instance), m_osVersion(0x200), m_hidden(0), m_displayTime(2400),
      m_fadeTime(500), m_positionMode(kBelowCursor), m_rect{0, 0, 0, 0}, m_screenWidth(0),
      m_screenHeight(0), m_user32(nullptr), m_setLayered(nullptr), m_opacity(100),
      m_fadeOpacity(100), m_fadeStep{0, 0, 0, 0, 0}, m_fading(0), m_thread(nullptr),
      m_timer(nullptr), m_created(nullptr)
{
    QuitOnDestroy();
    m_osVersion = static_cast<uint32_t>(GetOsVersionCode(nullptr));
    // Bound by name: layered windows are missing on the oldest systems.
    m_user32 = LoadLibraryA("User32.DLL");
    if (m_user32)
        m_setLayered =
            reinterpret_cast<SetLayeredFn>(GetProcAddress(m_user32, "SetLayeredWindowAttributes"));
    m_timer = new VoTickTimer();
    m_created = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_thread = new VoThread("VoPopwnd");
    m_thread->Start(&VoPopwnd::ThreadProc, this, 1);
}

VoPopwnd::~VoPopwnd()
{
    Close();
    if (m_thread->GetThreadId() != GetCurrentThreadId()) {
        // The window thread touches the timer and this object until its loop
        // has ended: join it before either is freed (never-resumed threads
        // need no wait).
        m_thread->Stop(m_thread->IsSuspended() ? 0 : kJoinTimeoutMs);
    }
    delete m_timer;
    delete m_thread;
    if (m_created) CloseHandle(m_created);
    if (m_user32) FreeLibrary(m_user32);
}

int VoPopwnd::OnCreate(HWND)
{
    return 1;
}
int VoPopwnd::OnDestroy(HWND)
{
    return 1;
}
int VoPopwnd::OnPaint(HWND, HDC)
{
    return 1;
}
int VoPopwnd::OnPlace(PlaceRect*)
{
    return 1;
}
int VoPopwnd::OnTimer(int)
{
    return 0;
}
int VoPopwnd::OnControl(WPARAM, LPARAM)
{
    return 0;
}

int VoPopwnd::RunThread(int run)
{
    int result = m_thread->SetSuspended(run ? 0 : 1);
    // Callers use the window right after this returns.
    if (run && result) {
        HANDLE both[2] = {m_created, m_thread->GetHandle()};
        WaitForMultipleObjects(2, both, FALSE, kCreateTimeoutMs);
    }
    return result;
}

unsigned __stdcall VoPopwnd::ThreadProc(void* p)
{
    VoPopwnd* self = static_cast<VoPopwnd*>(p);
    self->m_screenWidth = GetSystemMetrics(SM_CXSCREEN);
    self->m_screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Created hidden: a shown popup of no size is a dot at the origin, and
    // showing it would take the foreground from the user's window.
    WindowCreateInfo info = {self->m_instance,
                             kClassName,
                             nullptr,
                             nullptr,
                             WS_POPUP | WS_BORDER | WS_SYSMENU,
                             WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                             SW_HIDE,
                             static_cast<VoBaseWindow*>(self)};
    int created = self->Create(&info);
    if (created) {
        self->m_timer->Bind(self->m_hwnd, self->m_thread->GetMessageId());
        self->m_timer->Start(self->m_displayTime, kTimerPeriodMs, 0);
        self->m_timer->SetPaused(0);
    }
    SetEvent(self->m_created);
    if (created) {
        self->m_thread->SetRunning(1);
        self->RunMessageLoop();
        self->m_timer->SetPaused(1);
        self->m_thread->SetRunning(0);
    }
    self->m_timer->Stop();
    return 1;
}

LRESULT VoPopwnd::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const UINT control = m_thread->GetMessageId();
    if (control && msg == control) {
        // The display timer goes on reporting during a fade; a report still
        // queued when the fade has ended and stopped the timer must not start
        // a fade that no timer would ever step.
        if (!OnControl(wParam, lParam) && HIWORD(wParam) == THM_TICK && !m_fading &&
            m_timer->GetTimerId())
            StepFade(1);
    }
    switch (msg) {
    case WM_CREATE:
        HandleCreate(hwnd);
        break;
    case WM_DESTROY:
        HandleDestroy(hwnd);
        break;
    case WM_PAINT:
        HandlePaint(hwnd);
        break;
    case WM_NCHITTEST:
        // The popup gets out of the way as soon as the mouse reaches it.
        SetHidden(1);
        break;
    case WM_TIMER:
        m_timer->Tick();
        OnTimer(kTimerPeriodMs);
        if (m_fading) StepFade(0);
        // Hidden before its fade (taken out of the way, or its engine lost
        // the target), the popup has nothing to time until it shows again:
        // a timer left running would wake a resident program 20 times a
        // second for nothing.
        if (m_hidden && !m_fading && !IsWindowVisible(hwnd)) m_timer->Park();
        break;
    case WM_SHOWWINDOW:
        // Every showing, from whichever thread, arrives here on the window's
        // own thread, which alone may start its timer.
        if (wParam) m_timer->Unpark();
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void VoPopwnd::HandleCreate(HWND hwnd)
{
    if (CanLayer()) {
        SetWindowLongPtrA(hwnd, GWL_EXSTYLE, GetWindowLongPtrA(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
        m_setLayered(hwnd, 0, static_cast<BYTE>((m_opacity & 0xFF) * 255 / 100), LWA_ALPHA);
    }
    OnCreate(hwnd);
    SetHidden(1);
}

void VoPopwnd::HandleDestroy(HWND hwnd)
{
    OnDestroy(hwnd);
    if (CanLayer())
        SetWindowLongPtrA(hwnd, GWL_EXSTYLE,
                          GetWindowLongPtrA(hwnd, GWL_EXSTYLE) &
                              ~static_cast<LONG_PTR>(WS_EX_LAYERED));
}

void VoPopwnd::HandlePaint(HWND hwnd)
{
    PAINTSTRUCT ps;
    if (m_hidden) {
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return;
    }
    UpdatePosition();
    HDC dc = BeginPaint(hwnd, &ps);
    OnPaint(hwnd, dc);
    EndPaint(hwnd, &ps);
}

int VoPopwnd::SetOpacity(int32_t percent)
{
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    m_opacity = percent;
    ApplyAlpha(percent);
    return 1;
}

int VoPopwnd::Show(int restart)
{
    if (restart) {
        m_timer->Start(m_displayTime, kTimerPeriodMs, 0);
        m_timer->SetTotal(0);
        m_fading = 0;
    }
    ApplyAlpha(m_opacity);
    SetHidden(0);
    return 1;
}

int VoPopwnd::SetVisible(int visible)
{
    if (IsWindowVisible(m_hwnd)) {
        if (!visible) SetHidden(1);
    } else if (visible) {
        SetHidden(0);
    }
    return 1;
}

int VoPopwnd::SetHidden(int hidden)
{
    m_hidden = hidden;
    if (hidden) {
        ShowWindow(m_hwnd, SW_HIDE);
        m_timer->SetPaused(1);
        return 1;
    }
    if (IsWindowVisible(m_hwnd)) return 1;
    // The size comes from OnPlace: on the first showing it is not known yet,
    // and the position depends on it, so place once more when it changed.
    PlaceRect r = ComputePlace(m_rect);
    if (r.width != m_rect.width || r.height != m_rect.height) {
        m_rect.width = r.width;
        m_rect.height = r.height;
        r = ComputePlace(m_rect);
    }
    m_rect = r;
    PlaceWindow(m_hwnd, &m_rect, 0, 0, WS_EX_TOPMOST, 0);
    SetWindowPos(m_hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(m_hwnd, SW_SHOWNA);
    return 1;
}

int VoPopwnd::ApplyAlpha(int32_t percent)
{
    if (!CanLayer() || !m_hwnd) return 0;
    m_setLayered(m_hwnd, 0, static_cast<BYTE>((percent & 0xFF) * 255 / 100), LWA_ALPHA);
    UpdateWindow(m_hwnd);
    return 1;
}

int VoPopwnd::Close()
{
    if (!m_hwnd) return 0;
    DWORD_PTR unused = 0;
    SendMessageTimeoutA(m_hwnd, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 1000, &unused);
    return IsWindow(m_hwnd) ? 1 : 0;
}

PlaceRect VoPopwnd::ComputePlace(PlaceRect r)
{
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    switch (m_positionMode) {
    case kCentre:
        r.x = (m_screenWidth - r.width) / 2;
        r.y = (m_screenHeight - r.height) / 2;
        break;
    case kAboveLeftFar:
        r.x = cursor.x - r.width - 40;
        r.y = cursor.y - r.height - 40;
        break;
    case kBelowCursor:
        r.x = cursor.x;
        r.y = cursor.y + 32;
        break;
    case kAboveLeftNear:
        r.x = cursor.x - r.width - 8;
        r.y = cursor.y - r.height - 32;
        break;
    }
    if (OnPlace(&r)) {
        if (r.x + r.width > m_screenWidth)
            r.x = m_screenWidth - r.width - GetSystemMetrics(SM_CXEDGE);
        else if (r.x < 0)
            r.x = 0;
        if (r.y + r.height > m_screenHeight)
            r.y = m_screenHeight - r.height - GetSystemMetrics(SM_CYEDGE);
        else if (r.y < 0)
            r.y = 0;
    }
    return r;
}

int VoPopwnd::UpdatePosition()
{
    m_rect = ComputePlace(m_rect);
    SetWindowPos(m_hwnd, HWND_TOP, m_rect.x, m_rect.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    return 1;
}

int VoPopwnd::StepFade(int start)
{
    if (m_displayTime == 0xFFFFFFFFu) return 1;
    if (start) {
        m_fading = 1;
        m_fadeStep.accumulated = 0;
        m_fadeStep.enabled = 1;
        m_fadeStep.period = m_fadeTime / 10;
        m_fadeStep.reserved = 0;
        m_fadeOpacity = m_opacity;
    }
    if (!m_fading || !VoTickTimer::Step(&m_fadeStep, kTimerPeriodMs)) return 0;
    if (m_fadeOpacity <= 0) {
        SetHidden(1);
        m_fading = 0;
        m_timer->Stop();
        return 1;
    }
    // At least one percent per step, so that a faint popup still ends.
    int32_t step = m_opacity / 10;
    if (step < 1) step = 1;
    m_fadeOpacity -= step;
    if (m_fadeOpacity < 0) m_fadeOpacity = 0;
    ApplyAlpha(m_fadeOpacity);
    return 0;
}
