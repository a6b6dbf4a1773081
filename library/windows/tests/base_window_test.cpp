/*
 * Tests VoWndBase binding against a dialog, a system edit control and a registered plain class,
 * then VoBaseWindow creation, placement and its message loop. RecordingWndBase logs each message
 * that reaches its WindowProc before chaining to the base, so a test can check what the object
 * heard and in what order. PlainProc and its globals watch from the original class procedure what
 * happens after the object lets go. Each test creates and destroys its own windows, and class
 * names differ per case because a second Create with the same class name fails.
 */
#include "library/windows/VoBaseWindow.h"
#include "library/windows/VoWndBase.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace {

// Records what reaches the object, and whether it was bound at that moment.
class RecordingWndBase : public VoWndBase
{
public:
    std::vector<UINT> seen;
    bool boundAtInit = false;
    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        seen.push_back(msg);
        // Checked during WM_INITDIALOG itself, so it proves VoWndBaseProc attached the object
        // before passing it this first message.
        if (msg == WM_INITDIALOG) boundAtInit = GetPropA(hwnd, VO_WNDBASE_PROP) == this;
        return VoWndBase::WindowProc(hwnd, msg, wParam, lParam);
    }
    bool Saw(UINT msg) const
    {
        for (UINT m : seen)
            if (m == msg) return true;
        return false;
    }
};

// An in-memory dialog template with DS_SETFONT, so that WM_SETFONT arrives
// before WM_INITDIALOG.
struct DialogTemplate
{
    DLGTEMPLATE t;
    // With DS_SETFONT, the DLGTEMPLATE is followed by three WORDs for menu, class and title (zero
    // means none, default and empty), then the point size and a null-terminated UTF-16 face name.
    WORD menu, cls, title;
    WORD pointSize;
    WCHAR font[16];
};

DialogTemplate MakeTemplate()
{
    // Zeroing gives cdit 0 (no controls), zero menu, class and title words, and the face name's
    // terminator.
    DialogTemplate d = {};
    d.t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    d.t.cx = 100;
    d.t.cy = 50;
    d.pointSize = 9;
    const char* name = "MS Shell Dlg";
    // Widened one character at a time because the template wants UTF-16; the 12 characters leave
    // zeros in the 16-element array.
    for (int i = 0; name[i]; ++i)
        d.font[i] = static_cast<WCHAR>(name[i]);
    return d;
}

// FALSE for every message leaves all processing to the dialog manager.
INT_PTR CALLBACK PlainDlgProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// The original procedure of a plain class; it looks at the binding as the
// window goes away.
int g_ncDestroySeen;
bool g_propAtNcDestroy;
LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCDESTROY) {
        // Counts WM_NCDESTROY at the class procedure and records whether the object's property was
        // still present at that point.
        ++g_ncDestroySeen;
        g_propAtNcDestroy = GetPropA(hwnd, VO_WNDBASE_PROP) != nullptr;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class TestWindow : public VoBaseWindow
{
public:
    std::vector<UINT> seen;
    TestWindow() : VoBaseWindow(nullptr, GetModuleHandleA(nullptr)) {}
    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        seen.push_back(msg);
        // Does not chain to VoWndBase::WindowProc, so every message is answered by DefWindowProcA
        // directly.
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
};

} // namespace

TEST(WndBase, DialogObjectIsBoundFromInitDialogToDestroy)
{
    DialogTemplate tmpl = MakeTemplate();
    RecordingWndBase obj;
    // VoWndBaseProc serves as the dialog procedure and the object travels as the init parameter,
    // so the binding comes from WM_INITDIALOG's lParam.
    HWND dlg = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), &tmpl.t, nullptr,
                                          reinterpret_cast<DLGPROC>(&VoWndBaseProc),
                                          reinterpret_cast<LPARAM>(&obj));
    ASSERT_NE(nullptr, dlg);
    ASSERT_FALSE(obj.seen.empty());
    // DS_SETFONT sends WM_SETFONT first, but no property exists yet and it is not an init message,
    // so VoWndBaseProc answers 0 and the object's first message is WM_INITDIALOG.
    EXPECT_EQ(static_cast<UINT>(WM_INITDIALOG), obj.seen.front());
    EXPECT_TRUE(obj.boundAtInit);
    EXPECT_EQ(1, obj.IsDialog());
    EXPECT_EQ(&obj, GetPropA(dlg, VO_WNDBASE_PROP));
    // Attach found VoWndBaseProc already in DWLP_DLGPROC and returned early, leaving m_oldProc at
    // its constructor value 0.
    EXPECT_EQ(0, obj.GetOldProc()); // the dialog procedure already was ours
    DestroyWindow(dlg);
    EXPECT_TRUE(obj.Saw(WM_DESTROY));
    // Detach runs right after WindowProc handles WM_DESTROY and removes the property, so
    // WM_NCDESTROY never reaches the object.
    EXPECT_EQ(static_cast<UINT>(WM_DESTROY), obj.seen.back()) << "object heard past WM_DESTROY";
}

