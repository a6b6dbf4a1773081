/*
 * Checks VoPathname's splitting of a path into drive, folder, name and extension, its joining of
 * those parts back, and its static file helpers. The tests run under the Japanese code page so
 * that Shift-JIS names whose trail byte is a backslash are exercised. Set fills m_path and the
 * four part fields, Split works from m_path alone, and Make builds m_path from the parts. Each
 * refuses and empties its output rather than keeping a cut result. The file tests run inside a
 * TempFolder and check both return values and what GetFileAttributesA sees on disk.
 */
#include "library/files/VoPathname.h"
#include "library/files/tests/FilesTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "表" and "ソ" are Shift-JIS pairs whose trail byte is a backslash.
const char kHyo[] = "表";
const char kSo[] = "ソ";

TEST(VoPathname, TestTextsCarryBackslashTrailBytes)
{
    // Every later Shift-JIS case depends on the literals being read as code page 932; on another
    // code page the trail-byte cases below prove nothing.
    ASSERT_EQ(932u, GetACP()) << "tests need the Japanese system code page";
    // A splitter that scans byte by byte would see this second byte as a folder separator.
    ASSERT_EQ('\\', kHyo[1]);
    ASSERT_EQ('\\', kSo[1]);
}

struct SplitCase
{
    std::string path, drive, dir, fname, ext;
};

TEST(VoPathname, SplitsIntoParts)
{
    const std::string hyo = kHyo, so = kSo;
    // Each row gives the expected fields. For example, "a.b.c" splits at the last dot only, giving
    // name "a.b" and extension ".c". "Afx:40:8" comes back whole as a name with no drive.
    // "dir/sub/" shows that forward slashes also end the folder.
    const SplitCase cases[] = {
        {"C:\\Users\\x\\App\\glidex.pro", "C:", "\\Users\\x\\App\\", "glidex", ".pro"},
        {"Afx:40:8", "", "", "Afx:40:8", ""},
        {"a.b.c", "", "", "a.b", ".c"},
        {"dir/sub/file.txt", "", "dir/sub/", "file", ".txt"},
        {"C:\\" + hyo + "\\" + so + ".pro", "C:", "\\" + hyo + "\\", so, ".pro"},
        // A name ending in a trail byte 0x5C is still a name, not a folder.
        {"C:\\data\\" + hyo, "C:", "\\data\\", hyo, ""},
        {"C:\\a.d\\" + so + so, "C:", "\\a.d\\", so + so, ""},
        {"", "", "", "", ""},
    };
    for (const SplitCase& c : cases) {
        VoPathname p;
        // With a null target, Set fills this object itself and returns 0 on success; m_path must
        // hold the input unchanged.
        EXPECT_EQ(0, p.Set(nullptr, c.path.c_str())) << c.path;
        EXPECT_EQ(c.path, p.m_path);
        EXPECT_EQ(c.drive, p.m_drive) << c.path;
        EXPECT_EQ(c.dir, p.m_dir) << c.path;
        EXPECT_EQ(c.fname, p.m_fname) << c.path;
        EXPECT_EQ(c.ext, p.m_ext) << c.path;
    }
}

TEST(VoPathname, SetWorksOnOtherObjectAndNullEmpties)
{
    VoPathname self, other;
    self.Set(nullptr, "C:\\keep\\me.txt");
    // With another object as target, the path and parts land in that object, and self keeps its
    // earlier path.
    EXPECT_EQ(0, self.Set(&other, "D:\\x\\y.z"));
    EXPECT_STREQ("D:", other.m_drive);
    EXPECT_STREQ("C:\\keep\\me.txt", self.m_path);
    // A null path is not an error: it returns 0 and leaves the fields empty.
    EXPECT_EQ(0, self.Set(nullptr, nullptr));
    EXPECT_STREQ("", self.m_path);
    EXPECT_STREQ("", self.m_dir);
    EXPECT_STREQ("", self.m_fname);
}

TEST(VoPathname, OverLongPathIsRefusedNotCut)
{
    // The length is 3 for "C:\", plus 252, plus 4 for ".pro", which makes 259, the longest path
    // accepted.
    std::string fits = "C:\\" + std::string(252, 'a') + ".pro"; // 259 characters
    ASSERT_EQ(259u, fits.size());
    VoPathname p;
    EXPECT_EQ(0, p.Set(nullptr, fits.c_str()));
    EXPECT_EQ(fits, p.m_path);

    // Cut to 259 characters this would name "...aaa.pr", another file.
    std::string tooLong = "C:\\" + std::string(253, 'a') + ".pro";
    // One more 'a' makes 260 characters. Set fails and clears every field instead of keeping the
    // previous path or a truncated one.
    EXPECT_NE(0, p.Set(nullptr, tooLong.c_str()));
    EXPECT_STREQ("", p.m_path);
    EXPECT_STREQ("", p.m_drive);
    EXPECT_STREQ("", p.m_dir);
    EXPECT_STREQ("", p.m_fname);
    EXPECT_STREQ("", p.m_ext);
}

