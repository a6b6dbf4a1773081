#include "button/plugin/CMouseKey.h"

#include "button/plugin/KnobixStrings.h"
#include "button/settings/ButtonSettings.h"
#include "hook/HookCodes.h"
#include "library/threads/VoThreadMessages.h"
#include "library/ui/VoMsgBox.h"

#include <shellapi.h>

#include <cstring>

namespace {

HINSTANCE g_module = nullptr;
CMouseKey::ShellExecuteFn g_shellExecute = ShellExecuteA;

#ifdef _WIN64
const char kHookLibrary[] = "grapnel64.dll";
#else
const char kHookLibrary[] = "grapnel.dll";
const char kTwinClass[] = "VoHkwnd64_class";
#endif

typedef int(__cdecl* IntFn)(void);
typedef int(__cdecl* FlagFn)(int);
typedef int(__cdecl* InstallFn)(int, int);
typedef int(__cdecl* RequestFn)(HWND, int);
typedef void(__cdecl* KillFn)(uint32_t);
typedef HWND(__cdecl* WindowFn)(void);

// The hook library's hit window, read by the gesture engine on thread B and
// on the notification thread; set while the library is loaded.
WindowFn volatile g_hitWindow = nullptr;

HWND HitWindow()
{
    WindowFn fn = g_hitWindow;
    return fn ? fn() : nullptr;
}

const int32_t kAppFlag = 1;

// A window handle from a notification of another process: kept only when it
// names a window now.
HWND CheckedWindow(LPARAM value)
{
    HWND window = reinterpret_cast<HWND>(value);
    return window && IsWindow(window) ? window : nullptr;
}

} // namespace

void CMouseKey::SetModuleInstance(HINSTANCE instance)
{
    g_module = instance;
}

void CMouseKey::SetShellExecute(ShellExecuteFn fn)
{
    g_shellExecute = fn ? fn : ShellExecuteA;
}

CMouseKey::CMouseKey(HWND hostWindow)
    : keys_(), action_(), whkey_(), launch_(hostWindow), watch_(), parserLists_(),
      engineLists_(), controlMessage_(0), hookLibrary_(nullptr), hotkey_(0), twin_(nullptr),
      ownPath_(), host_(hostWindow), notifyWindow_(nullptr), watching_(false),
      watchClosed_(false), retryTimer_(nullptr), tickPending_(0)
{
    path_[0] = 0;
    parserLists_ = {this, nullptr, &keys_, &launch_, &action_, &whkey_};
    engineLists_ = {this, &keys_, &launch_, &action_};
    whkey_.SetHitWindowSource(HitWindow);
    foregroundModule_.Set(nullptr, "default");
    foregroundClass_.Set(nullptr, "default");
    hookMess_.reset(new CHookMess(&CMouseKey::OnHookMessage, this, g_module, KNOBIX_HOOK_CLASS,
                                  KNOBIX_HOOK_TITLE));
}

CMouseKey::~CMouseKey()
{
    // Every thread that calls into this object or the hook library ends
    // before either goes: the notification window's, thread A and B, the
    // launcher (or it is left on its own copy), the key thread.
    hookMess_.reset();
    CloseWatch();
    Detach();
    launch_.Close(VoLaunch::kCloseWaitMs);
    keys_.Shutdown();
    // A stop refused for its data size left the hooks in place.
    if (hookLibrary_) ReleaseHookLibrary();
}

FARPROC CMouseKey::HookExport(const char* name) const
{
    return hookLibrary_ ? GetProcAddress(hookLibrary_, name) : nullptr;
}

int32_t CMouseKey::OnCallback(intptr_t, intptr_t)
{
    return 1;
}

int CMouseKey::OnHostMessage(uint32_t, WPARAM, LPARAM)
{
    return 0;
}

int CMouseKey::Query(PluginRequest* request)
{
    return request && request->size == kPluginStopSize ? 0 : -1;
}

int CMouseKey::Transfer(PluginRequest* request)
{
    // The button plug-in has nothing to import or export.
    return request && request->size == kPluginTransferSize ? RF_ERR_SETTINGS : -1;
}

int CMouseKey::LoadSettings(int mayCopyDefault)
{
    VoCritHold hold(switchLock_);
    int32_t hotkey = 0;
    if (!::LoadSettings(parserLists_, path_, ownPath_, &hotkey, mayCopyDefault, nullptr)) return 0;
    hotkey_ = hotkey;
    // A save is how the user takes back an entry that is still typing (a
    // pause of a minute, a queue of gestures behind it): nothing of the old
    // settings is typed after the new ones are in.
    keys_.Abandon();
    return 1;
}

