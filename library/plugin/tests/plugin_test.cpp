/*
 * Tests the plug-in protocol in two ways: through the RfEntry export of a dummy plug-in DLL loaded
 * fresh for each test, and directly through RfEntryDispatch with small VoRmfunc subclasses made by
 * a factory function. Each request carries a command, a result slot, a size and a data block. The
 * tests check both the value the entry returns and the result it writes back. Other tests call the
 * base's named-record and name-id operations on a stack object without starting any threads.
 */
#include "library/plugin/RfEntryDispatch.h"
#include "library/plugin/VoRmfunc.h"
#include "library/finders/tests/TestProcess.h"

#include <gtest/gtest.h>

#include <string>

using votest::WaitFor;

namespace {

// The dummy plug-in loaded fresh for each test, as the host loads a plug-in.
class PluginEntryTest : public ::testing::Test
{
protected:
    // An ASSERT here ends the test before its body runs. The start block is zeroed so that object,
    // callback and threadId stay null until a start writes them; the wrong-size test relies on
    // that.
    void SetUp() override
    {
        module_ = LoadLibraryA(votest::BinPath("plugin_dummy.dll").c_str());
        ASSERT_NE(nullptr, module_);
        entry_ = reinterpret_cast<RfEntryFn>(
            reinterpret_cast<void*>(GetProcAddress(module_, "RfEntry")));
        ASSERT_NE(nullptr, entry_);
        memset(&start_, 0, sizeof(start_));
        // The dummy's start replaces this key, and the started-plugin test expects 'W' in its
        // place.
        start_.hotkeyKey = 'Z';
        start_.mainWindow = reinterpret_cast<HWND>(static_cast<intptr_t>(0x10AB));
        start_.mainThreadId = GetCurrentThreadId();
        strcpy(start_.path, "C:\\Program Files\\Veltrane\\glidex.dll");
    }
    // A stop is sent whether or not the test started the plug-in. With no object the entry answers
    // it with 1 and leaves the result alone. Sending it before FreeLibrary means a started object
    // is destroyed while its module is still loaded.
    void TearDown() override
    {
        if (entry_) {
            intptr_t zero = 0;
            PluginRequest stop = {RF_STOP, 0, kPluginStopSize, &zero};
            entry_(&stop);
        }
        if (module_) FreeLibrary(module_);
    }
    // The request's result slot starts at 0. The entry's return value and the slot it wrote are
    // reported separately, because the tests expect them to differ, as in 1 with -1 for a
    // wrong-size stop.
    int32_t Send(int32_t command, int32_t size, void* data, int32_t* result)
    {
        PluginRequest request = {command, 0, size, data};
        int32_t returned = entry_(&request);
        *result = request.result;
        return returned;
    }

    HMODULE module_ = nullptr;
    RfEntryFn entry_ = nullptr;
    PluginStartInfo start_;
};

} // namespace

TEST_F(PluginEntryTest, RequestsOutsideAStartedPluginAreRefused)
{
    // A null request is refused with 0 and nothing is written.
    EXPECT_EQ(0, entry_(nullptr));

    intptr_t zero = 0;
    PluginSettingsInfo settings = {};
    PluginTransferInfo transfer = {};
    struct Case
    {
        const char* what;
        int32_t command;
        int32_t size;
        void* data;
        int32_t returned;
        int32_t result;
    } cases[] = {
        {"unknown command", 5, kPluginStopSize, &zero, 0, RF_ERR_COMMAND},
        {"negative command", -1, 0, nullptr, 0, RF_ERR_COMMAND},
        {"settings before start", RF_SETTINGS, kPluginSettingsSize, &settings, 0, RF_ERR_FAILED},
        {"query before start", RF_QUERY, kPluginStopSize, &zero, 0, RF_ERR_FAILED},
        {"transfer before start", RF_TRANSFER, kPluginTransferSize, &transfer, 0, RF_ERR_FAILED},
        // Stop without an object succeeds and leaves the host's 0 in place.
        {"stop without object", RF_STOP, kPluginStopSize, &zero, 1, 0},
        // A start without its block writes nothing.
        {"start without data", RF_START, kPluginStartSize, nullptr, 0, 0},
    };
    // The result slot in each request starts at 0, so a case expecting 0 also shows that nothing
    // was written there.
    for (const Case& c : cases) {
        int32_t result = 12345;
        PluginRequest request = {c.command, 0, c.size, c.data};
        EXPECT_EQ(c.returned, entry_(&request)) << c.what;
        result = request.result;
        EXPECT_EQ(c.result, result) << c.what;
    }
}

