/*
 * Checks CSearchThink's window-tree search against real windows: a fixture builds frames, panes
 * and scroll-bar controls under one shared top-level host, runs Search on a view, and compares the
 * count it returns and the controls kept in its bar list, with their kinds. The tree is cleared
 * between cases, and each new child goes to the bottom of the z-order so enumeration follows
 * creation order. Two more suites call the static FitsBar geometry rule and CompareSignatures
 * directly with tables of cases; the latter uses dotted strings parsed into tree signatures.
 */
#include "scroll/engine/CSearchThink.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

const char kPaneClass[] = "SearchThinkTestPane";
// Registered as a plain window class, yet OnlyRealScrollBarControlsAreCollected expects a window
// of this class with SBS_VERT to be collected like a SCROLLBAR control.
const char kNuiBarClass[] = "NUIScrollBar";

void RegisterClasses()
{
    // Static flag so the classes are registered once per process, however many suites call this.
    static bool done = false;
    if (done) return;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kPaneClass;
    RegisterClassA(&wc);
    // The same WNDCLASSA is reused with only the name changed, so both classes share
    // DefWindowProcA and the arrow cursor.
    wc.lpszClassName = kNuiBarClass;
    RegisterClassA(&wc);
    done = true;
}

// Builds real window trees. Unmapping a top-level window costs Wine about two
// seconds without a window manager, so one top-level host serves every case
// and each case builds its tree below it.
class WindowTree : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterClasses();
        // Created once per suite and destroyed in TearDownTestSuite; cases build below it instead
        // of making their own top-level windows.
        host_ = TopLevel(WS_OVERLAPPEDWINDOW);
    }
    static void TearDownTestSuite() { DestroyWindow(host_); }
    void TearDown() override { Clear(); }

    // Removes the previous case's tree from the host.
    void Clear()
    {
        // Only direct children of the host are tracked; destroying one also destroys its
        // descendants. IsWindow skips those a case already destroyed, as
        // TopLevelWindowIsNeverAControlTarget does with its bar.
        for (HWND w : owned_)
            if (IsWindow(w)) DestroyWindow(w);
        owned_.clear();
    }

    static HWND TopLevel(DWORD style)
    {
        HWND top = CreateWindowExA(0, kPaneClass, "", style, 20, 20, 700, 560, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
        EXPECT_NE(top, nullptr);
        // SW_SHOWNA shows the window without activating it.
        ShowWindow(top, SW_SHOWNA);
        return top;
    }

    // A captioned child window is a frame of its own, as an MDI child is.
    HWND Frame() { return Child(host_, kPaneClass, WS_OVERLAPPEDWINDOW, 0, 0, 660, 500); }

    // Children are put at the bottom of their siblings as they are made, so
    // the enumeration meets them in the order the test makes them.
    HWND Child(HWND parent, const char* cls, DWORD style, int x, int y, int w, int h)
    {
        HWND child = CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                     nullptr, GetModuleHandleA(nullptr), nullptr);
        EXPECT_NE(child, nullptr);
        // HWND_BOTTOM after each creation keeps sibling z-order equal to creation order, which
        // several cases depend on, such as the toolbar placed ahead of the view.
        SetWindowPos(child, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (parent == host_) owned_.push_back(child);
        return child;
    }
    HWND Pane(HWND parent, int x, int y, int w, int h)
    {
        return Child(parent, kPaneClass, 0, x, y, w, h);
    }
    HWND Bar(HWND parent, DWORD style, int x, int y, int w, int h)
    {
        return Child(parent, "SCROLLBAR", style, x, y, w, h);
    }

    // The kept controls with their kinds, in list order.
    static std::vector<std::pair<HWND, UINT_PTR>> KeptBars(CSearchThink& search)
    {
        // Walks the bar list that the last Search filled. In the cases below, kind 5 goes with
        // vertical controls and 6 with horizontal ones.
        std::vector<std::pair<HWND, UINT_PTR>> kept;
        VoLinkList* bars = search.GetBarList();
        for (LinkNode* node = bars->GetFirst(); node; node = bars->GetNext(node)) {
            const BarElement* e = static_cast<const BarElement*>(bars->GetData(node));
            kept.emplace_back(e->control, e->kind);
        }
        return kept;
    }

    static HWND host_;
    std::vector<HWND> owned_;
};

HWND WindowTree::host_ = nullptr;

using BarKinds = std::vector<std::pair<HWND, UINT_PTR>>;

