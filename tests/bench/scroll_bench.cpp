// Scroll plug-in benchmark, run under Wine inside a private environment
// (tools/bench.sh sets it up). In one run it measures:
//   (a) latency from a SendInput wheel notch, cursor over a window of another
//       process, to the first scroll message that window processed, beside
//       the same notch with no product running (the window's own
//       WM_MOUSEWHEEL), and the same notch again hop by hop inside the
//       host, stamped by the benchmark's own hop tracer;
//   (b) idle CPU of the host process over a quiet period, from /proc;
//   (c) how many notches per second the engine turns into scroll lines
//       before it drops some, beside how many scroll messages per second the
//       target itself processes when they are sent to it directly.
// Every figure printed is measured in this run.
//   scroll_bench [--notches N] [--idle seconds] [--sweep seconds] [--smoke]
// Needs VO_BIN_DIR (the target program) and VO_PRODUCT_DIR (host, hook
// library and plug-in). It replaces the plug-in's profile in the Wine prefix
// it runs in (and removes it again when the prefix had none), so it belongs
// in a prefix of its own. Exit code 0 when every part ran and the product
// scrolled the target; the targets themselves are reported, not enforced.
#include "host/VeltrResource.h"
#include "tests/bench/BenchKit.h"
#include "tests/bench/BenchProtocol.h"
#include "tests/bench/FreshProfile.h"
#include "tests/harness/ProbeHarness.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

#ifdef _WIN64
const char kPluginDll[] = "glidex64.dll";
#else
const char kPluginDll[] = "glidex.dll";
#endif
// Lines the target scrolls for a notch it handles itself.
const int kOwnWheelLines = 3;

const DWORD kNotchWaitMs = 2000;

// Slower than the booster's default notch interval (110 ms), so that every
// latency notch is a plain one-line notch.
const double kNotchGapMs = 150.0;

// Longest wait for a backlog of notches to drain after a sweep rate.
const DWORD kDrainMs = 90000;
// A sweep goes no faster once a rate finished this late: its served rate is
// known, and faster rates only pile up a longer backlog.
const double kGiveUpLagMs = 1000;

using namespace benchkit;

// ---------------------------------------------------------------- the target

class Target
{
public:
    ~Target() { Stop(); }

    bool Start(const std::string& exe)
    {
        if (!m_process.Start(exe, std::string())) return false;
        bool ready = harness::WaitUntil(
            [&] {
                if (!m_shared) {
                    m_mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, bench::kMappingName);
                    if (!m_mapping) return false;
                    m_shared = static_cast<bench::Shared*>(
                        MapViewOfFile(m_mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(bench::Shared)));
                }
                return m_shared && m_shared->ready;
            },
            kStartMs);
        if (!ready) return false;
        for (uint32_t i = 0; i < bench::kWindowCount; ++i)
            m_windows[i] = (HWND)(uintptr_t)m_shared->windows[i];
        return true;
    }

    void Stop()
    {
        if (m_windows[0] && m_process.Running()) {
            PostMessageA(m_windows[0], WM_CLOSE, 0, 0);
            m_process.Wait(10000);
        }
        m_process.Kill();
        if (m_shared) UnmapViewOfFile(m_shared);
        if (m_mapping) CloseHandle(m_mapping);
        m_shared = nullptr;
        m_mapping = nullptr;
        m_windows[0] = nullptr;
    }

    HWND Window(uint32_t i) const { return m_windows[i]; }
    DWORD ProcessId() const { return m_process.Id(); }
    LONG Count() const { return std::min<LONG>((LONG)m_shared->count, (LONG)bench::kMaxEvents); }
    bool Overflowed() const { return (uint32_t)m_shared->count > bench::kMaxEvents; }
    const bench::Event& At(LONG i) const { return m_shared->events[i]; }

    LRESULT Command(uint32_t window, UINT command, LPARAM lParam = 0) const
    {
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutA(m_windows[window], command, 0, lParam, SMTO_ABORTIFHUNG, 10000,
                                 &result))
            return -1;
        return (LRESULT)result;
    }

    // Waits until no event came for quietMs; false when events kept coming.
    bool WaitQuiet(double quietMs, DWORD boundMs) const
    {
        const int64_t end = Qpc() + Ticks(boundMs);
        LONG last = m_shared->count;
        int64_t since = Qpc();
        while (Qpc() < end) {
            Sleep(2);
            LONG now = m_shared->count;
            if (now != last) {
                last = now;
                since = Qpc();
            } else if (Ms(Qpc() - since) >= quietMs) {
                return true;
            }
        }
        return false;
    }

    // First event at or after `mark` of the window with the message.
    LONG Find(LONG mark, uint32_t window, UINT message) const
    {
        const LONG n = Count();
        for (LONG i = mark; i < n; ++i) {
            const bench::Event& e = At(i);
            if (e.window == window && e.message == message) return i;
        }
        return -1;
    }

    int CountOf(LONG mark, uint32_t window, UINT message) const
    {
        int n = 0;
        for (LONG i = mark; i < Count(); ++i)
            if (At(i).window == window && At(i).message == message) ++n;
        return n;
    }

private:
    Process m_process;
    HANDLE m_mapping = nullptr;
    bench::Shared* m_shared = nullptr;
    HWND m_windows[bench::kWindowCount] = {};
};

POINT CentreOf(HWND window)
{
    RECT r;
    GetClientRect(window, &r);
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(window, &p);
    return p;
}

void Notch(int delta)
{
    harness::Wheel(delta);
}

// ---------------------------------------------------------------- seeding

struct Seed
{
    bool ok = false;
    bool keyExisted = false; // the plug-in's registry key was there before the run
    std::string profile;
    int multiplier = 0; // lines per notch of the booster-off entries
    int cap = 0;
    std::string error;
};

