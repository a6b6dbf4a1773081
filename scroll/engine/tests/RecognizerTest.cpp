// The scroll plug-in's entry and main object inside this process: the
// plug-in file's RfEntry as the host calls it, and CWndRecognizer driven
// through its event thread with real windows, the real hook library and a
// profile seeded so that no notice box waits for a user.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <stdio.h>
#include <string.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "hook/HookCodes.h"
#include "hook/HookSection.h"
#include "hook/HookStateBlock.h"
#include "hook/grapnel.h"
#include "library/files/VoFile.h"
#include "library/plugin/PluginProtocol.h"
#include "scroll/engine/CProfileRegistry.h"
#include "tests/harness/ProbeHarness.h"
#include "tests/harness/ProfileSums.h"
#include "scroll/engine/CSetAccess.h"
#include "scroll/engine/CSetLoader.h"
#include "scroll/engine/CWndRecognizer.h"
#include "scroll/engine/EngineCodes.h"
#include "scroll/engine/tests/TransferTestKit.h"
#include "library/files/VoFileselect.h"
#include "scroll/settings/CSetSheet.h"

#include <prsht.h>

namespace {

#ifdef _WIN64
const char kPluginFile[] = "glidex64.dll";
#else
const char kPluginFile[] = "glidex.dll";
#endif
const int32_t kUnwritten = 0x5A5A;

typedef int(__cdecl* IntFn)(int);

// Runs this thread's messages until the condition holds or the time is up:
// the engine's threads send to windows of this thread while a test waits.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 20000)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (condition()) return true;
        if (GetTickCount() - start > timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

std::string ModulePath(HMODULE module)
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(module, path, sizeof path);
    return path;
}

// The hook library's shared data as this process sees it: its section
// "GRAPNL_A", found through the loaded image's section table.
const HookSection* SharedSection()
{
    BYTE* base = reinterpret_cast<BYTE*>(GetModuleHandleA(GRAPNEL_DLL_NAME));
    if (!base) return nullptr;
    IMAGE_NT_HEADERS* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i)
        if (strncmp(reinterpret_cast<const char*>(section[i].Name), "GRAPNL_A", 8) == 0)
            return reinterpret_cast<const HookSection*>(base + section[i].VirtualAddress);
    return nullptr;
}

std::vector<HWND> RegisteredWindows()
{
    std::vector<HWND> out;
    if (const HookSection* s = SharedSection())
        for (HandleSlot slot : s->notify.windows)
            if (slot) out.push_back(FromSlot(slot));
    return out;
}

int InstalledHooks()
{
    int n = 0;
    if (const HookSection* s = SharedSection())
        for (const HookEntry& e : s->hooks)
            n += e.installed ? 1 : 0;
    return n;
}

// The boomerang's window when this process has one.
HWND PopupWindow()
{
    for (HWND w = FindWindowExA(nullptr, nullptr, "VoPopwndClass", nullptr); w;
         w = FindWindowExA(nullptr, w, "VoPopwndClass", nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == GetCurrentProcessId()) return w;
    }
    return nullptr;
}

std::set<DWORD> ProcessThreads()
{
    std::set<DWORD> out;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE) return out;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL ok = Thread32First(snap, &entry); ok; ok = Thread32Next(snap, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) out.insert(entry.th32ThreadID);
    CloseHandle(snap);
    return out;
}

#ifndef _WIN64
// Suspend count of a thread, read by suspending it once more.
int SuspendCount(DWORD threadId)
{
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, threadId);
    if (!thread) return -1;
    const DWORD before = SuspendThread(thread);
    ResumeThread(thread);
    CloseHandle(thread);
    return before == DWORD(-1) ? -1 : int(before);
}
#endif

// Every message box of this process, closed as soon as it appears and
// counted: a box at the plug-in's start would otherwise wait for a user.
class BoxWatch
{
public:
    BoxWatch() : m_thread([this] { Run(); }) {}
    ~BoxWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    int Count() const { return m_count; }
    std::string Texts()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_texts;
    }

private:
    void Run()
    {
        while (!m_stop) {
            EnumWindows(&BoxWatch::OnWindow, reinterpret_cast<LPARAM>(this));
            Sleep(10);
        }
    }
    static BOOL CALLBACK OnWindow(HWND window, LPARAM self)
    {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        char cls[16] = "";
        GetClassNameA(window, cls, sizeof cls);
        if (pid != GetCurrentProcessId() || strcmp(cls, "#32770") != 0 || !IsWindowVisible(window))
            return TRUE;
        // The settings sheet is no message box: its tabs tell it apart.
        if (FindWindowExA(window, nullptr, "SysTabControl32", nullptr)) return TRUE;
        BoxWatch* watch = reinterpret_cast<BoxWatch*>(self);
        char title[128] = "";
        GetWindowTextA(window, title, sizeof title);
        {
            std::lock_guard<std::mutex> hold(watch->m_lock);
            watch->m_texts += std::string("[") + title + "]";
        }
        ++watch->m_count;
        PostMessageA(window, WM_COMMAND, IDOK, 0);
        PostMessageA(window, WM_CLOSE, 0, 0);
        return TRUE;
    }

    std::atomic<bool> m_stop{false};
    std::atomic<int> m_count{0};
    std::mutex m_lock;
    std::string m_texts;
    std::thread m_thread;
};

std::string AppKey()
{
    return std::string("Software\\Vorlanthe\\") + CProfileRegistry::kApplication;
}

void NoNotice(UINT, const char*) {}

// A class entry whose profile gives the class its own option record with
// the style; the other categories stay with the default records.
void AddClassStyle(VoVFile& store, CSetAccess& access, const char* cls, uint32_t style)
{
    const int32_t record = access.AddRecord(CATEGORY_OPTION, cls);
    ASSERT_GE(record, 0);
    reinterpret_cast<OptionRecord*>(store.FindAppSet(record, CATEGORY_OPTION))->style = style;
    const int32_t list = store.AddSetList(cls, SETTINGS_OWNER);
    ASSERT_GE(list, 0);
    int32_t ids[16] = {};
    ids[CATEGORY_OPTION] = record;
    store.SetAppSetIds(list, ids);
    const int32_t entry = store.AddClass(cls, SETTINGS_OWNER, cls);
    ASSERT_GE(entry, 0);
    store.LinkSetList(1, entry, list);
}

