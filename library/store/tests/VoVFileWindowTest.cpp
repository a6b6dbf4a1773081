/*
 * Tests VoVFile against a real top-level window owned by a separate helper process, and tests its
 * record copies while another thread reloads it. ProbeProcess starts store_probe.exe with a window
 * class name, polls until a window of that class exists, and closes or kills the process when it
 * is destroyed. Link builds a set list holding one marked record and links it to an entry. A test
 * can then tell which record a window resolved to by the mark it reads back.
 */
#include "library/store/tests/StoreTestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

// A helper process showing one window of a chosen class.
class ProbeProcess
{
public:
    // Launches the probe with the class name as its only argument, since the probe registers its
    // whole command-line tail as the class. When VO_BIN_DIR is set the program is taken from that
    // folder on drive Z:, with forward slashes turned into backslashes; otherwise the bare file
    // name is passed. On failure hProcess is nulled, so Started reports false and the destructor
    // does nothing.
    explicit ProbeProcess(const char* className) : m_class(className)
    {
        const char* bin = getenv("VO_BIN_DIR");
        std::string exe = bin ? std::string("Z:") + bin + "/store_probe.exe" : "store_probe.exe";
        for (char& c : exe)
            if (c == '/') c = '\\';
        std::string command = "\"" + exe + "\" " + className;
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        // CreateProcessA takes a non-const command line, so it gets the string's own writable
        // buffer. Only the process handle is kept; the thread handle is closed at once.
        if (CreateProcessA(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &si, &m_pi))
            CloseHandle(m_pi.hThread);
        else
            m_pi.hProcess = nullptr;
    }
    // Asks the window to close and gives the process 20 seconds to exit, terminating it otherwise,
    // so a failed test does not leave the probe running.
    ~ProbeProcess()
    {
        if (!m_pi.hProcess) return;
        if (m_window) PostMessageA(m_window, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(m_pi.hProcess, 20000) != WAIT_OBJECT_0)
            TerminateProcess(m_pi.hProcess, 1);
        CloseHandle(m_pi.hProcess);
    }
    // Waits (bounded) for the window to appear.
    HWND Window()
    {
        // Polls FindWindowA for up to 20 seconds, pausing up to 50 ms between tries by waiting on
        // the process handle. Once found, the window is cached and later calls return it without
        // searching.
        for (DWORD start = GetTickCount(); !m_window && GetTickCount() - start < 20000;) {
            m_window = FindWindowA(m_class.c_str(), nullptr);
            if (!m_window) WaitForSingleObject(m_pi.hProcess, 50);
        }
        return m_window;
    }
    bool Started() const { return m_pi.hProcess != nullptr; }

private:
    std::string m_class;
    PROCESS_INFORMATION m_pi = {};
    HWND m_window = nullptr;
};

// Creates a set list with one record stamped by MarkRecord with mark. It links that list to entry
// entryId of the list chosen by classFlag; by the lookups below, 1 selects the application list
// and 0 the class list.
void Link(VoVFile& store, int classFlag, int32_t entryId, uint8_t mark)
{
    int32_t setList = store.AddSetList("s", kOwner);
    int32_t record = store.AddAppSet("r", 92, kVersion, 0, kOwner);
    MarkRecord(store.FindAppSet(record, 0), mark, 92);
    // Only the first slot holds the record; the remaining 15 stay zero.
    int32_t ids[16] = {record};
    store.SetAppSetIds(setList, ids);
    store.LinkSetList(classFlag, entryId, setList);
}