// A fresh profile as the plug-in's first start makes it (so no notice box
// blocks the host), plus two window-class entries for the benchmark: booster
// off (every notch is worth the multiplier's lines) with the default method,
// and booster off with the line method.
Seed SeedProfile(const std::string& pluginPath, bool popup)
{
    Seed seed;
    benchkit::FreshProfile profile;
    seed.error = profile.Load(pluginPath);
    seed.keyExisted = profile.KeyExisted();
    if (!seed.error.empty()) return seed;
    seed.profile = profile.Path();
    VoVFile& store = profile.Store();
    CSetAccess& access = profile.Access();

    const int32_t booster = access.AddRecord(CATEGORY_WHEEL_BOOSTER, "bench booster off");
    const int32_t line = access.AddRecord(CATEGORY_OPTION, "bench line method");
    const int32_t wheel = access.AddRecord(CATEGORY_OPTION, "bench wheel method");
    if (booster < 0 || line < 0 || wheel < 0) {
        seed.error = "records could not be added";
        return seed;
    }
    WheelBoosterRecord* b =
        reinterpret_cast<WheelBoosterRecord*>(store.FindAppSet(booster, CATEGORY_WHEEL_BOOSTER));
    OptionRecord* o = reinterpret_cast<OptionRecord*>(store.FindAppSet(line, CATEGORY_OPTION));
    OptionRecord* w = reinterpret_cast<OptionRecord*>(store.FindAppSet(wheel, CATEGORY_OPTION));
    if (!b || !o || !w) {
        seed.error = "records not found";
        return seed;
    }
    if (!popup) {
        BoomerangRecord* r =
            reinterpret_cast<BoomerangRecord*>(store.FindAppSet(0, CATEGORY_BOOMERANG));
        if (!r) {
            seed.error = "no default popup record";
            return seed;
        }
        r->flags &= ~(BoomerangFlag::SHOW | BoomerangFlag::ALWAYS);
    }
    // A notch interval of 0 ms: no notch counts as quick, so none is boosted.
    b->notchInterval = 0;
    o->style = (o->style & ~(ScrollStyle::SCROLL_MESSAGE | ScrollStyle::WHEEL_MESSAGE |
                             ScrollStyle::POST_VERTICAL | ScrollStyle::POST_HORIZONTAL)) |
               ScrollStyle::LINE;
    w->style = (w->style & ~(ScrollStyle::SCROLL_MESSAGE | ScrollStyle::LINE |
                             ScrollStyle::POST_VERTICAL | ScrollStyle::POST_HORIZONTAL)) |
               ScrollStyle::WHEEL_MESSAGE;

    struct
    {
        uint32_t window;
        int32_t option;
    } entries[] = {{bench::kPositionWindow, 0},
                   {bench::kLineWindow, line},
                   {bench::kWheelWindow, wheel}};
    for (const auto& e : entries) {
        const char* cls = bench::kClassNames[e.window];
        const int32_t list = store.AddSetList(cls, SETTINGS_OWNER);
        const int32_t entry = store.AddClass(cls, SETTINGS_OWNER, cls);
        int32_t ids[16] = {};
        ids[CATEGORY_WHEEL_BOOSTER] = booster;
        ids[CATEGORY_OPTION] = e.option;
        if (list < 0 || entry < 0 || !store.SetAppSetIds(list, ids) ||
            !store.LinkSetList(1, entry, list)) {
            seed.error = std::string("entry for ") + cls + " could not be made";
            return seed;
        }
    }
    if (!profile.Save()) {
        seed.error = "profile could not be saved";
        return seed;
    }

    // Read back what the plug-in will resolve for the two classes.
    EntrySettings check;
    if (!access.ReadEntry(nullptr, bench::kClassNames[bench::kLineWindow], &check) ||
        check.wheelBooster.notchInterval != 0 || !(check.option.style & ScrollStyle::LINE)) {
        seed.error = "line-method entry does not read back";
        return seed;
    }
    if (!access.ReadEntry(nullptr, bench::kClassNames[bench::kPositionWindow], &check) ||
        check.wheelBooster.notchInterval != 0 ||
        (check.option.style &
         (ScrollStyle::LINE | ScrollStyle::SCROLL_MESSAGE | ScrollStyle::WHEEL_MESSAGE))) {
        seed.error = "default-method entry does not read back";
        return seed;
    }
    seed.multiplier = check.wheelBooster.verticalMin;
    seed.cap = check.wheelBooster.verticalMax;
    seed.ok = true;
    return seed;
}

// ---------------------------------------------------------------- measurements

// The road of one notch, hop by hop (see BenchProtocol.h for the stamps).
enum Leg
{
    kLegInput,    // notch -> the target's thread took the wheel (the hook posts here)
    kLegNotify,   // -> the host's notification window took the notification
    kLegEngine,   // -> the engine's event thread took it
    kLegScroller, // -> the scroller's message thread took the lines
    kLegReadBar,  // -> the tick thread woke and its sender asked the target for its bar
    kLegSend,     // the last of those -> the target processed the first scroll message
    kLegCount
};
const char* const kLegNames[kLegCount] = {
    "notch -> wheel in target (hook posts)", "-> notification window",
    "-> engine thread (booster)",            "-> scroller thread",
    "-> tick woke, target asked for bar",    "-> first WM_VSCROLL in target"};

struct Latency
{
    std::vector<double> ms;
    std::vector<double> arrival; // notch -> the target's thread took the wheel message
    std::vector<double> after;   // that moment -> the first scroll message
    int missed = 0;
    int wheelSeen = 0; // WM_MOUSEWHEEL that reached the window while the product ran
    // With the hop tracer: every notch whose road was stamped whole.
    std::vector<double> legs[kLegCount];
    std::vector<double> tracedTotal;
    int traced = 0, untraced = 0, noRead = 0;
};

