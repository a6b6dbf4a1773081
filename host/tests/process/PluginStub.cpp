// A stand-in plug-in for the host's end-to-end tests. It is copied into a test
// folder as glidex.dll or knobix.dll, takes its name from its own file and
// appends one line per request to the file named by VO_STUB_LOG. What it
// answers is set through environment variables VO_STUB_<NAME>_...:
//   START    ok (default), fail (returns 0, result -1) or nosettings (-3)
//   KEY      hotkey key written into the start block
//   SETKEY   hotkey key written into the settings block
//   MODAL    1: the settings request runs a message loop until the test
//            closes the window "VoStubModal"/<name>, as a settings sheet would
#include "library/plugin/PluginProtocol.h"

#include <windows.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
HMODULE g_module;
char g_name[64];
bool g_modalOpen;

void Log(const char* format, ...)
{
    char line[600];
    int n = std::snprintf(line, sizeof line, "%s ", g_name);
    va_list args;
    va_start(args, format);
    n += std::vsnprintf(line + n, sizeof line - n - 2, format, args);
    va_end(args);
    line[n++] = '\n';
    char path[MAX_PATH];
    if (!GetEnvironmentVariableA("VO_STUB_LOG", path, sizeof path)) return;
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written;
    WriteFile(file, line, n, &written, nullptr);
    CloseHandle(file);
}

bool Setting(const char* what, char* value, DWORD size)
{
    char variable[128];
    std::snprintf(variable, sizeof variable, "VO_STUB_%s_%s", g_name, what);
    for (char* p = variable; *p; ++p)
        *p = static_cast<char>(std::toupper((unsigned char)*p));
    DWORD n = GetEnvironmentVariableA(variable, value, size);
    return n > 0 && n < size;
}

int SettingInt(const char* what, int fallback)
{
    char value[32];
    return Setting(what, value, sizeof value) ? std::atoi(value) : fallback;
}

LRESULT CALLBACK ModalProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) g_modalOpen = false;
    return DefWindowProcA(window, message, wParam, lParam);
}

void RunModal()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ModalProc;
    wc.hInstance = g_module;
    wc.lpszClassName = "VoStubModal";
    RegisterClassA(&wc);
    HWND window = CreateWindowA("VoStubModal", g_name, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                g_module, nullptr);
    if (!window) return;
    g_modalOpen = true;
    // The loop of a modal dialog: it dispatches whatever reaches the host's
    // thread, the host's own window's messages included.
    MSG msg;
    while (g_modalOpen && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

int32_t Finish(PluginRequest* request, int32_t result)
{
    request->result = result;
    return result >= 0 ? 1 : 0;
}
} // namespace

extern "C" __declspec(dllexport) int32_t RfEntry(PluginRequest* request)
{
    switch (request->command) {
    case RF_START: {
        PluginStartInfo* info = static_cast<PluginStartInfo*>(request->data);
        Log("START size=%d key=%d hwnd=%08lx tid=%lu path=%s", request->size, info->hotkeyKey,
            (unsigned long)(uintptr_t)info->mainWindow, (unsigned long)info->mainThreadId,
            info->path);
        info->threadId = g_name[0] == 'g' ? 0x1111 : 0x2222;
        info->hotkeyKey = SettingInt("KEY", info->hotkeyKey);
        char mode[32] = "ok";
        Setting("START", mode, sizeof mode);
        if (!std::strcmp(mode, "fail")) return Finish(request, RF_ERR_FAILED);
        if (!std::strcmp(mode, "nosettings")) return Finish(request, RF_ERR_SETTINGS);
        return Finish(request, RF_OK);
    }
    case RF_SETTINGS: {
        PluginSettingsInfo* info = static_cast<PluginSettingsInfo*>(request->data);
        Log("SETTINGS size=%d key=%d", request->size, info->hotkeyKey);
        if (SettingInt("MODAL", 0)) RunModal();
        info->hotkeyKey = SettingInt("SETKEY", info->hotkeyKey);
        Log("SETTINGS-END");
        return Finish(request, RF_OK);
    }
    case RF_TRANSFER: {
        PluginTransferInfo* info = static_cast<PluginTransferInfo*>(request->data);
        Log("TRANSFER size=%d mode=%d", request->size, info->mode);
        return Finish(request, RF_OK);
    }
    case RF_STOP:
        Log("STOP size=%d", request->size);
        return Finish(request, RF_OK);
    default:
        Log("COMMAND %d", request->command);
        return Finish(request, RF_ERR_COMMAND);
    }
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        char path[MAX_PATH];
        DWORD n = GetModuleFileNameA(instance, path, sizeof path);
        path[n < sizeof path ? n : sizeof path - 1] = 0;
        const char* name = std::strrchr(path, '\\');
        name = name ? name + 1 : path;
        std::snprintf(g_name, sizeof g_name, "%.*s", (int)std::strcspn(name, "."), name);
    } else if (reason == DLL_PROCESS_DETACH) {
        Log("DETACH");
    }
    return TRUE;
}
