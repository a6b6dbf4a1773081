// Test helper: creates and owns the named mutex given as the first argument
// (with "deny" as the second, under an access list that refuses every right
// to everyone) and holds it until its window, titled with the mutex
// name, is closed.
#include <windows.h>

#include <cstring>

namespace {

LRESULT CALLBACK HolderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    SECURITY_DESCRIPTOR descriptor;
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), &descriptor, FALSE};
    bool deny = argc > 2 && strcmp(argv[2], "deny") == 0;
    if (deny) {
        InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
        // Everyone is refused every right, SYNCHRONIZE included.
        union {
            ACL acl;
            BYTE bytes[256];
        } list;
        BYTE everyone[SECURITY_MAX_SID_SIZE];
        DWORD sidSize = sizeof(everyone);
        InitializeAcl(&list.acl, sizeof(list), ACL_REVISION);
        if (!CreateWellKnownSid(WinWorldSid, nullptr, everyone, &sidSize) ||
            !AddAccessDeniedAce(&list.acl, ACL_REVISION, GENERIC_ALL | SYNCHRONIZE, everyone))
            return 5;
        SetSecurityDescriptorDacl(&descriptor, TRUE, &list.acl, FALSE);
        HANDLE mutex = CreateMutexA(&attributes, TRUE, argv[1]);
        if (!mutex) return 3;
    } else if (!CreateMutexA(nullptr, TRUE, argv[1])) {
        return 3;
    }

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = HolderProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "VoMutexHolder";
    RegisterClassA(&windowClass);
    if (!CreateWindowExA(0, "VoMutexHolder", argv[1], WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                         windowClass.hInstance, nullptr))
        return 4;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}