void CMouseKey::ApplyDefault()
{
    {
        VoCritHold hold(switchLock_);
        foregroundModule_.Set(nullptr, "default");
        foregroundClass_.Set(nullptr, "default");
        ApplyAppEntry("default");
        ApplyKillMask();
    }
}

void CMouseKey::ApplyKillMask()
{
    VoCritHold hold(switchLock_);
    const uint32_t mask = whkey_.GetKillMask(engineLists_);
    if (KillFn kill = reinterpret_cast<KillFn>(HookExport("SetKillButton"))) kill(mask);
}

int CMouseKey::Start(PluginRequest* request)
{
    hookMess_->SetGate(1);
    if (!request || !request->data || request->size != kPluginStartSize) return -1;
    PluginStartInfo* start = static_cast<PluginStartInfo*>(request->data);
    start->object = static_cast<VoRmfunc*>(this);
    // A tick posted to threads of an earlier start went with them.
    InterlockedExchange(&tickPending_, 0);
    if (Attach(request) < 0 || !threadB()) return -1;
    host_ = start->mainWindow;
    lstrcpynA(ownPath_, path_, sizeof ownPath_);

    char settings[MAX_PATH];
    if (!BuildSettingsPath(ownPath_, settings)) settings[0] = 0;
    lstrcpynA(path_, settings, sizeof path_);

    ResumeThreads();
    LoadHookLibrary();

    controlMessage_ = threadB()->GetMessageId();
    whkey_.SetNotify(controlMessage_, threadB()->GetThreadId());
    keys_.BindIme(controlMessage_, hookLibrary_);

    // The first start creates the folder and the file; the watch starts once
    // both exist, so the first edits are seen too.
    const int loaded = LoadSettings(1);
    {
        VoCritHold hold(watchLock_);
        if (!watchClosed_ && watch_.Start(path_)) {
            threadB()->AddHandle(watch_.GetHandle());
            watching_ = true;
            // Armed only while a save waits to be read or the folder is
            // lost: an idle watch sets no timer.
            if (!retryTimer_) retryTimer_ = CreateWaitableTimerA(nullptr, FALSE, nullptr);
            if (retryTimer_) threadB()->AddHandle(retryTimer_);
        }
    }
    if (!loaded) {
        VoMsgBox box;
        box.WarningById(host_, g_module, IDS_SETTINGS_MISSING, IDS_SETTINGS_CAPTION, 0);
        return RF_ERR_SETTINGS;
    }
    ApplyDefault();
    if (hotkey_) start->hotkeyKey = hotkey_;
    if (twin_) keys_.Suspend(1);
    return 0;
}

void CMouseKey::LoadHookLibrary()
{
    hookLibrary_ = LoadLibraryA(kHookLibrary);
    if (!hookLibrary_) {
        VoMsgBox box;
        char text[64];
        wsprintfA(text, "\"%s\" was not found.", kHookLibrary);
        box.Error(host_, text, 0);
        return;
    }
    g_hitWindow = reinterpret_cast<WindowFn>(HookExport("GetHitWnd"));
    if (IntFn init = reinterpret_cast<IntFn>(HookExport("PxDllInit"))) init();
    if (InstallFn install = reinterpret_cast<InstallFn>(HookExport("PxInstallHook"))) {
        install(2, 1);
        install(0, 1);
        install(1, 1);
    }
#ifndef _WIN64
    // A running 64-bit plug-in types for both: this one's processes report
    // to its window.
    twin_ = FindWindowA(kTwinClass, KNOBIX_HOOK_TITLE);
#endif
    HWND own = hookMess_->WaitForWindow();
    notifyWindow_ = twin_ ? twin_ : own;
    // A null window would be a slot that every notification is posted to.
    RequestFn requestMessage = reinterpret_cast<RequestFn>(HookExport("PxRequestMessage"));
    if (requestMessage && notifyWindow_) requestMessage(notifyWindow_, 1);
}

void CMouseKey::ReleaseHookLibrary()
{
    if (RequestFn request = reinterpret_cast<RequestFn>(HookExport("PxRequestMessage")))
        request(nullptr, 0);
    if (InstallFn install = reinterpret_cast<InstallFn>(HookExport("PxInstallHook"))) {
        install(1, 0);
        install(0, 0);
        install(2, 0);
    }
    g_hitWindow = nullptr;
    FreeLibrary(hookLibrary_);
    hookLibrary_ = nullptr;
    notifyWindow_ = nullptr;
}

