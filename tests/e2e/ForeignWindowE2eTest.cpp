// The wheel over a window that this host's hook library never sees: a window
// of a process of the other bitness (Wine's own notepad). The wheel goes on to
// the focus window as without the product, the target recognised before does
// not move, and back over the target the next notch scrolls it at once.
#include "tests/e2e/E2eFixture.h"

#include <string>

using namespace e2e;

namespace {

const int kDown = -WHEEL_DELTA;
const int kLinesPerNotch = 3;

// Wine's notepad of the other bitness: the hooks of this bitness are never
// loaded into it, so nothing it receives reaches the shared block.
class OtherBitnessNotepad
{
public:
    bool Start()
    {
        // A 32-bit process reaches the 64-bit system folder as "sysnative".
        std::string line = sizeof(void*) == 8 ? "C:\\windows\\syswow64\\notepad.exe"
                                              : "C:\\windows\\sysnative\\notepad.exe";
        if (!m_program.Start(line, SW_SHOWNOACTIVATE)) return false;
        m_window = m_program.WaitForWindow(
            [](HWND window) {
                char cls[32] = {};
                return GetClassNameA(window, cls, sizeof cls) && lstrcmpiA(cls, "Notepad") == 0;
            },
            90000);
        return m_window != nullptr;
    }

    bool OtherBitness() const
    {
        BOOL own = FALSE, other = FALSE;
        return IsWow64Process(GetCurrentProcess(), &own) &&
               IsWow64Process(m_program.Process(), &other) && own != other;
    }

    HWND Window() const { return m_window; }

private:
    OutsideProgram m_program;
    HWND m_window = nullptr;
};

class ForeignWindowE2e : public E2eFixture
{};

} // namespace

TEST_F(ForeignWindowE2e, WheelOverAnUnhookedWindowGoesToTheFocusWindowAndScrollsNothing)
{
    EditDefaultEntry([](EntrySettings& s) {
        Booster(s).notchInterval = 0;
        Booster(s).verticalMin = (uint16_t)kLinesPerNotch;
        Booster(s).verticalMax = 8;
    });
    ASSERT_TRUE(StartProbes());
    ASSERT_TRUE(StartHost());
    OtherBitnessNotepad foreign;
    ASSERT_TRUE(foreign.Start());
    ASSERT_TRUE(foreign.OtherBitness());
    // Over the line-sent probe window, which this test leaves alone: the
    // foreign window is on top and takes the cursor.
    ASSERT_TRUE(SetWindowPos(foreign.Window(), HWND_TOPMOST, 20, 500, 300, 200, SWP_NOACTIVATE));
    ASSERT_TRUE(Focus().Focus(kFocus));

    // The target is recognised and scrolls: the first notch is the probe.
    HWND target = Targets().Window(kScrolled);
    ASSERT_TRUE(PointAt(target));
    PostWheelToFocus(kDown);
    ASSERT_TRUE(WaitUntil([&] { return Targets().Position(kScrolled) == kStart + 1; }));
    const int before = Targets().Position(kScrolled);

    // Over the foreign window: nothing refreshes the hook block's scroll area.
    const POINT over = CentreOf(foreign.Window());
    MoveCursor(over.x, over.y);
    ASSERT_TRUE(WaitUntil([&] {
        POINT c;
        return GetCursorPos(&c) && c.x == over.x && c.y == over.y;
    }));
    ASSERT_NE(Targets().ProcessId(), 0u);
    const uint32_t focusMark = Focus().Mark();
    const uint32_t targetMark = Targets().Mark();
    const int notches = 3;
    for (int i = 0; i < notches; ++i)
        PostWheelToFocus(kDown);
    EXPECT_TRUE(WaitUntil([&] {
        return Focus().Events(focusMark, kFocus, WM_MOUSEWHEEL).size() >= (size_t)notches;
    }));
    EXPECT_EQ((size_t)notches, Focus().Events(focusMark, kFocus, WM_MOUSEWHEEL).size());
    EXPECT_TRUE(Focus().Events(focusMark, kFocus, Focus().Carrier()).empty());

    // Every notch went on to the focus window, so none was reported: the
    // earlier target got no scroll message for them. Back over the target
    // (found anew on the way, so its first notch may be the one-unit probe),
    // the next notch moves it at once, and only that notch.
    ASSERT_TRUE(PointAt(target));
    PostWheelToFocus(kDown);
    EXPECT_TRUE(WaitUntil([&] { return Targets().Position(kScrolled) > before; }));
    EXPECT_TRUE(
        WaitUntil([&] { return Targets().Events(targetMark, kScrolled, WM_VSCROLL).size() >= 2; }));
    EXPECT_EQ(2u, Targets().Events(targetMark, kScrolled, WM_VSCROLL).size())
        << "one notch: SB_THUMBPOSITION and SB_ENDSCROLL";
    const int after = Targets().Position(kScrolled);
    EXPECT_TRUE(after == before + 1 || after == before + kLinesPerNotch) << "position " << after;
    EXPECT_TRUE(StopHost());
}
