// A third process for the cross-process tests.
//   grapnel_tool register <n>  adds a message-only window <n> times to the hook
//                              library's notification slots; exit code = how
//                              many additions succeeded
//   grapnel_tool dump          prints the shared block's bytes as hex
//   grapnel_tool exchange <w>  through this build's exports: prints the hit
//                              window (hex), then names window <w> (hex) the
//                              watched window, in a scroll area, passing
//                              wheels on it (SendWmINfo (w, -1, 1))
#include "hook/grapnel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "register") == 0) {
        HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      nullptr, nullptr);
        int added = 0;
        for (int i = std::atoi(argv[2]); i > 0; --i)
            if (PxRequestMessage(window, 1) >= 0) ++added;
        return added;
    }
    if (argc >= 2 && std::strcmp(argv[1], "dump") == 0) {
        HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, VO_HOOK_MAPPING_NAME);
        if (!mapping) return 2;
        const unsigned char* view =
            (const unsigned char*)MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, VO_HOOK_BLOCK_SIZE);
        if (!view) return 3;
        for (int i = 0; i < VO_HOOK_BLOCK_SIZE; ++i)
            std::printf("%02x", view[i]);
        std::printf("\n");
        std::fflush(stdout);
        UnmapViewOfFile(view);
        CloseHandle(mapping);
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "exchange") == 0) {
        // Processing is switched on in this build's own section only, which
        // no installed hook of this build shares.
        PxHkEnable(1);
        std::printf("%lx\n", (unsigned long)(uintptr_t)GetHitWnd());
        std::fflush(stdout);
        HWND watched = (HWND)(uintptr_t)std::strtoul(argv[2], nullptr, 16);
        const int stored = SendWmINfo(watched, -1, 1);
        PxHkEnable(0);
        return stored == 1 ? 0 : 4;
    }
    return 1;
}