TEST(WndBase, DialogDetectionReadsTheWholeProcedureValue)
{
    std::vector<LONG_PTR> procs = {reinterpret_cast<LONG_PTR>(&PlainDlgProc)};
#ifdef _WIN64
    // A procedure address whose low 32 bits are zero is still a procedure.
    procs.push_back(static_cast<LONG_PTR>(0x100000000LL));
#endif
    for (LONG_PTR proc : procs) {
        DialogTemplate tmpl = MakeTemplate();
        HWND dlg = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), &tmpl.t, nullptr,
                                              &PlainDlgProc, 0);
        ASSERT_NE(nullptr, dlg);
        // Nothing is pumped while the stand-in procedure is installed.
        SetWindowLongPtrA(dlg, DWLP_DLGPROC, proc);
        VoWndBase obj;
        EXPECT_EQ(1, obj.Attach(dlg));
        EXPECT_EQ(1, obj.IsDialog()) << std::hex << proc;
        // Attach saves whatever value it replaced, and Detach must put back exactly that value.
        EXPECT_EQ(proc, obj.GetOldProc());
        EXPECT_EQ(reinterpret_cast<LONG_PTR>(&VoWndBaseProc), GetWindowLongPtrA(dlg, DWLP_DLGPROC));
        EXPECT_EQ(1, obj.Detach());
        EXPECT_EQ(proc, GetWindowLongPtrA(dlg, DWLP_DLGPROC));
        // PlainDlgProc goes back in before DestroyWindow, so destruction messages reach a real
        // procedure.
        SetWindowLongPtrA(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&PlainDlgProc));
        DestroyWindow(dlg);
    }
}

TEST(WndBase, AttachedEditKeepsWorkingAndDetachRestoresItsProcedure)
{
    HWND edit =
        CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, edit);
    const LONG_PTR original = GetWindowLongPtrA(edit, GWLP_WNDPROC);
    RecordingWndBase obj;
    ASSERT_EQ(1, obj.Attach(edit));
    EXPECT_EQ(0, obj.IsDialog());
    EXPECT_EQ(original, obj.GetOldProc());
    // A second attach finds its own procedure and keeps the first record.
    EXPECT_EQ(1, obj.Attach(edit));
    EXPECT_EQ(original, obj.GetOldProc());

    EXPECT_TRUE(SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("wheel")));
    char buf[32] = {};
    // WM_GETTEXT returns 5, the length of "wheel", only if WM_SETTEXT reached the edit's own
    // procedure through CallWindowProcA.
    EXPECT_EQ(5, SendMessageA(edit, WM_GETTEXT, sizeof(buf), reinterpret_cast<LPARAM>(buf)));
    EXPECT_STREQ("wheel", buf);
    EXPECT_TRUE(obj.Saw(WM_SETTEXT));

    EXPECT_EQ(1, obj.Detach());
    EXPECT_EQ(original, GetWindowLongPtrA(edit, GWLP_WNDPROC));
    EXPECT_EQ(nullptr, GetPropA(edit, VO_WNDBASE_PROP));
    DestroyWindow(edit);
    // IsWindow fails for the destroyed edit, so VoUnbindWindowObject clears m_hwnd and returns 0.
    EXPECT_EQ(0, obj.Detach()); // the window is gone: forgotten
    EXPECT_EQ(nullptr, obj.GetHwnd());
}

TEST(WndBase, BindingEndsAtDestroyAndTheOriginalProcedureSeesTheRest)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &PlainProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VoTestPlain";
    ASSERT_NE(0, RegisterClassA(&wc));
    HWND w = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             wc.hInstance, nullptr);
    RecordingWndBase obj;
    ASSERT_EQ(1, obj.Attach(w));
    EXPECT_EQ(&obj, GetPropA(w, VO_WNDBASE_PROP));
    g_ncDestroySeen = 0;
    // Starting at true makes the check below prove that PlainProc looked at the property and found
    // none.
    g_propAtNcDestroy = true;
    DestroyWindow(w);
    EXPECT_TRUE(obj.Saw(WM_DESTROY));
    // The object is detached during WM_DESTROY, so WM_NCDESTROY goes to the restored PlainProc
    // alone, exactly once, with the property already removed.
    EXPECT_FALSE(obj.Saw(WM_NCDESTROY));
    EXPECT_EQ(1, g_ncDestroySeen);
    EXPECT_FALSE(g_propAtNcDestroy);
    // Attach checks IsWindow first and returns 0 without touching the object's record.
    EXPECT_EQ(0, obj.Attach(w)); // no window to attach to
}

