#include "scroll/engine/CWndRecognizer.h"

#include "hook/grapnel.h"
#include "library/finders/VoFindWindow.h"
#include "library/ui/VoMsgBox.h"
#include "scroll/engine/CProfileTransfer.h"
#include "scroll/engine/CScrollSender.h"
#include "scroll/engine/CSetLoader.h"
#include "scroll/engine/EngineCodes.h"
#include "scroll/engine/ScrollHookCalls.h"
#include "scroll/resources/GlidexStrings.h"

#include <new>
#include <string.h>

namespace {

HINSTANCE g_module = nullptr;

// The other bitness's notification window: a 32-bit plug-in hands its
// processes' notifications to a running 64-bit twin.
const char kTwinClass[] = "VoHkwnd64_class";

// What a C++ exception would otherwise carry out of a thread callback.
template <typename F> int Guarded(F f)
{
    try {
        f();
        return 1;
    } catch (...) {
        return 0;
    }
}

} // namespace

void CWndRecognizer::SetModuleInstance(HINSTANCE instance)
{
    g_module = instance;
}

CWndRecognizer::CWndRecognizer(HWND hostWindow)
    : m_store(static_cast<int32_t>(SETTINGS_VERSION), 0), m_access(&m_store), m_finder(&m_store),
      m_scroller(), m_popup(m_scroller.GetHandsFreeDisplay(), g_module), m_boost(),
      m_sheet(nullptr), m_registry(), m_host(hostWindow), m_hookLibrary(nullptr), m_probeBits(0),
      m_current(), m_twin(nullptr), m_notifyWindow(nullptr)
{
    m_popup.SetDisplayTime(3000);
    path_[0] = 0;
    m_hookMess.reset(new CHookMess(OnHookNotify, static_cast<CHookDispatch*>(this), g_module,
                                   GLIDEX_HOOK_CLASS, GLIDEX_HOOK_TITLE));
}

CWndRecognizer::~CWndRecognizer()
{
    // Every thread that calls into this object ends before any member goes:
    // the notification window's, thread A and B, the popup's, the scroller's.
    m_hookMess.reset();
    Detach();
    m_popup.Close();
    m_scroller.Shutdown();
    // A stop refused for its data size left the hooks in place.
    if (m_hookLibrary) ReleaseHookLibrary();
}

template <typename T> T CWndRecognizer::HookExport(const char* name) const
{
    // Only the library this start loaded: without it the engine runs unhooked.
    return m_hookLibrary ? HookLibraryExport<T>(name, m_hookLibrary) : nullptr;
}

int32_t CWndRecognizer::OnCallback(intptr_t, intptr_t)
{
    return 1;
}

int CWndRecognizer::OnHostMessage(uint32_t, WPARAM, LPARAM)
{
    return 0;
}

int CWndRecognizer::Query(PluginRequest* request)
{
    return request && request->size == kPluginStopSize ? 0 : -1;
}

int CWndRecognizer::OpenSettings(PluginRequest* request)
{
    if (m_sheet) {
        if (m_host) SetForegroundWindow(m_host);
        return 0;
    }
    if (!request || request->size != kPluginSettingsSize) return -1;
    if (!threadB()) return RF_ERR_SETTINGS;
    CSetSheet* sheet = new (std::nothrow) CSetSheet(
        g_module, m_host, &m_store, threadB()->GetThreadId(), threadB()->GetMessageId(), &m_registry);
    if (!sheet) return RF_ERR_SETTINGS;
    m_sheet = sheet;
    sheet->Run(path_, m_registry.GetExpectedSum());
    m_sheet = nullptr;
    delete sheet;
    return 0;
}

int CWndRecognizer::Transfer(PluginRequest* request)
{
    if (!request || !request->data || request->size != kPluginTransferSize) return -1;
    const int32_t mode = static_cast<PluginTransferInfo*>(request->data)->mode;
    if (mode && m_sheet) {
        // The sheet saves the store when it closes and would write the old settings over an
        // imported file: refused while it is shown (IsOpen), and also while its load runs,
        // before its window exists.
        VoMsgBox box;
        box.WarningById(m_host, g_module, IDS_CLOSE_SHEET_FIRST, IDS_CAPTION, 0);
        return 0;
    }
    std::unique_ptr<CProfileTransfer> transfer(new (std::nothrow)
                                                   CProfileTransfer(g_module, &m_registry, path_));
    if (!transfer) return 0;
    if (!mode) return transfer->ExportProfile(m_host) ? 0 : RF_ERR_SETTINGS;
    if (transfer->ImportProfile(m_host) != 1) return 0;
    transfer.reset();
    // A save that failed earlier left the old settings in the store as unsaved: the reload
    // would write them over the imported file before reading it.
    m_store.ForgetUnsaved();
    // The engine takes the imported settings now, and its store holds them: a stop saves the
    // store over the profile, which must not bring the old settings back when no sheet opens.
    LoadSettings();
    SaveStore();
    PluginSettingsInfo settings;
    memset(&settings, 0, sizeof settings);
    PluginRequest open = {RF_SETTINGS, 0, kPluginSettingsSize, &settings};
    OpenSettings(&open);
    return 0;
}

