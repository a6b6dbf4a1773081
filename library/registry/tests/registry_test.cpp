/*
 * Checks that VoRegistry creates a product key only when asked and then opens it, that values
 * round-trip and that odd ones read as missing, and that deleting a key removes it. The
 * RegistryTest fixture gives each run its own key and removes it afterwards. A second test starts
 * a helper process that holds a named mutex and checks that VoMutex reports it as running only
 * while that process lives, whether the mutex is open to all or to SYNCHRONIZE only.
 */
#include "library/registry/VoMutex.h"
#include "library/registry/VoRegistry.h"
#include "library/finders/tests/TestProcess.h"

#include <gtest/gtest.h>

#include <string>

using votest::BinPath;
using votest::ChildProcess;
using votest::WaitFor;

namespace {

// A product key of this test run under HKCU\Software\Vorlanthe, removed afterwards.
class RegistryTest : public ::testing::Test
{
protected:
    // The process id in the name keeps test binaries running at the same time on separate keys.
    void SetUp() override { app_ = "VoRegTest" + std::to_string(GetCurrentProcessId()); }
    void TearDown() override
    {
        // The child key is deleted before the application key, so the application key has no
        // subkey left when it goes. A missing maker key means nothing was created.
        HKEY maker = registry_.OpenKey(HKEY_CURRENT_USER, "Software\\Vorlanthe");
        if (maker) {
            registry_.DeleteKey(maker, (app_ + "\\Sub").c_str());
            registry_.DeleteKey(maker, app_.c_str());
            registry_.CloseKey(maker);
        }
    }
    HKEY CreateAppKey()
    {
        // The create flag works both ways: 1 on entry asks for the key to be made, and on return
        // it tells whether it was made (1) or already existed (0).
        int create = 1;
        return registry_.OpenUserAppKey(app_.c_str(), nullptr, &create);
    }

    VoRegistry registry_;
    std::string app_;
};

} // namespace

TEST_F(RegistryTest, AppKeysAreCreatedOnceAndOpenedAfterwards)
{
    // With no flag, or a flag of 0, a missing key is not created and null comes back.
    EXPECT_EQ(nullptr, registry_.OpenUserAppKey(app_.c_str(), nullptr, nullptr));
    int create = 0;
    EXPECT_EQ(nullptr, registry_.OpenUserAppKey(app_.c_str(), "Sub", &create));

    create = 1;
    HKEY sub = registry_.OpenUserAppKey(app_.c_str(), "Sub", &create);
    ASSERT_NE(nullptr, sub);
    // The key did not exist, so the flag comes back as 1.
    EXPECT_EQ(1, create);
    // CloseKey reports 1 for a real key; the made-up handle value at the end of the test gives 0.
    EXPECT_EQ(1, registry_.CloseKey(sub));
    create = 1;
    // OpenAppKey under HKEY_CURRENT_USER reaches the same key that OpenUserAppKey made.
    sub = registry_.OpenAppKey(HKEY_CURRENT_USER, app_.c_str(), "Sub", &create);
    ASSERT_NE(nullptr, sub);
    // The key now exists, so the flag is reset to 0 even though creation was asked for.
    EXPECT_EQ(0, create);
    registry_.CloseKey(sub);

    // The key sits at its fixed place under the maker's key.
    HKEY direct =
        registry_.OpenKey(HKEY_CURRENT_USER, ("Software\\Vorlanthe\\" + app_ + "\\Sub").c_str());
    ASSERT_NE(nullptr, direct);
    registry_.CloseKey(direct);
    HKEY opened = registry_.OpenUserAppKey(app_.c_str(), nullptr, nullptr);
    ASSERT_NE(nullptr, opened);
    EXPECT_EQ(1, registry_.CloseKey(opened));
    EXPECT_EQ(0, registry_.CloseKey(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1230))));
}