// Installs the benchmark's hop tracer as a global get-message hook; the
// destructor takes it out again.
class HopTracer
{
public:
    ~HopTracer() { Stop(); }

    bool Start(DWORD hostProcessId, DWORD targetProcessId)
    {
        m_mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                       sizeof(bench::HopLog), bench::kHopMappingName);
        if (!m_mapping) return false;
        m_log = static_cast<bench::HopLog*>(
            MapViewOfFile(m_mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(bench::HopLog)));
        if (!m_log) return false;
        m_log->hostProcessId = hostProcessId;
        m_log->targetProcessId = targetProcessId;
        m_log->count = 0;
        m_module = LoadLibraryA(harness::BinPath("vo_hop_trace.dll").c_str());
        if (!m_module) return false;
        const struct
        {
            int type;
            const char* name;
        } hooks[2] = {{WH_GETMESSAGE, "HopGetMessage"}, {WH_CALLWNDPROC, "HopCallWndProc"}};
        for (int i = 0; i < 2; ++i) {
            HOOKPROC proc = reinterpret_cast<HOOKPROC>(
                reinterpret_cast<void*>(GetProcAddress(m_module, hooks[i].name)));
            if (proc) m_hooks[i] = SetWindowsHookExA(hooks[i].type, proc, m_module, 0);
            if (!m_hooks[i]) return false;
        }
        return true;
    }

    void Stop()
    {
        for (HHOOK& hook : m_hooks) {
            if (hook) UnhookWindowsHookEx(hook);
            hook = nullptr;
        }
        if (m_module) FreeLibrary(m_module);
        m_module = nullptr;
        if (m_log) UnmapViewOfFile(m_log);
        m_log = nullptr;
        if (m_mapping) CloseHandle(m_mapping);
        m_mapping = nullptr;
    }

    const bench::HopLog* Log() const { return m_log; }

private:
    HANDLE m_mapping = nullptr;
    bench::HopLog* m_log = nullptr;
    HMODULE m_module = nullptr;
    HHOOK m_hooks[2] = {};
};

// The first stamp of `hop` from `mark` on, taken at or after `after`; -1 if none.
int64_t FirstHop(const bench::HopLog* log, LONG mark, uint32_t hop, int64_t after)
{
    const LONG n = std::min<LONG>((LONG)log->count, (LONG)bench::kMaxHops);
    for (LONG i = mark; i < n; ++i)
        if (log->stamps[i].hop == hop && log->stamps[i].stamp >= after)
            return log->stamps[i].stamp;
    return -1;
}

// Splits one notch's road into its legs; false when a stamp is missing.
bool TraceNotch(const bench::HopLog* log, LONG mark, int64_t notch, int64_t arrived,
                int64_t scrolled, Latency* result)
{
    const int64_t notify = FirstHop(log, mark, bench::kHopNotifyWindow, arrived);
    const int64_t engine = notify < 0 ? -1 : FirstHop(log, mark, bench::kHopEngine, notify);
    const int64_t scroller = engine < 0 ? -1 : FirstHop(log, mark, bench::kHopScroller, engine);
    if (scroller < 0 || scroller > scrolled) return false;
    int64_t read = FirstHop(log, mark, bench::kHopReadBar, scroller);
    if (read > scrolled) read = -1;
    result->legs[kLegInput].push_back(Ms(arrived - notch));
    result->legs[kLegNotify].push_back(Ms(notify - arrived));
    result->legs[kLegEngine].push_back(Ms(engine - notify));
    result->legs[kLegScroller].push_back(Ms(scroller - engine));
    if (read >= 0)
        result->legs[kLegReadBar].push_back(Ms(read - scroller));
    else
        ++result->noRead;
    result->legs[kLegSend].push_back(Ms(scrolled - (read >= 0 ? read : scroller)));
    result->tracedTotal.push_back(Ms(scrolled - notch));
    return true;
}

// Puts the cursor on the window's centre with real input, so that the window
// gets WM_MOUSEMOVE and WM_SETCURSOR in its own process.
void PointAt(const Target& target, uint32_t window)
{
    POINT p = CentreOf(target.Window(window));
    harness::MoveCursor(p.x + 7, p.y + 5);
    Sleep(30);
    harness::MoveCursor(p.x, p.y);
}

// One notch at a time: waits for the window to be quiet, keeps notches at
// least kNotchGapMs apart, adds 0-9 ms so the notches fall on every phase of
// the scroller's 10 ms tick, sends the notch and waits for the first
// `message` the window processes after it.
Latency MeasureLatency(const Target& target, uint32_t window, int notches, UINT message,
                       const bench::HopLog* hops = nullptr)
{
    Latency result;
    target.Command(window, bench::kSetPosition, 1000);
    int64_t last = 0;
    srand(12345);
    for (int i = 0; i < notches; ++i) {
        target.WaitQuiet(40, 2000);
        while (last && Ms(Qpc() - last) < kNotchGapMs)
            Sleep(1);
        Sleep(rand() % 10);
        const LONG mark = target.Count();
        const LONG hopMark = hops ? std::min<LONG>((LONG)hops->count, (LONG)bench::kMaxHops) : 0;
        const int64_t t0 = Qpc();
        Notch(-WHEEL_DELTA);
        last = t0;
        LONG found = -1;
        while (Ms(Qpc() - t0) < kNotchWaitMs) {
            found = target.Find(mark, window, message);
            if (found >= 0) break;
            Sleep(1);
        }
        if (found < 0) {
            ++result.missed;
        } else {
            result.ms.push_back(Ms(target.At(found).stamp - t0));
            const LONG arrived = target.Find(mark, window, bench::kWheelArrived);
            if (arrived >= 0 && arrived < found) {
                result.arrival.push_back(Ms(target.At(arrived).stamp - t0));
                result.after.push_back(Ms(target.At(found).stamp - target.At(arrived).stamp));
            }
            if (hops) {
                const bool whole = arrived >= 0 && arrived < found &&
                                   TraceNotch(hops, hopMark, t0, target.At(arrived).stamp,
                                              target.At(found).stamp, &result);
                ++(whole ? result.traced : result.untraced);
            }
        }
        if (message != WM_MOUSEWHEEL)
            result.wheelSeen += target.CountOf(mark, window, WM_MOUSEWHEEL);
    }
    target.WaitQuiet(40, 2000);
    return result;
}