int CWndRecognizer::Start(PluginRequest* request)
{
    m_hookMess->SetGate(1);
    if (!request || !request->data || request->size != kPluginStartSize) return -1;
    PluginStartInfo* start = static_cast<PluginStartInfo*>(request->data);
    start->object = static_cast<VoRmfunc*>(this);
    if (Attach(request) < 0 || !threadB()) return -1;

    char pluginPath[MAX_PATH];
    lstrcpynA(pluginPath, path_, sizeof pluginPath);
    if (m_registry.IsFirstStart()) m_registry.SetupFirstStart(pluginPath);

    ResumeThreads();
    SetEngineThread(threadB()->GetThreadId(), threadB()->GetMessageId());
    SetScrollerThread(m_scroller.GetMessageThreadId(), threadB()->GetMessageId());

    LoadHookLibrary();
    m_popup.Start(threadA()->GetMessageId(), m_hookLibrary);
    m_scroller.SetThreads(threadA()->GetThreadId(), threadB()->GetThreadId());

    // An unreadable DataFile falls back to the profile's default place, so
    // the user's settings are still found and saved where they belong.
    if (!m_registry.ReadProfilePath(pluginPath, path_)) path_[0] = 0;
    LoadSettings();
    SaveStore();

    m_popup.SetActive(0);
    m_popup.SetActive(1);
    typedef int(__cdecl * RegDisWndFn)(HWND);
    if (RegDisWndFn regDisWnd = HookExport<RegDisWndFn>("PxRegDisWnd"))
        regDisWnd(m_popup.GetHwnd());
    if (m_twin) {
        m_scroller.SetPaused(1);
        m_popup.SetActive(0);
    }
    return 0;
}

void CWndRecognizer::LoadHookLibrary()
{
    m_hookLibrary = LoadLibraryA(GRAPNEL_DLL_NAME);
    if (!m_hookLibrary) {
        VoMsgBox box;
        box.Error(m_host, "\"" GRAPNEL_DLL_NAME "\" was not found.", 0);
        return;
    }
    typedef int(__cdecl * InitFn)(void);
    typedef int(__cdecl * InstallFn)(int, int);
    typedef int(__cdecl * RequestFn)(HWND, int);
    if (InitFn init = HookExport<InitFn>("PxDllInit")) init();
    if (InstallFn install = HookExport<InstallFn>("PxInstallHook")) {
        install(2, 1);
        install(0, 1);
        install(1, 1);
    }
#ifndef _WIN64
    m_twin = FindWindowA(kTwinClass, GLIDEX_HOOK_TITLE);
#endif
    HWND own = m_hookMess->WaitForWindow();
    m_notifyWindow = m_twin ? m_twin : own;
    // A null window would be a slot that every notification is posted to.
    RequestFn request = HookExport<RequestFn>("PxRequestMessage");
    if (request && m_notifyWindow) request(m_notifyWindow, 1);
    CScrollSender::SetForeignScrollInfoReader(
        HookExport<CScrollSender::ForeignScrollInfoReader>("PxReadScrollInfo"));
}

void CWndRecognizer::ReleaseHookLibrary()
{
    typedef int(__cdecl * InstallFn)(int, int);
    typedef int(__cdecl * RequestFn)(HWND, int);
    CScrollSender::SetForeignScrollInfoReader(nullptr);
    if (RequestFn request = HookExport<RequestFn>("PxRequestMessage")) request(nullptr, 0);
    if (InstallFn install = HookExport<InstallFn>("PxInstallHook")) {
        install(1, 0);
        install(0, 0);
        install(2, 0);
    }
    FreeLibrary(m_hookLibrary);
    m_hookLibrary = nullptr;
    m_notifyWindow = nullptr;
}

void CWndRecognizer::LoadSettings()
{
    EntrySettings working;
    CSetLoader loader(g_module, &m_store, &m_access, &working, &m_registry);
    loader.LoadSetFile(path_, m_registry.GetExpectedSum());
    PushWindowSettings(nullptr);
}

void CWndRecognizer::SaveStore()
{
    uint32_t sum = 0;
    // A save that failed left the old file: its sum stays the expected one.
    if (m_store.Save(0, 0, &sum)) m_registry.SetExpectedSum(sum);
}