TEST(VoPathname, SplitRefusesPartsThatDoNotFit)
{
    VoPathname p;
    // A 256-character extension does not fit its 256-byte field.
    std::string path = "." + std::string(255, 'e');
    // Split reads m_path directly, so the test writes it without going through Set.
    strcpy(p.m_path, path.c_str());
    // A stale name is planted so that the test can see a failed Split wipe every part, not only
    // the one that overflowed.
    strcpy(p.m_fname, "stale");
    EXPECT_NE(0, p.Split());
    EXPECT_STREQ("", p.m_fname);
    EXPECT_STREQ("", p.m_ext);
}

struct MakeCase
{
    std::string drive, dir, fname, ext, path;
};

TEST(VoPathname, MakeJoinsPartsAddingMissingSeparators)
{
    const std::string hyo = kHyo;
    // Make supplies missing separators. "C" gets its colon, "\dir" gets a closing backslash and
    // "txt" gets a leading dot, giving "C:\dir\f.txt". An empty drive and folder leave a bare
    // "name.ext".
    const MakeCase cases[] = {
        {"C:", "\\Users\\x\\", "glidex", ".pro", "C:\\Users\\x\\glidex.pro"},
        {"C", "\\dir", "f", "txt", "C:\\dir\\f.txt"},
        {"", "rel/", "f", "", "rel/f"},
        // The folder ends in the pair 95 5C: a real backslash must be added.
        {"C:", "\\" + hyo, "f", ".pro", "C:\\" + hyo + "\\f.pro"},
        {"", "", "name", ".ext", "name.ext"},
    };
    for (const MakeCase& c : cases) {
        VoPathname p;
        strcpy(p.m_drive, c.drive.c_str());
        strcpy(p.m_dir, c.dir.c_str());
        strcpy(p.m_fname, c.fname.c_str());
        strcpy(p.m_ext, c.ext.c_str());
        EXPECT_EQ(0, p.Make()) << c.path;
        EXPECT_EQ(c.path, p.m_path);
    }
}

TEST(VoPathname, MakeRefusesResultOver259Characters)
{
    VoPathname p;
    strcpy(p.m_drive, "C:");
    std::string dir = "\\" + std::string(200, 'd') + "\\";
    strcpy(p.m_dir, dir.c_str());
    strcpy(p.m_fname, std::string(50, 'f').c_str());
    strcpy(p.m_ext, ".pro"); // 2 + 202 + 50 + 4 = 258
    EXPECT_EQ(0, p.Make());
    EXPECT_EQ(258u, strlen(p.m_path));
    strcpy(p.m_fname, std::string(52, 'f').c_str()); // 260
    // On failure m_path is emptied rather than left holding the earlier 258-character result.
    EXPECT_NE(0, p.Make());
    EXPECT_STREQ("", p.m_path);
}

TEST(VoPathname, CreateDirsMakesEachMissingFolderOnce)
{
    TempFolder tmp;
    std::string target = tmp.Path() + "\\A\\B\\x.pro";
    // CreateDirs returns 1 when it created folders. It makes the folders of the path but not the
    // last component, which is treated as a file and must not exist afterwards.
    EXPECT_EQ(1, VoPathname::CreateDirs(target.c_str()));
    DWORD attr = GetFileAttributesA((tmp.Path() + "\\A\\B").c_str());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, attr);
    EXPECT_TRUE(attr & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(target.c_str()));
    // A second call finds every folder present and returns 0.
    EXPECT_EQ(0, VoPathname::CreateDirs(target.c_str()));
}

