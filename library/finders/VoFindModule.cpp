/*
 * Finds the executable behind a window, for use as a per-application key. GetWindowModule takes
 * the window's process id and reads the path through Toolhelp or PSAPI, chosen by the version code
 * read once in the constructor. It then upper-cases the path and, for EXPLORER, swaps the file
 * name for one derived from the root window's class. GetModuleAndClass adds the class name and the
 * "DEFAULT" fallback. Both libraries are loaded at construction, and their functions are bound by
 * name on each call, so a missing export only makes that lookup fail.
 */
#include "library/finders/VoFindModule.h"

#include "library/finders/OsVersion.h"

#include <tlhelp32.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

typedef BOOL(WINAPI* EnumProcessesFn)(DWORD*, DWORD, DWORD*);
typedef BOOL(WINAPI* EnumProcessModulesFn)(HANDLE, HMODULE*, DWORD, DWORD*);
typedef DWORD(WINAPI* GetModuleFileNameExAFn)(HANDLE, HMODULE, LPSTR, DWORD);
typedef HANDLE(WINAPI* CreateToolhelp32SnapshotFn)(DWORD, DWORD);
typedef BOOL(WINAPI* Process32Fn)(HANDLE, PROCESSENTRY32*);

struct ShellName
{
    const char* rootClass;
    const char* name;
};

const ShellName kShellNames[] = {
    {"EXPLOREWCLASS", "EXPLORER"}, {"CABINETWCLASS", "CABINETWCLASS"},
    {"IEFRAME", "IEXPLORE"},       {"PROGMAN", "PROGMAN"},
    {"WORKERW", "WORKERW"},        {"SHELL_TRAYWND", "SHELL_TRAYWND"},
};

template <typename T>
T Bind(HMODULE module, const char* name)
{
    // The cast goes through void* because GetProcAddress returns a generic function pointer type;
    // a null result stays null and callers test it.
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace

// The version code is computed once here; GetWindowModule picks its lookup method from it on every
// call.
VoFindModule::VoFindModule()
    : psapi_(LoadLibraryA("PSAPI.DLL")), kernel32_(LoadLibraryA("Kernel32.DLL")),
      osVersion_(GetOsVersionCode(nullptr))
{}

VoFindModule::~VoFindModule()
{
    if (kernel32_) FreeLibrary(kernel32_);
    if (psapi_) FreeLibrary(psapi_);
}

int VoFindModule::GetProcessPathPsapi(DWORD processId, char* buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    if (!psapi_) return 0;
    auto enumProcesses = Bind<EnumProcessesFn>(psapi_, "EnumProcesses");
    auto enumModules = Bind<EnumProcessModulesFn>(psapi_, "EnumProcessModules");
    auto moduleFileName = Bind<GetModuleFileNameExAFn>(psapi_, "GetModuleFileNameExA");
    if (!enumProcesses || !enumModules || !moduleFileName) return 0;

    HANDLE heap = GetProcessHeap();
    // The first block is 1024 bytes, room for 256 ids.
    DWORD blockSize = 1024;
    DWORD* ids = nullptr;
    DWORD returned = 0;
    for (;;) {
        ids = static_cast<DWORD*>(HeapAlloc(heap, 0, blockSize));
        if (!ids) return 0;
        if (!enumProcesses(ids, blockSize, &returned)) {
            HeapFree(heap, 0, ids);
            return 0;
        }
        // A full block may have cut the list short: ask again with twice the room.
        if (returned != blockSize) break;
        HeapFree(heap, 0, ids);
        // The block grows 1024, 2048, 4096 bytes and so on until EnumProcesses fills less than the
        // whole block.
        blockSize *= 2;
    }

    bool listed = false;
    // returned counts bytes, so it is divided by the size of one id.
    for (DWORD i = 0; i < returned / sizeof(DWORD); ++i) {
        if (ids[i] == processId) {
            listed = true;
            break;
        }
    }
    HeapFree(heap, 0, ids);
    // The id is checked against the list before OpenProcess, so an id no longer present returns
    // without opening anything.
    if (!listed) return 0;

    // Room for the first module only: that is the executable.
    HMODULE* modules = static_cast<HMODULE*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 8));
    if (!modules) return 0;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (process) {
        DWORD needed = 0;
        // The block was zero-filled, so a failed or empty enumeration leaves modules[0] null, and
        // a null module is never passed on.
        if (enumModules(process, modules, 8, &needed) && modules[0]) {
            DWORD length = moduleFileName(process, modules[0], buffer, static_cast<DWORD>(size));
            // Older systems leave a cut name unterminated.
            buffer[length < static_cast<DWORD>(size) ? length : size - 1] = '\0';
        }
        CloseHandle(process);
    }
    HeapFree(heap, 0, modules);
    // Success means a non-empty path was written.
    return buffer[0] != '\0';
}

