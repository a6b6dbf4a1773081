// The wheel over a RichEdit control of another program with the settings a
// new user gets: Wine's WordPad of this bitness with a long document. The
// control counts its bar in pixels, so position scrolling would move it a
// pixel a notch; the notch must move its text by whole lines.
#include "tests/e2e/E2eFixture.h"

#include <climits>
#include <string>

using namespace e2e;

namespace {

const int kDown = -WHEEL_DELTA;
const int kDocumentLines = 300;
// WordPad's first start makes its settings and loads the riched20 library;
// emulated 32-bit code takes its time.
const DWORD kWordPadStartMs = 90000;

BOOL CALLBACK FindRichEdit(HWND window, LPARAM lParam)
{
    char cls[64] = {};
    GetClassNameA(window, cls, sizeof cls);
    if (CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, cls, 8, "RichEdit", 8) != CSTR_EQUAL)
        return TRUE;
    *reinterpret_cast<HWND*>(lParam) = window;
    return FALSE;
}

// A text file of many lines, deleted with its owner.
class Document
{
public:
    Document()
    {
        char temp[MAX_PATH] = "";
        GetTempPathA(sizeof temp, temp);
        m_path =
            std::string(temp) + "vo_richedit_" + std::to_string(GetCurrentProcessId()) + ".txt";
    }
    ~Document() { DeleteFileA(m_path.c_str()); }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    bool Write(int lines) const
    {
        std::string text;
        for (int i = 1; i <= lines; ++i)
            text += "Line " + std::to_string(i) + " of a document longer than the window\r\n";
        HANDLE file =
            CreateFileA(m_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        DWORD put = 0;
        const bool written =
            WriteFile(file, text.data(), DWORD(text.size()), &put, nullptr) && put == text.size();
        CloseHandle(file);
        return written;
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Wine's WordPad (of this process's bitness) showing a text file.
class WordPad
{
public:
    bool Start()
    {
        if (!m_document.Write(kDocumentLines)) return false;
        // Program Files of this bitness: "(x86)" for a 32-bit process.
        char program[MAX_PATH] = "";
        ExpandEnvironmentStringsA("%ProgramFiles%\\Windows NT\\Accessories\\wordpad.exe", program,
                                  sizeof program);
        if (!m_program.Start(std::string("\"") + program + "\" \"" + m_document.Path() + "\"")) {
            ADD_FAILURE() << "cannot start " << program << ": error " << GetLastError();
            return false;
        }
        // The document is in once the control holds all its lines.
        m_top = m_program.WaitForWindow(
            [&](HWND top) {
                m_editor = nullptr;
                EnumChildWindows(top, FindRichEdit, reinterpret_cast<LPARAM>(&m_editor));
                return m_editor && Ask(EM_GETLINECOUNT, 0) > kDocumentLines;
            },
            kWordPadStartMs);
        return m_top != nullptr;
    }

    HWND Top() const { return m_top; }
    HWND Editor() const { return m_editor; }

    // The control's answer, -1 when it gave none; both messages carry no
    // pointer in this form, so they cross processes.
    LRESULT Ask(UINT message, WPARAM wParam) const
    {
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutA(m_editor, message, wParam, 0, SMTO_ABORTIFHUNG, 5000, &result))
            return -1;
        return LRESULT(result);
    }
    int FirstVisibleLine() const { return int(Ask(EM_GETFIRSTVISIBLELINE, 0)); }
    // Client y of the first character of a line; the index below 0x40000
    // asks for the packed answer instead of a POINTL.
    int LineTop(int line) const
    {
        const LRESULT index = Ask(EM_LINEINDEX, WPARAM(line));
        return index < 0 ? INT_MIN : short(HIWORD(Ask(EM_POSFROMCHAR, WPARAM(index))));
    }

private:
    // Declared first, gone last: WordPad ends before its file is deleted.
    Document m_document;
    OutsideProgram m_program;
    HWND m_top = nullptr;
    HWND m_editor = nullptr;
};

class RichEditE2e : public E2eFixture
{};

} // namespace

TEST_F(RichEditE2e, NotchOverWordPadMovesWholeLinesWithTheFactorySettings)
{
    // The profile as a new user gets it: no edits.
    ASSERT_TRUE(StartHost());
    WordPad wordPad;
    ASSERT_TRUE(wordPad.Start()) << "WordPad did not show the document";
    char cls[64] = {};
    GetClassNameA(wordPad.Editor(), cls, sizeof cls);
    ASSERT_STREQ("RichEdit20W", cls);
    ASSERT_TRUE(SetWindowPos(wordPad.Top(), HWND_TOPMOST, 40, 40, 640, 480, SWP_NOACTIVATE));
    ASSERT_TRUE(PointAt(wordPad.Editor()));

    ASSERT_EQ(0, wordPad.FirstVisibleLine());
    const int top = wordPad.LineTop(0);
    const int lineHeight = wordPad.LineTop(1) - top;
    ASSERT_GT(lineHeight, 1);

    TurnWheel(kDown);
    // Any movement at all, a pixel included, ends the wait.
    ASSERT_TRUE(WaitUntil([&] { return wordPad.LineTop(0) != top; }))
        << "the notch did not move the text";
    const int moved = top - wordPad.LineTop(0);
    EXPECT_GT(moved, 0) << "the notch scrolled up";
    EXPECT_EQ(0, moved % lineHeight) << "moved " << moved << " px with lines of " << lineHeight;
    EXPECT_GE(wordPad.FirstVisibleLine(), 1) << "moved " << moved << " px";
    // The new first line starts where the first one did: nothing is cut.
    EXPECT_EQ(top, wordPad.LineTop(wordPad.FirstVisibleLine()));
    EXPECT_TRUE(StopHost());
}