// A class entry whose profile gives the class its own wheel booster record,
// edited from the default one.
void AddClassBooster(VoVFile& store, CSetAccess& access, const char* cls,
                     const std::function<void(WheelBoosterRecord&)>& edit)
{
    const int32_t record = access.AddRecord(CATEGORY_WHEEL_BOOSTER, cls);
    ASSERT_GE(record, 0);
    edit(*reinterpret_cast<WheelBoosterRecord*>(store.FindAppSet(record, CATEGORY_WHEEL_BOOSTER)));
    const int32_t list = store.AddSetList(cls, SETTINGS_OWNER);
    ASSERT_GE(list, 0);
    int32_t ids[16] = {};
    ids[CATEGORY_WHEEL_BOOSTER] = record;
    store.SetAppSetIds(list, ids);
    const int32_t entry = store.AddClass(cls, SETTINGS_OWNER, cls);
    ASSERT_GE(entry, 0);
    store.LinkSetList(1, entry, list);
}

LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    return DefWindowProcA(w, m, wp, lp);
}

// The host's side of one plug-in run in this process: the shared block, the
// hook library reset as the host resets it, the plug-in's registry key and
// a profile seeded as an earlier run left them.
class PluginProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                       VO_HOOK_BLOCK_SIZE, VO_HOOK_MAPPING_NAME);
        ASSERT_NE(nullptr, m_mapping);
        m_block =
            static_cast<HookStateBlock*>(MapViewOfFile(m_mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        ASSERT_NE(nullptr, m_block);
        m_grapnel = LoadLibraryA(GRAPNEL_DLL_NAME);
        ASSERT_NE(nullptr, m_grapnel);
        m_finit =
            reinterpret_cast<IntFn>(reinterpret_cast<void*>(GetProcAddress(m_grapnel, "PxFinit")));
        m_enable = reinterpret_cast<IntFn>(
            reinterpret_cast<void*>(GetProcAddress(m_grapnel, "PxHkEnable")));
        ASSERT_TRUE(m_finit && m_enable && SharedSection());
        m_finit(0);
        m_enable(0);
        m_plugin = LoadLibraryA(kPluginFile);
        ASSERT_NE(nullptr, m_plugin);
        m_pluginPath = ModulePath(m_plugin);
        WNDCLASSA wc = {};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "RecognizerTestHost";
        RegisterClassA(&wc);
        m_host = CreateWindowExA(0, wc.lpszClassName, "host", WS_POPUP, 0, 0, 1, 1, nullptr,
                                 nullptr, wc.hInstance, nullptr);
        ASSERT_NE(nullptr, m_host);
        Seed(nullptr);
    }

    void TearDown() override
    {
        if (m_enable) m_enable(0);
        for (HWND w : m_windows)
            DestroyWindow(w);
        if (m_host) DestroyWindow(m_host);
        if (m_plugin) FreeLibrary(m_plugin);
        if (m_grapnel) FreeLibrary(m_grapnel);
        RegDeleteKeyA(HKEY_CURRENT_USER, AppKey().c_str());
        if (!m_profile.empty()) DeleteFileA(m_profile.c_str());
        if (m_block) UnmapViewOfFile(m_block);
        if (m_mapping) CloseHandle(m_mapping);
    }

    // A first start's set-up and load, made here with the notices silenced,
    // then the edit; the sum of the last save is kept as the plug-in keeps it.
    void Seed(const std::function<void(VoVFile&, CSetAccess&)>& edit)
    {
        RegDeleteKeyA(HKEY_CURRENT_USER, AppKey().c_str());
        CProfileRegistry registry;
        ASSERT_EQ(1, registry.SetupFirstStart(m_pluginPath.c_str()));
        char profile[MAX_PATH] = "";
        ASSERT_EQ(1, registry.ReadDataFile(profile));
        m_profile = profile;
        VoVFile store(int32_t(SETTINGS_VERSION), 0);
        CSetAccess access(&store);
        EntrySettings working;
        memset(&working, 0, sizeof working);
        CSetLoader loader(m_plugin, &store, &access, &working, &registry);
        loader.SetNoticeProc(NoNotice);
        loader.LoadSetFile(profile, registry.GetExpectedSum());
        if (edit) {
            edit(store, access);
            uint32_t sum = 0;
            ASSERT_EQ(1, store.Save(0, 0, &sum));
            ASSERT_EQ(1, registry.KeepSaveSum(&store));
        }
        ASSERT_EQ(harness::ProfileFileSum(m_profile), harness::StoredProfileSum());
    }

    PluginStartInfo StartInfo()
    {
        PluginStartInfo info;
        memset(&info, 0, sizeof info);
        info.hotkeyKey = 'Z';
        info.instance = GetModuleHandleA(nullptr);
        info.mainWindow = m_host;
        info.mainThreadId = GetCurrentThreadId();
        lstrcpynA(info.path, m_pluginPath.c_str(), sizeof info.path);
        return info;
    }

    // A window of its own class with a standard vertical bar that scrolls.
    HWND ScrolledWindow(const char* cls, int x, int y)
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = cls;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        RegisterClassA(&wc);
        HWND w = CreateWindowExA(WS_EX_TOOLWINDOW, cls, cls, WS_POPUP | WS_VSCROLL, x, y, 300, 200,
                                 nullptr, nullptr, wc.hInstance, nullptr);
        if (!w) return nullptr;
        SCROLLINFO info = {sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 0, 0};
        SetScrollInfo(w, SB_VERT, &info, FALSE);
        ShowWindow(w, SW_SHOWNA);
        m_windows.push_back(w);
        return w;
    }

    HANDLE m_mapping = nullptr;
    HookStateBlock* m_block = nullptr;
    HMODULE m_grapnel = nullptr;
    IntFn m_finit = nullptr;
    IntFn m_enable = nullptr;
    HMODULE m_plugin = nullptr;
    std::string m_pluginPath;
    std::string m_profile;
    HWND m_host = nullptr;
    std::vector<HWND> m_windows;
};

// ---------------------------------------------------------------------------
// RfEntry of the plug-in file.