// Notches until the product scrolls the window (it must have found it as its
// target first); false when it never does.
bool WarmUp(const Target& target, uint32_t window, UINT message = WM_VSCROLL)
{
    target.Command(window, bench::kForeground);
    PointAt(target, window);
    for (int i = 0; i < 20; ++i) {
        const LONG mark = target.Count();
        Notch(-WHEEL_DELTA);
        bool got =
            harness::WaitUntil([&] { return target.Find(mark, window, message) >= 0; }, 1000);
        target.WaitQuiet(100, 3000);
        if (got) {
            // The first scroll of a new target may be its probe: one more.
            Sleep(200);
            return true;
        }
        PointAt(target, window);
    }
    return false;
}

// One cross-process hop on this system: a message posted to the target's
// idle window, from the post to its window procedure.
std::vector<double> MeasureHop(const Target& target, uint32_t window, int count)
{
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        target.WaitQuiet(3, 500);
        const LONG mark = target.Count();
        const int64_t t0 = Qpc();
        PostMessageA(target.Window(window), bench::kPing, 0, 0);
        LONG found = -1;
        while (found < 0 && Ms(Qpc() - t0) < kNotchWaitMs) {
            found = target.Find(mark, window, bench::kPing);
            if (found < 0) YieldProcessor();
        }
        if (found >= 0) ms.push_back(Ms(target.At(found).stamp - t0));
    }
    return ms;
}

struct DirectLimit
{
    double sentPerSecond = 0;
    double postedPerSecond = 0;
};

// The target's own ceiling for scroll messages: sent one after another for
// `seconds`, then a batch posted at once (its processing rate from its own
// stamps).
DirectLimit MeasureDirect(const Target& target, uint32_t window, double seconds)
{
    DirectLimit limit;
    HWND w = target.Window(window);
    target.Command(window, bench::kSetPosition, 0);
    int sent = 0;
    const int64_t t0 = Qpc();
    while (Ms(Qpc() - t0) < seconds * 1000) {
        DWORD_PTR ignored;
        if (!SendMessageTimeoutA(w, WM_VSCROLL, (sent & 1024) ? SB_LINEUP : SB_LINEDOWN, 0,
                                 SMTO_ABORTIFHUNG, 1000, &ignored))
            break;
        ++sent;
    }
    const double elapsed = Ms(Qpc() - t0) / 1000;
    limit.sentPerSecond = elapsed > 0 ? sent / elapsed : 0;
    target.WaitQuiet(50, 2000);

    target.Command(window, bench::kSetPosition, 0);
    const int batch = 4000;
    const LONG mark = target.Count();
    for (int i = 0; i < batch; ++i)
        PostMessageA(w, WM_VSCROLL, (i & 1024) ? SB_LINEUP : SB_LINEDOWN, 0);
    target.WaitQuiet(100, 20000);
    LONG first = -1, last = -1;
    int seen = 0;
    for (LONG i = mark; i < target.Count(); ++i) {
        if (target.At(i).window != window || target.At(i).message != WM_VSCROLL) continue;
        if (first < 0) first = i;
        last = i;
        ++seen;
    }
    if (seen > 1) {
        const double span = Ms(target.At(last).stamp - target.At(first).stamp) / 1000;
        if (span > 0) limit.postedPerSecond = (seen - 1) / span;
    }
    return limit;
}

struct SweepRow
{
    int rate = 0; // notches per second asked for
    int notches = 0;
    double achieved = 0;    // notches per second actually sent
    long expected = 0;      // lines
    long delivered = 0;     // lines the bar moved
    int messages = 0;       // WM_VSCROLL the window processed
    double messageRate = 0; // per second, first to last
    double lagMs = 0;       // last scroll message after the last notch
    double inputLagMs = 0;  // the target's thread took the last wheel message this late
    double kept = 0;        // notches per second from the first notch to the last message
};

