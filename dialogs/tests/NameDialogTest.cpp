#include "dialogs/DialogText.h"
#include "dialogs/ParleyResource.h"
#include "dialogs/VoClsNameDialog.h"
#include "dialogs/parley.h"
#include "dialogs/tests/DialogDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using dlgtest::Press;
using dlgtest::RunDialog;
using dlgtest::Text;

namespace {

// A visible owner window of the test's thread, at a known place.
class OwnerWindow
{
public:
    OwnerWindow()
    {
        window_ = CreateWindowExA(0, "Static", "vo-parley-owner", WS_POPUP | WS_VISIBLE | WS_BORDER,
                                  150, 120, 500, 300, nullptr, nullptr, nullptr, nullptr);
    }
    ~OwnerWindow() { DestroyWindow(window_); }
    HWND get() const { return window_; }

private:
    HWND window_;
};

POINT Corner(HWND window)
{
    RECT rect = {};
    GetWindowRect(window, &rect);
    return {rect.left, rect.top};
}

// Types characters into the edit as the keyboard would deliver them.
void Type(HWND edit, const char* text)
{
    for (const char* c = text; *c; ++c)
        SendMessageA(edit, WM_CHAR, static_cast<BYTE>(*c), 1);
}

} // namespace

// The class-name box: caption limits, the edit's limit while typing, what
// each button leaves in the buffer, and its place beside the owner.
TEST(ClassNameDialog, CaptionLimitsButtonsAndPlace)
{
    struct Case
    {
        const char* title;
        uint32_t size;
        const char* initial;
        const char* typed; // appended to the selected (replaced) initial text
        int button;
        const char* caption;
        const char* result;
    } cases[] = {
        {"クラス名短縮", 260, "EDITVIEWCLASS", "AFX:", IDOK, "クラス名短縮 (max.:259/129)", "AFX:"},
        {"クラス名短縮", 260, "EDITVIEWCLASS", nullptr, IDCANCEL, "クラス名短縮 (max.:259/129)",
         ""},
        // The edit stops at size - 1 bytes while typing.
        {"クラス名短縮", 6, "", "ABCDEFGH", IDOK, "クラス名短縮 (max.:5/2)", "ABCDE"},
        // Room for the terminator only: always empty.
        {"クラス名短縮", 1, "", "XYZ", IDOK, "クラス名短縮 (max.:0/0)", ""},
        {nullptr, 16, "ab", nullptr, IDOK, "名前の入力 (max.:15/7)", "ab"},
    };
    OwnerWindow owner;
    ASSERT_NE(nullptr, owner.get());
    const POINT position = {12, 34};
    POINT expected = position;
    ClientToScreen(owner.get(), &expected);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        char buffer[300];
        strcpy(buffer, c.initial);
        std::string caption, editText;
        POINT corner = {};
        auto outcome = RunDialog(
            [&] { return OpenCnameChgDialog(owner.get(), position, c.title, c.size, buffer); },
            [&](HWND dialog) {
                caption = Text(dialog);
                corner = Corner(dialog);
                HWND edit = GetDlgItem(dialog, IDC_PARLEY_CLSNAME_EDIT);
                editText = Text(edit);
                if (c.typed) Type(edit, c.typed);
                Press(dialog, c.button);
            });
        EXPECT_EQ(1, outcome.result);
        EXPECT_EQ(c.caption, caption);
        EXPECT_EQ(c.initial, editText);
        EXPECT_STREQ(c.result, buffer);
        EXPECT_EQ(expected.x, corner.x);
        EXPECT_EQ(expected.y, corner.y);
    }
}

// Without a buffer or room there is nothing to edit: no dialog, result 0.
TEST(ClassNameDialog, NullBufferOrZeroSizeShowsNothing)
{
    char buffer[8] = "keep";
    for (int call = 0; call < 3; ++call) {
        auto outcome = RunDialog(
            [&]() -> INT_PTR {
                const POINT at = {0, 0};
                if (call == 0) return OpenCnameChgDialog(nullptr, at, "t", 260, nullptr);
                if (call == 1) return OpenCnameChgDialog(nullptr, at, "t", 0, buffer);
                return OpenNameDialog(nullptr, at, "t", 0, buffer);
            },
            [](HWND dialog) { Press(dialog, IDCANCEL); });
        EXPECT_EQ(0, outcome.result) << call;
        EXPECT_FALSE(outcome.shown) << call;
    }
    EXPECT_STREQ("keep", buffer);
}

// The name entry has no way out but OK: Escape leaves it open.
TEST(NameDialog, OnlyOkEndsItAndReadsTheEdit)
{
    char buffer[16] = "old";
    bool openAfterEscape = false;
    std::string caption;
    auto outcome = RunDialog(
        [&] { return OpenNameDialog(nullptr, POINT{40, 40}, nullptr, sizeof(buffer), buffer); },
        [&](HWND dialog) {
            caption = Text(dialog);
            Press(dialog, IDCANCEL);
            // The command was handled once the box answers a later message.
            SendMessageA(dialog, WM_NULL, 0, 0);
            openAfterEscape = IsWindowVisible(dialog) != FALSE;
            SetWindowTextA(GetDlgItem(dialog, IDC_PARLEY_NAME_EDIT), "new name");
            Press(dialog, IDOK);
        });
    EXPECT_EQ(1, outcome.result);
    EXPECT_TRUE(openAfterEscape);
    EXPECT_EQ("名前の入力 (max.:15/7)", caption);
    EXPECT_STREQ("new name", buffer);
}

// A title too long for the caption is cut in whole characters; the limits
// always show.
TEST(ClassNameDialog, LongTitlesAreCutBeforeTheLimits)
{
    std::string title;
    for (int i = 0; i < 200; ++i)
        title += "名";
    char caption[256];
    memset(caption, 'x', sizeof(caption));
    FormatLimitCaption(caption, sizeof(caption), title.c_str(), 260);
    const std::string text = caption;
    const std::string suffix = " (max.:259/129)";
    ASSERT_LT(text.size(), sizeof(caption));
    ASSERT_GT(text.size(), suffix.size());
    EXPECT_EQ(suffix, text.substr(text.size() - suffix.size()));
    // Only whole two-byte characters before the suffix.
    EXPECT_EQ(0u, (text.size() - suffix.size()) % 2);
    EXPECT_EQ(title.substr(0, text.size() - suffix.size()), text.substr(0, text.size() - suffix.size()));

    // Through the dialog as well.
    std::string shown;
    char buffer[260] = "";
    auto outcome = RunDialog(
        [&] { return OpenCnameChgDialog(nullptr, POINT{0, 0}, title.c_str(), 260, buffer); },
        [&](HWND dialog) {
            shown = Text(dialog);
            Press(dialog, IDCANCEL);
        });
    EXPECT_EQ(1, outcome.result);
    EXPECT_EQ(text, shown);
}

TEST(ClassNameDialog, DialogThatCannotRunReturnsMinusOne)
{
    char buffer[8] = "";
    VoClsNameDialog dialog(nullptr, POINT{0, 0}, "t", sizeof(buffer), buffer);
    EXPECT_EQ(-1, dialog.Run(GetModuleHandleA(nullptr)));
}