class PluginEntry : public PluginProcess
{
protected:
    void SetUp() override
    {
        PluginProcess::SetUp();
        if (HasFatalFailure()) return;
        m_entry = reinterpret_cast<RfEntryFn>(
            reinterpret_cast<void*>(GetProcAddress(m_plugin, "RfEntry")));
        ASSERT_NE(nullptr, m_entry);
    }

    struct Answer
    {
        int32_t returned;
        int32_t result;
    };
    Answer Call(int32_t command, int32_t size, void* data)
    {
        PluginRequest request = {command, kUnwritten, size, data};
        const int32_t returned = m_entry(&request);
        return {returned, request.result};
    }

    RfEntryFn m_entry = nullptr;
};

struct EntryCase
{
    const char* name;
    int32_t command;
    int32_t size;
    bool withData;
    int32_t returned;
    int32_t result;
};

TEST_F(PluginEntry, RequestsWithoutAMainObjectAreRefused)
{
    PluginRequest* none = nullptr;
    EXPECT_EQ(0, m_entry(none));

    uint8_t data[512] = {};
    const EntryCase cases[] = {
        {"start without data", RF_START, kPluginStartSize, false, 0, kUnwritten},
        {"stop", RF_STOP, kPluginStopSize, true, 1, kUnwritten},
        {"settings", RF_SETTINGS, kPluginSettingsSize, true, 0, RF_ERR_FAILED},
        {"query", RF_QUERY, kPluginStopSize, true, 0, RF_ERR_FAILED},
        {"transfer", RF_TRANSFER, kPluginTransferSize, true, 0, RF_ERR_FAILED},
        {"command 5", 5, kPluginStopSize, true, 0, RF_ERR_COMMAND},
        {"command -1", -1, kPluginStopSize, true, 0, RF_ERR_COMMAND},
    };
    for (const EntryCase& c : cases) {
        const Answer a = Call(c.command, c.size, c.withData ? data : nullptr);
        EXPECT_EQ(c.returned, a.returned) << c.name;
        EXPECT_EQ(c.result, a.result) << c.name;
    }
    EXPECT_EQ(nullptr, FindWindowA(GLIDEX_HOOK_CLASS, GLIDEX_HOOK_TITLE)) << "nothing was started";
}

TEST_F(PluginEntry, CommandsOfAStartedPlugin)
{
    BoxWatch boxes;
    PluginStartInfo info = StartInfo();
    const Answer started = Call(RF_START, kPluginStartSize, &info);
    ASSERT_EQ(1, started.returned);
    ASSERT_EQ(0, started.result);

    uint8_t data[512] = {};
    const EntryCase cases[] = {
        {"query", RF_QUERY, kPluginStopSize, true, 1, 0},
        {"query of size 0", RF_QUERY, 0, true, 0, RF_ERR_FAILED},
        {"query of twice the size", RF_QUERY, 2 * kPluginStopSize, true, 0, RF_ERR_FAILED},
        {"settings of a wrong size", RF_SETTINGS, kPluginSettingsSize - 4, true, 0, RF_ERR_FAILED},
        {"transfer of a wrong size", RF_TRANSFER, kPluginTransferSize + 4, true, 0, RF_ERR_FAILED},
        {"transfer of size 0", RF_TRANSFER, 0, true, 0, RF_ERR_FAILED},
        {"command 9", 9, kPluginStopSize, true, 0, RF_ERR_COMMAND},
    };
    for (const EntryCase& c : cases) {
        const Answer a = Call(c.command, c.size, c.withData ? data : nullptr);
        EXPECT_EQ(c.returned, a.returned) << c.name;
        EXPECT_EQ(c.result, a.result) << c.name;
    }

    // The settings command runs the sheet until it is closed; a second one meanwhile opens
    // nothing and reports 0.
    Answer second = {-9, -9};
    int sheets = 0;
    auto isSheet = [](HWND w) {
        return IsWindowVisible(w) && FindWindowExA(w, nullptr, "SysTabControl32", nullptr);
    };
    std::thread closer([&] {
        HWND sheet = nullptr;
        if (!PumpUntil([&] {
                sheet = FindWindowA("#32770", nullptr);
                return sheet && isSheet(sheet);
            }))
            return;
        uint8_t more[512] = {};
        second = Call(RF_SETTINGS, kPluginSettingsSize, more);
        for (HWND w = FindWindowA("#32770", nullptr); w;
             w = FindWindowExA(nullptr, w, "#32770", nullptr))
            if (isSheet(w)) ++sheets;
        PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
    });
    const Answer settings = Call(RF_SETTINGS, kPluginSettingsSize, data);
    closer.join();
    EXPECT_EQ(1, settings.returned);
    EXPECT_EQ(0, settings.result);
    EXPECT_EQ(1, second.returned);
    EXPECT_EQ(0, second.result);
    EXPECT_EQ(1, sheets);

    void* zero = nullptr;
    const Answer stopped = Call(RF_STOP, kPluginStopSize, &zero);
    EXPECT_EQ(1, stopped.returned);
    EXPECT_EQ(RF_ERR_COMMAND, stopped.result);
    EXPECT_EQ(0, boxes.Count()) << boxes.Texts();
}

