/*
 * Backs the engine tests with fakes for the key and wheel ports, which log typed keys and posted
 * messages into one shared World under its lock, or answer from its clock, hit window and
 * foreground flag. Tests read those logs back with WaitKeys, Describe and TypedBeforeMarker, which
 * poll until enough keys appear or time runs out. AddSteps, AddAction and Select fill and activate
 * command lists directly.
 */
#include "button/engine/tests/ButtonEngineTestKit.h"

#include <gtest/gtest.h>

namespace bt {

// A function-local static, so the plain-function fakes and the tests share one World without being
// handed it.
World& W()
{
    static World world;
    return world;
}

namespace {

void WINAPI FakeKeybd(BYTE vk, BYTE, DWORD flags, ULONG_PTR)
{
    std::lock_guard<std::mutex> hold(W().lock);
    W().typed.push_back({vk, flags});
}

int FakeForegroundVisible()
{
    return W().foregroundVisible;
}

DWORD WINAPI FakeTick()
{
    return W().clock;
}

HWND FakeHit()
{
    return W().hit;
}

BOOL WINAPI FakePostThread(DWORD, UINT message, WPARAM wParam, LPARAM)
{
    std::lock_guard<std::mutex> hold(W().lock);
    W().posted.push_back({true, message, wParam, nullptr});
    return TRUE;
}

BOOL WINAPI FakePostWindow(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    std::lock_guard<std::mutex> hold(W().lock);
    W().posted.push_back({false, message, wParam, window});
    return TRUE;
}

// The key port keeps the real GetTickCount, so key timing runs on wall time while only the wheel
// port reads the fake clock.
const KeyEventPort kKeyPort = {FakeKeybd, GetTickCount, FakeForegroundVisible};
const WhkeyPort kWhkeyPort = {FakeTick, FakeHit, FakePostThread, FakePostWindow};

} // namespace

const KeyEventPort* FakeKeyPort()
{
    return &kKeyPort;
}

const WhkeyPort* FakeWhkeyPort()
{
    return &kWhkeyPort;
}

std::vector<Typed> WaitKeys(size_t n, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        std::vector<Typed> keys = W().Keys();
        // On timeout it returns what it has, possibly fewer than n keys; the unsigned subtraction
        // stays right across a tick wrap.
        if (keys.size() >= n || GetTickCount() - start > timeoutMs) return keys;
        Sleep(10);
    }
}

const char kMarker[] = "Marker";

void AddMarker(VoCmdList& keys, int32_t group)
{
    AddSteps(keys, group, kMarker, {{KS_PRESS | KS_RELEASE, kMarkerKey, 0}});
}

std::string TypedBeforeMarker(KeyEvent& keys, DWORD timeoutMs)
{
    const size_t already = W().Keys().size();
    if (keys.QueueNamed(kMarker) <= 0) return "no marker: not queued";
    const std::string tail = "M+ M-";
    const DWORD start = GetTickCount();
    for (;;) {
        const std::vector<Typed> all = W().Keys();
        const std::string typed = Describe(all);
        if (all.size() >= already + 2 && typed.compare(typed.size() - tail.size(), tail.size(), tail) == 0) {
            std::string before = typed.substr(0, typed.size() - tail.size());
            const size_t last = before.rfind(tail + " ");
            // Drops everything through the previous marker: "A+ A- M+ M- B+ B- M+ M-" becomes "B+
            // B- ", then "B+ B-".
            if (last != std::string::npos) before.erase(0, last + tail.size() + 1);
            if (!before.empty()) before.pop_back(); // the space before the marker
            return before;
        }
        if (GetTickCount() - start > timeoutMs) return "no marker: " + typed;
        Sleep(10);
    }
}

std::string Describe(const std::vector<Typed>& keys)
{
    std::string out;
    for (const Typed& k : keys) {
        if (!out.empty()) out += ' ';
        if ((k.vk >= 'A' && k.vk <= 'Z') || (k.vk >= '0' && k.vk <= '9'))
            out += static_cast<char>(k.vk);
        else
            out += "#" + std::to_string(k.vk);
        // VK_RIGHT pressed with the extended flag reads "#39+x"; 'A' released reads "A-".
        out += (k.flags & KEYEVENTF_KEYUP) ? '-' : '+';
        if (k.flags & KEYEVENTF_EXTENDEDKEY) out += 'x';
    }
    return out;
}

void AddSteps(VoCmdList& list, int32_t group, const char* name, std::vector<KeyStep> steps)
{
    const uint32_t n = static_cast<uint32_t>(steps.size());
    // Room for the header, eight more bytes and four bytes per step, matching elementSize 4 below.
    CmdElements* at = list.AddRecord(group, name, VoCmdList::kHeadSize + 8 + 4 * n);
    // ASSERT_NE returns from this void function on failure, so nothing is written through a null
    // record.
    ASSERT_NE(nullptr, at);
    at->elementSize = 4;
    at->elementCount = n;
    memcpy(at->Data(), steps.data(), 4 * n);
}

void AddAction(VoCmdList& list, int32_t group, const char* gesture, int32_t type, const char* target)
{
    ActionElement element = {};
    element.type1 = 8;
    strncpy(element.name1, gesture, 31);
    element.type2 = type;
    strncpy(element.name2, target, 31);
    ASSERT_EQ(1, list.AddActionRecord(group, "", element));
}

void Select(VoCmdList& list, std::vector<int32_t> ids)
{
    int32_t all[16];
    // Ids past the sixteenth are dropped and unused slots get -1, so {1} selects only group 1.
    for (int i = 0; i < 16; ++i)
        all[i] = i < static_cast<int>(ids.size()) ? ids[i] : -1;
    list.SelectGroups(all);
}

} // namespace bt
