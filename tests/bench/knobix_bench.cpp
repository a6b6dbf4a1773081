// Button plug-in benchmark, run under Wine inside a private environment
// (tools/bench.sh sets it up). In one run it measures:
//   (a) gesture to keys: a middle click mapped to one key, from the
//       button's release (SendInput) to the key's arrival in the window
//       procedure of a program in front, beside the waits the rules make:
//       the engine's click wait (for a second click), its pauses between a
//       gesture's match and its action, and the key engine's pause before
//       an entry's first key;
//   (b) idle CPU of the host with both plug-ins loaded, beside a process
//       that only sleeps 10 ms in a loop and one that only runs a 10 ms
//       multimedia timer as the host does, measured over the same period.
// Every figure printed is measured in this run.
//   knobix_bench [--clicks N] [--idle seconds] [--smoke]
// Needs VO_BIN_DIR (the sink and the sleeper) and VO_PRODUCT_DIR (host, hook
// library and both plug-ins). It replaces the button plug-in's settings file
// in the Wine prefix it runs in (and puts the old one back) and seeds the
// scroll plug-in's profile, so it belongs in a prefix of its own. Exit code 0 when every part ran and every click typed
// its key; the goals are reported, not enforced.
#include "button/engine/KeyEvent.h"
#include "button/engine/VoWhkey.h"
#include "tests/bench/ButtonBenchKit.h"
#include "tests/harness/ProbeHarness.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace benchkit;

#ifdef _WIN64
const char kButtonPlugin[] = "knobix64.dll";
#else
const char kButtonPlugin[] = "knobix.dll";
#endif
const char kSinkTitle[] = "KnobixBench";
// The mapped key: VK_A.
const char kKeyLine[] = "key 65 ";
// One engine tick: what the gesture may add beyond the rules' waits.
const double kTickMs = 10.0;
// A click that typed nothing within this long is counted as missed.
const DWORD kKeyWaitMs = 10000;

const char kSettings[] = "[APP]\r\ndefault = @common\r\n"
                         "[WHEELKEY]\r\n@common\r\nMid = CLICK(3)\r\n"
                         "[KEYEVENT]\r\n@common\r\nTyped = VK_A\r\n"
                         "[ACTION]\r\n@common\r\nWHEELKEY::Mid, KEYEVENT::Typed\r\n";

struct Options
{
    int clicks = 100;
    double idleSeconds = 30;
    bool smoke = false;
};

Options ParseOptions(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--clicks" && more)
            o.clicks = std::max(1, std::atoi(argv[++i]));
        else if (a == "--idle" && more)
            o.idleSeconds = std::max(0.5, std::atof(argv[++i]));
        else if (a == "--smoke") {
            o.smoke = true;
            o.clicks = 3;
            o.idleSeconds = 2;
        }
    }
    return o;
}

// The sink program in front: every key its window takes is logged with the
// performance counter of that moment.
class Sink
{
public:
    ~Sink() { Stop(); }

