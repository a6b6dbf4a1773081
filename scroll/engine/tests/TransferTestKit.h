// The file dialogs of a profile transfer answered by a chooser that names the file, and the
// message boxes of this process read and answered as a user would.
#pragma once
#include <windows.h>
#include <prsht.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace transfer_test {

// What the file dialog was asked and what it answers.
struct Chooser
{
    std::string path; // empty: the user cancels
    int calls = 0;
    BOOL open = FALSE;
    std::string filter, defaultExtension, initialFolder;
};
inline Chooser g_chooser;

inline BOOL ChooseForTest(BOOL open, HWND, char* path, const char* filter, int,
                          const char* extension, const char* folder)
{
    ++g_chooser.calls;
    g_chooser.open = open;
    g_chooser.filter = filter ? filter : "";
    g_chooser.defaultExtension = extension ? extension : "";
    g_chooser.initialFolder = folder ? folder : "";
    if (g_chooser.path.empty()) return FALSE;
    lstrcpynA(path, g_chooser.path.c_str(), MAX_PATH);
    return TRUE;
}

struct SeenBox
{
    std::string caption;
    std::string text;
    int defaultButton;
    bool fileDialog; // the common file dialog, with its file-name field
    bool sheet;      // a property sheet
};

// Answers every message box and file dialog of this process in turn with the next answer
// (IDOK once they run out) and records what each said. A property sheet is cancelled when
// closeSheets is set, else left to the test.
class BoxAnswers
{
public:
    explicit BoxAnswers(std::vector<int> answers, bool closeSheets = false)
        : m_answers(std::move(answers)), m_closeSheets(closeSheets), m_thread([this] { Run(); })
    {}
    ~BoxAnswers()
    {
        m_stop = true;
        m_thread.join();
    }
    std::vector<SeenBox> Seen()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_seen;
    }

private:
    void Run()
    {
        while (!m_stop) {
            HWND box = nullptr;
            for (HWND w = FindWindowA("#32770", nullptr); w && !box;
                 w = FindWindowExA(nullptr, w, "#32770", nullptr)) {
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (pid != GetCurrentProcessId() || !IsWindowVisible(w)) continue;
                const bool sheet = FindWindowExA(w, nullptr, "SysTabControl32", nullptr) != nullptr;
                if (!sheet || m_closeSheets) box = w;
            }
            if (!box) {
                Sleep(10);
                continue;
            }
            SeenBox seen;
            seen.sheet = FindWindowExA(box, nullptr, "SysTabControl32", nullptr) != nullptr;
            seen.fileDialog = GetDlgItem(box, 0x47C) || GetDlgItem(box, 0x480);
            char text[1024] = "";
            GetWindowTextA(box, text, sizeof text);
            seen.caption = text;
            // The box's text is its one static with text (the icon's static has none).
            for (HWND c = FindWindowExA(box, nullptr, "Static", nullptr); c;
                 c = FindWindowExA(box, c, "Static", nullptr)) {
                text[0] = 0;
                GetWindowTextA(c, text, sizeof text);
                if (text[0]) seen.text = text;
            }
            // The default button is the one that has the focus when the box opens.
            GUITHREADINFO gui = {};
            gui.cbSize = sizeof gui;
            seen.defaultButton =
                GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &gui) && gui.hwndFocus
                    ? GetDlgCtrlID(gui.hwndFocus)
                    : 0;
            if (seen.sheet) {
                {
                    std::lock_guard<std::mutex> hold(m_lock);
                    m_seen.push_back(seen);
                }
                PostMessageA(box, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                for (int i = 0; i < 500 && IsWindow(box); ++i)
                    Sleep(10);
                continue;
            }
            int answer = IDOK;
            {
                std::lock_guard<std::mutex> hold(m_lock);
                if (m_seen.size() < m_answers.size()) answer = m_answers[m_seen.size()];
                m_seen.push_back(seen);
            }
            PostMessageA(box, WM_COMMAND, answer, 0);
            for (int i = 0; i < 500 && IsWindow(box); ++i)
                Sleep(10);
        }
    }

    std::vector<int> m_answers;
    bool m_closeSheets;
    std::mutex m_lock;
    std::vector<SeenBox> m_seen;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace transfer_test
