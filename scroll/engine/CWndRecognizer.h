#pragma once

#include <windows.h>
#include <stdint.h>

#include <memory>

#include "library/containers/VoCritSect.h"
#include "library/files/VoPathname.h"
#include "library/plugin/VoRmfunc.h"
#include "library/store/VoVFile.h"
#include "library/windows/CHookMess.h"
#include "scroll/engine/CBoostState.h"
#include "scroll/engine/CHookDispatch.h"
#include "scroll/engine/CInfownd.h"
#include "scroll/engine/CProfileRegistry.h"
#include "scroll/engine/CPtmrWndFinder.h"
#include "scroll/engine/CScroller.h"
#include "scroll/engine/CSetAccess.h"
#include "scroll/engine/SettingRecords.h"
#include "scroll/settings/CSetSheet.h"

// The scroll plug-in's main object: owns the whole engine (store, finder,
// scroller, popup, booster, notification window, hook library) from the
// host's start request to its stop request. Thread B, the engine's event
// thread, runs the finds, the settings pushes and the booster.
class CWndRecognizer : public VoRmfunc, public VoPathname, public CHookDispatch
{
public:
    explicit CWndRecognizer(HWND hostWindow);
    ~CWndRecognizer() override;

    int32_t OnCallback(intptr_t first, intptr_t second) override;
    int OnHostMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    int OnThreadMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    int Query(PluginRequest* request) override;
    int OpenSettings(PluginRequest* request) override;
    int Stop(PluginRequest* request) override;
    int Start(PluginRequest* request) override;
    int Transfer(PluginRequest* request) override;

    // Resolves the five records that apply to the window (null: the default
    // class entry), keeps copies as the current settings and pushes them to
    // the scroller, the booster and the popup. 0 when something threw.
    int PushWindowSettings(HWND window);
    void PushCategory(const AppSetRecord* record, int32_t category);
    void OnFindTarget(HWND window);

    uint32_t GetProbeBits() const { return m_probeBits; }
    uint32_t GetCurrentStyle() const { return m_current.option.style; }
    uint32_t GetHandsFreeOptions() const { return m_current.handsFree.options; }
    HWND GetNotifyWindow() const { return m_notifyWindow; }
    HWND GetTwinWindow() const { return m_twin; }
    CInfownd* GetPopup() { return &m_popup; }
    CScroller* GetScroller() { return &m_scroller; }
    CPtmrWndFinder* GetFinder() { return &m_finder; }
    VoVFile* GetStore() { return &m_store; }
    // The settings sheet while the settings command runs it, else null (host's thread only).
    CSetSheet* GetOpenSheet() const { return m_sheet; }

    static void SetModuleInstance(HINSTANCE instance);

protected:
    // The finder's cursor operations, asked by the notification dispatch.
    int OnSetCursor(HWND window, UINT hitTest) override;
    int OnMouseMove(int x, int y) override;
    uint32_t GetHitFlags() const override;
    HWND OnTargetMoved(HWND window) override;

private:
    void LoadHookLibrary();
    void ReleaseHookLibrary();
    void LoadSettings();
    void OnCategoryChanged(int32_t category);
    // Keeps the record as the current settings of its category and pushes it.
    void KeepAndPush(const uint8_t* record, int32_t category);
    void OnWheel(int16_t delta);
    void OnWheelTime(int16_t delta, uint32_t time);
    void OnProbeFailed(uint32_t axisBits);
    void SaveStore();
    template <typename T> T HookExport(const char* name) const;

    VoVFile m_store;
    CSetAccess m_access;
    CPtmrWndFinder m_finder;
    CScroller m_scroller;
    CInfownd m_popup;
    CBoostState m_boost;
    CSetSheet* m_sheet; // the open settings sheet, only touched on the host's thread
    CProfileRegistry m_registry;
    HWND m_host;
    HMODULE m_hookLibrary;
    volatile uint32_t m_probeBits;
    EntrySettings m_current;
    std::unique_ptr<CHookMess> m_hookMess;
    HWND m_twin;

    HWND m_notifyWindow;  // the window registered with the hook library
    VoCritSect m_pushLock; // the start's push and thread B's must not interleave
};