int CWndRecognizer::Stop(PluginRequest* request)
{
    typedef int(__cdecl * EnableFn)(int);
    if (EnableFn enable = HookExport<EnableFn>("PxHkEnable")) enable(0);
    m_hookMess->Shutdown();
    if (!request || request->size != kPluginStopSize) return -1;
    Detach();
    // The popup and the scroller call the hook library from their threads:
    // they end before it may go.
    m_popup.Close();
    m_scroller.Shutdown();
    SaveStore();
    if (m_hookLibrary) ReleaseHookLibrary();
    return RF_ERR_COMMAND;
}

int CWndRecognizer::OnThreadMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (!threadB() || message != threadB()->GetMessageId()) return 0;
    const WORD low = LOWORD(wParam);
    switch (HIWORD(wParam)) {
    case RCM_CATEGORY_CHANGED:
        if (low >= 1 && low <= CATEGORY_COUNT) OnCategoryChanged(low - 1);
        break;
    case RCM_FIND_TARGET:
    case RCM_REFIND_TARGET:
        if (lParam) OnFindTarget(reinterpret_cast<HWND>(lParam));
        break;
    case RCM_FORGET_TARGET:
        if (lParam) m_finder.Forget(reinterpret_cast<HWND>(lParam));
        break;
    case RCM_WHEEL:
        OnWheel(static_cast<int16_t>(low));
        break;
    case RCM_WHEEL_TIME:
        OnWheelTime(static_cast<int16_t>(low), static_cast<uint32_t>(lParam));
        break;
    case RCM_PROBE_FAILED:
        OnProbeFailed(static_cast<uint32_t>(lParam));
        break;
    default:
        break;
    }
    return 0;
}

void CWndRecognizer::OnCategoryChanged(int32_t category)
{
    // The sheet changed a record: what applies to the window being scrolled
    // now is pushed again, which is the default record only when no target
    // is known.
    alignas(8) uint8_t record[sizeof(EntrySettings)];
    const uint32_t size = kSettingRecordSizes[category];
    HWND target = m_finder.GetCurrentTargetWindow();
    uint32_t copied = 0;
    if (target && IsWindow(target))
        copied = m_store.CopyAppSetForWindow(target, category, record, size);
    if (copied != size) copied = m_store.CopyAppSet(nullptr, nullptr, category, record, size);
    if (copied != size) return;
    VoCritHold hold(m_pushLock);
    KeepAndPush(record, category);
}

void CWndRecognizer::KeepAndPush(const uint8_t* record, int32_t category)
{
    memcpy(CSetAccess::RecordOf(&m_current, category), record, kSettingRecordSizes[category]);
    PushCategory(reinterpret_cast<const AppSetRecord*>(record), category);
}

void CWndRecognizer::OnWheel(int16_t delta)
{
    const int32_t lines = m_boost.TakeLines(delta);
    m_scroller.PostWheel(lines);
    m_popup.PostCount(static_cast<int16_t>(lines & 0xFFFF));
}

void CWndRecognizer::OnWheelTime(int16_t delta, uint32_t time)
{
    // A target scrolled by posted wheel messages gets the user's own notches:
    // the booster's timing has nothing to pace.
    if (!ScrollStyle::IsPostedWheel(GetCurrentStyle())) m_boost.Step(time, delta);
    switch (m_boost.DetectBackroll(time, delta, m_scroller.IsHandsFreeRunning())) {
    case 1:
        m_scroller.PostButton(TriggerCode::BACKROLL_BUTTON, 1);
        break;
    case 2:
        m_scroller.PostButton(TriggerCode::BACKROLL_BUTTON, 0);
        break;
    default:
        break;
    }
}

void CWndRecognizer::OnProbeFailed(uint32_t axisBits)
{
    m_probeBits |= axisBits;
    const uint32_t style = GetCurrentStyle() | 0x10;
    m_popup.PostStyle(&style);
}

