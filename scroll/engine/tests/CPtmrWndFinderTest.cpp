/*
 * Checks CPtmrWndFinder against real window trees built in the test's own process, under one
 * shared top-level host. A fake cursor reader and a recording hook table stand in for the real
 * cursor and hook library, so each test controls where the cursor is and can compare the exact
 * sequence of info-hook calls. The tests create child windows, call FindScrollTarget, OnMouseMove,
 * OnSetCursor and related methods, and check the returned ScrollTarget's window, receivers, bars,
 * flags and area, plus the finder's hit flags. Each case destroys its windows and calls Reset, so
 * the next case starts with no current target.
 */
#include "scroll/engine/CPtmrWndFinder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string.h>
#include <vector>

#include "library/store/StoreRecords.h"
#include "library/store/VoVFile.h"
#include "scroll/engine/SettingRecords.h"

// RECT is a global type: its operators must be global for gtest to find them.
static bool operator==(const RECT& a, const RECT& b)
{
    // EqualRect returns nonzero when the rectangles match; comparing with 0 turns that into the
    // bool that EXPECT_EQ needs.
    return EqualRect(&a, &b) != 0;
}
// Lets a failed RECT comparison print both rectangles as corner pairs instead of raw bytes.
static ::std::ostream& operator<<(::std::ostream& os, const RECT& r)
{
    return os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace {

// A class that is not in the store, so by its class alone it is no target.
const char kPaneClass[] = "FinderTestPane";
// Added to the store in SetUp: it scrolls without bars and is trimmed by edge strips.
const char kListedClass[] = "FinderListedPane";
// Also listed in SetUp, but the tests expect extra flag bits (0x10020003) and no trimming by
// strips for it.
const char kDirectUiClass[] = "DirectUIHWND";

// One recorded call of the info hook; equality compares all three fields, so vector comparisons
// check both the values and the order of calls.
struct InfoCall
{
    HWND watched;
    int scrollArea;
    int passToWatched;
    bool operator==(const InfoCall& o) const
    {
        return watched == o.watched && scrollArea == o.scrollArea &&
               passToWatched == o.passToWatched;
    }
};

// The hook is a plain function pointer with no context, so its calls collect in this global; SetUp
// clears it for each test.
std::vector<InfoCall> g_infoCalls;
// SetUp sets this to (-5000, -5000), far from any window, so no test sees a hit until it places
// the cursor.
POINT g_cursor;

int __cdecl RecordInfo(HWND watched, int scrollArea, int passToWatched)
{
    // Always reports success, so a failing hook never changes the finder's path here.
    g_infoCalls.push_back({watched, scrollArea, passToWatched});
    return 1;
}

void __cdecl IgnoreWatch(int, HWND, HWND, HWND, HWND, int, int) {}

// Replaces the real cursor query; the point is in screen coordinates and the read always succeeds.
BOOL WINAPI ReadTestCursor(LPPOINT point)
{
    *point = g_cursor;
    return TRUE;
}

// The info hook comes first and the watch hook second; only the info calls are recorded.
const ScrollHookCalls kRecordingHooks = {RecordInfo, IgnoreWatch};

::std::ostream& operator<<(::std::ostream& os, const InfoCall& c)
{
    // Prints an InfoCall so mismatched call sequences are readable in failure output.
    return os << "{" << c.watched << ", " << c.scrollArea << ", " << c.passToWatched << "}";
}

// Registers the three test classes once per process; a second RegisterClassA for the same name
// would fail. The function ignores failures.
void RegisterClasses()
{
    static bool done = false;
    if (done) return;
    WNDCLASSA wc = {};
    // DefWindowProcA gives the windows no behaviour of their own: only class, style and geometry
    // matter to the finder.
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    for (const char* name : {kPaneClass, kListedClass, kDirectUiClass}) {
        wc.lpszClassName = name;
        RegisterClassA(&wc);
    }
    done = true;
}

// Real window trees below one top-level host (unmapping top-level windows is
// slow in Wine without a window manager); the cursor and the hook library are
// the test's own.
class FinderTree : public ::testing::Test
{
protected:
    // Runs once for the suite. ASSERT_NE in a void static function only returns from this
    // function, so a null host still lets the tests run and fail.
    static void SetUpTestSuite()
    {
        RegisterClasses();
        host_ = CreateWindowExA(0, kPaneClass, "", WS_OVERLAPPEDWINDOW, 30, 30, 760, 600, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(host_, nullptr);
        // SW_SHOWNA shows the host without activating it.
        ShowWindow(host_, SW_SHOWNA);
    }
    // Destroying the host also destroys any child windows still left under it.
    static void TearDownTestSuite() { DestroyWindow(host_); }

    // gtest builds a new fixture for each test, so store_ starts empty and the classes are added
    // again every time.
    void SetUp() override
    {
        g_infoCalls.clear();
        g_cursor = {-5000, -5000};
        store_.AddClass("DEFAULT", "", "DEFAULT");
        store_.AddClass(kListedClass, "", kListedClass);
        store_.AddClass(kDirectUiClass, "", kDirectUiClass);
        finder_.SetCursorReader(ReadTestCursor);
    }
    void TearDown() override
    {
        // Reset runs before the windows go, so the finder holds no current target for the next
        // test.
        finder_.Reset();
        // Only direct children of the host are recorded; their descendants go with them. IsWindow
        // skips windows a test already destroyed.
        for (HWND w : owned_)
            if (IsWindow(w)) DestroyWindow(w);
    }

    // Creates a visible child; WS_CHILD and WS_VISIBLE are always added to the style passed in.
    HWND Child(HWND parent, const char* cls, DWORD style, int x, int y, int w, int h)
    {
        HWND child = CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                     nullptr, GetModuleHandleA(nullptr), nullptr);
        EXPECT_NE(child, nullptr);
        // Moves the new child to the bottom of its siblings' z-order without moving, sizing or
        // activating it.
        SetWindowPos(child, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (parent == host_) owned_.push_back(child);
        return child;
    }

    // The client rectangle in screen coordinates.
    static RECT ScreenClient(HWND window)
    {
        // The client rectangle starts at (0,0); ClientToScreen finds the client origin and
        // OffsetRect shifts the rectangle there.
        RECT r;
        GetClientRect(window, &r);
        POINT o = {0, 0};
        ClientToScreen(window, &o);
        OffsetRect(&r, o.x, o.y);
        return r;
    }
    static RECT Area(const ScrollTarget* t)
    {
        // The record stores left, top, width and height; the sum gives right and bottom so the
        // area compares as a RECT.
        return {t->areaLeft, t->areaTop, t->areaLeft + t->areaWidth, t->areaTop + t->areaHeight};
    }
    static void PlaceCursorAt(HWND window, int x, int y)
    {
        // Callers give client coordinates; the reader must return screen coordinates, so the point
        // is converted.
        g_cursor = {x, y};
        ClientToScreen(window, &g_cursor);
    }

    static HWND host_;
    std::vector<HWND> owned_;
    VoVFile store_{0x01091002, 0};
    // Declared after store_, so the store is constructed before the finder that keeps its address.
    CPtmrWndFinder finder_{&store_, &kRecordingHooks};
};

HWND FinderTree::host_ = nullptr;

// Expected flags per case: 0x1 for a vertical bar, 0x2 for a horizontal bar, 0x3 for both. A
// hidden or disabled window, or one without bars, gives no target.
TEST_F(FinderTree, StandardBarsMakeTheWindowItsOwnTarget)
{
    struct Case
    {
        DWORD style;
        bool hide, disable;
        UINT_PTR flags; // 0: no target
    } cases[] = {
        {WS_VSCROLL, false, false, 0x1},
        {WS_HSCROLL, false, false, 0x2},
        {WS_VSCROLL | WS_HSCROLL, false, false, 0x3},
        {WS_VSCROLL, true, false, 0},
        {WS_VSCROLL, false, true, 0},
        {0, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "style " << std::hex << c.style << " hidden " << c.hide
                                          << " disabled " << c.disable);
        HWND view = Child(host_, kPaneClass, c.style, 10, 10, 400, 300);
        if (c.hide) ShowWindow(view, SW_HIDE);
        if (c.disable) EnableWindow(view, FALSE);
        PlaceCursorAt(view, 50, 50);
        ScrollTarget* t = finder_.FindScrollTarget(view, 0);
        // With no target, the finder keeps no current window and reports no hit flags.
        if (!c.flags) {
            EXPECT_EQ(t, nullptr);
            EXPECT_EQ(finder_.GetCurrentTargetWindow(), nullptr);
            EXPECT_EQ(finder_.GetHitFlags(), 0);
        } else {
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->window, view);
            EXPECT_EQ(t->verticalReceiver, view);
            EXPECT_EQ(t->horizontalReceiver, view);
            EXPECT_EQ(t->verticalBar, nullptr);
            EXPECT_EQ(t->horizontalBar, nullptr);
            EXPECT_EQ(t->flags, c.flags | TARGET_IN_CLIENT);
            // Without strips or bar controls, the area is the whole client rectangle in screen
            // coordinates.
            EXPECT_EQ(Area(t), ScreenClient(view));
            EXPECT_EQ(finder_.GetHitFlags(), CPtmrWndFinder::kHitInArea);
        }
        DestroyWindow(view);
        finder_.Reset();
    }
}

TEST_F(FinderTree, ScrollBarControlsScrollTheirParent)
{
    // A control inside the view scrolls the view; a control beside it, in the
    // frame, sends its messages to the frame.
    for (bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "control inside the view" : "control beside the view");
        // The frame is a child window with WS_OVERLAPPEDWINDOW style; the view sits 20 px down
        // inside it.
        HWND frame = Child(host_, kPaneClass, WS_OVERLAPPEDWINDOW, 0, 0, 660, 500);
        HWND view = Child(frame, kPaneClass, 0, 0, 20, 300, 200);
        // Inside: a 16 px bar at x 284 of the 300 px view, against its right edge. Beside: the
        // same bar in the frame, just right of the view.
        HWND bar = inside ? Child(view, "SCROLLBAR", SBS_VERT, 284, 0, 16, 200)
                          : Child(frame, "SCROLLBAR", SBS_VERT, 300, 20, 16, 200);
        PlaceCursorAt(view, 100, 100);
        ScrollTarget* t = finder_.FindScrollTarget(view, 0);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->window, view);
        EXPECT_EQ(t->verticalBar, bar);
        EXPECT_EQ(t->verticalReceiver, inside ? view : frame);
        EXPECT_EQ(t->horizontalBar, nullptr);
        // With a SCROLLBAR control, the expected flags are 0x5, where a standard vertical bar gave
        // 0x1.
        EXPECT_EQ(t->flags, UINT_PTR(0x5) | TARGET_IN_CLIENT);
        // A bar inside the view is a strip along its right edge, not content.
        RECT area = ScreenClient(view);
        if (inside) area.right -= 16;
        EXPECT_EQ(Area(t), area);
        DestroyWindow(frame);
        finder_.Reset();
    }
}