// A start answers 1 with result 0. It fills the block with the object, the callback and the id of
// thread A, a thread other than the caller's.
TEST_F(PluginEntryTest, StartedPluginAnswersCommandsAndItsThreadsGetMessages)
{
    int32_t result = 0;
    ASSERT_EQ(1, Send(RF_START, kPluginStartSize, &start_, &result));
    EXPECT_EQ(0, result);
    ASSERT_NE(nullptr, start_.object);
    ASSERT_NE(nullptr, start_.callback);
    EXPECT_EQ('W', start_.hotkeyKey);
    ASSERT_NE(0u, start_.threadId);
    EXPECT_NE(GetCurrentThreadId(), start_.threadId);

    // Posted at once, as the host may: thread A's queue is there already.
    EXPECT_TRUE(PostThreadMessageA(start_.threadId, WM_APP, 4711, 0));
    // Thread A handles the posted message on its own schedule, so the callback is polled until its
    // (1,1) answer reports the posted 4711.
    EXPECT_TRUE(WaitFor([&] { return start_.callback(start_.object, 1, 1) == 4711; }));
    // The (2,1) answer is polled rather than read once, because it may change only some time after
    // the (4,9) call.
    EXPECT_EQ(1, start_.callback(start_.object, 4, 9));
    EXPECT_TRUE(WaitFor([&] { return start_.callback(start_.object, 2, 1) == 1; }));

    // The callback answers only with an object and two nonzero values, and
    // turns an exception into 0.
    EXPECT_EQ(-7, start_.callback(start_.object, 9, 9));
    EXPECT_EQ(0, start_.callback(start_.object, 0, 9));
    EXPECT_EQ(0, start_.callback(start_.object, 9, 0));
    EXPECT_EQ(0, start_.callback(nullptr, 9, 9));
    EXPECT_EQ(0, start_.callback(start_.object, 3, 1));

    intptr_t zero = 0;
    PluginSettingsInfo settings = {};
    settings.hotkeyKey = 'Z';
    // The second field selects the direction: 0 here is answered 1/0, while 1 below is the
    // cancelled case.
    PluginTransferInfo exportBlock = {nullptr, 0};
    PluginTransferInfo importBlock = {nullptr, 1};
    struct Case
    {
        const char* what;
        int32_t command;
        int32_t size;
        void* data;
        int32_t returned;
        int32_t result;
    } cases[] = {
        {"settings", RF_SETTINGS, kPluginSettingsSize, &settings, 1, 0},
        {"settings, wrong size", RF_SETTINGS, kPluginSettingsSize - 4, &settings, 0, -1},
        {"query", RF_QUERY, kPluginStopSize, &zero, 1, 0},
        {"query, wrong size", RF_QUERY, 2, &zero, 0, -1},
        {"export", RF_TRANSFER, kPluginTransferSize, &exportBlock, 1, 0},
        // A cancelled transfer (-3 inside the plug-in) reaches the host as -1.
        {"import cancelled", RF_TRANSFER, kPluginTransferSize, &importBlock, 0, -1},
        {"unknown command", 7, 0, nullptr, 0, -2},
        {"stop, wrong size", RF_STOP, 3, &zero, 1, -1},
    };
    // The order of the cases matters: the stop is last because it destroys the object that the
    // earlier cases use. Even with a wrong size it returns 1, with -1 in the result slot.
    for (const Case& c : cases) {
        int32_t result = 0;
        EXPECT_EQ(c.returned, Send(c.command, c.size, c.data, &result)) << c.what;
        EXPECT_EQ(c.result, result) << c.what;
    }
    // The settings command wrote its new key back into the host's block.
    EXPECT_EQ('Q', settings.hotkeyKey);

    // The stop above destroyed the object: the plug-in is back to no object.
    EXPECT_EQ(0, Send(RF_QUERY, kPluginStopSize, &zero, &result));
    EXPECT_EQ(-1, result);
    // Thread A's id comes from the start block. If OpenThread fails, the thread is already gone
    // and the wait is skipped. Otherwise the 10 s wait shows that the stop ended the thread.
    DWORD threadA = start_.threadId;
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, threadA);
    if (thread) {
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
        CloseHandle(thread);
    }
}