int CMouseKey::Stop(PluginRequest* request)
{
    if (FlagFn enable = reinterpret_cast<FlagFn>(HookExport("PxHkEnable"))) enable(0);
    // The window's loop ends with the window; its thread is joined here.
    hookMess_->Shutdown();
    CloseWatch();
    if (!request || request->size != kPluginStopSize) return -1;
    if (Detach() < 0) return -1;
    // Thread B has gone, so no launch is asked for any more; one still in
    // the shell is waited for here, on a thread that no stop ends by force.
    launch_.Close(VoLaunch::kCloseWaitMs);
    keys_.Shutdown();
    if (!hookLibrary_) return RF_ERR_COMMAND;
    ReleaseHookLibrary();
    return RF_ERR_COMMAND;
}

int CMouseKey::OpenSettings(PluginRequest* request)
{
    HINSTANCE opened = g_shellExecute(nullptr, "open", path_, nullptr, nullptr, SW_SHOWNORMAL);
    if (reinterpret_cast<INT_PTR>(opened) <= 32) return -2;
    if (!request || !request->data || request->size != kPluginSettingsSize) return -1;
    if (!LoadSettings(0)) return 0;
    if (hotkey_) static_cast<PluginSettingsInfo*>(request->data)->hotkeyKey = hotkey_;
    ApplyDefault();
    return 0;
}

int CMouseKey::ReadForeground(HWND window)
{
    if (window && IsWindow(window)) {
        char module[MAX_PATH] = {};
        char className[MAX_PATH] = {};
        GetModuleAndClass(window, module, sizeof module, className, sizeof className);
        foregroundModule_.Set(nullptr, module);
        foregroundClass_.Set(nullptr, className);
    } else {
        foregroundModule_.Set(nullptr, "default");
        foregroundClass_.Set(nullptr, "default");
    }
    return 1;
}

int CMouseKey::ApplyAppEntry(const char* title)
{
    VoCritHold hold(switchLock_);
    const int32_t* ids = FindNamedRecord(title, kAppFlag);
    if (!ids) ids = FindNamedRecord("default", kAppFlag);
    if (!ids) {
        whkey_.ClearActive();
        keys_.ClearActive();
        action_.ClearActive();
        launch_.ClearActive();
        return 0;
    }
    // A copy: a reload may rebuild the APP entries after the lock is gone.
    int32_t copy[16];
    memcpy(copy, ids, sizeof copy);
    whkey_.SelectGroups(copy);
    keys_.SelectGroups(copy);
    action_.SelectGroups(copy);
    launch_.SelectGroups(copy);
    return 1;
}

int CMouseKey::SwitchApplication(HWND window)
{
    {
        VoCritHold hold(switchLock_);
        ReadForeground(window);
        char title[256];
        lstrcpynA(title, foregroundModule_.m_fname, sizeof title);
        ApplyAppEntry(title);
        ApplyKillMask();
    }
    return 0;
}

void CMouseKey::PostTick()
{
    if (!threadB() || InterlockedExchange(&tickPending_, 1)) return;
    if (!PostThreadMessageA(threadB()->GetThreadId(), threadB()->GetMessageId(),
                            static_cast<WPARAM>(MKM_ENGINE_TICK) << 16, 0))
        InterlockedExchange(&tickPending_, 0);
}

int CMouseKey::OnHookMessage(void* user, HWND, UINT, WPARAM wParam, LPARAM lParam)
{
    CMouseKey* self = static_cast<CMouseKey*>(user);
    if (!self) return 0;
    const uint32_t code = HPM_CODE(wParam);
    const uint32_t low = HPM_LOW(wParam);
    VoWhkey& engine = self->whkey_;
    // Notifications may come from any process: only known codes, with a
    // button index the engine knows, are acted on.
    const bool clickCode = code >= HPM_CLICK_WND && code <= HPM_DBLCLICK_POS;
    if (clickCode && low > 4) return 0;
    try {
        switch (code) {
        case HPM_ACTIVATE: {
            HWND window = reinterpret_cast<HWND>(lParam);
            engine.SetForeground(window);
            self->SwitchApplication(CheckedWindow(lParam));
            break;
        }
        case HPM_RBUTTONDOWN:
        case HPM_MBUTTONDOWN:
        case HPM_X1BUTTONDOWN:
        case HPM_X2BUTTONDOWN:
            if (engine.OnButton(code, lParam, HitWindow())) self->PostTick();
            break;
        case HPM_RBUTTONUP:
        case HPM_MBUTTONUP:
        case HPM_X1BUTTONUP:
        case HPM_X2BUTTONUP:
            engine.OnButton(code, 0, nullptr);
            break;
        case HPM_WHEEL:
            engine.OnWheelPattern(HPM_WHEEL, low, lParam);
            break;
        case HPM_CLICK_WND:
            if (low >= 2) engine.NewEvent(GK_CLICK + low, reinterpret_cast<HWND>(lParam));
            break;
        case HPM_CLICK_HIT:
            if (low >= 2) engine.SetEventWindow(GK_CLICK + low, reinterpret_cast<HWND>(lParam));
            break;
        case HPM_CLICK_POS:
            if (low >= 2 && engine.StartEvent(0, GK_CLICK + low, lParam)) self->PostTick();
            break;
        case HPM_DBLCLICK_WND:
            engine.EndEvent(GK_CLICK + low);
            engine.NewEvent(GK_DBLCLICK + low, reinterpret_cast<HWND>(lParam));
            break;
        case HPM_DBLCLICK_HIT:
            engine.SetEventWindow(GK_DBLCLICK + low, reinterpret_cast<HWND>(lParam));
            break;
        case HPM_DBLCLICK_POS:
            if (engine.StartEvent(1, GK_DBLCLICK + low, lParam)) self->PostTick();
            break;
        case HPM_CHORD_START:
            engine.OnWheelPattern(HPM_CHORD_START, low, lParam, HitWindow());
            engine.EndEvent(GK_LONGCLICK + engine.OnWheelPattern(0, 0, 0));
            break;
        case HPM_CHORD_CANCEL:
            engine.OnWheelPattern(HPM_CHORD_CANCEL, low, lParam);
            break;
        case HPM_CHORD_END:
            if (engine.OnWheelPattern(HPM_CHORD_END, low, lParam)) self->PostTick();
            break;
        default:
            break;
        }
    } catch (...) {
    }
    return 0;
}