TEST_F(FinderTree, ListedClassesScrollWithoutBars)
{
    struct Case
    {
        const char* cls;
        DWORD style;
        UINT_PTR flags; // 0: no target
        // Whether the 30 px tool bar across the top removes its height from the area.
        bool trimmed;
    } cases[] = {
        {kListedClass, 0, 0x10000003, true},
        {kDirectUiClass, 0, 0x10020003, false},
        {kPaneClass, 0, 0, false},
        // Standard bars win over the class list.
        {kListedClass, WS_VSCROLL, 0x1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        HWND view = Child(host_, c.cls, c.style, 10, 10, 400, 300);
        Child(view, kPaneClass, 0, 0, 0, 400, 30); // a tool bar across the top
        PlaceCursorAt(view, 100, 100);
        ScrollTarget* t = finder_.FindScrollTarget(view, 0);
        if (!c.flags) {
            EXPECT_EQ(t, nullptr);
        } else {
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->window, view);
            EXPECT_EQ(t->verticalReceiver, view);
            EXPECT_EQ(t->horizontalReceiver, view);
            EXPECT_EQ(t->flags, c.flags | TARGET_IN_CLIENT);
            RECT area = ScreenClient(view);
            // For example, the listed class's area runs from client top + 30 down to the bottom.
            if (c.trimmed) area.top += 30;
            EXPECT_EQ(Area(t), area);
        }
        DestroyWindow(view);
        finder_.Reset();
    }
}