TEST(VoPathname, CreateDirsNamesShiftJisFoldersWhole)
{
    TempFolder tmp;
    // Wine stores non-ASCII names only when its Unix locale exists.
    if (!CreateDirectoryA(tmp.File(kSo).c_str(), nullptr))
        GTEST_SKIP() << "this Wine prefix cannot store Japanese file names";
    // The middle folder's name ends in a trail byte 0x5C, so a byte-wise scan would cut it there.
    std::string target = tmp.Path() + "\\A\\" + kHyo + "\\C\\x.pro";
    EXPECT_EQ(1, VoPathname::CreateDirs(target.c_str()));
    std::string hyoDir = tmp.Path() + "\\A\\" + kHyo;
    DWORD attr = GetFileAttributesA((hyoDir + "\\C").c_str());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, attr);
    EXPECT_TRUE(attr & FILE_ATTRIBUTE_DIRECTORY);
    std::string cut(hyoDir.begin(), hyoDir.end() - 1); // up to the lead byte
    // No folder named up to the lead byte may exist; such a folder would show the path was split
    // inside the character.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(cut.c_str()));
    EXPECT_EQ(0, VoPathname::CreateDirs(target.c_str()));
}

TEST(VoPathname, CreateDirLeavesExistingFileAlone)
{
    TempFolder tmp;
    std::string f = tmp.File("plain");
    ASSERT_EQ(1, VoPathname::WriteWholeFile(f.c_str(), "x", 1));
    // CreateDir returns 0 for an existing file and for an existing folder alike, and 1 only when
    // it made a new folder.
    EXPECT_EQ(0, VoPathname::CreateDir(f.c_str()));
    EXPECT_EQ(1, VoPathname::CreateDir(tmp.File("new").c_str()));
    EXPECT_EQ(0, VoPathname::CreateDir(tmp.File("new").c_str()));
}

TEST(VoPathname, WholeFileWriteReadSizeAndCopy)
{
    TempFolder tmp;
    std::string a = tmp.File("a.bin"), b = tmp.File("b.bin");
    const char data[] = "0123456789";
    ASSERT_EQ(1, VoPathname::WriteWholeFile(a.c_str(), data, 10));
    // The size is preset to 99 so the test sees QueryFileSize overwrite it.
    DWORD size = 99;
    EXPECT_EQ(1, VoPathname::QueryFileSize(a.c_str(), &size));
    EXPECT_EQ(10u, size);
    char back[16] = {};
    EXPECT_EQ(1, VoPathname::ReadWholeFile(a.c_str(), back, 10));
    EXPECT_STREQ(data, back);
    // Asking for more bytes than the file holds is a failed read.
    EXPECT_EQ(0, VoPathname::ReadWholeFile(a.c_str(), back, 11));

    // FileCopy returns 0 on success and a Win32 error code otherwise. With TRUE as its third
    // argument, a second copy onto the existing b.bin reports ERROR_FILE_EXISTS.
    EXPECT_EQ(0u, VoPathname::FileCopy(a.c_str(), b.c_str(), TRUE));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_EXISTS),
              VoPathname::FileCopy(a.c_str(), b.c_str(), TRUE));
    // Rewriting truncates.
    ASSERT_EQ(1, VoPathname::WriteWholeFile(b.c_str(), "xy", 2));
    EXPECT_EQ(1, VoPathname::QueryFileSize(b.c_str(), &size));
    EXPECT_EQ(2u, size);

    std::string missing = tmp.File("missing");
    EXPECT_EQ(0, VoPathname::QueryFileSize(missing.c_str(), &size));
    // A missing file sets the size to 0 as well as making the call return 0.
    EXPECT_EQ(0u, size);
    EXPECT_EQ(0, VoPathname::ReadWholeFile(missing.c_str(), back, 1));
}

TEST(VoPathname, OpenHandleWithoutSharingBlocksWholeFileAccess)
{
    TempFolder tmp;
    std::string a = tmp.File("held.bin");
    ASSERT_EQ(1, VoPathname::WriteWholeFile(a.c_str(), "abcd", 4));
    // Share mode 0 denies every other open of the file while this handle lives.
    HANDLE h = CreateFileA(a.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    char buf[4];
    DWORD size;
    EXPECT_EQ(0, VoPathname::ReadWholeFile(a.c_str(), buf, 4));
    EXPECT_EQ(0, VoPathname::WriteWholeFile(a.c_str(), "zz", 2));
    EXPECT_EQ(0, VoPathname::QueryFileSize(a.c_str(), &size));
    CloseHandle(h);
    // Once the handle closes, reads succeed again and the bytes are still "abcd", so the refused
    // write neither truncated nor changed the file.
    EXPECT_EQ(1, VoPathname::ReadWholeFile(a.c_str(), buf, 4));
    EXPECT_EQ(0, memcmp(buf, "abcd", 4));
}

} // namespace