TEST_F(WindowTree, SiblingControlFlushAgainstViewEdgeScrollsTheView)
{
    // The control is the frame's child beside the view: it is found only by
    // the second pass over the frame, and the frame receives its messages.
    struct Case
    {
        bool vertical;
        bool topLevelFrame;
    } cases[] = {{true, false}, {false, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.vertical ? "vertical" : "horizontal")
                                          << (c.topLevelFrame ? " top-level frame" : ""));
        Clear();
        // With a top-level frame, the host itself is the frame, so the toolbar, view and bar are
        // tracked as the host's children.
        HWND frame = c.topLevelFrame ? host_ : Frame();
        Pane(frame, 0, 0, 480, 20); // a toolbar ahead of the view in the tree
        HWND view = Pane(frame, 0, 20, 300, 200);
        // Flush against the view: the vertical bar starts at x 300, the view's right edge, and
        // spans its 200 px height; the horizontal one starts at y 220, the view's bottom (20 +
        // 200).
        HWND bar = c.vertical ? Bar(frame, SBS_VERT, 300, 20, 16, 200)
                              : Bar(frame, SBS_HORZ, 0, 220, 300, 16);

        CSearchThink search;
        EXPECT_EQ(search.Search(view), 1);
        EXPECT_EQ(KeptBars(search), (BarKinds{{bar, c.vertical ? UINT_PTR(5) : UINT_PTR(6)}}));
    }
}

TEST_F(WindowTree, ControlInsideViewMustLieWithin31PixelsOfItsEdge)
{
    struct Case
    {
        bool vertical;
        int gap; // between the control's far edge and the view's edge
        bool found;
    } cases[] = {
        {true, 0, true},  {true, 31, true},  {true, 32, false},  {true, 60, false},
        {false, 0, true}, {false, 31, true}, {false, 32, false}, {false, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.vertical ? "vertical" : "horizontal") << " gap " << c.gap);
        Clear();
        HWND frame = Frame();
        HWND view = Pane(frame, 10, 10, 300, 240);
        // Places the control's far edge gap px short of the view's edge, e.g. gap 31 gives x 253
        // and a right edge of 269, 31 px from 300; the horizontal bar likewise uses the view's
        // height of 240.
        HWND bar = c.vertical ? Bar(view, SBS_VERT, 300 - 16 - c.gap, 0, 16, 200)
                              : Bar(view, SBS_HORZ, 0, 240 - 16 - c.gap, 260, 16);

        CSearchThink search;
        EXPECT_EQ(search.Search(view), c.found ? 1 : 0);
        if (c.found) {
            EXPECT_EQ(KeptBars(search), (BarKinds{{bar, c.vertical ? UINT_PTR(5) : UINT_PTR(6)}}));
        }
    }
}