TEST_F(FinderTree, ExcludedClassIsNoTarget)
{
    int32_t id = 0;
    // FindByName returns the store's own entry, so setting the disabled flag changes the store the
    // finder reads.
    AppClassEntry* e = store_.FindByName(kListedClass, store_.GetList(LIST_CLASS), &id);
    ASSERT_NE(e, nullptr);
    e->flags |= ENTRY_FLAG_DISABLED;
    HWND view = Child(host_, kListedClass, WS_VSCROLL, 10, 10, 400, 300);
    PlaceCursorAt(view, 100, 100);
    EXPECT_EQ(finder_.FindScrollTarget(view, 0), nullptr);
    EXPECT_EQ(finder_.GetCurrentTargetWindow(), nullptr);
}

TEST_F(FinderTree, EdgeStripsTrimTheScrollArea)
{
    // The view's client is 400 x 300; strips in client coordinates and the
    // expected area's edges relative to the client.
    struct Case
    {
        const char* name;
        // Holds x, y, width and height, not right and bottom; Child takes them in that order.
        RECT strip; // x, y, width, height
        RECT area;  // left, top, right, bottom
    } cases[] = {
        {"30 px tool bar at the top", {0, 0, 400, 30}, {0, 30, 400, 300}},
        {"40 px pane at the top", {0, 0, 400, 40}, {0, 0, 400, 300}},
        {"status bar at the bottom", {0, 280, 400, 20}, {0, 0, 400, 280}},
        {"strip across the middle", {0, 140, 400, 30}, {0, 0, 400, 300}},
        {"ruler on the left", {0, 0, 25, 300}, {25, 0, 400, 300}},
        {"bar on the right", {380, 0, 20, 300}, {0, 0, 380, 300}},
        {"narrow strip", {0, 0, 150, 20}, {0, 0, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // WS_BORDER with a 402 x 302 window leaves a 400 x 300 client, as the two ASSERTs check
        // before the case relies on it.
        HWND view = Child(host_, kPaneClass, WS_BORDER, 10, 10, 402, 302);
        HWND bar =
            Child(view, kPaneClass, 0, c.strip.left, c.strip.top, c.strip.right, c.strip.bottom);
        ShowWindow(bar, SW_HIDE); // hidden descendants trim too
        RECT client = ScreenClient(view);
        ASSERT_EQ(client.right - client.left, 400);
        ASSERT_EQ(client.bottom - client.top, 300);
        // Only the window is set; SetScrollArea fills the area, sets TARGET_IN_CLIENT and stores
        // the cursor.
        ScrollTarget record = {};
        record.window = view;
        // The client's centre, (200, 150), is clear of every strip in the table, even the middle
        // one.
        POINT cursor = {client.left + 200, client.top + 150};
        CPtmrWndFinder::SetScrollArea(cursor, &record);
        RECT expected = c.area;
        // The table is relative to the client; the offset moves it to screen coordinates.
        OffsetRect(&expected, client.left, client.top);
        EXPECT_EQ(Area(&record), expected);
        EXPECT_EQ(record.flags, TARGET_IN_CLIENT);
        EXPECT_EQ(record.cursorX, cursor.x);
        DestroyWindow(view);
    }
}

TEST_F(FinderTree, CursorOutsideTheAreaKeepsTheTargetUntilAMoveBringsItIn)
{
    HWND view = Child(host_, kPaneClass, WS_VSCROLL, 10, 10, 400, 300);
    Child(view, kPaneClass, 0, 0, 0, 400, 30);
    // y = 10 lies on the 30 px tool bar, outside the trimmed area, so the find returns null yet
    // keeps the view as current.
    PlaceCursorAt(view, 100, 10); // on the tool bar
    EXPECT_EQ(finder_.FindScrollTarget(view, ScrollStyle::WHEEL_MESSAGE | 0xC), nullptr);
    EXPECT_EQ(finder_.GetCurrentTargetWindow(), view);
    EXPECT_EQ(finder_.GetHitFlags(), 0);
    EXPECT_EQ(g_infoCalls, (std::vector<InfoCall>{{view, 0, 0}}));
    ScrollTarget* kept = finder_.CurrentRecord();
    ASSERT_NE(kept, nullptr);

    // Mouse moves arrive in client coordinates.
    g_infoCalls.clear();
    // Each move reports to the info hook. Moving to y = 20 stays on the bar and returns 0; y = 120
    // enters the area and returns 1. The later move inside returns 0 but still reports (view, -1,
    // 1).
    EXPECT_EQ(finder_.OnMouseMove(100, 20), 0);
    EXPECT_EQ(finder_.OnMouseMove(100, 120), 1);
    EXPECT_EQ(finder_.GetHitFlags(), CPtmrWndFinder::kHitInArea);
    EXPECT_EQ(finder_.OnMouseMove(110, 130), 0);
    EXPECT_EQ(g_infoCalls, (std::vector<InfoCall>{{view, 0, 0}, {view, -1, 1}, {view, -1, 1}}));

    // The next find for the same window reuses the record.
    PlaceCursorAt(view, 200, 200);
    // Same window, so the same record comes back; with style 0 the third field of the info call is
    // 0.
    EXPECT_EQ(finder_.FindScrollTarget(view, 0), kept);
    EXPECT_EQ(g_infoCalls.back(), (InfoCall{view, -1, 0}));
    // y = 5 leaves the area again: the move returns 1 and the hit flags drop to 0.
    EXPECT_EQ(finder_.OnMouseMove(100, 5), 1);
    EXPECT_EQ(finder_.GetHitFlags(), 0);
    EXPECT_EQ(g_infoCalls.back(), (InfoCall{view, 0, 0}));

    // Left of the client area while the target has the capture: the point
    // stays where the cursor is, not 65,531 pixels to its right.
    EXPECT_EQ(finder_.OnMouseMove(-5, 120), 0);
    ScrollTarget copy;
    // Returns 1 while a current target exists and fills the copy from it.
    ASSERT_EQ(finder_.CopyCurrentTarget(&copy), 1);
    EXPECT_EQ(copy.cursorX, ScreenClient(view).left - 5);
    EXPECT_EQ(copy.cursorY, ScreenClient(view).top + 120);
}

TEST_F(FinderTree, PostedWheelFlagNeedsWheelMessagesPostedOnEitherAxis)
{
    HWND view = Child(host_, kPaneClass, WS_VSCROLL, 10, 10, 400, 300);
    PlaceCursorAt(view, 100, 100);
    struct Case
    {
        uint32_t style;
        int posted;
    } cases[] = {{0x44, 1}, {0x48, 1}, {0x4C, 1}, {0x0C, 0}, {0x40, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "style " << std::hex << c.style);
        g_infoCalls.clear();
        // The finds repeat on the same view without a Reset in between.
        ASSERT_NE(finder_.FindScrollTarget(view, c.style), nullptr);
        ASSERT_FALSE(g_infoCalls.empty());
        EXPECT_EQ(g_infoCalls.back(), (InfoCall{view, -1, c.posted}));
    }
}

TEST_F(FinderTree, ForgetAndMovedTargetClearTheCurrentTarget)
{
    HWND view = Child(host_, kPaneClass, WS_VSCROLL, 10, 10, 400, 300);
    HWND other = Child(host_, kPaneClass, WS_VSCROLL, 420, 10, 200, 200);
    PlaceCursorAt(view, 100, 100);

    ASSERT_NE(finder_.FindScrollTarget(view, 0), nullptr);
    // A move of some other window returns null and leaves the current target in place; a move of
    // the current window returns it and clears it.
    EXPECT_EQ(finder_.OnTargetMoved(other), nullptr);
    EXPECT_EQ(finder_.GetCurrentTargetWindow(), view);
    EXPECT_EQ(finder_.OnTargetMoved(view), view);
    EXPECT_EQ(finder_.GetCurrentTargetWindow(), nullptr);
    EXPECT_EQ(finder_.CurrentRecord(), nullptr);
    EXPECT_EQ(g_infoCalls.back(), (InfoCall{nullptr, 0, 0}));

    ASSERT_NE(finder_.FindScrollTarget(view, 0), nullptr);
    // Forget returns 1 and clears the current target whatever window it is given, even nullptr.
    EXPECT_EQ(finder_.Forget(other), 1); // forgets whatever is current
    EXPECT_EQ(finder_.GetCurrentTargetWindow(), nullptr);
    EXPECT_EQ(finder_.CurrentRecord(), nullptr);
    EXPECT_EQ(finder_.GetHitFlags(), 0);
    EXPECT_EQ(g_infoCalls.back(), (InfoCall{nullptr, 0, 0}));
    EXPECT_EQ(finder_.Forget(nullptr), 1);
}

TEST_F(FinderTree, VanishedTargetIsDroppedInsteadOfUsed)
{
    HWND view = Child(host_, kPaneClass, WS_VSCROLL, 10, 10, 400, 300);
    PlaceCursorAt(view, 100, 100);
    ASSERT_NE(finder_.FindScrollTarget(view, 0), nullptr);
    DestroyWindow(view);
    g_infoCalls.clear();
    // After the window is destroyed, the next move returns 1, drops the target and reports
    // (nullptr, 0, 0) to the info hook.
    EXPECT_EQ(finder_.OnMouseMove(100, 100), 1);
    EXPECT_EQ(finder_.GetHitFlags(), 0);
    EXPECT_EQ(finder_.GetCurrentTargetWindow(), nullptr);
    EXPECT_EQ(g_infoCalls.back(), (InfoCall{nullptr, 0, 0}));
    EXPECT_EQ(finder_.FindScrollTarget(view, 0), nullptr);
    // A destroyed window gives 0 here, as it does from FindScrollTarget.
    EXPECT_EQ(finder_.OnSetCursor(view, HTCLIENT), 0);
}

TEST_F(FinderTree, CopyOfTheTargetOutlivesTheRecord)
{
    HWND view = Child(host_, kPaneClass, WS_VSCROLL | WS_HSCROLL, 10, 10, 400, 300);
    PlaceCursorAt(view, 100, 100);
    ScrollTarget* t = finder_.FindScrollTarget(view, 0);
    ASSERT_NE(t, nullptr);
    ScrollTarget copy;
    ASSERT_EQ(finder_.CopyCurrentTarget(&copy), 1);
    // The copy is byte-for-byte the finder's record, so comparing it after Reset shows it is
    // independent of that record.
    EXPECT_EQ(memcmp(&copy, t, sizeof copy), 0);
    finder_.Reset();
    EXPECT_EQ(copy.window, view);
    // With no current target the call returns 0 and still clears the copy: the window is null and
    // the flags are 0.
    EXPECT_EQ(finder_.CopyCurrentTarget(&copy), 0);
    EXPECT_EQ(copy.window, nullptr);
    EXPECT_EQ(copy.flags, 0u);
}

TEST_F(FinderTree, SetCursorStartsFindsOnceAClientHitWasSeen)
{
    HWND a = Child(host_, kPaneClass, 0, 10, 10, 200, 200);
    HWND b = Child(host_, kPaneClass, 0, 300, 10, 200, 200);
    PlaceCursorAt(a, 50, 50);
    // A border hit before any client hit gives 0, and a client hit in b gives 0 because the cursor
    // lies in a.
    EXPECT_EQ(finder_.OnSetCursor(a, HTBORDER), 0);
    EXPECT_EQ(finder_.OnSetCursor(b, HTCLIENT), 0); // the cursor is not in b
    EXPECT_EQ(finder_.OnSetCursor(a, HTCLIENT), 1);
    // After the client hit in a, any hit code returns 1, even a caption hit on the host, which
    // contains a; b does not contain the cursor, so it gives 0.
    EXPECT_EQ(finder_.OnSetCursor(a, HTVSCROLL), 1);
    EXPECT_EQ(finder_.OnSetCursor(host_, HTCAPTION), 1);
    EXPECT_EQ(finder_.OnSetCursor(b, HTCAPTION), 0);
}

} // namespace