TEST_F(RegistryTest, StringsRoundTripAndOddValuesReadAsMissing)
{
    HKEY key = CreateAppKey();
    ASSERT_NE(nullptr, key);
    DWORD number = 7;
    // SetValue returns the number of bytes written, here the four bytes of the DWORD.
    ASSERT_EQ(4u, registry_.SetValue(key, "Number", REG_DWORD, 4, &number));
    // By the cases below, 259 characters read back whole, while 300 read as missing.
    const std::string fits(259, 'p');
    const std::string tooLong(300, 'q');
    ASSERT_EQ(5, registry_.SetString(key, "Path", "C:\\ab"));
    ASSERT_EQ(0, registry_.SetString(key, "Empty", ""));
    ASSERT_EQ(259, registry_.SetString(key, "Fits", fits.c_str()));
    // SetString returns the written length even for a string that GetString will later refuse.
    ASSERT_EQ(300, registry_.SetString(key, "TooLong", tooLong.c_str()));
    // Written by another program without its terminator.
    ASSERT_EQ(5u, registry_.SetValue(key, "Bare", REG_SZ, 5, "abcde"));

    // Each case holds a value name, GetString's expected result and the text expected in the
    // buffer. The 5-byte "Bare" value, written without a terminator, still reads back terminated.
    struct Case
    {
        const char* name;
        int length;
        std::string text;
    } cases[] = {
        {"Path", 5, "C:\\ab"}, {"Empty", 0, ""},   {"Fits", 259, fits}, {"Bare", 5, "abcde"},
        {"TooLong", -1, ""},   {"Number", -1, ""}, {"Missing", -1, ""},
    };
    for (const Case& c : cases) {
        // The buffer is filled with 'x' so a missing terminator would show up in the string
        // comparison. A failed read is expected to leave an empty string.
        char buffer[VoRegistry::kStringSize + 8];
        memset(buffer, 'x', sizeof(buffer));
        EXPECT_EQ(c.length, registry_.GetString(key, c.name, buffer)) << c.name;
        EXPECT_EQ(c.text, std::string(buffer)) << c.name;
    }

    // Raw values: bytes read, or 0 for another type or a missing value.
    DWORD read = 0;
    EXPECT_EQ(4u, registry_.QueryValue(key, "Number", REG_DWORD, &read, sizeof(read)));
    EXPECT_EQ(7u, read);
    char text[16];
    // A DWORD value asked for as REG_SZ counts as another type and gives 0.
    EXPECT_EQ(0u, registry_.QueryValue(key, "Number", REG_SZ, text, sizeof(text)));
    EXPECT_EQ(0u, registry_.QueryValue(key, "Missing", REG_DWORD, &read, sizeof(read)));
    // The five characters of "C:\ab" plus the terminator that SetString stored make 6 bytes.
    EXPECT_EQ(6u, registry_.QueryValue(key, "Path", REG_SZ, text, sizeof(text)));

    // With a null key, SetString reports -1 and SetValue reports 0 bytes.
    EXPECT_EQ(-1, registry_.SetString(nullptr, "Path", "x"));
    EXPECT_EQ(0u, registry_.SetValue(nullptr, "Number", REG_DWORD, 4, &number));
    registry_.CloseKey(key);
}

TEST_F(RegistryTest, DeleteKeyRemovesTheKeyWithItsValues)
{
    HKEY key = CreateAppKey();
    ASSERT_NE(nullptr, key);
    ASSERT_EQ(3, registry_.SetString(key, "DataFile", "a.p"));
    registry_.CloseKey(key);

    HKEY maker = registry_.OpenKey(HKEY_CURRENT_USER, "Software\\Vorlanthe");
    ASSERT_NE(nullptr, maker);
    // DeleteKey gives 1 when the key is removed and 0 once it is already gone.
    EXPECT_EQ(1, registry_.DeleteKey(maker, app_.c_str()));
    EXPECT_EQ(nullptr, registry_.OpenUserAppKey(app_.c_str(), nullptr, nullptr));
    EXPECT_EQ(0, registry_.DeleteKey(maker, app_.c_str()));
    registry_.CloseKey(maker);
}

// The " deny" argument makes the helper grant other processes SYNCHRONIZE only. IsRunning must
// still see that mutex, although Open then fails.
TEST(Mutex, AnotherProcessesMutexIsSeenAsRunningUntilItEnds)
{
    struct Case
    {
        const char* how;
        const char* extra;
    } cases[] = {{"open to all", ""}, {"closed to others (SYNCHRONIZE only)", " deny"}};
    for (const Case& c : cases) {
        // Each case gets its own mutex name, so the first holder's mutex cannot affect the second
        // case.
        std::string name = "VoMutexTest_" + std::to_string(GetCurrentProcessId()) +
                           (c.extra[0] ? "_closed" : "_open");
        VoMutex mutex;
        EXPECT_EQ(0, mutex.IsRunning(name.c_str())) << c.how;

        ChildProcess holder;
        ASSERT_TRUE(holder.Start(BinPath("mutex_holder.exe"), name + c.extra));
        // The helper shows a window titled with the mutex name once the mutex exists, so finding
        // the window means the test may go on.
        EXPECT_TRUE(WaitFor([&] { return FindWindowA("VoMutexHolder", name.c_str()) != nullptr; }))
            << c.how;
        EXPECT_EQ(1, mutex.IsRunning(name.c_str())) << c.how;
        // Asking a second time shows that the first call changed nothing.
        EXPECT_EQ(1, mutex.IsRunning(name.c_str())) << c.how;

        if (c.extra[0] == '\0') {
            // The holder still owns it: asking did not take or free the mutex.
            HANDLE probe = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
            ASSERT_NE(nullptr, probe);
            // A zero wait that times out means another owner still holds the mutex.
            EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(probe, 0));
            CloseHandle(probe);
            // Open keeps the handle it returns in handle(); Release then clears it.
            HANDLE opened = mutex.Open(name.c_str());
            EXPECT_NE(nullptr, opened);
            EXPECT_EQ(opened, mutex.handle());
            mutex.Release(mutex.handle());
            EXPECT_EQ(nullptr, mutex.handle());
        } else {
            EXPECT_EQ(nullptr, mutex.Open(name.c_str()));
        }

        // WM_CLOSE ends the helper, and with it the mutex, which IsRunning must then report as
        // gone.
        PostMessageA(FindWindowA("VoMutexHolder", name.c_str()), WM_CLOSE, 0, 0);
        ASSERT_TRUE(holder.WaitExit()) << c.how;
        EXPECT_EQ(0, mutex.IsRunning(name.c_str())) << c.how;
    }
    VoMutex mutex;
    // A null name counts as not running, and a name nobody created cannot be opened.
    EXPECT_EQ(0, mutex.IsRunning(nullptr));
    EXPECT_EQ(nullptr, mutex.Open("VoMutexTest_none"));
}