TEST(VoVFileWindow, LooksUpARealWindowOfAnotherProcess)
{
    ProbeProcess probe("VoStoreProbe.Main");
    ASSERT_TRUE(probe.Started());
    HWND window = probe.Window();
    ASSERT_NE(nullptr, window);

    VoVFile store(kVersion, 0);
    Populate(store);
    // The default entries 0 of both lists get records marked 0xA0 (class) and 0xC0 (application),
    // so a later copy shows by its mark which one was used.
    Link(store, 0, 0, 0xA0);
    Link(store, 1, 0, 0xC0);
    int32_t appId = -9, classId = -9;
    // The probe's program is not yet listed, so the test expects a new application entry with id 1
    // after default 0. Its key should be the upper-case program name and its text the full
    // upper-case path.
    AppClassEntry* app = store.AddEntryForWindow(window, 1, kOwner, &appId);
    ASSERT_NE(nullptr, app);
    EXPECT_EQ(1, appId);
    EXPECT_STREQ("STORE_PROBE", app->keyName);
    EXPECT_NE(nullptr, strstr(app->text, "\\STORE_PROBE.EXE")) << app->text;
    AppClassEntry* cls = store.AddEntryForWindow(window, 0, kOwner, &classId);
    ASSERT_NE(nullptr, cls);
    EXPECT_EQ(1, classId);
    // The class key expected is the class name up to its dot, not the full VoStoreProbe.Main.
    EXPECT_STREQ("VoStoreProbe", cls->keyName);
    // Asking again finds the same entries.
    int32_t again = -9;
    // A repeated request must return the stored entry with the same id and add nothing, so each
    // list still holds two entries: default 0 and the window's 1.
    EXPECT_EQ(store.FindEntry(LIST_APP, 1), store.AddEntryForWindow(window, 1, kOwner, &again));
    EXPECT_EQ(1, again);
    EXPECT_EQ(store.FindEntry(LIST_CLASS, 1), store.AddEntryForWindow(window, 0, kOwner, &again));
    EXPECT_EQ(2, store.GetList(LIST_APP)->GetCount());
    EXPECT_EQ(2, store.GetList(LIST_CLASS)->GetCount());

    // With a record linked to the window's own application entry, the copy must carry its mark
    // 0xC1 rather than either default's.
    Link(store, 1, 1, 0xC1);
    uint8_t copy[92] = {};
    EXPECT_EQ(92u, store.CopyAppSetForWindow(window, 0, copy, sizeof copy));
    EXPECT_EQ(0xC1, copy[80]);
    EXPECT_EQ(0u, store.GetDisabledBits(window));

    // Disabling the class entry reports bit value 2, and disabling the application entry reports
    // 1; either one alone stops resolving and copying for this window.
    static_cast<AppClassEntry*>(store.FindEntry(LIST_CLASS, 1))->flags |= ENTRY_FLAG_DISABLED;
    EXPECT_EQ(2u, store.GetDisabledBits(window));
    EXPECT_EQ(nullptr, store.ResolveAppSetForWindow(window, 0));
    static_cast<AppClassEntry*>(store.FindEntry(LIST_CLASS, 1))->flags = 0;
    static_cast<AppClassEntry*>(store.FindEntry(LIST_APP, 1))->flags |= ENTRY_FLAG_DISABLED;
    EXPECT_EQ(1u, store.GetDisabledBits(window));
    EXPECT_EQ(nullptr, store.ResolveAppSetForWindow(window, 0));
    EXPECT_EQ(0u, store.CopyAppSetForWindow(window, 0, copy, sizeof copy));

    // Unlisted program, default APP entry disabled: no settings, bit 1.
    ASSERT_EQ(1, store.DeleteEntry(LIST_APP, 1));
    // With the program's own entry deleted the window falls back to application entry 0, so
    // disabling that default blocks resolution the same way and reports bit value 1.
    static_cast<AppClassEntry*>(store.FindEntry(LIST_APP, 0))->flags |= ENTRY_FLAG_DISABLED;
    EXPECT_EQ(nullptr, store.ResolveAppSetForWindow(window, 0));
    EXPECT_EQ(1u, store.GetDisabledBits(window));

    int32_t id = 5;
    // A null window adds nothing and sets the id output to -1.
    EXPECT_EQ(nullptr, store.AddEntryForWindow(nullptr, 0, kOwner, &id));
    EXPECT_EQ(-1, id);
}

// One thread copies resolved records while another reloads the store from
// two profiles in turn: every copy is a whole record of one of them.
TEST(VoVFileConcurrency, CopiesStayWholeWhileTheStoreReloads)
{
    TempFolder tmp;
    const std::string paths[2] = {tmp.File("a.pro"), tmp.File("b.pro")};
    const uint8_t marks[2] = {0x11, 0x22};
    uint32_t sums[2] = {};
    // Both profiles are built the same way apart from the mark, 0x11 or 0x22, and saving yields
    // the checksum that later loads of that file must match.
    for (int i = 0; i < 2; ++i) {
        VoVFile store(kVersion, 0);
        store.Load(paths[i].c_str(), nullptr, kSizes, 0);
        Populate(store);
        // Enough entries that a reload frees and rebuilds many nodes.
        for (int n = 0; n < 40; ++n)
            store.AddApp("app", kOwner, "C:\\x.exe");
        MarkRecord(store.FindAppSet(0, 0), marks[i], 92);
        ASSERT_EQ(1, store.Save(0, 0, &sums[i]));
    }
    VoVFile store(kVersion, 0);
    VFileHeader h = ExpectedHeader();
    // The reader's store starts with profile a, so the reloading thread begins at i = 1 with b and
    // alternates b, a, b, … for 60 loads.
    ASSERT_EQ(1, store.Load(paths[0].c_str(), &h, kSizes, sums[0]));

    // State shared with the reloading thread: done ends the reader's loop, and failedLoads counts
    // loads that did not return 1.
    struct Shared
    {
        VoVFile* store;
        const std::string* paths;
        const uint32_t* sums;
        std::atomic<bool> done{false};
        std::atomic<int> failedLoads{0};
        static DWORD WINAPI Reload(void* p)
        {
            auto* s = static_cast<Shared*>(p);
            VFileHeader h = ExpectedHeader();
            for (int i = 1; i <= 60; ++i)
                if (s->store->Load(s->paths[i % 2].c_str(), &h, kSizes, s->sums[i % 2]) != 1)
                    ++s->failedLoads;
            s->done = true;
            return 0;
        }
    } shared{&store, paths, sums};
    HANDLE t = CreateThread(nullptr, 0, Shared::Reload, &shared, 0, nullptr);
    ASSERT_NE(nullptr, t);
    int reads = 0, torn = 0;
    do {
        uint8_t copy[92];
        memset(copy, 0xEE, sizeof copy);
        // A failed copy counts as torn. A continue inside a do-while still tests done, so reading
        // goes on until the reloads finish.
        if (store.CopyEnabledAppSet("C:\\Y.EXE", "Static", 0, copy, sizeof copy) != 92) {
            ++torn;
            continue;
        }
        ++reads;
        // A whole record has the text default at offset 32 and one mark in every byte from 72
        // through 91. A mixed copy would show both marks or the 0xEE fill.
        uint8_t first = copy[72];
        if (strcmp(reinterpret_cast<char*>(copy + 32), "default") != 0 ||
            (first != 0x11 && first != 0x22))
            ++torn;
        for (int i = 73; i < 92; ++i)
            if (copy[i] != first) ++torn;
    } while (!shared.done);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t, 60000));
    CloseHandle(t);
    EXPECT_EQ(0, shared.failedLoads.load());
    EXPECT_GT(reads, 0);
    EXPECT_EQ(0, torn);
}

} // namespace