int VoFindModule::GetProcessPathToolhelp(DWORD processId, char* buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    if (!kernel32_) return 0;
    auto snapshotOf = Bind<CreateToolhelp32SnapshotFn>(kernel32_, "CreateToolhelp32Snapshot");
    auto first = Bind<Process32Fn>(kernel32_, "Process32First");
    auto next = Bind<Process32Fn>(kernel32_, "Process32Next");
    if (!snapshotOf || !first || !next) return 0;

    HANDLE snapshot = snapshotOf(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof(entry);
    for (BOOL more = first(snapshot, &entry); more; more = next(snapshot, &entry)) {
        if (entry.th32ProcessID == processId) {
            // lstrcpynA cuts at size-1 and always terminates. szExeFile holds the file name only,
            // with no folder.
            lstrcpynA(buffer, entry.szExeFile, size);
            break;
        }
    }
    CloseHandle(snapshot);
    return buffer[0] != '\0';
}

DWORD VoFindModule::GetWindowModule(HWND window, char* buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    if (!IsWindow(window)) return 0;
    DWORD processId = 0;
    if (!GetWindowThreadProcessId(window, &processId) || !processId) return 0;

    char path[MAX_PATH];
    if ((osVersion_ & 0xFF00) < 0x400)
        GetProcessPathToolhelp(processId, path, sizeof(path));
    else
        GetProcessPathPsapi(processId, path, sizeof(path));
    if (!path[0]) return 0;
    // Upper-casing makes the key and the comparison with "EXPLORER" independent of letter case.
    CharUpperBuffA(path, static_cast<DWORD>(strlen(path)));

    char drive[_MAX_DRIVE], folder[_MAX_DIR], name[_MAX_FNAME], extension[_MAX_EXT];
    _splitpath(path, drive, folder, name, extension);
    // A Toolhelp result has no drive or folder, so those parts come back empty and the key is just
    // the shell name and extension.
    if (strcmp(name, "EXPLORER") == 0) {
        char rootClass[260];
        GetUpperClassName(GetRootWindow(window), rootClass, sizeof(rootClass));
        // Root classes missing from the table get "EXPLORER?", which keeps them distinct from
        // every listed name.
        const char* shellName = "EXPLORER?";
        for (const ShellName& entry : kShellNames) {
            if (strcmp(rootClass, entry.rootClass) == 0) {
                shellName = entry.name;
                break;
            }
        }
        // The shell names may be longer than "EXPLORER": join in a larger buffer.
        char joined[MAX_PATH + 16];
        // For example, "C:\WINDOWS\EXPLORER.EXE" whose root window has class "SHELL_TRAYWND"
        // becomes "C:\WINDOWS\SHELL_TRAYWND.EXE".
        snprintf(joined, sizeof(joined), "%s%s%s%s", drive, folder, shellName, extension);
        lstrcpynA(buffer, joined, size);
    } else {
        lstrcpynA(buffer, path, size);
    }
    // The process id is returned even when the key was cut to fit the caller's buffer.
    return processId;
}

int VoFindModule::GetModuleAndClass(HWND window, char* module, int moduleSize, char* className,
                                    int classSize)
{
    if (className && classSize > 0) GetUpperClassName(window, className, classSize);
    // A failed lookup writes "DEFAULT", so callers always get a key and the result is 1
    // regardless.
    if (module && moduleSize > 0 && !GetWindowModule(window, module, moduleSize))
        lstrcpynA(module, "DEFAULT", moduleSize);
    return 1;
}
