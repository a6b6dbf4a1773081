/*
 * Tests the popup drawn by CInfownd. The static digit helpers are checked against fixed tables. A
 * live popup, started in SetUp with a 3000 ms display time and a 500 ms fade, is then armed, fed
 * counts, recognitions and revert delays, and checked for its position, shape, opacity, hiding,
 * foreground behaviour and shutdown. Freeze stops timer repaints, paints once and copies the shown
 * page's pixels. Read then samples seven points in each of the five cells of a strip and matches
 * the lit set against kGlyphSegments to recover glyph indexes, so every drawn-digit check needs
 * Arm before a post and Freeze before Read.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string.h>
#include <array>
#include <vector>

#include "library/threads/VoThreadMessages.h"
#include "scroll/engine/CInfownd.h"
#include "scroll/engine/tests/windows/ProbeProcess.h"

namespace {

// One strip's five glyph indexes, most significant first, in the order CountDigits fills them:
// 32768 gives 3, 2, 7, 6, 8.
typedef std::array<int32_t, 5> Digits;

TEST(BoomerangDigits, CountsRecognitionsAndTheClock)
{
    struct CountCase
    {
        int32_t value;
        Digits digits;
    } counts[] = {{7, {0, 0, 0, 0, 7}}, {300, {0, 0, 3, 0, 0}}, {32768, {3, 2, 7, 6, 8}}};
    // CountDigits writes the value's five decimal digits, zero padded on the left: 7 gives 0, 0,
    // 0, 0, 7 and 300 gives 0, 0, 3, 0, 0.
    for (const CountCase& c : counts) {
        Digits d{};
        CInfownd::CountDigits(c.value, d.data());
        EXPECT_EQ(c.digits, d) << c.value;
    }

    struct RecognitionCase
    {
        uint32_t style;
        uint32_t value;
        Digits column;
        Digits row;
    } recognitions[] = {
        {0x0E, 0x3, {0, 1, 0, 0, 1}, {0, 1, 0, 0, 1}},
        {0x00, 0x1, {0, 2, 9, 0, 0}, {0, 2, 9, 0, 1}},
        {0x44, 0x6, {0, 0, 3, 1, 1}, {0, 0, 3, 1, 0}},
        {0x28, 0x0, {0, 0, 2, 0, 0}, {0, 0, 2, 0, 0}},
        {0x10, 0x2, {0, 2, 1, 0, 1}, {0, 2, 1, 0, 0}},
    };
    // Each style and value pair is drawn once for the column (third argument 1) and once for the
    // row (0); in these tables the two differ at most in their last cell.
    for (const RecognitionCase& c : recognitions) {
        Digits column{}, row{};
        CInfownd::RecognitionDigits(c.style, c.value, 1, column.data());
        CInfownd::RecognitionDigits(c.style, c.value, 0, row.data());
        EXPECT_EQ(c.column, column) << "style " << c.style << " value " << c.value;
        EXPECT_EQ(c.row, row) << "style " << c.style << " value " << c.value;
    }

    // For month 3, day 12 at 9:05, the top strip (argument 0) holds 9, glyph 10, then 0 and 5, and
    // the left strip (argument 1) holds 3, glyph 12, then 1 and 2.
    DateStamp march = {};
    march.month = 3, march.day = 12, march.hour = 9, march.minute = 5;
    Digits top{}, left{};
    CInfownd::ClockDigits(march, 0, top.data());
    CInfownd::ClockDigits(march, 1, left.data());
    EXPECT_EQ((Digits{0, 9, 10, 0, 5}), top);
    EXPECT_EQ((Digits{0, 3, 12, 1, 2}), left);
}

TEST(BoomerangDigits, ImeIconFollowsTheInputMethodMode)
{
    struct Case
    {
        int readable;
        uint32_t valid;
        uint32_t open;
        uint32_t conversion;
        int32_t icon;
    } cases[] = {
        {1, 1, 1, 0x19, 0}, {1, 1, 1, 0x0B, 1}, {1, 1, 1, 0x03, 2}, {1, 1, 1, 0x08, 3},
        {1, 1, 1, 0x00, 4}, {1, 1, 0, 0x19, 4}, {1, 0, 1, 0x19, 5}, {0, 1, 1, 0x19, 5},
    };
    // By the table, icon 5 is chosen when the state is unreadable or not valid, 4 when the input
    // method is closed or conversion is 0, and 0 to 3 follow the conversion bits otherwise.
    for (const Case& c : cases) {
        ImeStatus s = {};
        s.valid = c.valid;
        s.openStatus = c.open;
        s.conversion = c.conversion;
        EXPECT_EQ(c.icon, CInfownd::ImeIcon(c.readable, s)) << "conversion " << c.conversion;
    }
}

// Seven-segment decoding of what the popup drew: the same segment layout as
// the bitmap generator's, sampled at one pixel per segment.
const char* const kGlyphSegments[14] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                        "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg",
                                        "adg",    "g",      "dg",    ""};
// Each segment's one sampling point in a cell's unrotated frame, x from 1 to 8 and y from 1 to 14:
// a, g and d run down the middle, f and e sit on the left edge, b and c on the right.
const struct
{
    char name;
    int x, y;
} kSamples[7] = {{'a', 4, 1}, {'g', 4, 7},  {'d', 4, 14}, {'f', 1, 4},
                 {'b', 8, 4}, {'e', 1, 11}, {'c', 8, 11}};

class BoomerangTest : public ::testing::Test
{
protected:
    // The cursor is placed first because the popup opens relative to it, and AppearsBelowTheCursor
    // expects the popup's top-left at 200, 232. Start must return 1 and a window must exist before
    // any test body runs.
    void SetUp() override
    {
        SetCursorPos(200, 200);
        popup = new CInfownd(&handsFree, GetModuleHandleA(nullptr));
        popup->SetDisplayTime(3000);
        popup->SetFadeTime(500);
        ASSERT_EQ(1, popup->Start(RegisterWindowMessageA(VO_CONTROL_MESSAGE_NAME), nullptr));
        hwnd = popup->GetHwnd();
        ASSERT_NE(nullptr, hwnd);
    }
    void TearDown() override { delete popup; }

    // A post shows nothing unless both flags are set: with only SetActive, NotEnabledPostsNothing
    // sees PostCount return 0.
    void Arm()
    {
        popup->SetEnabled(1);
        popup->SetActive(1);
    }

    // Paints once on the popup's thread with no timer repaint able to follow,
    // then reads the page just shown.
    std::vector<uint32_t> Freeze()
    {
        // Disabling stops timer repaints, so the page read below is the one that this UpdateWindow
        // painted and cannot change while it is copied.
        popup->SetEnabled(0);
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
        const VoSurface& s = popup->GetSurface();
        // XOR with 1 picks the other of the two pages, the one just shown.
        HBITMAP page = s.GetPageBitmap(int(s.GetCurrentPage() ^ 1));
        std::vector<uint32_t> pixels(CInfownd::kSize * CInfownd::kSize);
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = CInfownd::kSize;
        // A negative height asks for top-down rows, so pixel (x, y) sits at y * kSize + x, which
        // is how Lit indexes it.
        bi.bmiHeader.biHeight = -CInfownd::kSize;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        HDC dc = GetDC(nullptr);
        // GetDIBits returns the number of lines copied and 0 on failure, so any result other than
        // kSize means the page was not read.
        const int lines =
            GetDIBits(dc, page, 0, CInfownd::kSize, pixels.data(), &bi, DIB_RGB_COLORS);
        ReleaseDC(nullptr, dc);
        EXPECT_EQ(CInfownd::kSize, lines);
        return pixels;
    }

    static bool Lit(const std::vector<uint32_t>& px, int x, int y)
    {
        // In a 32-bit DIB a pixel holds blue, green, red and a spare byte from the low end up, so
        // bits 16 to 23 are the red channel.
        const uint32_t p = px[size_t(y) * CInfownd::kSize + size_t(x)];
        return ((p >> 16) & 0xFF) > 200; // lit yellow against olive and the dark background
    }

    // Glyph index at each cell of one strip, -1 where no glyph matches.
    static Digits Read(const std::vector<uint32_t>& px, int column)
    {
        static const int rowX[5] = {27, 37, 47, 57, 67};
        // Cells are 10 pixels apart. A column's cell 0 is its lowest, at y 67, and its cell 4 the
        // highest, at y 27.
        static const int columnY[5] = {67, 57, 47, 37, 27};
        Digits out{};
        for (int i = 0; i < 5; ++i) {
            std::string lit;
            for (const auto& s : kSamples) {
                // Column glyphs are the row glyphs turned a quarter counter-clockwise.
                const bool on = column ? Lit(px, 4 + s.y, columnY[i] + 9 - s.x)
                                       : Lit(px, rowX[i] + s.x, 4 + s.y);
                if (on) lit += s.name;
            }
            out[i] = -1;
            for (int g = 0; g < 14; ++g) {
                std::string want = kGlyphSegments[g];
                // Equal size plus every wanted segment present amounts to set equality, since lit
                // holds each segment at most once. No two entries of kGlyphSegments share a set,
                // so at most one g matches and a blank cell reads 13.
                bool same = want.size() == lit.size();
                for (char c : want)
                    same = same && lit.find(c) != std::string::npos;
                if (same) out[i] = g;
            }
        }
        return out;
    }

    bool Visible() const { return IsWindowVisible(hwnd) != 0; }

    // The third and fourth values, 45 and 123, are what the hands-free page draws once running is
    // set in DisplayModesDrawTheirOwnDigits.
    HandsFreeDisplay handsFree = {2, 3, 45, 123, 0, 0};
    CInfownd* popup = nullptr;
    HWND hwnd = nullptr;
};

TEST_F(BoomerangTest, AppearsBelowTheCursorAsATranslucentL)
{
    Arm();
    ASSERT_TRUE(WaitFor([&] { return Visible(); }));
    RECT r = {};
    ASSERT_TRUE(WaitFor([&] {
        GetWindowRect(hwnd, &r);
        // The popup opens 32 pixels below the cursor that SetUp placed at 200, 200, level with it
        // horizontally.
        return r.left == 200 && r.top == 232;
    })) << r.left
        << "," << r.top;
    RECT client = {};
    GetClientRect(hwnd, &client);
    // The client area is 85 by 85, and the window region then cuts it to an L.
    EXPECT_EQ(85, client.right);
    EXPECT_EQ(85, client.bottom);

    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(hwnd, nullptr, &alpha, &flags));
    EXPECT_EQ(191, alpha);
    EXPECT_TRUE(flags & LWA_ALPHA);

    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, GetWindowRgn(hwnd, region));
    const struct
    {
        int x, y;
        bool inside;
    } points[] = {{13, 13, true},  {80, 13, true},  {13, 80, true},  {24, 60, true},
                  {60, 24, true},  {30, 30, false}, {60, 60, false}, {80, 80, false},
                  {27, 40, false}, {40, 27, false}};
    for (const auto& p : points)
        EXPECT_EQ(p.inside, PtInRegion(region, p.x, p.y) != 0) << p.x << "," << p.y;
    DeleteObject(region);
}

TEST_F(BoomerangTest, OpacityIsKeptBetweenATenthAndFull)
{
    const struct
    {
        int32_t percent;
        BYTE alpha;
    } cases[] = {{75, 191}, {0, 25}, {-40, 25}, {10, 25}, {100, 255}, {250, 255}};
    for (const auto& c : cases) {
        popup->SetOpacity(c.percent);
        BYTE alpha = 0;
        ASSERT_TRUE(GetLayeredWindowAttributes(hwnd, nullptr, &alpha, nullptr));
        EXPECT_EQ(c.alpha, alpha) << c.percent;
    }
}

TEST_F(BoomerangTest, HidesAboutThreeAndAHalfSecondsAfterTheLastCount)
{
    Arm();
    ASSERT_TRUE(WaitFor([&] { return Visible(); }));
    popup->PostCount(4);
    const DWORD posted = GetTickCount();
    ASSERT_TRUE(WaitFor([&] { return popup->GetDisplayMode() == CInfownd::kCount; }));
    // The 3000 to 9000 ms bounds bracket the 3500 ms of display plus fade set in SetUp; the wait
    // itself may take up to 20 s.
    ASSERT_TRUE(WaitFor([&] { return !Visible(); }, 20000));
    const DWORD elapsed = GetTickCount() - posted;
    EXPECT_GE(elapsed, 3000u);
    EXPECT_LE(elapsed, 9000u);
}

TEST_F(BoomerangTest, NotEnabledPostsNothingAndStaysHidden)
{
    popup->SetActive(1);
    // Without SetEnabled a count is refused with 0, and the mode stays kRecognition.
    EXPECT_EQ(0, popup->PostCount(9));
    // The delay is kept for later, not posted to a popup that shows nothing.
    EXPECT_EQ(1, popup->PostRevertDelay(2500));
    EXPECT_EQ(2500u, popup->GetRevertDelay());
    EXPECT_FALSE(Visible());
    EXPECT_EQ(CInfownd::kRecognition, popup->GetDisplayMode());
}

TEST_F(BoomerangTest, NeverTakesTheForegroundFromAnotherProcess)
{
    // The probe opens a window titled glidex_front_probe and makes it foreground. It runs until
    // that window gets WM_CLOSE, which the end of this test posts.
    HANDLE probe = StartProbe("front glidex_front_probe");
    ASSERT_NE(nullptr, probe);
    HWND front = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        front = FindWindowA(nullptr, "glidex_front_probe");
        return front && GetForegroundWindow() == front;
    }));
    Arm();
    popup->PostCount(12);
    ASSERT_TRUE(WaitFor([&] { return Visible() && popup->GetDisplayMode() == CInfownd::kCount; }));
    ASSERT_TRUE(WaitFor([&] { return popup->GetCount() == 12; }));
    EXPECT_EQ(front, GetForegroundWindow());
    PostMessageA(front, WM_CLOSE, 0, 0);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(probe, 15000));
    CloseHandle(probe);
}

TEST_F(BoomerangTest, ReleaseEndsThePaintingThreadFirst)
{
    Arm();
    popup->PostCount(21);
    ASSERT_TRUE(WaitFor([&] { return Visible() && popup->GetCount() == 21; }));
    HANDLE thread = nullptr;
    // A duplicate opened with SYNCHRONIZE stays waitable after the popup closes its own handle on
    // delete.
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), popup->GetThread()->GetHandle(),
                                GetCurrentProcess(), &thread, SYNCHRONIZE, FALSE, 0));
    delete popup;
    popup = nullptr;
    // Joined while repainting every 50 ms: gone before the object is.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 0));
    EXPECT_FALSE(IsWindow(hwnd));
    CloseHandle(thread);
}

TEST_F(BoomerangTest, DisplayModesDrawTheirOwnDigits)
{
    Arm();
    popup->PostCount(-7);
    ASSERT_TRUE(WaitFor([&] { return popup->GetDisplayMode() == CInfownd::kCount; }));
    std::vector<uint32_t> px = Freeze();
    EXPECT_EQ((Digits{0, 0, 0, 0, 7}), Read(px, 0));
    EXPECT_EQ((Digits{0, 0, 0, 0, 7}), Read(px, 1));
    EXPECT_EQ(5, popup->GetIconIndex()) << "no input-method state without the hook library";

    // The popup reads handsFree through the pointer given in SetUp, so setting running changes the
    // next paint without any post.
    handsFree.running = 1;
    px = Freeze();
    EXPECT_EQ((Digits{0, 0, 0, 4, 5}), Read(px, 0)) << "vertical interval on top";
    EXPECT_EQ((Digits{0, 0, 1, 2, 3}), Read(px, 1)) << "horizontal interval on the left";
    handsFree.running = 0;

    Arm();
    const uint32_t style = 0x0E;
    popup->PostRecognition(0x3, &style);
    ASSERT_TRUE(WaitFor([&] { return popup->GetDisplayMode() == CInfownd::kRecognition; }));
    px = Freeze();
    EXPECT_EQ((Digits{0, 1, 0, 0, 1}), Read(px, 0));
    EXPECT_EQ((Digits{0, 1, 0, 0, 1}), Read(px, 1));

    // A revert delay of 0 turns to the clock at the next tick after a count.
    Arm();
    popup->PostRevertDelay(0);
    ASSERT_TRUE(WaitFor([&] { return popup->GetRevertDelay() == 0; }));
    popup->PostCount(3);
    ASSERT_TRUE(WaitFor([&] { return popup->GetDisplayMode() == CInfownd::kClock; }));
    // Local time is read on both sides of the paint, so a minute that turns during Freeze still
    // matches one of the two readings.
    SYSTEMTIME before;
    GetLocalTime(&before);
    px = Freeze();
    SYSTEMTIME after;
    GetLocalTime(&after);
    const Digits top = Read(px, 0);
    const Digits left = Read(px, 1);
    // Cell 2 holds the separator glyph, 10 on top and 12 on the left, whatever the time.
    EXPECT_EQ(10, top[2]);
    EXPECT_EQ(12, left[2]);
    bool matches = false;
    for (const SYSTEMTIME& t : {before, after}) {
        DateStamp now = {};
        now.month = t.wMonth, now.day = t.wDay, now.hour = t.wHour, now.minute = t.wMinute;
        Digits wantTop{}, wantLeft{};
        CInfownd::ClockDigits(now, 0, wantTop.data());
        CInfownd::ClockDigits(now, 1, wantLeft.data());
        matches = matches || (top == wantTop && left == wantLeft);
    }
    EXPECT_TRUE(matches);
}

} // namespace