// Notches at `rate` for `seconds` (20 at least); lines expected at
// `multiplier` a notch, delivered as the bar's movement, `message` counted.
SweepRow Sweep(const Target& target, uint32_t window, int rate, double seconds, int multiplier,
               UINT message = WM_VSCROLL)
{
    SweepRow row;
    row.rate = rate;
    row.notches = std::max(20, (int)(rate * seconds));
    target.Command(window, bench::kSetPosition, 0);
    target.WaitQuiet(60, 3000);
    const LONG mark = target.Count();
    const int64_t t0 = Qpc();
    const double step = Frequency() / rate;
    for (int k = 0; k < row.notches; ++k) {
        const int64_t due = t0 + (int64_t)(k * step);
        for (int64_t now = Qpc(); now < due; now = Qpc()) {
            if (Ms(due - now) > 2)
                Sleep(1);
            else
                YieldProcessor();
        }
        Notch(-WHEEL_DELTA);
    }
    const int64_t t1 = Qpc();
    row.achieved = row.notches > 1 ? (row.notches - 1) / (Ms(t1 - t0) / 1000) : 0;
    // A rate the product cannot keep up with leaves a backlog behind: it must
    // drain before anything else is measured.
    target.WaitQuiet(300, kDrainMs);
    row.expected = (long)row.notches * multiplier;
    row.delivered = (long)target.Command(window, bench::kGetPosition);
    LONG first = -1, last = -1;
    for (LONG i = mark; i < target.Count(); ++i) {
        if (target.At(i).window != window || target.At(i).message != message) continue;
        if (first < 0) first = i;
        last = i;
        ++row.messages;
    }
    if (row.messages > 1) {
        const double span = Ms(target.At(last).stamp - target.At(first).stamp) / 1000;
        if (span > 0) row.messageRate = (row.messages - 1) / span;
    }
    for (LONG i = target.Count() - 1; i >= mark; --i)
        if (target.At(i).window == window && target.At(i).message == bench::kWheelArrived) {
            row.inputLagMs = Ms(target.At(i).stamp - t1);
            break;
        }
    if (last >= 0) {
        row.lagMs = Ms(target.At(last).stamp - t1);
        const double whole = Ms(target.At(last).stamp - t0) / 1000;
        if (whole > 0) row.kept = row.notches / whole;
    }
    return row;
}

std::vector<SweepRow> SweepRates(const Target& target, uint32_t window,
                                 const std::vector<int>& rates, double seconds, int multiplier,
                                 UINT message)
{
    std::vector<SweepRow> rows;
    for (int rate : rates) {
        rows.push_back(Sweep(target, window, rate, seconds, multiplier, message));
        if (rows.back().lagMs > kGiveUpLagMs) break;
    }
    return rows;
}

// A run keeps every line when at least 99 % of them arrive, and keeps up
// when its last line follows the last notch within two ticks and a bit.
const double kKeepUpMs = 50;
bool KeepsLines(const SweepRow& r)
{
    return r.expected > 0 && r.delivered * 100 >= r.expected * 99;
}
bool KeepsUp(const SweepRow& r)
{
    return r.messages > 0 && r.lagMs <= kKeepUpMs;
}

void PrintPart(const char* what, const std::vector<double>& v)
{
    if (v.empty()) return;
    std::printf("  %-34s %7zu %7s %10.2f %9.2f %8.2f %8.2f\n", what, v.size(), "", Median(v),
                Percentile(v, 95), *std::min_element(v.begin(), v.end()),
                *std::max_element(v.begin(), v.end()));
}

void PrintBreakdown(const Latency& t, bool tracerOn)
{
    if (!tracerOn) {
        std::printf("  breakdown: the hop tracer could not be hooked in\n");
        return;
    }
    std::printf("  breakdown, hop by hop (a second pass with the benchmark's hop tracer hooked "
                "into every process, which adds its own cost to each hop; %d notches stamped "
                "whole, %d not):\n",
                t.traced, t.untraced);
    for (int leg = 0; leg < kLegCount; ++leg)
        PrintPart(kLegNames[leg], t.legs[leg]);
    PrintPart("traced total", t.tracedTotal);
    if (t.noRead)
        std::printf("  %d of them sent without asking the target for its bar first\n", t.noRead);
}

void PrintLatencyRow(const char* what, const Latency& l, int notches)
{
    if (l.ms.empty()) {
        std::printf("  %-34s %7d %7d %10s %9s %8s %8s\n", what, notches, l.missed, "-", "-", "-",
                    "-");
        return;
    }
    std::printf("  %-34s %7d %7d %10.2f %9.2f %8.2f %8.2f\n", what, notches, l.missed, Median(l.ms),
                Percentile(l.ms, 95), *std::min_element(l.ms.begin(), l.ms.end()),
                *std::max_element(l.ms.begin(), l.ms.end()));
}

void PrintSweep(const char* method, const std::vector<SweepRow>& rows, int multiplier)
{
    std::printf("  %s, %d line%s a notch (in lag: the target's thread took the last wheel "
                "message this long after the last notch was sent):\n",
                method, multiplier, multiplier == 1 ? "" : "s");
    std::printf("    %9s %9s %8s %9s %9s %7s %8s %9s %8s %8s %10s\n", "asked n/s", "sent n/s",
                "notches", "lines exp", "lines got", "kept", "scroll", "msg/s", "in lag", "lag ms",
                "served n/s");
    for (const SweepRow& r : rows)
        std::printf("    %9d %9.0f %8d %9ld %9ld %6.1f%% %8d %9.0f %8.1f %8.1f %10.0f\n", r.rate,
                    r.achieved, r.notches, r.expected, r.delivered,
                    r.expected ? 100.0 * (double)r.delivered / (double)r.expected : 0.0, r.messages,
                    r.messageRate, r.inputLagMs, r.lagMs, r.kept);
    double whole = 0, upTo = 0;
    const SweepRow* firstLoss = nullptr;
    const SweepRow* firstDrop = nullptr;
    const SweepRow* firstBehind = nullptr;
    for (const SweepRow& r : rows) {
        if (!firstLoss && r.delivered < r.expected) firstLoss = &r;
        if (!firstDrop && !KeepsLines(r)) firstDrop = &r;
        if (!firstBehind && (!KeepsUp(r) || !KeepsLines(r))) firstBehind = &r;
        if (!firstLoss) whole = std::max(whole, r.achieved);
        if (!firstDrop && !firstBehind) upTo = std::max(upTo, r.achieved);
    }
    if (!firstLoss)
        std::printf("    every line arrived at every rate sent (up to %.0f notches/s)\n", whole);
    else
        std::printf("    every line arrived up to %.0f notches/s; first loss at %.0f notches/s "
                    "(%ld of %ld)\n",
                    whole, firstLoss->achieved, firstLoss->expected - firstLoss->delivered,
                    firstLoss->expected);
    if (firstDrop)
        std::printf("    lines dropped (under 99%% kept) from %.0f notches/s on (%.1f%% kept)\n",
                    firstDrop->achieved,
                    100.0 * (double)firstDrop->delivered / (double)firstDrop->expected);
    if (firstBehind)
        std::printf("    kept pace (last line within %.0f ms of the last notch, 99%% kept) up to "
                    "%.0f notches/s; at %.0f notches/s it kept %.1f%% of the lines, served %.0f "
                    "notches/s and finished %.0f ms late\n",
                    kKeepUpMs, upTo, firstBehind->achieved,
                    100.0 * (double)firstBehind->delivered / (double)firstBehind->expected,
                    firstBehind->kept, firstBehind->lagMs);
    else
        std::printf("    kept pace at every rate sent\n");
    if (!rows.empty() && rows.back().lagMs > kGiveUpLagMs)
        std::printf("    (faster rates not sent: this one finished over %.0f ms late)\n",
                    kGiveUpLagMs);
}

