/*
 * Tests the containers with GoogleTest. They cover the list's byte and block totals, bounds and
 * foreign nodes; deleting while a VoLinkLoop walks; and how VoLock's long and short holds look to
 * a second thread. They also cover concurrent adds to a VoLockedList, copying and case-folding in
 * VoStrList, and the tick and bit-mask helpers. Helpers here fill lists with ascending ints and
 * read them back.
 */
#include "library/containers/BitMask.h"
#include "library/containers/TickDifference.h"
#include "library/containers/VoLinkList.h"
#include "library/containers/VoLinkLoop.h"
#include "library/containers/VoLock.h"
#include "library/containers/VoLockedList.h"
#include "library/containers/VoStrList.h"

#include <gtest/gtest.h>

#include <string.h>
#include <thread>
#include <vector>

namespace {

// Runs f on another thread and returns its result: the lock tests need a
// second thread's view of who holds the critical section.
template <typename F>
auto OnOtherThread(F f) -> decltype(f())
{
    // The result is value-initialized and written through a reference capture; join makes the
    // write visible before it is returned.
    decltype(f()) result{};
    std::thread t([&] { result = f(); });
    t.join();
    return result;
}

bool OtherThreadCanEnter(VoCritSect& cs)
{
    return OnOtherThread([&] {
        // If the entry succeeds it is left at once, so the probe itself never leaves a hold
        // behind.
        if (!cs.TryEnter()) return false;
        cs.Leave();
        return true;
    });
}

std::vector<int> Values(VoLinkList& list)
{
    std::vector<int> out;
    for (LinkNode* n = list.GetFirst(); n; n = list.GetNext(n))
        out.push_back(*static_cast<int*>(list.GetData(n)));
    return out;
}

void Fill(VoLinkList& list, int count)
{
    // Each node's payload is one int holding its position, so Values reads back 0, 1, 2 and so on.
    for (int i = 0; i < count; ++i)
        *static_cast<int*>(list.GetData(list.Add(sizeof(int)))) = i;
}

int32_t SumOfSizes(VoLinkList& list)
{
    // The head block is counted too, matching what the head's byteTotal is expected to hold.
    int32_t total = list.GetHead()->ownSize;
    for (LinkNode* n = list.GetFirst(); n; n = list.GetNext(n))
        total += n->size;
    return total;
}

} // namespace

TEST(LinkList, HeaderSizesMatchPointerWidth)
{
    // LinkNode is three pointers plus two uint32_t: 3 × 8 + 8 = 32 on 64-bit, 3 × 4 + 8 = 20 on
    // 32-bit. LinkHead is two pointers plus four 32-bit fields: 16 + 16 = 32, or 8 + 16 = 24.
    EXPECT_EQ(sizeof(void*) == 8 ? 32u : 20u, sizeof(LinkNode));
    EXPECT_EQ(sizeof(void*) == 8 ? 32u : 24u, sizeof(LinkHead));
}

TEST(LinkList, TotalsFollowAddRemoveAndReturnToZero)
{
    // The head plus one node header plus a 10-byte payload: 32 + 32 + 10 = 74 on 64-bit, 24 + 20 +
    // 10 = 54 on 32-bit. The two blocks are the head and the node.
    const int32_t expectBytes = sizeof(void*) == 8 ? 74 : 54;
    VoLinkList list(7);
    LinkNode* node = list.Add(10);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(expectBytes, list.GetBytesAllocated());
    EXPECT_EQ(2, list.GetBlocksAllocated());
    EXPECT_EQ(expectBytes, list.GetHead()->byteTotal);
    EXPECT_EQ(7u, node->tag);
    EXPECT_EQ(10u, list.GetDataSize(node));

    // Any mix of adds and removes keeps the head's byte total exact.
    LinkNode* a = list.Add(1);
    LinkNode* b = list.Add(100);
    list.Add(0);
    list.Remove(&a);
    // Remove clears the caller's pointer once the node is freed.
    EXPECT_EQ(nullptr, a);
    list.Add(33);
    list.Remove(&b);
    EXPECT_EQ(3, list.GetCount());
    EXPECT_EQ(SumOfSizes(list), list.GetHead()->byteTotal);
    EXPECT_EQ(list.GetHead()->byteTotal, list.GetBytesAllocated());

    list.RemoveAll();
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(nullptr, list.GetFirst());
    EXPECT_EQ(nullptr, list.Last());
    // FreeHead reports 1 while a head exists and 0 once it is gone, after which both allocation
    // counters are back at zero.
    EXPECT_EQ(1, list.FreeHead());
    EXPECT_EQ(0, list.GetBytesAllocated());
    EXPECT_EQ(0, list.GetBlocksAllocated());
    EXPECT_EQ(0, list.FreeHead());
}