TEST_F(PluginEntry, StartsAndStopsTwiceInOneProcess)
{
    BoxWatch boxes;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        // As the host does before it loads its plug-ins.
        m_finit(0);
        const std::set<DWORD> before = ProcessThreads();
        PluginStartInfo info = StartInfo();
        const Answer started = Call(RF_START, kPluginStartSize, &info);
        ASSERT_EQ(1, started.returned);
        ASSERT_EQ(0, started.result);
        EXPECT_NE(nullptr, info.object);
        EXPECT_NE(nullptr, PopupWindow()) << "the boomerang's window exists";
        ASSERT_NE(nullptr, info.callback);
        EXPECT_NE(0u, info.threadId);
        EXPECT_EQ(1, info.callback(info.object, 1, 2));
        EXPECT_EQ(0, info.callback(info.object, 0, 2));

        HWND notify = FindWindowA(GLIDEX_HOOK_CLASS, GLIDEX_HOOK_TITLE);
        ASSERT_NE(nullptr, notify);
        DWORD pid = 0;
        GetWindowThreadProcessId(notify, &pid);
        EXPECT_EQ(GetCurrentProcessId(), pid);
        // Registered once, and never as a null slot.
        EXPECT_EQ(std::vector<HWND>{notify}, RegisteredWindows());
        EXPECT_EQ(1u, SharedSection()->notify.slotCount);
        EXPECT_EQ(3, InstalledHooks());
        // The start saved the store and kept the sum of that save.
        EXPECT_NE(0u, harness::StoredProfileSum());
        EXPECT_EQ(harness::ProfileFileSum(m_profile), harness::StoredProfileSum());

        std::set<DWORD> added;
        for (DWORD id : ProcessThreads())
            if (!before.count(id)) added.insert(id);
        EXPECT_TRUE(added.count(info.threadId)) << "thread A runs";

        void* zero = nullptr;
        const Answer stopped = Call(RF_STOP, kPluginStopSize, &zero);
        EXPECT_EQ(1, stopped.returned);
        EXPECT_EQ(RF_ERR_COMMAND, stopped.result);
        EXPECT_FALSE(IsWindow(notify));
        EXPECT_EQ(nullptr, PopupWindow());
        EXPECT_EQ(nullptr, FindWindowA(GLIDEX_HOOK_CLASS, GLIDEX_HOOK_TITLE));
        EXPECT_TRUE(RegisteredWindows().empty());
        EXPECT_EQ(0, InstalledHooks());
        EXPECT_EQ(harness::ProfileFileSum(m_profile), harness::StoredProfileSum());
        // Every thread the start added has ended when the stop returns.
        std::set<DWORD> left;
        for (DWORD id : ProcessThreads())
            if (added.count(id)) left.insert(id);
        EXPECT_TRUE(left.empty()) << left.size() << " threads of the plug-in still run";
    }
    EXPECT_EQ(0, boxes.Count()) << boxes.Texts();

    // Nothing of the plug-in's runs any more: its file can go.
    ASSERT_TRUE(FreeLibrary(m_plugin));
    m_plugin = nullptr;
    EXPECT_EQ(nullptr, GetModuleHandleA(kPluginFile));
}

TEST_F(PluginEntry, StartOfAWrongSizeFailsAndItsStopCleansUp)
{
    BoxWatch boxes;
    uint8_t data[512] = {};
    const Answer started = Call(RF_START, kPluginStartSize - 8, data);
    EXPECT_EQ(0, started.returned);
    EXPECT_EQ(RF_ERR_FAILED, started.result);
    EXPECT_TRUE(RegisteredWindows().empty());
    EXPECT_EQ(0, InstalledHooks());

    void* zero = nullptr;
    const Answer stopped = Call(RF_STOP, kPluginStopSize, &zero);
    EXPECT_EQ(1, stopped.returned);
    EXPECT_EQ(RF_ERR_COMMAND, stopped.result);
    EXPECT_EQ(nullptr, FindWindowA(GLIDEX_HOOK_CLASS, GLIDEX_HOOK_TITLE));
    EXPECT_EQ(0, boxes.Count()) << boxes.Texts();
}