// Size 300 is not the start size: the entry returns 0 and writes -1, creates no threads and writes
// no callback, yet the object it created stays until a stop.
TEST_F(PluginEntryTest, StartWithTheWrongSizeFailsButKeepsTheObjectUntilStop)
{
    int32_t result = 0;
    EXPECT_EQ(0, Send(RF_START, 300, &start_, &result));
    EXPECT_EQ(-1, result);
    EXPECT_EQ(0u, start_.threadId);
    EXPECT_EQ(nullptr, start_.callback);

    // The object stays: commands reach it until the stop.
    intptr_t zero = 0;
    EXPECT_EQ(1, Send(RF_QUERY, kPluginStopSize, &zero, &result));
    EXPECT_EQ(0, result);
    // The stop's result is -2, yet the object is still destroyed: the query after it finds no
    // object and fails with -1.
    EXPECT_EQ(1, Send(RF_STOP, kPluginStopSize, &zero, &result));
    EXPECT_EQ(-2, result);
    EXPECT_EQ(0, Send(RF_QUERY, kPluginStopSize, &zero, &result));
    EXPECT_EQ(-1, result);
}

namespace {

// A main object for the base's own operations; counts its destruction.
class ProbeMain : public VoRmfunc
{
public:
    // The destructor raises the counter, so a test can see that deletion reached the derived part.
    explicit ProbeMain(int* destroyed) : destroyed_(destroyed) {}
    ~ProbeMain() override { ++*destroyed_; }
    int32_t OnCallback(intptr_t, intptr_t) override { return 0; }
    int OnHostMessage(uint32_t, WPARAM, LPARAM) override { return 0; }
    int OnThreadMessage(uint32_t, WPARAM, LPARAM) override { return 0; }
    int Query(PluginRequest*) override { return 0; }
    int OpenSettings(PluginRequest*) override { return 0; }
    // Its Stop refuses, so these tests also show that a refused stop still destroys the object.
    int Stop(PluginRequest*) override { return RF_ERR_COMMAND; }
    int Start(PluginRequest*) override { return 0; }
    int Transfer(PluginRequest*) override { return 0; }

private:
    int* destroyed_;
};

int g_destroyed;
// The window handle is ignored; the factory only creates the object.
VoRmfunc* MakeProbe(HWND)
{
    return new ProbeMain(&g_destroyed);
}

} // namespace

TEST(Rmfunc, StopDestroysTheWholeDerivedObject)
{
    g_destroyed = 0;
    // The dispatcher takes this pointer by reference. The start sets it, and the stop resets it to
    // null after deleting the object.
    VoRmfunc* object = nullptr;
    // ProbeMain's Start never calls Attach, so this object runs without threads.
    PluginStartInfo start = {};
    PluginRequest request = {RF_START, 0, kPluginStartSize, &start};
    EXPECT_EQ(1, RfEntryDispatch(&request, object, MakeProbe));
    ASSERT_NE(nullptr, object);
    intptr_t zero = 0;
    PluginRequest stop = {RF_STOP, 0, kPluginStopSize, &zero};
    // Exactly one destruction, with the pointer cleared, shows the stop deleted the whole derived
    // object through the base's virtual destructor.
    EXPECT_EQ(1, RfEntryDispatch(&stop, object, MakeProbe));
    EXPECT_EQ(nullptr, object);
    EXPECT_EQ(1, g_destroyed);
}

namespace {

// What a thread callback saw of its object while a refused stop destroyed it.
struct BusyWatch
{
    // Manual-reset events stay signalled, so a wait that starts after the SetEvent still returns
    // at once.
    HANDLE entered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE released = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    volatile LONG derivedGone = 0;
    // The callback copies derivedGone into this flag after it wakes, recording whether the derived
    // destructor had already run.
    volatile LONG sawDerivedGone = 0;
    volatile LONG finished = 0;
    ~BusyWatch()
    {
        CloseHandle(entered);
        CloseHandle(released);
    }
};
BusyWatch* g_watch;
const UINT kBusy = WM_APP + 3;

// Its thread B sits in a callback when the stop comes; its Stop refuses, so
// the threads are still running when the object is destroyed.
class BusyMain : public VoRmfunc
{
public:
    // The flag is set before the callback is released. If the callback were still running here, it
    // would wake and record 1.
    ~BusyMain() override
    {
        InterlockedExchange(&g_watch->derivedGone, 1);
        SetEvent(g_watch->released);
    }
    int32_t OnCallback(intptr_t, intptr_t) override { return 0; }
    int OnHostMessage(uint32_t, WPARAM, LPARAM) override { return 0; }
    int OnThreadMessage(uint32_t message, WPARAM, LPARAM) override
    {
        if (message != kBusy) return 0;
        SetEvent(g_watch->entered);
        // Bounded well below the base's 1,000 ms stop: the callback ends on
        // its own when nothing releases it.
        WaitForSingleObject(g_watch->released, 200);
        // This records what the callback saw of the derived part after its wait.
        InterlockedExchange(&g_watch->sawDerivedGone, g_watch->derivedGone);
        InterlockedExchange(&g_watch->finished, 1);
        return 0;
    }
    int Query(PluginRequest*) override { return 0; }
    int OpenSettings(PluginRequest*) override { return 0; }
    int Stop(PluginRequest*) override { return RF_ERR_FAILED; }
    // The object field is written first because Attach reads it from the start block. The threads
    // are created suspended and run only after ResumeThreads.
    int Start(PluginRequest* request) override
    {
        static_cast<PluginStartInfo*>(request->data)->object = this;
        if (Attach(request) < 0) return RF_ERR_FAILED;
        ResumeThreads();
        return 0;
    }
    int Transfer(PluginRequest*) override { return 0; }
};

VoRmfunc* MakeBusy(HWND)
{
    return new BusyMain;
}

} // namespace

