/*
 * Tests the filter list built for the dialog, the dialog record's fields and flags, paths built
 * under a shell folder, and that VoComPathname keeps COM initialised while it lives.
 */
#include "library/files/VoComPathname.h"
#include "library/files/VoFileselect.h"
#include "library/files/VoShellFolder.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>
#include <vector>

namespace {

// Splits a NUL-separated list that ends in two NULs.
std::vector<std::string> Entries(const std::vector<char>& list)
{
    std::vector<std::string> out;
    size_t i = 0;
    // Stops at the first empty string, which the list's second NUL marks.
    while (i < list.size() && list[i]) {
        std::string s(&list[i]);
        out.push_back(s);
        i += s.size() + 1;
    }
    // i below the size means the loop stopped on a NUL inside the list rather than running off its
    // end.
    EXPECT_LT(i, list.size()) << "list must end in two NULs";
    return out;
}

TEST(VoFileselect, FilterListAddsAllFilesEntry)
{
    // The caller's pair comes first and the all-files pair is appended after it.
    std::vector<std::string> e = Entries(VoFileselect::BuildFilterList("Profile (*.pro)|*.pro|"));
    const std::vector<std::string> expect = {"Profile (*.pro)", "*.pro", "すべてのファイル(*.*)",
                                             "*.*"};
    EXPECT_EQ(expect, e);
    // An empty filter yields only the all-files pair.
    std::vector<std::string> none = Entries(VoFileselect::BuildFilterList(""));
    EXPECT_EQ((std::vector<std::string>{"すべてのファイル(*.*)", "*.*"}), none);
}

TEST(VoFileselect, FilterListKeepsShiftJisPairsWhoseTrailIsBar)
{
    // The case needs code page 932, so that "ポ" is stored as two bytes with a bar as its trail;
    // the next assert confirms the bar.
    ASSERT_EQ(932u, GetACP());
    const char po[] = "ポ";
    ASSERT_EQ('|', po[1]);
    std::string description = std::string("プロファイル") + po + "(*.pro)";
    std::vector<std::string> e =
        Entries(VoFileselect::BuildFilterList((description + "|*.pro|").c_str()));
    // Four entries show that the bar inside "ポ" did not split the description.
    ASSERT_EQ(4u, e.size());
    EXPECT_EQ(description, e[0]);
    EXPECT_EQ("*.pro", e[1]);
}

TEST(VoFileselect, FilterListIsSizedFromTheText)
{
    // A long caller text with a small declared room must come through whole.
    std::string desc(3000, 'd');
    // BuildFilterList takes no room argument, so only the text's length sizes the list, and a
    // 3000-byte description comes through whole.
    std::vector<char> list = VoFileselect::BuildFilterList((desc + "|*.x|").c_str());
    std::vector<std::string> e = Entries(list);
    ASSERT_EQ(4u, e.size());
    EXPECT_EQ(desc, e[0]);
}

TEST(VoFileselect, DialogRecordForOpenAndSave)
{
    struct Case
    {
        BOOL open;
        DWORD flags;
    };
    // The flags are written as raw numbers, so they are checked separately from DialogFlags' own
    // expression.
    const Case cases[] = {{TRUE, 0x81800}, {FALSE, 0x80C02}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.flags, VoFileselect::DialogFlags(c.open));
        char path[MAX_PATH] = "";
        char title[256];
        std::vector<char> list = VoFileselect::BuildFilterList("A|*.a|");
        OPENFILENAMEA ofn;
        // The made-up handle is only stored and compared, never used as a window.
        HWND owner = reinterpret_cast<HWND>(0x1234);
        VoFileselect::FillDialogRecord(&ofn, c.open, owner, path, list.data(), title, "pro",
                                       "C:\\init");
        EXPECT_EQ(sizeof ofn, ofn.lStructSize);
        EXPECT_EQ(owner, ofn.hwndOwner);
        EXPECT_EQ(list.data(), ofn.lpstrFilter);
        EXPECT_EQ(0u, ofn.nFilterIndex);
        EXPECT_EQ(path, ofn.lpstrFile);
        // 260 matches the size of m_path, which Choose passes as the path buffer.
        EXPECT_EQ(260u, ofn.nMaxFile);
        EXPECT_EQ(title, ofn.lpstrFileTitle);
        EXPECT_EQ(256u, ofn.nMaxFileTitle);
        EXPECT_STREQ("pro", ofn.lpstrDefExt);
        EXPECT_STREQ("C:\\init", ofn.lpstrInitialDir);
        EXPECT_EQ(c.flags, ofn.Flags);
    }
}

TEST(VoShellFolder, MakePathBuildsUnderKnownFolder)
{
    char appData[MAX_PATH];
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, appData)));
    std::string base = appData;
    // A backslash is appended when missing, as MakePath does, so the expected paths line up.
    if (base.back() != '\\') base += '\\';

    struct Case
    {
        const char* sub;
        const char* name;
        const char* ext;
        std::string expect;
    };
    // The first sub path ends in a backslash and the second does not; both must give exactly one
    // separator before the name.
    const Case cases[] = {
        {"Vorlanthe\\Veltrane\\", "glidex", ".pro", base + "Vorlanthe\\Veltrane\\glidex.pro"},
        {"Vorlanthe\\Tapwarden", "knobix", ".txt", base + "Vorlanthe\\Tapwarden\\knobix.txt"},
    };
    for (const Case& c : cases) {
        VoShellFolder f;
        const char* r = f.MakePath(CSIDL_APPDATA, c.sub, c.name, c.ext);
        ASSERT_NE(nullptr, r);
        EXPECT_EQ(c.expect, r);
        // The returned pointer is the object's own m_path.
        EXPECT_EQ(f.m_path, r);
    }
    VoShellFolder f;
    // GetFolderPath alone leaves the folder path exactly as the query reported it.
    ASSERT_NE(nullptr, f.GetFolderPath(CSIDL_APPDATA));
    EXPECT_STREQ(appData, f.m_path);
}

TEST(VoShellFolder, MakePathRefusesOverLongResult)
{
    VoShellFolder f;
    // 250 characters of sub path plus the folder, a separator, the name and the extension exceed
    // 259, so the result is refused and m_path emptied.
    std::string sub(250, 's');
    EXPECT_EQ(nullptr, f.MakePath(CSIDL_APPDATA, sub.c_str(), "name", ".pro"));
    EXPECT_STREQ("", f.m_path);
}

TEST(VoShellFolder, UnknownFolderGivesRelativePath)
{
    VoShellFolder f;
    // The test counts on this id failing the folder query, so the result has no folder part.
    const int noSuchFolder = 0x7F;
    const char* r = f.MakePath(noSuchFolder, "sub", "n", ".e");
    ASSERT_NE(nullptr, r);
    EXPECT_STREQ("sub\\n.e", r);
}

TEST(VoComPathname, KeepsComInitialisedWhileAlive)
{
    {
        VoComPathname p;
        // A second initialisation on the thread reports S_FALSE while the
        // object holds COM.
        HRESULT hr = CoInitialize(nullptr);
        EXPECT_EQ(S_FALSE, hr);
        // The extra initialisation is balanced, so only the object's own remains.
        if (SUCCEEDED(hr)) CoUninitialize();
        // Constructing the object also leaves the path empty.
        EXPECT_STREQ("", p.m_path);
    }
    // Once the object is destroyed, a fresh initialisation returns S_OK, showing that the object
    // released its own.
    HRESULT hr = CoInitialize(nullptr);
    EXPECT_EQ(S_OK, hr);
    if (SUCCEEDED(hr)) CoUninitialize();
}

} // namespace