TEST(LinkList, GetAtStopsAtTheEnd)
{
    VoLinkList list(0);
    EXPECT_EQ(nullptr, list.GetAt(0));
    Fill(list, 3);
    struct Case
    {
        uint32_t index;
        int expect; // -1: null
    } cases[] = {{0, 0}, {2, 2}, {3, -1}, {4, -1}, {0xFFFFFFFFu, -1}};
    for (const Case& c : cases) {
        void* p = list.GetAt(c.index);
        if (c.expect < 0)
            EXPECT_EQ(nullptr, p) << c.index;
        else
            EXPECT_EQ(c.expect, *static_cast<int*>(p)) << c.index;
    }
}

TEST(LinkList, FreeNodeIgnoresForeignAndNullNodes)
{
    VoLinkList mine(0), other(0);
    Fill(mine, 2);
    Fill(other, 2);
    LinkNode* foreign = other.GetFirst();
    int32_t bytes = mine.GetBytesAllocated();
    // A node whose head is another list's is left alone: the pointer, both counts and the byte
    // total stay unchanged.
    mine.FreeNode(&foreign);
    EXPECT_EQ(other.GetFirst(), foreign);
    EXPECT_EQ(2, mine.GetCount());
    EXPECT_EQ(2, other.GetCount());
    EXPECT_EQ(bytes, mine.GetBytesAllocated());
    LinkNode* none = nullptr;
    // Both a pointer to null and a null pointer-to-pointer are ignored.
    mine.FreeNode(&none);
    mine.FreeNode(nullptr);
    EXPECT_EQ((std::vector<int>{0, 1}), Values(mine));
    // Links stay whole in both directions after removing an end.
    LinkNode* last = mine.Last();
    mine.Remove(&last);
    EXPECT_EQ(mine.GetFirst(), mine.Last());
    EXPECT_EQ(nullptr, mine.GetPrev(mine.Last()));
    EXPECT_EQ(nullptr, mine.GetNext(mine.GetFirst()));
}

TEST(LinkLoop, DeletingDuringAWalkMovesToTheRightSuccessor)
{
    struct Case
    {
        int size;
        int deleteValue;
        std::vector<int> visited;
        std::vector<int> remaining;
    } cases[] = {
        {3, 0, {0, 1, 2}, {1, 2}},
        {3, 1, {0, 1, 2}, {0, 2}},
        {3, 2, {0, 1, 2}, {0, 1}},
        {1, 0, {0}, {}},
    };
    for (const Case& c : cases) {
        VoLinkList list(0);
        Fill(list, c.size);
        VoLinkLoop loop;
        LinkCursor cur = {};
        std::vector<int> visited;
        ASSERT_EQ(1, loop.Begin(&cur, &list));
        while (cur.current) {
            int v = *static_cast<int*>(list.GetData(cur.current));
            visited.push_back(v);
            EXPECT_EQ(1, loop.Next(&cur, v == c.deleteValue));
        }
        EXPECT_EQ(c.visited, visited) << "delete " << c.deleteValue;
        EXPECT_EQ(c.remaining, Values(list)) << "delete " << c.deleteValue;
        // The walk ran out: the long hold is gone for every thread.
        EXPECT_EQ(0, loop.IsHeld());
        EXPECT_EQ(0, loop.GetHoldCount());
        EXPECT_TRUE(OtherThreadCanEnter(loop));
    }
}

TEST(LinkLoop, BeginOnEmptyOrNullListLeavesNoHold)
{
    VoLinkList empty(0);
    VoLinkList* lists[] = {&empty, nullptr};
    for (VoLinkList* list : lists) {
        VoLinkLoop loop;
        LinkCursor cur = {};
        EXPECT_EQ(0, loop.Begin(&cur, list));
        EXPECT_EQ(0, loop.IsHeld());
        EXPECT_TRUE(OtherThreadCanEnter(loop));
    }
}

TEST(LinkLoop, WalkHoldsOutOtherThreadsUntilEnd)
{
    VoLinkList list(0);
    Fill(list, 3);
    VoLinkLoop loop;
    LinkCursor cur = {};
    ASSERT_EQ(1, loop.Begin(&cur, &list));
    // One step leaves a current node, so the long hold is still on until End.
    loop.Next(&cur, 0);
    EXPECT_FALSE(OtherThreadCanEnter(loop));
    loop.End();
    EXPECT_TRUE(OtherThreadCanEnter(loop));
}

TEST(Lock, LongHoldKeepsOtherThreadsOutAcrossCalls)
{
    VoLock lock;
    // Acquire returns the stamp; Release advances it by exactly one, as checked below.
    uint32_t stamp = lock.Acquire();
    EXPECT_EQ(1, lock.IsHeld());
    EXPECT_EQ(GetCurrentThreadId(), lock.GetOwner());
    EXPECT_EQ(1, lock.GetHoldCount());
    EXPECT_FALSE(OtherThreadCanEnter(lock));
    // Short holds nest inside the holder's long hold.
    lock.Lock();
    lock.Lock();
    lock.Unlock();
    lock.Unlock();
    // The short holds have all been undone, yet the long hold still keeps the other thread out.
    EXPECT_FALSE(OtherThreadCanEnter(lock));
    EXPECT_EQ(1, lock.Release());
    EXPECT_EQ(stamp + 1, lock.GetStamp());
    EXPECT_EQ(0u, lock.GetOwner());
    EXPECT_TRUE(OtherThreadCanEnter(lock));
}