// The plug-in's own file dialogs, cancelled: an export that did not happen is a failure for the
// host, an import the user called off is not, and neither touches the profile.
TEST_F(PluginEntry, TransferShowsTheFileDialogs)
{
    PluginStartInfo info = StartInfo();
    {
        BoxWatch boxes;
        ASSERT_EQ(1, Call(RF_START, kPluginStartSize, &info).returned);
        ASSERT_EQ(0, boxes.Count()) << boxes.Texts();
    }
    const std::vector<uint8_t> profile = harness::ReadFileBytes(m_profile);
    ASSERT_FALSE(profile.empty());
    struct Case
    {
        const char* name;
        int32_t mode;
        int32_t returned;
        int32_t result;
    };
    const Case cases[] = {{"export", 0, 0, RF_ERR_FAILED}, {"import", 1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transfer_test::BoxAnswers boxes({IDCANCEL});
        PluginTransferInfo transfer = {};
        transfer.mode = c.mode;
        const Answer a = Call(RF_TRANSFER, kPluginTransferSize, &transfer);
        EXPECT_EQ(c.returned, a.returned);
        EXPECT_EQ(c.result, a.result);
        const std::vector<transfer_test::SeenBox> seen = boxes.Seen();
        ASSERT_EQ(1u, seen.size()) << "the file dialog, and nothing after it";
        EXPECT_TRUE(seen[0].fileDialog) << seen[0].caption;
        EXPECT_EQ(profile, harness::ReadFileBytes(m_profile));
    }
    void* zero = nullptr;
    EXPECT_EQ(1, Call(RF_STOP, kPluginStopSize, &zero).returned);
}

// ---------------------------------------------------------------------------
// CWndRecognizer in this process, its resources taken from the plug-in file.

class Recognizer : public PluginProcess
{
protected:
    void TearDown() override
    {
        if (m_recognizer) {
            void* zero = nullptr;
            PluginRequest stop = {RF_STOP, kUnwritten, kPluginStopSize, &zero};
            m_recognizer->Stop(&stop);
            delete m_recognizer;
        }
        PluginProcess::TearDown();
    }

    CWndRecognizer* Start()
    {
        CWndRecognizer::SetModuleInstance(m_plugin);
        m_recognizer = new CWndRecognizer(m_host);
        m_info = StartInfo();
        PluginRequest request = {RF_START, kUnwritten, kPluginStartSize, &m_info};
        return m_recognizer->Start(&request) == 0 ? m_recognizer : nullptr;
    }

    bool PostB(WORD code, WORD low, LPARAM lParam)
    {
        VoEventThread* b = m_recognizer->threadB();
        return b && PostThreadMessageA(b->GetThreadId(), b->GetMessageId(), MAKEWPARAM(low, code),
                                       lParam);
    }

    CScroller::Snapshot Scroller() { return m_recognizer->GetScroller()->GetSnapshot(); }

    // Finds the window on thread B with the cursor over it, as a cursor that
    // enters it would, and waits until the scroller holds it as its target.
    bool Find(HWND window)
    {
        RECT r;
        GetWindowRect(window, &r);
        SetCursorPos((r.left + r.right) / 2 - 10, (r.top + r.bottom) / 2);
        if (!PostB(RCM_FIND_TARGET, HTCLIENT, reinterpret_cast<LPARAM>(window))) return false;
        return PumpUntil([&] { return Scroller().target == window; });
    }

    CWndRecognizer* m_recognizer = nullptr;
    PluginStartInfo m_info;
};

// An imported profile is what the running engine uses at once, and what its stop saves: the
// store must not keep the old settings and write them back over the imported file, also when
// a save that failed before the import left them in the store unsaved.
TEST_F(Recognizer, ImportedProfileIsTheEnginesAtOnceAndAfterItsStop)
{
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    const std::string chosen = std::string(temp) + "glidex_import_source.pro";
    DeleteFileA(chosen.c_str());
    {
        // Another user's profile: the booster's vertical minimum is 9 there.
        VoVFile store(int32_t(SETTINGS_VERSION), 0);
        CSetAccess access(&store);
        EntrySettings working = {};
        CSetLoader loader(m_plugin, &store, &access, &working, nullptr);
        loader.SetNoticeProc(NoNotice);
        loader.LoadSetFile(chosen.c_str(), 0);
        EntrySettings s = {};
        ASSERT_TRUE(access.ReadEntry(nullptr, "default", &s));
        s.wheelBooster.verticalMin = 9;
        ASSERT_TRUE(access.WriteEntry(nullptr, "default", &s));
        ASSERT_EQ(1, store.Save(0, 0, nullptr));
    }
    struct Case
    {
        const char* name;
        bool saveFails; // the start's save of the store fails
    };
    const Case cases[] = {{"store saved", false}, {"store left unsaved by a failed save", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA(m_profile.c_str());
        Seed(nullptr);
        // A reader that lets nobody replace the profile, as a backup program may hold it: the
        // start reads the profile, and its save fails.
        HANDLE reader = INVALID_HANDLE_VALUE;
        if (c.saveFails) {
            reader = CreateFileA(m_profile.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, reader);
        }
        const bool started = Start() != nullptr;
        const int32_t unsaved = started ? m_recognizer->GetStore()->IsLoaded() : -1;
        if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
        ASSERT_TRUE(started);
        ASSERT_EQ(c.saveFails ? 1 : 0, unsaved) << "the store is not in the state the case needs";
        auto engineMinimum = [&] {
            WheelBoosterRecord r = {};
            m_recognizer->GetStore()->CopyAppSet(nullptr, nullptr, CATEGORY_WHEEL_BOOSTER, &r,
                                                 sizeof r);
            return r.verticalMin;
        };
        ASSERT_NE(9, engineMinimum());

        transfer_test::g_chooser = transfer_test::Chooser();
        transfer_test::g_chooser.path = chosen;
        VoFileselect::SetDialogProc(transfer_test::ChooseForTest);
        std::vector<transfer_test::SeenBox> seen;
        {
            // The confirmation, then the settings sheet on the imported profile, closed with
            // Cancel.
            transfer_test::BoxAnswers boxes({IDOK}, true);
            PluginTransferInfo transfer = {};
            transfer.mode = 1;
            PluginRequest request = {RF_TRANSFER, kUnwritten, kPluginTransferSize, &transfer};
            EXPECT_EQ(0, m_recognizer->Transfer(&request));
            seen = boxes.Seen();
        }
        VoFileselect::SetDialogProc(nullptr);
        ASSERT_EQ(2u, seen.size());
        EXPECT_EQ(0u, seen[0].text.find("\"" + chosen + "\"")) << seen[0].text;
        EXPECT_TRUE(seen[1].sheet) << seen[1].caption;
        EXPECT_EQ(0u, seen[1].caption.find("Veltrane")) << seen[1].caption;
        EXPECT_EQ(9, engineMinimum());
        EXPECT_EQ(harness::ProfileFileSum(m_profile), harness::StoredProfileSum());

        void* zero = nullptr;
        PluginRequest stop = {RF_STOP, kUnwritten, kPluginStopSize, &zero};
        m_recognizer->Stop(&stop);
        delete m_recognizer;
        m_recognizer = nullptr;

        CProfileRegistry registry;
        VoVFile store(int32_t(SETTINGS_VERSION), 0);
        CSetAccess access(&store);
        EntrySettings working = {};
        CSetLoader loader(m_plugin, &store, &access, &working, &registry);
        loader.SetNoticeProc(NoNotice);
        loader.LoadSetFile(m_profile.c_str(), registry.GetExpectedSum());
        EXPECT_EQ(0, loader.WasRebuilt()) << "the next start took the profile for a damaged one";
        EXPECT_EQ(9, working.wheelBooster.verticalMin);
        store.Discard();
    }
    DeleteFileA(chosen.c_str());
}

// While the settings sheet is open an import is refused with a warning, before any dialog:
// the sheet's save at its close would write the old settings over the imported file. An
// export is not refused: it copies the profile as it was last saved.
struct SheetOpenTransfer
{
    CWndRecognizer* recognizer = nullptr;
    int32_t mode = 0;
    int result = 99;
    int ticks = 0;
};
SheetOpenTransfer g_sheetOpenTransfer;

void CALLBACK TransferWhileTheSheetIsOpen(HWND, UINT, UINT_PTR timer, DWORD)
{
    SheetOpenTransfer& run = g_sheetOpenTransfer;
    CSetSheet* sheet = run.recognizer->GetOpenSheet();
    HWND window = sheet ? sheet->IsOpen() : nullptr;
    if (!window) {
        // A sheet that never says it is open must not hold the test forever.
        if (++run.ticks > 1200) {
            KillTimer(nullptr, timer);
            if (HWND any = FindWindowA("#32770", "Veltrane"))
                PostMessageA(any, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        }
        return;
    }
    KillTimer(nullptr, timer);
    PluginTransferInfo transfer = {};
    transfer.mode = run.mode;
    PluginRequest request = {RF_TRANSFER, kUnwritten, kPluginTransferSize, &transfer};
    run.result = run.recognizer->Transfer(&request);
    PostMessageA(window, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
}

TEST_F(Recognizer, ImportIsRefusedWhileTheSettingsSheetIsOpenExportIsNot)
{
    ASSERT_NE(nullptr, Start());
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    const std::string exported = std::string(temp) + "glidex_sheet_open_export.pro";
    DeleteFileA(exported.c_str());
    const std::vector<uint8_t> saved = harness::ReadFileBytes(m_profile);
    ASSERT_FALSE(saved.empty());
    struct Case
    {
        const char* name;
        int32_t mode;
        int chooserCalls;
        const char* text; // of the one box; null: the confirmation of the chosen path
    };
    const Case cases[] = {
        {"import", 1, 0, "設定ダイアログを閉じてから再度実行してください。"},
        {"export", 0, 1, nullptr},
    };
    VoFileselect::SetDialogProc(transfer_test::ChooseForTest);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transfer_test::g_chooser = transfer_test::Chooser();
        transfer_test::g_chooser.path = c.mode ? m_profile : exported;
        g_sheetOpenTransfer = SheetOpenTransfer();
        g_sheetOpenTransfer.recognizer = m_recognizer;
        g_sheetOpenTransfer.mode = c.mode;
        std::vector<transfer_test::SeenBox> seen;
        {
            transfer_test::BoxAnswers boxes({IDOK});
            const UINT_PTR timer = SetTimer(nullptr, 0, 25, TransferWhileTheSheetIsOpen);
            ASSERT_NE(0u, timer);
            PluginSettingsInfo settings = {};
            PluginRequest open = {RF_SETTINGS, kUnwritten, kPluginSettingsSize, &settings};
            EXPECT_EQ(0, m_recognizer->OpenSettings(&open));
            KillTimer(nullptr, timer);
            seen = boxes.Seen();
        }
        EXPECT_EQ(0, g_sheetOpenTransfer.result);
        EXPECT_EQ(c.chooserCalls, transfer_test::g_chooser.calls);
        ASSERT_EQ(1u, seen.size());
        EXPECT_EQ("Veltrane", seen[0].caption);
        EXPECT_EQ(c.text ? std::string(c.text)
                         : "\"" + exported + "\"に\r\n設定ファイルをエクスポートしますか？",
                  seen[0].text);
    }
    VoFileselect::SetDialogProc(nullptr);
    EXPECT_EQ(saved, harness::ReadFileBytes(exported)) << "the export is the profile as last saved";
    DeleteFileA(exported.c_str());
}

TEST_F(Recognizer, InputBitsFollowButtonsAndFourKeys)
{
    CWndRecognizer::SetModuleInstance(m_plugin);
    CWndRecognizer recognizer(m_host);
    struct Case
    {
        int kind;
        uint32_t code;
        int down;
        int changed;
        uint32_t state;
    } cases[] = {
        {1, 0, 1, 1, 0x1},
        {1, 0, 1, 0, 0x1},
        {1, 4, 1, 1, 0x11},
        {1, 5, 1, 0, 0x11},
        {1, 96, 1, 0, 0x11},
        {1, 0, 0, 1, 0x10},
        {1, 0, 0, 0, 0x10},
        {0, VK_SHIFT, 1, 1, 0x110},
        {0, VK_CONTROL, 1, 1, 0x510},
        {0, VK_ESCAPE, 1, 1, 0x10510},
        {0, VK_NONCONVERT, 1, 1, 0x50510},
        {0, 'A', 1, 0, 0x50510},
        {0, VK_MENU, 1, 0, 0x50510},
        {0, 0, 1, 0, 0x50510},
        {0, VK_SHIFT, 0, 1, 0x50410},
        {0, VK_SHIFT, 0, 0, 0x50410},
        {1, 4, 0, 1, 0x50400},
    };
    int step = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(c.changed, recognizer.SetInputBit(c.kind, c.code, c.down)) << "step " << step;
        EXPECT_EQ(c.state, recognizer.GetInputState()) << "step " << step;
        ++step;
    }
}

TEST_F(Recognizer, NotificationsOfThisProcessReachTheEngine)
{
    BoxWatch boxes;
    ASSERT_NE(nullptr, Start());
    EXPECT_EQ(nullptr, m_recognizer->GetTwinWindow());
    HWND own = FindWindowA(GLIDEX_HOOK_CLASS, GLIDEX_HOOK_TITLE);
    ASSERT_NE(nullptr, own);
    EXPECT_EQ(own, m_recognizer->GetNotifyWindow());
    EXPECT_EQ(std::vector<HWND>{own}, RegisteredWindows());

    // A key that a window of this process takes is reported by the hook
    // library to the registered window, whose dispatch keeps it.
    m_enable(1);
    PostMessageA(m_host, WM_KEYDOWN, VK_SHIFT, 1);
    EXPECT_TRUE(PumpUntil([&] { return (m_recognizer->GetInputState() & 0x100) != 0; }));
    PostMessageA(m_host, WM_KEYUP, VK_SHIFT, 0xC0000001);
    EXPECT_TRUE(PumpUntil([&] { return m_recognizer->GetInputState() == 0; }));
    EXPECT_EQ(0, boxes.Count()) << boxes.Texts();
}

TEST_F(Recognizer, SettingsPushClearsTheProbeBits)
{
    ASSERT_NE(nullptr, Start());
    const uint32_t both = 0x1 | 0x10000;
    for (WORD category = 1; category <= CATEGORY_COUNT; ++category) {
        SCOPED_TRACE(category);
        ASSERT_TRUE(PostB(RCM_PROBE_FAILED, 0, 0x1));
        ASSERT_TRUE(PostB(RCM_PROBE_FAILED, 0, 0x10000));
        ASSERT_TRUE(PumpUntil([&] { return m_recognizer->GetProbeBits() == both; }));
        ASSERT_TRUE(PostB(RCM_CATEGORY_CHANGED, category, 0));
        EXPECT_TRUE(PumpUntil([&] { return m_recognizer->GetProbeBits() == 0; }));
    }
    // A push of the window's settings clears them too.
    ASSERT_TRUE(PostB(RCM_PROBE_FAILED, 0, 0x1));
    ASSERT_TRUE(PumpUntil([&] { return m_recognizer->GetProbeBits() == 0x1; }));
    EXPECT_EQ(1, m_recognizer->PushWindowSettings(nullptr));
    EXPECT_EQ(0u, m_recognizer->GetProbeBits());
}

TEST_F(Recognizer, CategoryChangePushesTheRecordOfTheCurrentTarget)
{
    const char kLineClass[] = "RecognizerLineView";
    Seed([&](VoVFile& store, CSetAccess& access) {
        AddClassStyle(store, access, kLineClass, ScrollStyle::LINE | ScrollStyle::INFO_TO_BAR);
    });
    ASSERT_NE(nullptr, Start());
    HWND view = ScrolledWindow(kLineClass, 120, 120);
    ASSERT_NE(nullptr, view);
    ASSERT_TRUE(Find(view));
    EXPECT_TRUE(PumpUntil([&] { return Scroller().style == 0x12u; }));

    // The sheet changed the class's option record and tells the engine: the
    // scroller must get that record, not the default one.
    int32_t id =
        m_recognizer->GetStore()->FindAppSetId(kLineClass, CATEGORY_OPTION, SETTINGS_OWNER);
    ASSERT_GE(id, 0);
    reinterpret_cast<OptionRecord*>(m_recognizer->GetStore()->FindAppSet(id, CATEGORY_OPTION))
        ->style = ScrollStyle::SCROLL_MESSAGE | ScrollStyle::INFO_TO_BAR;
    ASSERT_TRUE(PostB(RCM_CATEGORY_CHANGED, CATEGORY_OPTION + 1, 0));
    EXPECT_TRUE(PumpUntil([&] { return Scroller().style == 0x22u; })) << Scroller().style;
    EXPECT_EQ(0x22u, m_recognizer->GetCurrentStyle());

    // With the target forgotten, the default record is the one that applies.
    ASSERT_TRUE(PostB(RCM_FORGET_TARGET, 0, reinterpret_cast<LPARAM>(view)));
    ASSERT_TRUE(PostB(RCM_CATEGORY_CHANGED, CATEGORY_OPTION + 1, 0));
    EXPECT_TRUE(PumpUntil([&] { return Scroller().style == 0x2u; })) << Scroller().style;
}

TEST_F(Recognizer, FindTellsTheHookLibraryTheNewWindowsWheelStyle)
{
    const char kPostedClass[] = "RecognizerPostedWheel";
    const char kPlainClass[] = "RecognizerPlainView";
    const uint32_t posted = ScrollStyle::WHEEL_MESSAGE | ScrollStyle::POST_VERTICAL |
                            ScrollStyle::POST_HORIZONTAL | ScrollStyle::INFO_TO_BAR;
    Seed([&](VoVFile& store, CSetAccess& access) {
        AddClassStyle(store, access, kPostedClass, posted);
    });
    ASSERT_NE(nullptr, Start());
    HWND postedView = ScrolledWindow(kPostedClass, 100, 100);
    HWND plainView = ScrolledWindow(kPlainClass, 450, 100);
    ASSERT_TRUE(postedView && plainView);
    m_enable(1);

    // Each find starts with the style of the window before; the hook library
    // must end up with the found window's own.
    struct Case
    {
        HWND window;
        uint32_t style;
        int32_t passToWatched;
    } cases[] = {{postedView, posted, 1}, {plainView, 0x2, 0}, {postedView, posted, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        ASSERT_TRUE(Find(c.window));
        EXPECT_EQ(c.style, Scroller().style);
        EXPECT_EQ(c.window, FromSlot(m_block->watchedWindow));
        EXPECT_EQ(-1, m_block->scrollAreaFlag);
        EXPECT_EQ(c.passToWatched, m_block->passToWatched);
    }
}

// The notification window's thread resets the finder whenever the target moves, which may
// fall just after thread B's find has left the finder and before B hands the target on. The
// cursor reader is the one call of the find after the window passed the store's checks: there
// it lets another thread take the store, so that B, once out of the find, waits for the store
// (the settings push) while that thread resets the finder.
struct ResetDuringFind;
ResetDuringFind* g_resetDuringFind = nullptr;

struct ResetDuringFind
{
    std::atomic<bool> armed{false};
    POINT cursor = {0, 0};
    HANDLE inFind = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE storeHeld = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CPtmrWndFinder* finder = nullptr; // whose cursor reader this is, put back on the way out
    ~ResetDuringFind()
    {
        if (finder) finder->SetCursorReader(nullptr);
        g_resetDuringFind = nullptr;
        CloseHandle(inFind);
        CloseHandle(storeHeld);
    }
};

BOOL WINAPI CursorOfAFindThatIsReset(LPPOINT point)
{
    ResetDuringFind* run = g_resetDuringFind;
    if (!run) return GetCursorPos(point);
    *point = run->cursor;
    if (run->armed.exchange(false)) {
        SetEvent(run->inFind);
        WaitForSingleObject(run->storeHeld, 20000);
    }
    return TRUE;
}

TEST_F(Recognizer, TargetFoundAsTheFinderIsResetReachesTheScrollerWhole)
{
    ASSERT_NE(nullptr, Start());
    HWND view = ScrolledWindow("RecognizerResetView", 150, 150);
    ASSERT_NE(nullptr, view);
    ASSERT_EQ(nullptr, Scroller().target);
    ResetDuringFind run;
    RECT client;
    GetClientRect(view, &client);
    run.cursor = {client.right / 2, client.bottom / 2};
    ClientToScreen(view, &run.cursor);
    g_resetDuringFind = &run;
    CPtmrWndFinder* finder = m_recognizer->GetFinder();
    run.finder = finder;
    finder->SetCursorReader(CursorOfAFindThatIsReset);
    run.armed = true;

    HWND reset = nullptr;
    std::thread notifier([&] {
        if (WaitForSingleObject(run.inFind, 20000) != WAIT_OBJECT_0) return;
        VoVFile* store = m_recognizer->GetStore();
        store->Lock();
        SetEvent(run.storeHeld);
        reset = finder->OnTargetMoved(view); // once the find has left the finder
        store->Unlock();
    });
    const bool posted = PostB(RCM_FIND_TARGET, HTCLIENT, reinterpret_cast<LPARAM>(view));
    notifier.join();
    ASSERT_TRUE(posted);
    EXPECT_EQ(view, reset) << "no reset came between the find and the hand-over";
    EXPECT_TRUE(PumpUntil([&] { return Scroller().target == view; })) << Scroller().target;
    EXPECT_EQ(nullptr, finder->GetCurrentTargetWindow());
}

TEST_F(Recognizer, CraftedProfileLinesAreHeldToTheirRange)
{
    // Multiplier and cap of each class as a hand-edited profile has them, and
    // what the scroller must take: 1-20 lines, the multiplier at most the cap.
    const struct
    {
        const char* cls;
        uint16_t min, max;
        uint16_t multiplier, cap;
    } cases[] = {{"RecognizerHugeLines", 65535, 65535, 20, 20},
                 {"RecognizerNoLines", 0, 0, 1, 1},
                 {"RecognizerMinAboveMax", 15, 4, 4, 4},
                 {"RecognizerFairLines", 2, 9, 2, 9}};
    Seed([&](VoVFile& store, CSetAccess& access) {
        for (const auto& c : cases)
            AddClassBooster(store, access, c.cls, [&](WheelBoosterRecord& r) {
                r.verticalMin = r.horizontalMin = c.min;
                r.verticalMax = r.horizontalMax = c.max;
            });
    });
    ASSERT_NE(nullptr, Start());
    int x = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        HWND view = ScrolledWindow(c.cls, x, 100);
        x += 40;
        ASSERT_NE(nullptr, view);
        ASSERT_TRUE(Find(view));
        const auto sameLines = [&] {
            const CScroller::Snapshot s = Scroller();
            return s.multiplier[0] == c.multiplier && s.cap[0] == c.cap &&
                   s.multiplier[1] == c.multiplier && s.cap[1] == c.cap;
        };
        EXPECT_TRUE(PumpUntil(sameLines))
            << Scroller().multiplier[0] << "/" << Scroller().cap[0] << " "
            << Scroller().multiplier[1] << "/" << Scroller().cap[1];
    }
}

TEST_F(Recognizer, OpacityPushedToThePopupIsHeldBetweenATenthAndFull)
{
    ASSERT_NE(nullptr, Start());
    BoomerangRecord record;
    ASSERT_EQ(sizeof record, m_recognizer->GetStore()->CopyAppSet(
                                 nullptr, nullptr, CATEGORY_BOOMERANG, &record, sizeof record));
    const struct
    {
        uint32_t opacity;
        int32_t shown;
    } cases[] = {{0, 10}, {5, 10}, {10, 10}, {75, 75}, {100, 100}, {250, 100}, {0xFFFFFFFFu, 100}};
    for (const auto& c : cases) {
        record.opacity = c.opacity;
        m_recognizer->PushCategory(&record.head, CATEGORY_BOOMERANG);
        EXPECT_EQ(c.shown, m_recognizer->GetPopup()->GetOpacity()) << c.opacity;
    }
}

#ifndef _WIN64
// A window of the 64-bit build's identity, as a running 64-bit plug-in has
// it; it records the notifications that reach it.
std::vector<std::pair<WORD, LPARAM>> g_twinNotes;
UINT g_carrier;

LRESULT CALLBACK TwinProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == g_carrier) g_twinNotes.push_back({HIWORD(wp), lp});
    return DefWindowProcA(w, m, wp, lp);
}