TEST(Rmfunc, ThreadCallbacksEndBeforeTheDerivedObjectGoes)
{
    BusyWatch watch;
    g_watch = &watch;
    VoRmfunc* object = nullptr;
    PluginStartInfo start = {};
    strcpy(start.path, "C:\\Veltrane\\busy.dll");
    PluginRequest request = {RF_START, 0, kPluginStartSize, &start};
    ASSERT_EQ(1, RfEntryDispatch(&request, object, MakeBusy));
    // A non-null thread B shows that Attach ran inside Start.
    ASSERT_NE(nullptr, object->threadB());
    PostThreadMessageA(object->threadB()->GetThreadId(), kBusy, 0, 0);
    // The stop is sent only once thread B is inside the kBusy callback.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(watch.entered, 15000));

    intptr_t zero = 0;
    PluginRequest stop = {RF_STOP, 0, kPluginStopSize, &zero};
    // Stop refuses, so the threads are still running. Destroy must end them, letting the callback
    // finish, before the derived destructor runs; otherwise sawDerivedGone would read 1 or
    // finished 0.
    EXPECT_EQ(1, RfEntryDispatch(&stop, object, MakeBusy));
    EXPECT_EQ(nullptr, object);
    EXPECT_EQ(1, watch.finished) << "the callback was cut off";
    EXPECT_EQ(0, watch.sawDerivedGone) << "the callback ran on a half-destroyed object";
    EXPECT_EQ(1, watch.derivedGone);
    g_watch = nullptr;
}

TEST(Rmfunc, NamedRecordsAreFoundCaseInsensitivelyWithoutTouchingTheCallersText)
{
    int destroyed = 0;
    ProbeMain main(&destroyed);
    const int32_t ids[] = {3, 5, 8};
    // String literals live in read-only memory: the base must not write to them.
    EXPECT_EQ(1, main.AddNamedRecord("default", ids, 3, 1));
    EXPECT_EQ(1, main.AddNamedRecord("NotePad.exe", ids, 1, 1));
    EXPECT_EQ(1, main.AddNamedRecord("default", ids + 1, 1, 1));
    EXPECT_EQ(1, main.AddNamedRecord("other", ids, 2, 0));
    const int32_t many[20] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                              11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    EXPECT_EQ(1, main.AddNamedRecord("many", many, 20, 1));
    const std::string longName(300, 'a');
    EXPECT_EQ(1, main.AddNamedRecord(longName.c_str(), ids, 1, 1));

    struct Case
    {
        const char* name;
        int flag;
        // After the kept ids the tests expect -1, as in {3, 5, 8, -1} for three ids.
        int32_t expected[4]; // first ids; {} when none is found
        bool found;
    } cases[] = {
        {"default", 1, {3, 5, 8, -1}, true}, // the first of two records of that name
        {"DEFAULT", 1, {3, 5, 8, -1}, true},
        {"notepad.EXE", 1, {3, -1, -1, -1}, true},
        {"other", 1, {}, false},
        {"OTHER", 0, {3, 5, -1, -1}, true},
        {"default", 0, {}, false},
        {"defaul", 1, {}, false},
        {"many", 1, {1, 2, 3, 4}, true},
    };
    for (const Case& c : cases) {
        const int32_t* found = main.FindNamedRecord(c.name, c.flag);
        ASSERT_EQ(c.found, found != nullptr) << c.name << " " << c.flag;
        if (!found) continue;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.expected[i], found[i]) << c.name << " " << i;
    }
    // At most 16 ids are kept; names are kept to 255 characters and found so.
    EXPECT_EQ(16, main.FindNamedRecord("many", 1)[15]);
    // The 300-character name was kept as 255 upper-case 'A's. A 255-character query matches it,
    // and so does the long name itself, cut the same way. A 254-character query does not match.
    EXPECT_NE(nullptr, main.FindNamedRecord(std::string(255, 'A').c_str(), 1));
    EXPECT_NE(nullptr, main.FindNamedRecord(longName.c_str(), 1));
    EXPECT_EQ(nullptr, main.FindNamedRecord(std::string(254, 'A').c_str(), 1));

    // After clearing the lists, no lookup finds a record.
    main.ClearLists();
    EXPECT_EQ(nullptr, main.FindNamedRecord("default", 1));
}

