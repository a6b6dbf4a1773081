#pragma once
// Shared pieces of the engine tests: a fake clock, a log of typed keys and of
// posted messages, and helpers that fill the command lists as the settings
// parser would.
#include "button/commands/VoAction.h"
#include "button/commands/VoCmdList.h"
#include "button/engine/KeyEvent.h"
#include "button/engine/VoWhkey.h"

#include <windows.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace bt {

struct Typed
{
    BYTE vk;
    DWORD flags;
};

struct Posted
{
    bool toThread;
    UINT message;
    WPARAM wParam;
    HWND window;
};

// Process-wide, as the fake calls are plain functions.
struct World
{
    std::mutex lock;
    std::vector<Typed> typed;
    std::vector<Posted> posted;
    volatile DWORD clock = 1000;
    HWND hit = reinterpret_cast<HWND>(0x1234);
    int foregroundVisible = 1;

    void Reset()
    {
        std::lock_guard<std::mutex> hold(lock);
        typed.clear();
        posted.clear();
        clock = 1000;
        hit = reinterpret_cast<HWND>(0x1234);
        foregroundVisible = 1;
    }
    std::vector<Typed> Keys()
    {
        std::lock_guard<std::mutex> hold(lock);
        return typed;
    }
    std::vector<Posted> Posts()
    {
        std::lock_guard<std::mutex> hold(lock);
        return posted;
    }
};
World& W();

const KeyEventPort* FakeKeyPort();
const WhkeyPort* FakeWhkeyPort();

// Waits (bounded) until at least n key events were typed.
std::vector<Typed> WaitKeys(size_t n, DWORD timeoutMs = 10000);
// "A+ A- B+ B-": the typed keys as letters/codes with + for down, - for up.
std::string Describe(const std::vector<Typed>& keys);

void AddSteps(VoCmdList& list, int32_t group, const char* name, std::vector<KeyStep> steps);

// The marker entry: one tap of kMarkerKey, named kMarker.
extern const char kMarker[];
const uint8_t kMarkerKey = 'M';
void AddMarker(VoCmdList& keys, int32_t group);
// Queues the marker behind whatever the engine has queued and waits
// (bounded) for its key: everything typed since the previous marker is
// what the earlier pieces typed, with nothing left to come. Returns those keys described,
// or "no marker: ..." when the marker never arrived.
std::string TypedBeforeMarker(KeyEvent& keys, DWORD timeoutMs = 10000);
void AddAction(VoCmdList& list, int32_t group, const char* gesture, int32_t type, const char* target);
void Select(VoCmdList& list, std::vector<int32_t> ids);

} // namespace bt