    bool Start()
    {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        m_log = std::string(temp) + "knobix_bench_sink.log";
        DeleteFileA(m_log.c_str());
        const std::string arguments = "\"" + m_log + "\" " + kSinkTitle + " stamp";
        if (!m_process.Start(harness::BinPath("knobix_sink.exe"), std::string(),
                             arguments.c_str()))
            return false;
        if (!harness::WaitUntil([&] { return Log().find("ready") != std::string::npos; },
                                kStartMs))
            return false;
        harness::WaitUntil([&] { return (m_window = harness::WindowOfProcess(m_process.Id(), "KnobixSink",
                                                                 kSinkTitle)) != nullptr; },
                           kStartMs);
        return m_window != nullptr;
    }
    void Stop()
    {
        if (m_window && m_process.Running()) {
            PostMessageA(m_window, WM_CLOSE, 0, 0);
            m_process.Wait(10000);
        }
        m_process.Kill();
        m_window = nullptr;
    }
    HWND Window() const { return m_window; }
    std::string Log() const
    {
        std::string text;
        ReadWholeFile(m_log, &text);
        return text;
    }
    // The stamps of the mapped key's arrivals, in order.
    std::vector<int64_t> Arrivals() const
    {
        std::vector<int64_t> stamps;
        const std::string log = Log();
        for (size_t at = log.find(kKeyLine); at != std::string::npos;
             at = log.find(kKeyLine, at + 1)) {
            const size_t stamp = log.find("at ", at);
            const size_t end = stamp == std::string::npos ? stamp : log.find('\n', stamp);
            if (end == std::string::npos) break; // still being written
            stamps.push_back(std::strtoll(log.c_str() + stamp + 3, nullptr, 10));
        }
        return stamps;
    }
    // Brings the sink to the front with the cursor on it, as a user has it.
    bool Front() const
    {
        const POINT p = harness::Centre(m_window);
        harness::MoveCursor(p.x, p.y);
        return harness::WaitUntil(
            [&] {
                if (GetForegroundWindow() == m_window) return true;
                SetForegroundWindow(m_window);
                return false;
            },
            20000);
    }

private:
    Process m_process;
    HWND m_window = nullptr;
    std::string m_log;
};

struct Gesture
{
    std::vector<double> ms;
    int missed = 0;
};

// Clicks the middle button `clicks` times; each latency runs from the moment
// before the release is sent to the key's stamp in the sink.
Gesture MeasureClicks(const Sink& sink, int clicks)
{
    Gesture g;
    for (int i = 0; i < clicks; ++i) {
        if (GetForegroundWindow() != sink.Window()) sink.Front();
        const size_t before = sink.Arrivals().size();
        harness::MouseButton(MOUSEEVENTF_MIDDLEDOWN);
        Sleep(30);
        const int64_t released = Qpc();
        harness::MouseButton(MOUSEEVENTF_MIDDLEUP);
        std::vector<int64_t> stamps;
        const int64_t end = Qpc() + Ticks(kKeyWaitMs);
        while (Qpc() < end) {
            stamps = sink.Arrivals();
            if (stamps.size() > before) break;
            Sleep(1);
        }
        if (stamps.size() > before)
            g.ms.push_back(Ms(stamps[before] - released));
        else
            ++g.missed;
        // The next press must not make a double click of this one.
        Sleep(100);
    }
    return g;
}