// Each flag has its own id counter. add 0 only looks up a name, and a missing name gives -1. Names
// are case-sensitive and cut to 15 characters: "@a-very-long-gr" is that 15-character prefix and
// finds id 2, while the 14-character "@a-very-long-g" finds nothing.
TEST(Rmfunc, NameIdsArePerFlagAndLongNamesFindTheirOwnRecord)
{
    int destroyed = 0;
    ProbeMain main(&destroyed);
    struct Step
    {
        const char* name;
        int flag;
        int add;
        int32_t id;
    } steps[] = {
        {"@edit", 1, 0, -1},
        {"@edit", 1, 1, 0},
        {"@view", 1, 1, 1},
        {"@edit", 1, 1, 0},
        {"@EDIT", 1, 0, -1},
        {"@edit", 0, 1, 0},
        {"@edit", 0, 0, 0},
        {"@a-very-long-group-name", 1, 1, 2},
        {"@a-very-long-group-name", 1, 0, 2},
        {"@a-very-long-gr", 1, 0, 2},
        {"@a-very-long-g", 1, 0, -1},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.id, main.GetNameId(s.name, s.flag, s.add)) << s.name << " " << s.flag;
    }
    // Clearing keeps the counters: ids keep growing over reloads.
    main.ClearLists();
    EXPECT_EQ(-1, main.GetNameId("@edit", 1, 0));
    EXPECT_EQ(3, main.GetNameId("@edit", 1, 1));
    EXPECT_EQ(1, main.GetNameId("@edit", 0, 1));
}

namespace {

// Answers commands 2-4 with a chosen result.
class AnswerMain : public VoRmfunc
{
public:
    explicit AnswerMain(int answer) : answer_(answer) {}
    int32_t OnCallback(intptr_t, intptr_t) override { return 0; }
    int OnHostMessage(uint32_t, WPARAM, LPARAM) override { return 0; }
    int OnThreadMessage(uint32_t, WPARAM, LPARAM) override { return 0; }
    int Query(PluginRequest*) override { return answer_; }
    int OpenSettings(PluginRequest*) override { return answer_; }
    int Stop(PluginRequest*) override { return RF_ERR_COMMAND; }
    int Start(PluginRequest*) override { return 0; }
    int Transfer(PluginRequest*) override { return answer_; }

private:
    int answer_;
};

} // namespace

// For settings, query and transfer, any negative answer becomes returned 0 with result
// RF_ERR_FAILED. An answer of 0 or more is returned as 1 with that answer as the result, for
// example 5 gives 1 and 5.
TEST(RfEntryDispatch, EveryFailureOfSettingsQueryAndTransferReachesTheHostAsMinusOne)
{
    // -2 is what a plug-in's open-settings answers when the shell cannot open
    // its file, -3 a cancelled transfer; the host is told -1 for all of them.
    const struct
    {
        int answer;
        int32_t returned;
        int32_t result;
    } answers[] = {{RF_ERR_COMMAND, 0, RF_ERR_FAILED},
                   {RF_ERR_SETTINGS, 0, RF_ERR_FAILED},
                   {-1, 0, RF_ERR_FAILED},
                   {-77, 0, RF_ERR_FAILED},
                   {0, 1, 0},
                   {5, 1, 5}};
    const int32_t commands[] = {RF_SETTINGS, RF_QUERY, RF_TRANSFER};
    for (const auto& a : answers) {
        for (int32_t command : commands) {
            SCOPED_TRACE("command " + std::to_string(command) + ", slot answers " +
                         std::to_string(a.answer));
            // A stack object means the dispatcher must not delete it or clear the pointer; the
            // last check confirms that the pointer is unchanged. With no start command, the null
            // factory is never called.
            AnswerMain main(a.answer);
            VoRmfunc* object = &main;
            uint8_t data[512] = {};
            // The result slot starts at 12345, so each expected result shows the dispatcher
            // overwrote it.
            PluginRequest request = {command, 12345, kPluginSettingsSize, data};
            EXPECT_EQ(a.returned, RfEntryDispatch(&request, object, nullptr));
            EXPECT_EQ(a.result, request.result);
            EXPECT_EQ(&main, object);
        }
    }
}