struct Options
{
    int notches = 200;
    double idleSeconds = 30;
    double sweepSeconds = 1;
    std::vector<int> rates = {25, 50, 100, 200, 400, 800, 1600, 3200};
    bool smoke = false;
    bool popup = true;
};

Options ParseOptions(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--notches" && more)
            o.notches = std::max(1, std::atoi(argv[++i]));
        else if (a == "--idle" && more)
            o.idleSeconds = std::max(0.5, std::atof(argv[++i]));
        else if (a == "--sweep" && more)
            o.sweepSeconds = std::max(0.1, std::atof(argv[++i]));
        else if (a == "--no-popup")
            o.popup = false;
        else if (a == "--smoke") {
            o.smoke = true;
            o.notches = 10;
            o.idleSeconds = 2;
            o.sweepSeconds = 0.2;
            o.rates = {50, 400};
        }
    }
    return o;
}


} // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    const Options options = ParseOptions(argc, argv);

    const std::string productUnix = EnvOr("VO_PRODUCT_DIR", "");
    if (productUnix.empty()) {
        std::printf("VO_PRODUCT_DIR is not set\n");
        return 2;
    }
    const std::string productDir = WindowsPath(productUnix);
    const std::string targetExe = harness::BinPath("vo_bench_target.exe");
    if (FindWindowA(kHostClass, kHostTitle)) {
        std::printf("a host is already running in this environment: stop it first\n");
        return 2;
    }

    std::printf("Scroll plug-in benchmark, %d-bit (%s + %s), %s%s\n", kBits, kHostExe, kPluginDll,
                WineVersion().c_str(),
                kBits == 32 ? "; 32-bit code runs under qemu user-mode emulation here" : "");
    const std::string loadBefore = LoadAverage();
    if (options.smoke) std::printf("smoke mode: tiny counts, figures are not meaningful\n");
    if (!options.popup) std::printf("popup switched off in the profile's default records\n");

    const Seed seed = SeedProfile(productDir + "\\" + kPluginDll, options.popup);
    // A prefix that had never run the plug-in is left that way, so that its
    // next start is a first start again.
    struct Unseed
    {
        const Seed& seed;
        ~Unseed()
        {
            if (seed.keyExisted) return;
            RegDeleteKeyA(
                HKEY_CURRENT_USER,
                (std::string("Software\\Vorlanthe\\") + CProfileRegistry::kApplication).c_str());
            if (!seed.profile.empty()) DeleteFileA(seed.profile.c_str());
        }
    } unseed{seed};
    if (!seed.ok) {
        std::printf("FAILED: profile not seeded: %s\n", seed.error.c_str());
        return 1;
    }

    Target target;
    if (!target.Start(targetExe)) {
        std::printf("FAILED: target program %s did not come up\n", targetExe.c_str());
        return 1;
    }

    // ---- without the product
    std::printf("\n[1/5] target's own limit and baseline latency (no product running)\n");
    const DirectLimit directBare =
        MeasureDirect(target, bench::kLineWindow, options.smoke ? 0.2 : 1);
    const std::vector<double> hopBare = MeasureHop(target, bench::kLineWindow, options.notches);
    target.Command(bench::kDefaultWindow, bench::kForeground);
    PointAt(target, bench::kDefaultWindow);
    target.WaitQuiet(100, 2000);
    const Latency baseline =
        MeasureLatency(target, bench::kDefaultWindow, options.notches, WM_MOUSEWHEEL);
    // The same notch rates taken by the target's own wheel handling: how fast
    // this system delivers wheel input at all.
    const std::vector<SweepRow> bareRows =
        SweepRates(target, bench::kDefaultWindow, options.rates, options.sweepSeconds,
                   kOwnWheelLines, WM_MOUSEWHEEL);

    // ---- with the product
    std::printf("[2/5] starting %s\n", kHostExe);
    Host host;
    std::string notice;
    const int64_t hostT0 = Qpc();
    if (!host.Start(productDir, &notice)) {
        std::printf("FAILED: %s did not start (%s)\n", kHostExe,
                    notice.empty() ? "no main or notification window" : notice.c_str());
        return 1;
    }
    const double hostStartMs = Ms(Qpc() - hostT0);

    std::printf("[3/5] latency with the product\n");
    const bool found = WarmUp(target, bench::kDefaultWindow);
    Latency product;
    if (found) product = MeasureLatency(target, bench::kDefaultWindow, options.notches, WM_VSCROLL);
    // The same again with the hop tracer hooked in, for the breakdown only:
    // a global hook costs every message something, so its total is not the
    // product's figure.
    Latency traced;
    bool tracerOn = false;
    if (found) {
        HopTracer tracer;
        tracerOn = tracer.Start(host.ProcessId(), target.ProcessId());
        if (tracerOn) {
            // The hook reaches each of the host's threads with its next message.
            WarmUp(target, bench::kDefaultWindow);
            traced = MeasureLatency(target, bench::kDefaultWindow, options.notches, WM_VSCROLL,
                                    tracer.Log());
        }
    }

    std::printf("[4/5] idle CPU over %.0f s\n", options.idleSeconds);
    // The popup shown by the last notches hides after about 3.5 s: the quiet
    // period starts after it.
    Sleep(options.smoke ? 500 : 5000);
    const long hz = ClockTicksPerSecond();
    // Wine shows the program's path as it was started: a Windows path when
    // a Windows process started it.
    const std::string hostNeedle = productDir + "\\" + kHostExe;
    const std::vector<std::string> hostPids =
        FindProcesses({hostNeedle, productUnix + "/" + kHostExe}, 4);
    const std::vector<std::string> serverPids = FindProcesses({"wineserver"}, 1);
    Process sleeper;
    std::vector<std::string> sleeperPids;
    if (sleeper.Start(targetExe, std::string(), "sleeper")) {
        harness::WaitUntil(
            [&] {
                sleeperPids = FindProcesses({targetExe + " sleeper"}, 4);
                return sleeperPids.size() == 1;
            },
            kStartMs);
        Sleep(500);
    }
    const std::string sleeperPid = sleeperPids.size() == 1 ? sleeperPids[0] : std::string();
    CpuSample hostA, hostB, serverA, serverB, sleeperA, sleeperB;
    const std::string hostPid = hostPids.size() == 1 ? hostPids[0] : std::string();
    const std::string serverPid = serverPids.size() == 1 ? serverPids[0] : std::string();
    std::vector<ThreadCpu> threadsA, threadsB;
    if (!hostPid.empty()) threadsA = SampleThreads(hostPid);
    if (!hostPid.empty()) hostA = SampleCpu(hostPid);
    if (!serverPid.empty()) serverA = SampleCpu(serverPid);
    if (!sleeperPid.empty()) sleeperA = SampleCpu(sleeperPid);
    const int64_t idleT0 = Qpc();
    Sleep((DWORD)(options.idleSeconds * 1000));
    if (!hostPid.empty()) hostB = SampleCpu(hostPid);
    if (!hostPid.empty()) threadsB = SampleThreads(hostPid);
    if (!serverPid.empty()) serverB = SampleCpu(serverPid);
    if (!sleeperPid.empty()) sleeperB = SampleCpu(sleeperPid);
    sleeper.Kill();
    const double idleSeconds = Ms(Qpc() - idleT0) / 1000;

    // The same quiet period with a target scrolled by sent wheel messages
    // current: the hook counts no wheel message processed, so the scroller
    // must rest on its own accounting.
    std::printf("[4/5] idle CPU over %.0f s, a wheel-message target current\n",
                options.idleSeconds);
    bool wheelFound = false;
    CpuSample wheelA, wheelB;
    double wheelSeconds = 0;
    if (found && !hostPid.empty()) {
        // Two notches: the first may only make the window the target.
        wheelFound = WarmUp(target, bench::kWheelWindow, WM_MOUSEWHEEL) &&
                     WarmUp(target, bench::kWheelWindow, WM_MOUSEWHEEL);
        Sleep(options.smoke ? 500 : 5000);
        wheelA = SampleCpu(hostPid);
        const int64_t t0 = Qpc();
        Sleep((DWORD)(options.idleSeconds * 1000));
        wheelB = SampleCpu(hostPid);
        wheelSeconds = Ms(Qpc() - t0) / 1000;
    }

    std::printf("[5/5] throughput sweep\n");
    const DirectLimit directHooked =
        MeasureDirect(target, bench::kLineWindow, options.smoke ? 0.2 : 1);
    const std::vector<double> hopHooked = MeasureHop(target, bench::kLineWindow, options.notches);
    std::vector<SweepRow> positionRows, lineRows;
    bool positionFound = false, lineFound = false;
    if (found) {
        positionFound = WarmUp(target, bench::kPositionWindow);
        if (positionFound)
            positionRows = SweepRates(target, bench::kPositionWindow, options.rates,
                                      options.sweepSeconds, seed.multiplier, WM_VSCROLL);
        lineFound = WarmUp(target, bench::kLineWindow);
        if (lineFound)
            lineRows = SweepRates(target, bench::kLineWindow, options.rates, options.sweepSeconds,
                                  seed.multiplier, WM_VSCROLL);
    }

    const bool hostAlive = host.Running();
    std::string stopOutcome;
    host.Stop(&stopOutcome);
    const bool overflow = target.Overflowed();
    target.Stop();

    // ---- the table
    std::printf("\n== Results (%d-bit%s)\n", kBits,
                kBits == 32 ? ", emulated by qemu: slower than native" : "");
    std::printf("machine load average (1, 5, 15 min): %s at the start, %s at the end; %ld "
                "processors\n",
                loadBefore.c_str(), LoadAverage().c_str(), Processors());
    std::printf("host start: %.0f ms to main window, notification window and running loop%s%s\n",
                hostStartMs, notice.empty() ? "" : "; ", notice.c_str());
    std::printf(
        "\n(a) latency: SendInput wheel notch -> first scroll message processed by a window "
        "of another process\n");
    std::printf("  %-34s %7s %7s %10s %9s %8s %8s\n", "", "notches", "missed", "median ms",
                "p95 ms", "min ms", "max ms");
    PrintLatencyRow("no product: WM_MOUSEWHEEL itself", baseline, options.notches);
    if (found) {
        PrintLatencyRow("product: WM_VSCROLL (default)", product, options.notches);
        PrintPart("  of which notch -> wheel in target", product.arrival);
        PrintPart("  and wheel in target -> WM_VSCROLL", product.after);
        const double diff = Median(product.ms) - Median(baseline.ms);
        std::printf("  median difference: %+.2f ms (target: within 2 ms of the baseline) -> %s\n",
                    diff, Met(!product.ms.empty() && !baseline.ms.empty() && diff <= 2.0));
        if (product.wheelSeen)
            std::printf("  note: %d WM_MOUSEWHEEL reached the window while the product ran\n",
                        product.wheelSeen);
    } else {
        std::printf("  product: no notch ever reached the window as a scroll message\n");
    }
    PrintBreakdown(traced, tracerOn);
    std::printf("  for scale, one message posted to the target's idle window (a hop between\n"
                "  processes; the product's road takes several):\n");
    PrintPart("  no product", hopBare);
    PrintPart("  product's hooks loaded", hopHooked);

    std::printf("\n(b) idle CPU of %s, plug-in loaded, no input\n", kHostExe);
    if (hostA.ok && hostB.ok && hz > 0 && idleSeconds > 0) {
        const unsigned long long used = hostB.ticks - hostA.ticks;
        const double percent = 100.0 * ((double)used / (double)hz) / idleSeconds;
        std::printf("  %.3f %% of one core over %.1f s (%llu ticks of 1/%ld s, utime+stime of pid "
                    "%s; %ld threads) (target: under 0.5 %%) -> %s\n",
                    percent, idleSeconds, used, hz, hostPid.c_str(), hostB.threads,
                    Met(percent < 0.5));
        std::vector<ThreadCpu> busy;
        for (const ThreadCpu& b : threadsB)
            for (const ThreadCpu& a : threadsA)
                if (a.tid == b.tid && b.ticks > a.ticks)
                    busy.push_back({b.tid, b.name, b.ticks - a.ticks});
        std::sort(busy.begin(), busy.end(),
                  [](const ThreadCpu& x, const ThreadCpu& y) { return x.ticks > y.ticks; });
        std::printf("  threads that used CPU:");
        for (const ThreadCpu& t : busy)
            std::printf(" %s \"%s\" %llu;", t.tid.c_str(), t.name.c_str(), t.ticks);
        std::printf("%s\n", busy.empty() ? " none" : "");
        if (sleeperA.ok && sleeperB.ok) {
            const unsigned long long s = sleeperB.ticks - sleeperA.ticks;
            std::printf("  yardstick, a process whose one thread only sleeps 10 ms in a loop: "
                        "%.3f %% (%llu ticks)\n",
                        100.0 * ((double)s / (double)hz) / idleSeconds, s);
        }
        if (wheelFound && wheelA.ok && wheelB.ok && wheelSeconds > 0) {
            const unsigned long long w = wheelB.ticks - wheelA.ticks;
            const double wheelPercent = 100.0 * ((double)w / (double)hz) / wheelSeconds;
            std::printf("  with a wheel-message target current: %.3f %% over %.1f s (%llu ticks; "
                        "baseline: the same host idle above, %.3f %%) (target: under 0.5 %%) -> "
                        "%s\n",
                        wheelPercent, wheelSeconds, w, percent, Met(wheelPercent < 0.5));
        } else {
            std::printf("  with a wheel-message target current: not measured (the window was "
                        "never scrolled)\n");
        }
        if (serverA.ok && serverB.ok) {
            const unsigned long long s = serverB.ticks - serverA.ticks;
            std::printf("  wineserver of this prefix over the same time: %.3f %% of one core "
                        "(all its clients, %llu ticks)\n",
                        100.0 * ((double)s / (double)hz) / idleSeconds, s);
        }
    } else {
        std::printf("  not measured: host process %s (%zu found for %s), clock %ld Hz\n",
                    hostPid.empty() ? "not found in /proc" : hostPid.c_str(), hostPids.size(),
                    hostNeedle.c_str(), hz);
    }

    std::printf("\n(c) throughput\n");
    std::printf("  target's own limit, WM_VSCROLL SB_LINEDOWN sent directly one after another: "
                "%.0f msg/s without the product, %.0f msg/s with its hooks loaded\n",
                directBare.sentPerSecond, directHooked.sentPerSecond);
    std::printf("  target's own limit, a batch posted at once (its processing rate): %.0f msg/s "
                "without the product, %.0f msg/s with its hooks loaded\n",
                directBare.postedPerSecond, directHooked.postedPerSecond);
    PrintSweep("no product, the window's own WM_MOUSEWHEEL (\"scroll\" counts wheel messages)",
               bareRows, kOwnWheelLines);
    if (positionFound)
        PrintSweep("product, default (position) method, booster off", positionRows,
                   seed.multiplier);
    else
        std::printf("  default (position) method: the window was never scrolled\n");
    if (lineFound)
        PrintSweep("product, line method, booster off", lineRows, seed.multiplier);
    else
        std::printf("  line method: the window was never scrolled\n");
    if (overflow) std::printf("  note: the target's event log overflowed; counts are low\n");

    std::printf("\nhost stop: %s\n", stopOutcome.c_str());
    const bool ok = found && product.missed == 0 && positionFound && lineFound && hostAlive &&
                    stopOutcome.find("code 0") != std::string::npos;
    std::printf("%s\n", ok ? "benchmark complete" : "benchmark FAILED: see above");
    return ok ? 0 : 1;
}