void CMouseKey::CloseWatch()
{
    VoCritHold hold(watchLock_);
    watchClosed_ = true;
    if (threadB()) {
        if (watching_) threadB()->RemoveHandle(watch_.GetHandle());
        if (retryTimer_) threadB()->RemoveHandle(retryTimer_);
    }
    watching_ = false;
    watch_.Stop();
    if (retryTimer_) {
        CancelWaitableTimer(retryTimer_);
        CloseHandle(retryTimer_);
        retryTimer_ = nullptr;
    }
}

void CMouseKey::ServeWatch(HANDLE signalled)
{
    VoCritHold hold(watchLock_);
    if (watchClosed_ || !threadB()) return;
    if (signalled == retryTimer_ && watch_.IsLost() && watch_.Restart()) {
        threadB()->AddHandle(watch_.GetHandle());
        watching_ = true;
    }
    if (watching_ && watch_.Check() && LoadSettings(0)) {
        watch_.Accept();
        ApplyDefault();
    }
    if (watching_ && watch_.IsLost()) {
        // The handle watches a folder no longer at the path; on some systems
        // it also keeps that folder's deletion from completing.
        threadB()->RemoveHandle(watch_.GetHandle());
        watch_.Stop();
        watching_ = false;
    }
    if (!retryTimer_) return;
    const DWORD next = watch_.NextRetryMs();
    if (next) {
        LARGE_INTEGER due;
        due.QuadPart = -10000LL * next; // relative, in 100 ns units
        SetWaitableTimer(retryTimer_, &due, 0, nullptr, nullptr, FALSE);
    } else {
        CancelWaitableTimer(retryTimer_);
    }
}

int CMouseKey::OnThreadMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (!threadB() || message != threadB()->GetMessageId()) return 0;
    try {
        switch (HIWORD(wParam)) {
        case THM_HANDLE:
            ServeWatch(reinterpret_cast<HANDLE>(lParam));
            break;
        case MKM_ENGINE_TICK: {
            // Taken before the run: a gesture that arrives during it starts
            // the next tick itself.
            InterlockedExchange(&tickPending_, 0);
            const int n = whkey_.Run(engineLists_);
            if (n > 0) {
                Sleep(static_cast<DWORD>(n));
                PostTick();
            }
            break;
        }
        case MKM_FIND_MENU: {
            WindowFn menu = reinterpret_cast<WindowFn>(HookExport("GetContextMenu"));
            HWND window = menu ? menu() : nullptr;
            if (!window) {
                Sleep(200);
                window = menu ? menu() : nullptr;
            }
            whkey_.ReportMenu(CheckedWindow(reinterpret_cast<LPARAM>(window)), 1);
            break;
        }
        case MKM_RECHECK_MENU: {
            WindowFn menu = reinterpret_cast<WindowFn>(HookExport("GetContextMenu"));
            HWND window = menu ? menu() : nullptr;
            whkey_.ReportMenu(CheckedWindow(reinterpret_cast<LPARAM>(window)), 0);
            break;
        }
        default:
            break;
        }
    } catch (...) {
    }
    return 0;
}