TEST(BaseWindow, ObjectSeesCreationAndClassServesOneWindow)
{
    TestWindow first, second;
    PlaceRect r = {10, 20, 200, 100};
    WindowCreateInfo info = {
        GetModuleHandleA(nullptr),         "VoTestOnce", "title", &r, WS_POPUP, 0, SW_SHOWNA,
        static_cast<VoBaseWindow*>(&first)};
    ASSERT_EQ(1, first.Create(&info));
    ASSERT_FALSE(first.seen.empty());
    // Binding at WM_NCCREATE means VoWndBaseProc took the object from lpCreateParams on the
    // earliest message that carries it.
    EXPECT_EQ(static_cast<UINT>(WM_NCCREATE), first.seen.front());
    EXPECT_EQ(&first, GetPropA(first.GetHwnd(), VO_WNDBASE_PROP));
    char title[16] = {};
    GetWindowTextA(first.GetHwnd(), title, sizeof(title));
    EXPECT_STREQ("title", title);
    info.createParam = static_cast<VoBaseWindow*>(&second);
    // A second window with the same class name fails: Create returns 0 and the second object keeps
    // no handle.
    EXPECT_EQ(0, second.Create(&info));
    EXPECT_EQ(nullptr, second.GetHwnd());
    DestroyWindow(first.GetHwnd());
}

TEST(BaseWindow, PlaceWindowGivesTheClientSizeAndKeepsOrMovesTheTopLeft)
{
    // Each case starts from a WS_OVERLAPPEDWINDOW window at (100,120) and places it with a client
    // size and style changes. An x of -1 keeps the current top-left, so the first and third cases
    // expect (100,120), while the second moves the window to (50,60).
    struct Case
    {
        PlaceRect r;
        DWORD styleAdd, styleRemove, exAdd, exRemove;
        int expectX, expectY;
    } cases[] = {
        {{-1, 0, 200, 100}, 0, 0, WS_EX_TOOLWINDOW, 0, 100, 120},
        {{50, 60, 150, 80}, 0, WS_CAPTION, 0, 0, 50, 60},
        {{-1, 0, 333, 77}, WS_CAPTION | WS_THICKFRAME, 0, 0, WS_EX_TOOLWINDOW, 100, 120},
    };
    int n = 0;
    for (const Case& c : cases) {
        TestWindow win;
        char cls[32];
        wsprintfA(cls, "VoTestPlace%d", n++);
        PlaceRect start = {100, 120, 300, 200};
        WindowCreateInfo info = {
            GetModuleHandleA(nullptr), cls, "",      &start,
            WS_OVERLAPPEDWINDOW,       0,   SW_HIDE, static_cast<VoBaseWindow*>(&win)};
        ASSERT_EQ(1, win.Create(&info));
        HWND w = win.GetHwnd();
        EXPECT_EQ(
            1, VoBaseWindow::PlaceWindow(w, &c.r, c.styleAdd, c.styleRemove, c.exAdd, c.exRemove));
        RECT wr, cr;
        GetWindowRect(w, &wr);
        GetClientRect(w, &cr);
        EXPECT_EQ(c.expectX, wr.left) << n;
        EXPECT_EQ(c.expectY, wr.top) << n;
        // The client area, not the window rectangle, must match the request, so the frame implied
        // by the changed styles has to be included in the window size.
        EXPECT_EQ(c.r.width, cr.right) << n;
        EXPECT_EQ(c.r.height, cr.bottom) << n;
        LONG_PTR style = GetWindowLongPtrA(w, GWL_STYLE);
        LONG_PTR ex = GetWindowLongPtrA(w, GWL_EXSTYLE);
        EXPECT_EQ(c.styleAdd, style & c.styleAdd) << n;
        EXPECT_EQ(0, style & c.styleRemove) << n;
        EXPECT_EQ(c.exAdd, ex & c.exAdd) << n;
        EXPECT_EQ(0, ex & c.exRemove) << n;
        // The window was created with SW_HIDE, so PlaceWindow must leave it visible.
        EXPECT_TRUE(IsWindowVisible(w)) << n;
        DestroyWindow(w);
    }
}

TEST(BaseWindow, MessageLoopReturnsTheQuitCode)
{
    TestWindow win;
    // The WM_QUIT already in this thread's queue ends the loop at once, and its wParam of 7
    // becomes the return value.
    PostQuitMessage(7);
    EXPECT_EQ(7, win.RunMessageLoop());
}