double Percent(const CpuSample& a, const CpuSample& b, long hz, double seconds)
{
    return 100.0 * ((double)(b.ticks - a.ticks) / (double)hz) / seconds;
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
    if (FindWindowA(kHostClass, kHostTitle)) {
        std::printf("a host is already running in this environment: stop it first\n");
        return 2;
    }
    std::printf("Button plug-in benchmark, %d-bit (%s + %s beside the scroll plug-in), %s%s\n",
                kBits, kHostExe, kButtonPlugin, WineVersion().c_str(),
                kBits == 32 ? "; 32-bit code runs under qemu user-mode emulation here" : "");
    const std::string loadBefore = LoadAverage();
    if (options.smoke) std::printf("smoke mode: tiny counts, figures are not meaningful\n");

    // The engine's own wait, from the engine itself with this system's
    // double-click time.
    const VoWhkey rules;
    const double clickWait = rules.ClickWait();
    const double keyPause = KeyEvent::kQueuePauseMs;
    const double stepWaits = VoWhkey::kMatchWaitMs + VoWhkey::kExecuteWaitMs;
    const double rulesWait = clickWait + stepWaits + keyPause;

    if (!SeedScrollProfile(productDir + "\\" + kScrollPlugin)) {
        std::printf("FAILED: the scroll plug-in's profile could not be seeded\n");
        return 1;
    }
    SettingsSwap settings;
    if (!settings.Install(kSettings)) {
        std::printf("FAILED: the button settings could not be written\n");
        return 1;
    }
    Sink sink;
    if (!sink.Start()) {
        std::printf("FAILED: the sink program did not come up\n");
        return 1;
    }
    std::printf("[1/3] starting %s\n", kHostExe);
    Host host;
    std::string notice;
    if (!host.Start(productDir, &notice)) {
        std::printf("FAILED: %s did not start (%s)\n", kHostExe,
                    notice.empty() ? "no main or notification window" : notice.c_str());
        return 1;
    }

    std::printf("[2/3] %d middle clicks mapped to VK_A\n", options.clicks);
    // The first click shows the mapping is in force (the hooks reach the
    // sink once it is in front and has taken a message).
    sink.Front();
    const Gesture warm = MeasureClicks(sink, 1);
    Gesture gesture;
    if (warm.missed == 0) gesture = MeasureClicks(sink, options.clicks);

    std::printf("[3/3] idle CPU over %.0f s\n", options.idleSeconds);
    // A boomerang popup the clicks brought up fades out within 3.5 s: the
    // quiet period starts after it.
    Sleep(options.smoke ? 500 : 5000);
    const long hz = ClockTicksPerSecond();
    const std::vector<std::string> hostPids =
        FindProcesses({productDir + "\\" + kHostExe, productUnix + "/" + kHostExe}, 4);
    const std::string yardstickExe = harness::BinPath("vo_bench_target.exe");
    // A yardstick process in the given mode; its pid, or empty.
    auto startYardstick = [&](Process& process, const char* mode) {
        std::vector<std::string> pids;
        if (process.Start(yardstickExe, std::string(), mode))
            harness::WaitUntil(
                [&] {
                    pids = FindProcesses({yardstickExe + " " + mode}, 4);
                    return pids.size() == 1;
                },
                kStartMs);
        return pids.size() == 1 ? pids[0] : std::string();
    };
    Process sleeper, timer;
    const std::string sleeperPid = startYardstick(sleeper, "sleeper");
    const std::string timerPid = startYardstick(timer, "mmtimer");
    const std::string hostPid = hostPids.size() == 1 ? hostPids[0] : std::string();
    CpuSample hostA, hostB, sleeperA, sleeperB, timerA, timerB;
    std::vector<ThreadCpu> threadsA, threadsB;
    if (!hostPid.empty()) {
        threadsA = SampleThreads(hostPid);
        hostA = SampleCpu(hostPid);
    }
    if (!sleeperPid.empty()) sleeperA = SampleCpu(sleeperPid);
    if (!timerPid.empty()) timerA = SampleCpu(timerPid);
    const int64_t idleT0 = Qpc();
    Sleep((DWORD)(options.idleSeconds * 1000));
    if (!hostPid.empty()) {
        hostB = SampleCpu(hostPid);
        threadsB = SampleThreads(hostPid);
    }
    if (!sleeperPid.empty()) sleeperB = SampleCpu(sleeperPid);
    if (!timerPid.empty()) timerB = SampleCpu(timerPid);
    const double idleSeconds = Ms(Qpc() - idleT0) / 1000;
    sleeper.Kill();
    timer.Kill();

    const bool hostAlive = host.Running();
    std::string stopOutcome;
    host.Stop(&stopOutcome);
    sink.Stop();

    std::printf("\n== Results (%d-bit%s)\n", kBits,
                kBits == 32 ? ", emulated by qemu: slower than native" : "");
    std::printf("machine load average (1, 5, 15 min): %s at the start, %s at the end; %ld "
                "processors\n",
                loadBefore.c_str(), LoadAverage().c_str(), Processors());
    if (!notice.empty()) std::printf("host start: %s\n", notice.c_str());

    std::printf("\n(a) gesture to keys: middle-button release (SendInput) -> mapped key in the "
                "window procedure of the program in front\n");
    std::printf("  %-40s %7s %7s %10s %9s %8s %8s\n", "", "clicks", "missed", "median ms",
                "p95 ms", "min ms", "max ms");
    double added = 0;
    if (!gesture.ms.empty()) {
        std::printf("  %-40s %7d %7d %10.2f %9.2f %8.2f %8.2f\n", "middle click -> VK_A",
                    options.clicks, gesture.missed, Median(gesture.ms),
                    Percentile(gesture.ms, 95),
                    *std::min_element(gesture.ms.begin(), gesture.ms.end()),
                    *std::max_element(gesture.ms.begin(), gesture.ms.end()));
        added = Median(gesture.ms) - rulesWait;
    } else {
        std::printf("  middle click -> VK_A: no click typed its key (warm-up %s)\n",
                    warm.missed ? "missed" : "typed");
    }
    std::printf("  waits the rules make: %.0f ms = the engine's click wait %.0f ms (double-click "
                "time %u ms; a single click is certain only once the hook library's "
                "double-click limit has passed) + the engine's pauses between match and "
                "action %.0f ms + the key engine's pause before an entry's first key %.0f ms\n",
                rulesWait, clickWait, GetDoubleClickTime(), stepWaits, keyPause);
    if (!gesture.ms.empty())
        std::printf("  added beyond those waits: %+.2f ms median, %+.2f ms p95 (target: at "
                    "most one engine tick, %.0f ms, in the median) -> %s\n",
                    added, Percentile(gesture.ms, 95) - rulesWait, kTickMs,
                    Met(added <= kTickMs));

    std::printf("\n(b) idle CPU of %s with both plug-ins loaded, no input\n", kHostExe);
    bool idleMeasured = false;
    if (hostA.ok && hostB.ok && sleeperA.ok && sleeperB.ok && hz > 0 && idleSeconds > 0) {
        idleMeasured = true;
        const double host = Percent(hostA, hostB, hz, idleSeconds);
        const double yardstick = Percent(sleeperA, sleeperB, hz, idleSeconds);
        std::printf("  host: %.3f %% of one core over %.1f s (%llu ticks of 1/%ld s, pid %s, %ld "
                    "threads)\n",
                    host, idleSeconds, hostB.ticks - hostA.ticks, hz, hostPid.c_str(),
                    hostB.threads);
        std::printf("  yardstick, a process whose one thread only sleeps 10 ms in a loop, same "
                    "period: %.3f %% (%llu ticks)\n",
                    yardstick, sleeperB.ticks - sleeperA.ticks);
        std::printf("  host beside the yardstick (target: no more than it) -> %s\n",
                    Met(hostB.ticks - hostA.ticks <= sleeperB.ticks - sleeperA.ticks));
        // The host keeps a 10 ms multimedia timer for its whole run; what
        // that timer alone costs here tells the host's own share apart.
        if (timerA.ok && timerB.ok)
            std::printf("  a process with only a 10 ms multimedia timer (timeBeginPeriod + "
                        "timeSetEvent, empty callback), same period: %.3f %% (%llu ticks); "
                        "host beyond it: %+.3f %%\n",
                        Percent(timerA, timerB, hz, idleSeconds), timerB.ticks - timerA.ticks,
                        host - Percent(timerA, timerB, hz, idleSeconds));
        else
            std::printf("  the multimedia-timer process was not measured\n");
        std::printf("  threads that used CPU:");
        int busy = 0;
        for (const ThreadCpu& b : threadsB)
            for (const ThreadCpu& a : threadsA)
                if (a.tid == b.tid && b.ticks > a.ticks) {
                    std::printf(" %s \"%s\" %llu;", b.tid.c_str(), b.name.c_str(),
                                b.ticks - a.ticks);
                    ++busy;
                }
        std::printf("%s\n", busy ? "" : " none");
    } else {
        std::printf("  not measured: host process %s, sleeper %s, clock %ld Hz\n",
                    hostPid.empty() ? "not found" : hostPid.c_str(),
                    sleeperPid.empty() ? "not found" : sleeperPid.c_str(), hz);
    }

    std::printf("\nhost stop: %s\n", stopOutcome.c_str());
    const bool ok = !gesture.ms.empty() && gesture.missed == 0 && idleMeasured && hostAlive &&
                    stopOutcome.find("code 0") != std::string::npos;
    std::printf("%s\n", ok ? "benchmark complete" : "benchmark FAILED: see above");
    return ok ? 0 : 1;
}