TEST_F(Recognizer, SecondBitnessHandsItsNotificationsToTheRunningTwin)
{
    g_carrier = RegisterWindowMessageA(VO_CARRIER_NAME);
    g_twinNotes.clear();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = TwinProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VoHkwnd64_class";
    ASSERT_NE(0, RegisterClassA(&wc));
    HWND twin = CreateWindowExA(WS_EX_TOOLWINDOW, wc.lpszClassName, "glidex", WS_POPUP, 0, 0, 0, 0,
                                nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, twin);
    m_windows.push_back(twin);

    ASSERT_NE(nullptr, Start());
    EXPECT_EQ(twin, m_recognizer->GetTwinWindow());
    HWND own = FindWindowA(GLIDEX_HOOK_CLASS, GLIDEX_HOOK_TITLE);
    EXPECT_NE(nullptr, own) << "its own window exists, unregistered";
    EXPECT_EQ(std::vector<HWND>{twin}, RegisteredWindows());

    // Its own scroller rests, its threads paused by a flag they honour, never
    // suspended from outside while they might hold the heap; its popup stays
    // away.
    CScroller* scroller = m_recognizer->GetScroller();
    EXPECT_TRUE(scroller->IsPaused());
    EXPECT_EQ(0, SuspendCount(scroller->GetMessageThreadId()));
    EXPECT_EQ(0, SuspendCount(scroller->GetTickThreadId()));
    const CScroller::Snapshot before = scroller->GetSnapshot();
    scroller->PostLines(7, 7, 7, 7);
    scroller->PostStyle(ScrollStyle::LINE);
    EXPECT_FALSE(PumpUntil([&] { return scroller->GetSnapshot().style != before.style; }, 500))
        << "a paused scroller takes no messages";
    EXPECT_FALSE(IsWindowVisible(m_recognizer->GetPopup()->GetHwnd()));
    EXPECT_EQ(0, m_recognizer->GetPopup()->PostCount(3));

    // This process's notifications go to the twin, not to its own engine.
    m_enable(1);
    PostMessageA(m_host, WM_KEYDOWN, VK_SHIFT, 1);
    EXPECT_TRUE(PumpUntil([&] {
        for (const auto& n : g_twinNotes)
            if (n.first == HPM_KEYDOWN && n.second == VK_SHIFT) return true;
        return false;
    }));
    EXPECT_EQ(0u, m_recognizer->GetInputState());

    void* zero = nullptr;
    PluginRequest stop = {RF_STOP, kUnwritten, kPluginStopSize, &zero};
    EXPECT_EQ(RF_ERR_COMMAND, m_recognizer->Stop(&stop));
    delete m_recognizer;
    m_recognizer = nullptr;
    EXPECT_TRUE(RegisteredWindows().empty());
    DestroyWindow(twin);
    m_windows.clear();
    UnregisterClassA(wc.lpszClassName, wc.hInstance);
}
#endif

} // namespace
