#include "host/VoApp.h"

#include "library/windows/VoWndBase.h"

#include <cstring>

VoApp::VoApp() = default;

VoApp::~VoApp()
{
    if (m_mutex) {
        m_mutex->Release(m_mutex->handle());
        delete m_mutex;
        m_mutex = nullptr;
    }
}

int VoApp::Init(HINSTANCE instance, const char* mutexName, const AppResourceIds* ids)
{
    m_instance = instance;
    m_ids = ids;
    if (mutexName) {
        m_mutex = new VoHostMutex();
        if (!m_mutex->CreateSingle(mutexName, 1)) return 0;
    }
    LoadStringA(instance, ids->title, m_title, sizeof m_title);
    LoadStringA(instance, ids->className, m_className, sizeof m_className);
    m_menu = LoadMenuA(instance, MAKEINTRESOURCEA(ids->menu));
    m_icon = LoadIconA(instance, MAKEINTRESOURCEA(ids->icon));
    m_smallIcon = LoadIconA(instance, MAKEINTRESOURCEA(ids->smallIcon));
    if (ids->accelerators)
        m_accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(ids->accelerators));
    char path[MAX_PATH] = "";
    const DWORD length = GetModuleFileNameA(instance, path, sizeof path);
    // A cut-off path (length == size) names some other file: keep none.
    if (length > 0 && length < sizeof path) m_modulePath.Set(nullptr, path);
    return 1;
}

ATOM VoApp::RegisterWindowClass(WNDPROC procedure)
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = procedure;
    wc.hInstance = m_instance;
    wc.hIcon = m_icon;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = m_ids ? MAKEINTRESOURCEA(m_ids->menu) : nullptr;
    wc.lpszClassName = m_className;
    wc.hIconSm = m_smallIcon;
    return RegisterClassExA(&wc);
}

int VoApp::CreateMainWindow(DWORD style, DWORD exStyle, int show, void* creationData)
{
    m_mainWindow = CreateWindowExA(exStyle, m_className, m_title, style, CW_USEDEFAULT, 0,
                                   CW_USEDEFAULT, 0, nullptr, nullptr, m_instance, creationData);
    if (!m_mainWindow) return 0;
    ShowWindow(m_mainWindow, show);
    UpdateWindow(m_mainWindow);
    return 1;
}

int VoApp::Create(HINSTANCE instance, const char* mutexName, const AppResourceIds* ids, DWORD style,
                  DWORD exStyle, int show, void* creationData)
{
    if (!Init(instance, mutexName, ids)) return 0;
    if (!RegisterWindowClass(VoWndBaseProc)) return 0;
    return CreateMainWindow(style, exStyle, show, creationData);
}

int VoApp::Run()
{
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (m_accelerators && TranslateAcceleratorA(m_mainWindow, m_accelerators, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}

int VoApp::GetModuleFolder(char* buffer, size_t size)
{
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    if (!m_modulePath.m_path[0] || m_workPath.Set(nullptr, m_modulePath.m_path) != 0) return 0;
    m_workPath.m_fname[0] = 0;
    m_workPath.m_ext[0] = 0;
    if (m_workPath.Make() != 0) return 0;
    const size_t length = std::strlen(m_workPath.m_path);
    if (length >= size) return 0;
    std::memcpy(buffer, m_workPath.m_path, length + 1);
    return 1;
}

DWORD VoApp::GetMainThreadId() const
{
    return GetWindowThreadProcessId(m_mainWindow, nullptr);
}

void VoApp::GetTitle(char* buffer, size_t size) const
{
    if (!buffer || size == 0) return;
    const size_t length = strnlen(m_title, sizeof m_title - 1);
    const size_t n = length < size ? length : size - 1;
    std::memcpy(buffer, m_title, n);
    buffer[n] = 0;
}

int VoApp::GetResourceId(int selector) const
{
    if (!m_ids) return 0;
    if (selector == 0) return m_ids->aboutTemplate;
    if (selector == 1) return m_ids->aboutVersionControl;
    return 0;
}