TEST(Lock, LongHoldDoesNotNest)
{
    // A recursive mutex would still be held after one release.
    VoLock lock;
    lock.Acquire();
    // The second Acquire finds m_held set and adds no entry, so the single Release below ends the
    // hold.
    lock.Acquire();
    lock.Release();
    EXPECT_EQ(0, lock.IsHeld());
    EXPECT_EQ(0, lock.GetHoldCount());
    EXPECT_TRUE(OtherThreadCanEnter(lock));
    // Another thread can now take and keep the long hold itself.
    DWORD other = OnOtherThread([&] {
        lock.Acquire();
        return GetCurrentThreadId();
    });
    EXPECT_EQ(other, lock.GetOwner());
    EXPECT_FALSE(lock.TryEnter());
}

TEST(Lock, ReleaseWithoutHoldChangesNothing)
{
    VoLock lock;
    uint32_t stamp = lock.GetStamp();
    // Without a long hold, Release still returns 1 but leaves the stamp and the hold count alone.
    EXPECT_EQ(1, lock.Release());
    EXPECT_EQ(stamp, lock.GetStamp());
    EXPECT_EQ(0, lock.GetHoldCount());
    EXPECT_TRUE(OtherThreadCanEnter(lock));
}

TEST(Lock, ShortHoldExcludesOtherThreads)
{
    VoLock lock;
    lock.Lock();
    EXPECT_FALSE(OtherThreadCanEnter(lock));
    lock.Unlock();
    EXPECT_TRUE(OtherThreadCanEnter(lock));
}

TEST(LockedList, ConcurrentAddsKeepEveryNode)
{
    VoLockedList list(3);
    const int perThread = 2000;
    auto adder = [&] {
        for (int i = 0; i < perThread; ++i)
            list.Add(8);
    };
    std::thread a(adder), b(adder);
    a.join();
    b.join();
    // Two threads each add 2000 nodes; the count and a full walk must both reach 4000, so no add
    // was lost to a race.
    EXPECT_EQ(2 * perThread, list.GetCount());
    int walked = 0;
    for (LinkNode* n = list.GetFirst(); n; n = list.GetNext(n))
        ++walked;
    EXPECT_EQ(2 * perThread, walked);
    LinkNode* first = list.GetFirst();
    list.Remove(&first);
    EXPECT_EQ(2 * perThread - 1, list.GetCount());
}

TEST(StrList, AddCopiesAndFoldsWithoutTouchingInput)
{
    struct Case
    {
        const char* text;
        int n;
        int mode;
        const char* stored;
    } cases[] = {
        {"Notepad.Exe", 64, 1, "NOTEPAD.EXE"},
        {"Notepad.Exe", 64, -1, "notepad.exe"},
        {"Notepad.Exe", 64, 0, "Notepad.Exe"},
        {"Notepad.Exe", 7, 1, "NOTEPAD"},
        {"ab", 1, 0, "a"},
    };
    VoStrList list;
    for (const Case& c : cases) {
        char input[32];
        strcpy(input, c.text);
        LinkNode* node = list.Add(input, c.n, c.mode);
        ASSERT_NE(nullptr, node);
        EXPECT_STREQ(c.stored, static_cast<char*>(list.GetData(node)));
        EXPECT_STREQ(c.text, input) << "caller's text was modified";
        // Payload sizes follow Add's rounding: n = 64 gives 132, n = 7 gives 16, n = 1 gives 4.
        EXPECT_EQ(((2u * c.n + 4u) & ~3u), list.GetDataSize(node));
    }
    EXPECT_EQ(5, list.GetCount());
    // Index 1 is the second add, the lower-cased copy; index 5 is one past the five strings.
    EXPECT_STREQ("notepad.exe", list.GetAt(1));
    EXPECT_EQ(nullptr, list.GetAt(5));
}

TEST(StrList, RejectsNullTextAndZeroLength)
{
    VoStrList list;
    EXPECT_EQ(nullptr, list.Add(nullptr, 5, 0));
    EXPECT_EQ(nullptr, list.Add("abc", 0, 0));
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(nullptr, list.GetFirst());
    list.Add("x", 1, 0);
    list.Clear();
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(nullptr, list.GetFirst());
}

TEST(Utilities, TickDifferenceAndBitMask)
{
    // From 0xFFFFFFFB to 5 across the 32-bit wrap is 10 ticks.
    EXPECT_EQ(10u, TickDifference(5u, 0xFFFFFFFBu));
    EXPECT_EQ(0u, TickDifference(7u, 7u));
    EXPECT_EQ(1000u, TickDifference(3000u, 2000u));
    struct Case
    {
        int n;
        uint32_t mask;
    } cases[] = {{0, 1u}, {5, 32u}, {31, 0x80000000u}, {32, 0u}, {-1, 0u}, {1000, 0u}};
    for (const Case& c : cases)
        EXPECT_EQ(c.mask, BitMask(c.n)) << c.n;
}