void CWndRecognizer::PushCategory(const AppSetRecord* record, int32_t category)
{
    if (!record) return;
    m_probeBits = 0;
    switch (category) {
    case CATEGORY_WHEEL_BOOSTER: {
        const WheelBoosterRecord* r = reinterpret_cast<const WheelBoosterRecord*>(record);
        m_boost.Load(*r);
        m_scroller.PostLines(r->verticalMin, r->verticalMax, r->horizontalMin, r->horizontalMax);
        break;
    }
    case CATEGORY_SWITCH: {
        const SwitchRecord* r = reinterpret_cast<const SwitchRecord*>(record);
        for (int slot = 0; slot < SLOT_COUNT; ++slot)
            m_scroller.PostSwitch(r->slotTriggers[slot] & 0xFFFF, slot);
        break;
    }
    case CATEGORY_HANDS_FREE: {
        const HandsFreeRecord* r = reinterpret_cast<const HandsFreeRecord*>(record);
        for (int axis = 0; axis < 2; ++axis)
            m_scroller.PostHandsFreeStart(axis, r->startInterval);
        for (int axis = 0; axis < 2; ++axis)
            m_scroller.PostSlowest(axis, r->slowestInterval);
        for (int axis = 0; axis < 2; ++axis)
            m_scroller.PostFastest(axis, r->fastestInterval);
        for (int axis = 0; axis < 2; ++axis)
            m_scroller.PostFactor(axis, r->factor);
        for (int axis = 0; axis < 2; ++axis)
            m_scroller.PostMaxStep(axis, r->maxStep);
        m_scroller.PostHandsFreeOptions(r->options);
        break;
    }
    case CATEGORY_OPTION:
        m_scroller.PostStyle(reinterpret_cast<const OptionRecord*>(record)->style);
        break;
    case CATEGORY_BOOMERANG: {
        const BoomerangRecord* r = reinterpret_cast<const BoomerangRecord*>(record);
        const uint32_t shown = r->totalTime > r->fadeTime ? r->totalTime - r->fadeTime : 0;
        m_popup.SetEnabled((r->flags & BoomerangFlag::SHOW) ? 1 : 0);
        // The popup holds opacities of 10-100 only: a record edited by hand
        // must not make it invisible or overflow the alpha.
        m_popup.SetOpacity(static_cast<int32_t>(r->opacity > 100 ? 100 : r->opacity));
        if (r->flags & BoomerangFlag::ALWAYS) {
            m_popup.PostRevertDelay(r->recognitionTime);
            m_popup.SetDisplayTime(shown);
            m_popup.SetDisplayTime(0xFFFFFFFFu);
        } else {
            m_popup.SetDisplayTime(shown);
            m_popup.PostRevertDelay(r->recognitionTime);
            m_popup.SetFadeTime(r->fadeTime);
        }
        break;
    }
    default:
        break;
    }
}

int CWndRecognizer::PushWindowSettings(HWND window)
{
    return Guarded([&] {
        VoCritHold hold(m_pushLock);
        alignas(8) uint8_t record[sizeof(EntrySettings)];
        for (int32_t category = 0; category < CATEGORY_COUNT; ++category) {
            const uint32_t size = kSettingRecordSizes[category];
            // No window resolves to the default class entry.
            const uint32_t copied = m_store.CopyAppSetForWindow(window, category, record, size);
            if (copied == size) KeepAndPush(record, category);
        }
    });
}

void CWndRecognizer::OnFindTarget(HWND window)
{
    // A window that died meanwhile is found as no target, which the scroller
    // and the popup must learn as well.
    VoFindWindow find;
    const int foreground = find.IsForeground(window);
    // A copy: the notification window's thread may reset the finder and free
    // its record at any moment.
    ScrollTarget found;
    const ScrollTarget* target =
        m_finder.FindScrollTarget(window, GetCurrentStyle(), &found) ? &found : nullptr;
    if (target) {
        PushWindowSettings(window);
        // The find ran with the previous window's style; the hook library must
        // learn this window's (a posted-wheel target would otherwise get its
        // own wheel messages swallowed and sent back to it, round and round).
        m_finder.RefreshHit(GetCurrentStyle());
        const uint32_t options = GetHandsFreeOptions();
        if ((options & HandsFreeOption::CANCEL_OUTSIDE) ||
            ((options & HandsFreeOption::ACTIVE_ONLY) && !foreground))
            m_scroller.PostHandsFreeStop();
    }
    m_scroller.PostTarget(target);
    m_popup.SetActive(target ? 1 : 0);
    const uint32_t style = GetCurrentStyle();
    m_popup.PostRecognition(target ? target->flags : 0, &style);
    m_scroller.PostTarget(target);
    PushWindowSettings(window);
    m_scroller.PostHitFlags(static_cast<uint32_t>(m_finder.GetHitFlags()));
}

int CWndRecognizer::OnSetCursor(HWND window, UINT hitTest)
{
    return m_finder.OnSetCursor(window, static_cast<int>(hitTest));
}

int CWndRecognizer::OnMouseMove(int x, int y)
{
    return m_finder.OnMouseMove(x, y);
}

uint32_t CWndRecognizer::GetHitFlags() const
{
    return static_cast<uint32_t>(m_finder.GetHitFlags());
}

HWND CWndRecognizer::OnTargetMoved(HWND window)
{
    return m_finder.OnTargetMoved(window);
}