TEST_F(WindowTree, ControlAsWideAsHalfTheViewNeverFitsIt)
{
    struct Case
    {
        int width;
        bool found;
    } cases[] = {{149, true}, {150, false}, {200, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Clear();
        HWND frame = Frame();
        HWND view = Pane(frame, 0, 0, 300, 200);
        // Kept flush against the right edge so only the width decides: 149 of a 300 px view
        // passes, 150 (exactly half) does not.
        Bar(view, SBS_VERT, 300 - c.width, 0, c.width, 200);

        CSearchThink search;
        EXPECT_EQ(search.Search(view), c.found ? 1 : 0);
    }
}

TEST_F(WindowTree, OnlyRealScrollBarControlsAreCollected)
{
    // A 16 x 16 window in the view's bottom right corner fits either axis, so
    // only its class and style decide.
    struct Case
    {
        const char* cls;
        DWORD style;
        bool found;
    } cases[] = {
        {"SCROLLBAR", SBS_VERT, true},
        {"SCROLLBAR", SBS_HORZ, true},
        {kNuiBarClass, SBS_VERT, true},
        {"SCROLLBAR", SBS_SIZEGRIP, false},
        {"SCROLLBAR", SBS_SIZEGRIP | SBS_VERT, false},
        {"SCROLLBAR", SBS_SIZEBOX, false},
        {"SCROLLBAR", SBS_SIZEBOX | SBS_VERT, false},
        {"STATIC", SBS_VERT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cls << " style " << c.style);
        Clear();
        HWND frame = Frame();
        HWND view = Pane(frame, 0, 0, 300, 200);
        // x 284 and y 184 put the 16 x 16 window's far corner exactly on the view's 300 x 200
        // bottom right.
        Child(view, c.cls, c.style, 284, 184, 16, 16);

        CSearchThink search;
        EXPECT_EQ(search.Search(view), c.found ? 1 : 0);
    }
}

TEST_F(WindowTree, TopLevelWindowIsNeverAControlTarget)
{
    // Its own frame: the receiver search runs below it and never meets it.
    HWND popup = TopLevel(WS_POPUP);
    for (HWND top : {host_, popup}) {
        SCOPED_TRACE(top == popup ? "popup" : "overlapped");
        RECT client;
        GetClientRect(top, &client);
        // The bar fills the client area's right edge, so its position alone would qualify it.
        HWND bar = Bar(top, SBS_VERT, client.right - 16, 0, 16, client.bottom);

        CSearchThink search;
        EXPECT_EQ(search.Search(top), 0);
        // Destroyed by hand because the popup is not tracked; for the host, Clear's IsWindow check
        // skips the bar afterwards.
        DestroyWindow(bar);
    }
    DestroyWindow(popup);
}

TEST_F(WindowTree, DirectChildNearTheRightEdgeWinsOverNestedAndDistantControls)
{
    // Both creation orders are run so that the expected winner does not depend on which control
    // the enumeration meets first.
    for (bool nestedFirst : {true, false}) {
        SCOPED_TRACE(nestedFirst ? "nested made first" : "direct made first");
        Clear();
        HWND frame = Frame();
        Pane(frame, 0, 0, 480, 20); // puts the view at a level 0 place other than the first
        HWND view = Pane(frame, 0, 20, 300, 200);
        HWND nearBar = nullptr;
        if (!nestedFirst) nearBar = Bar(view, SBS_VERT, 284, 0, 16, 200);
        HWND panel = Pane(view, 100, 0, 200, 200);
        // The panel spans view x 100 to 300, so this nested bar also ends flush at the view's
        // right edge (100 + 184 + 16 = 300); only its depth separates it from nearBar.
        Bar(panel, SBS_VERT, 184, 0, 16, 200);
        Bar(view, SBS_VERT, 200, 0, 16, 200); // 84 px short of the edge
        if (nestedFirst) nearBar = Bar(view, SBS_VERT, 284, 0, 16, 200);

        CSearchThink search;
        EXPECT_EQ(search.Search(view), 1);
        EXPECT_EQ(KeptBars(search), (BarKinds{{nearBar, UINT_PTR(5)}}));
    }
}

TEST_F(WindowTree, ControlBelongingToANeighbourPaneIsDropped)
{
    // The control sits against the edge of both panes but is the second
    // pane's child: only that pane is its receiver.
    HWND frame = Frame();
    HWND left = Pane(frame, 0, 0, 300, 200);
    // Both panes start at the origin, so the bar at x 300 to 316 lies outside flush against left's
    // edge and inside flush against right's edge.
    HWND right = Pane(frame, 0, 0, 316, 200);
    HWND bar = Bar(right, SBS_VERT, 300, 0, 16, 200);

    CSearchThink search;
    EXPECT_EQ(search.Search(left), 0);
    EXPECT_EQ(search.Search(right), 1);
    // After the second Search, the list holds only the bar found for the right pane.
    EXPECT_EQ(KeptBars(search), (BarKinds{{bar, UINT_PTR(5)}}));
}

TEST_F(WindowTree, VanishedWindowIsNoTarget)
{
    HWND frame = Frame();
    HWND view = Pane(frame, 0, 0, 300, 200);
    Bar(view, SBS_VERT, 284, 0, 16, 200);
    CSearchThink search;
    ASSERT_EQ(search.Search(view), 1);
    DestroyWindow(view);

    // Searching a destroyed handle finds nothing and leaves the bar list empty, even though the
    // earlier search had kept a control.
    EXPECT_EQ(search.Search(view), 0);
    EXPECT_TRUE(KeptBars(search).empty());
}

TEST(SearchThinkFitsBar, EdgeExtentAndWidthRules)
{
    // Axis 1 is the vertical rule, 0 the horizontal. The limits traced in the table: up to 31 px
    // between the near edges, inside or outside (400 − 369 = 31 fits, 32 fails); up to 95 px past
    // the window's ends along the axis; thickness below half of the window (149 of 300 fits, 150
    // fails; 99 of 200 fits, 100 fails).
    const RECT w = {100, 100, 400, 300}; // 300 x 200
    struct Case
    {
        const char* name;
        RECT c;
        int32_t axis;
        int fits;
    } cases[] = {
        {"inside flush", {384, 100, 400, 300}, 1, 1},
        {"inside 31", {353, 100, 369, 300}, 1, 1},
        {"inside 32", {352, 100, 368, 300}, 1, 0},
        {"outside flush", {400, 100, 416, 300}, 1, 1},
        {"outside 31", {431, 100, 447, 300}, 1, 1},
        {"outside 32", {432, 100, 448, 300}, 1, 0},
        {"top 95 above", {384, 5, 400, 300}, 1, 1},
        {"top 96 above", {384, 4, 400, 300}, 1, 0},
        {"bottom 96 below", {384, 100, 400, 396}, 1, 0},
        {"width below half", {251, 100, 400, 300}, 1, 1},
        {"width half", {250, 100, 400, 300}, 1, 0},
        {"horz flush", {100, 284, 400, 300}, 0, 1},
        {"horz outside 31", {100, 331, 400, 347}, 0, 1},
        {"horz 32", {100, 252, 400, 268}, 0, 0},
        {"horz left 96 out", {4, 284, 400, 300}, 0, 0},
        {"horz right 95 out", {100, 284, 495, 300}, 0, 1},
        {"horz height half", {100, 200, 400, 300}, 0, 0},
        {"horz height below half", {100, 201, 400, 300}, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSearchThink::FitsBar(w, c.c, c.axis), c.fits) << c.name;
}

// "2.1.1" is levels 0-2; "-" is no signature; "x" is a full level 0 counter.
TreeSignature Sig(const char* text)
{
    TreeSignature s = {};
    // "x" sets level 0 to kCounterLimit; CompareSignatures treats a candidate with that counter as
    // no candidate at all.
    if (std::string(text) == "x") {
        s.level[0] = CSearchThink::kCounterLimit;
        return s;
    }
    int level = 0;
    // Reads one number per level and skips the separator after it, e.g. "2.1" gives level 0 = 2
    // and level 1 = 1; later levels stay zero and parts beyond kLevels are ignored.
    for (const char* p = text; *p && level < TreeSignature::kLevels; ++level) {
        char* end;
        s.level[level] = static_cast<uint16_t>(strtoul(p, &end, 10));
        p = *end ? end + 1 : end;
    }
    return s;
}

TEST(SearchThinkCompareSignatures, Rules)
{
    const SignatureMode first = SIGNATURE_FIRST_STAGE, second = SIGNATURE_SECOND_STAGE;
    const SignatureChoice none = CHOICE_NONE, cand = CHOICE_CANDIDATE, best = CHOICE_BEST;
    struct Case
    {
        const char* name;
        SignatureMode mode;
        const char* r;
        const char* b;
        const char* n;
        SignatureChoice winner;
        SignatureChoice closer;
    } cases[] = {
        {"no best", first, "2", "-", "2.1", cand, none},
        {"no candidate", first, "2", "2.1", "-", best, none},
        {"neither", first, "2", "-", "-", none, none},
        {"full counter is none", first, "2", "2.1", "x", best, none},
        {"direct child beats grandchild", first, "2", "2.1.1", "2.3", cand, cand},
        {"grandchild loses to direct child", first, "2", "2.1", "2.3.1", best, best},
        {"two direct children: nearer counter", first, "2", "2.1", "2.3", best, none},
        {"two direct children: nearer counter 2", first, "2", "2.3", "2.1", cand, none},
        {"match rule: level 0 window", first, "2", "3", "2.1.1", best, best},
        {"match rule both: order", first, "2", "3", "1", cand, none},
        {"level rule", first, "2.1", "1.4", "3.2", cand, none},
        {"level rule tie", first, "2.1", "1.1.1", "3.1.1", none, none},
        {"parent of control (candidate)", second, "2.1", "1", "2", cand, none},
        {"parent of control (best)", second, "2.1", "2", "1", best, none},
        {"second stage match: order", second, "3", "1", "2", best, none},
        {"closer differs from winner", second, "2.1.1", "1", "3.1", best, cand},
        {"deeper path is not closer", second, "2.1", "1", "3.1.1.1", best, best},
    };
    for (const Case& c : cases) {
        TreeSignature r = Sig(c.r), b = Sig(c.b), n = Sig(c.n);
        // r is the reference signature, b the current best and n the new candidate. "-" is passed
        // as a null pointer, and winner and closer start as none so the test can check that the
        // call writes both.
        SignatureCompare compare = {&r,
                                    std::string(c.b) == "-" ? nullptr : &b,
                                    std::string(c.n) == "-" ? nullptr : &n,
                                    c.mode,
                                    none,
                                    none};
        // The returned choice must match the winner field written into the struct; closer is
        // checked on its own, because in cases such as "closer differs from winner" the two
        // disagree.
        EXPECT_EQ(CSearchThink::CompareSignatures(&compare), c.winner) << c.name;
        EXPECT_EQ(compare.winner, c.winner) << c.name;
        EXPECT_EQ(compare.closer, c.closer) << c.name;
    }
}

} // namespace
