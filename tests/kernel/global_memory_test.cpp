#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "win/global_memory.h"
#include "win/testing/memory.h"

namespace {

class GlobalMemory : public testing::Test {
protected:
    void SetUp() override { WinplatResetMemoryTesting(); }
    void TearDown() override
    {
        WinplatResetMemoryTesting();
        for (HGLOBAL handle : owned_) {
            while (GlobalUnlock(handle)) {
            }
            GlobalFree(handle);
        }
    }

    HGLOBAL Alloc(UINT flags, DWORD bytes)
    {
        HGLOBAL handle = GlobalAlloc(flags, bytes);
        if (handle)
            owned_.push_back(handle);
        return handle;
    }

    // Fills the block with a pattern that depends on the offset and the seed.
    static void Fill(HGLOBAL handle, DWORD count, BYTE seed)
    {
        BYTE* data = static_cast<BYTE*>(GlobalLock(handle));
        ASSERT_NE(data, nullptr);
        for (DWORD i = 0; i < count; ++i)
            data[i] = static_cast<BYTE>(i * 7 + seed);
        GlobalUnlock(handle);
    }

    static bool HoldsPattern(HGLOBAL handle, DWORD count, BYTE seed)
    {
        const BYTE* data = static_cast<const BYTE*>(GlobalLock(handle));
        if (!data)
            return false;
        bool same = true;
        for (DWORD i = 0; i < count && same; ++i)
            same = data[i] == static_cast<BYTE>(i * 7 + seed);
        GlobalUnlock(handle);
        return same;
    }

    static UINT LockCount(HGLOBAL handle) { return GlobalFlags(handle) & GMEM_LOCKCOUNT; }

    std::vector<HGLOBAL> owned_;
};

TEST_F(GlobalMemory, SizesAreRoundedUpTo32Bytes)
{
    struct Case {
        DWORD asked;
        DWORD real;
    };
    const Case cases[] = {{1, 32}, {10, 32}, {32, 32}, {33, 64}, {55, 64}, {65536, 65536}, {65540, 65568}};
    for (const Case& c : cases) {
        HGLOBAL handle = Alloc(GMEM_MOVEABLE, c.asked);
        ASSERT_NE(handle, 0) << c.asked;
        EXPECT_EQ(GlobalSize(handle), c.real) << c.asked;
    }
}

TEST_F(GlobalMemory, ZeroInitClearsTheWholeRealBlock)
{
    HGLOBAL handle = Alloc(GHND, 40);
    const BYTE* data = static_cast<const BYTE*>(GlobalLock(handle));
    ASSERT_NE(data, nullptr);
    for (DWORD i = 0; i < GlobalSize(handle); ++i)
        ASSERT_EQ(data[i], 0) << i;
    GlobalUnlock(handle);
}

TEST_F(GlobalMemory, ResizeKeepsTheHandleAndTheContents)
{
    HGLOBAL handle = Alloc(GMEM_MOVEABLE, 100);
    Fill(handle, 100, 3);
    ASSERT_NE(GlobalLock(handle), nullptr); // stays locked across the resizes

    EXPECT_EQ(GlobalReAlloc(handle, 200000, GMEM_MOVEABLE), handle);
    EXPECT_EQ(GlobalSize(handle), 200000u);
    EXPECT_TRUE(HoldsPattern(handle, 100, 3));
    EXPECT_EQ(LockCount(handle), 1u);

    Fill(handle, 200000, 9);
    EXPECT_EQ(GlobalReAlloc(handle, 70, GMEM_MOVEABLE), handle);
    EXPECT_EQ(GlobalSize(handle), 96u);
    EXPECT_TRUE(HoldsPattern(handle, 70, 9));
    EXPECT_EQ(LockCount(handle), 1u);
}

TEST_F(GlobalMemory, GrowingWithZeroInitClearsOnlyWhatIsAdded)
{
    HGLOBAL handle = Alloc(GMEM_MOVEABLE, 10);
    Fill(handle, 32, 5);
    ASSERT_EQ(GlobalReAlloc(handle, 100, GMEM_MOVEABLE | GMEM_ZEROINIT), handle);
    EXPECT_TRUE(HoldsPattern(handle, 32, 5));
    const BYTE* data = static_cast<const BYTE*>(GlobalLock(handle));
    for (DWORD i = 32; i < 128; ++i)
        ASSERT_EQ(data[i], 0) << i;
    GlobalUnlock(handle);
}

TEST_F(GlobalMemory, AFailedResizeKeepsTheOldBlockAndItsContents)
{
    HGLOBAL handle = Alloc(GMEM_MOVEABLE, 1000);
    Fill(handle, 1000, 1);
    void* before = GlobalLock(handle);
    GlobalUnlock(handle);

    WinplatFailAllocation(1);
    EXPECT_EQ(GlobalReAlloc(handle, 5000, GMEM_MOVEABLE), 0);
    EXPECT_EQ(GlobalReAlloc(handle, GLOBAL_MAX_BLOCK_SIZE + 1, GMEM_MOVEABLE), 0);

    EXPECT_EQ(GlobalSize(handle), 1024u);
    EXPECT_EQ(GlobalLock(handle), before);
    GlobalUnlock(handle);
    EXPECT_TRUE(HoldsPattern(handle, 1000, 1));
    EXPECT_EQ(WinplatGetMemoryCounters().injectedFailures, 1u);
}

TEST_F(GlobalMemory, AFixedBlockMovesOnlyWhenAllowed)
{
    HGLOBAL handle = Alloc(GMEM_FIXED, 100);
    void* where = GlobalLock(handle);
    EXPECT_EQ(LockCount(handle), 0u); // only moveable blocks count locks
    EXPECT_EQ(GlobalReAlloc(handle, 5000, 0), 0);
    EXPECT_EQ(GlobalReAlloc(handle, 20, 0), handle);
    EXPECT_EQ(GlobalSize(handle), 32u);
    EXPECT_EQ(GlobalLock(handle), where);
    EXPECT_EQ(GlobalReAlloc(handle, 5000, GMEM_MOVEABLE), handle);
    EXPECT_EQ(GlobalSize(handle), 5024u);
}

TEST_F(GlobalMemory, LockCountsRiseAndFallAndGuardTheFree)
{
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, 64);
    ASSERT_NE(handle, 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(GlobalLock(handle), nullptr);
    EXPECT_EQ(LockCount(handle), 3u);
    EXPECT_EQ(GlobalFree(handle), handle) << "a locked block is not freed";

    EXPECT_TRUE(GlobalUnlock(handle));
    EXPECT_TRUE(GlobalUnlock(handle));
    EXPECT_FALSE(GlobalUnlock(handle));
    EXPECT_EQ(LockCount(handle), 0u);
    EXPECT_FALSE(GlobalUnlock(handle)) << "unlocking an unlocked block changes nothing";
    EXPECT_EQ(LockCount(handle), 0u);

    for (int i = 0; i < 300; ++i)
        GlobalLock(handle);
    EXPECT_EQ(LockCount(handle), 0xFFu) << "the reported count saturates";
    for (int i = 0; i < 299; ++i)
        ASSERT_TRUE(GlobalUnlock(handle)) << i;
    EXPECT_FALSE(GlobalUnlock(handle));
    EXPECT_EQ(GlobalFree(handle), 0);
}

TEST_F(GlobalMemory, AnyAddressInsideABlockLeadsToItsHandle)
{
    HGLOBAL first = Alloc(GMEM_MOVEABLE, 1000);
    HGLOBAL second = Alloc(GMEM_MOVEABLE, 70000);
    const BYTE* base = static_cast<const BYTE*>(GlobalLock(second));
    GlobalUnlock(second);
    DWORD size = GlobalSize(second);

    for (DWORD offset : {0u, 1u, 65535u, 65536u, 69999u, size - 1})
        EXPECT_EQ(LOWORD(GlobalHandle(base + offset)), second) << offset;
    EXPECT_EQ(HIWORD(GlobalHandle(base)), second);
    EXPECT_NE(LOWORD(GlobalHandle(base + size)), second) << "one past the end is outside";

    const BYTE* other = static_cast<const BYTE*>(GlobalLock(first));
    GlobalUnlock(first);
    EXPECT_EQ(LOWORD(GlobalHandle(other + 500)), first);

    int onStack = 0;
    EXPECT_EQ(GlobalHandle(&onStack), 0u);
    EXPECT_EQ(GlobalHandle(nullptr), 0u);

    ASSERT_EQ(GlobalReAlloc(second, 10, GMEM_MOVEABLE), second);
    const BYTE* moved = static_cast<const BYTE*>(GlobalLock(second));
    GlobalUnlock(second);
    EXPECT_EQ(LOWORD(GlobalHandle(moved + 31)), second);
    EXPECT_NE(LOWORD(GlobalHandle(moved + 32)), second);
}

TEST_F(GlobalMemory, InjectedFailuresHitExactlyTheNthRequest)
{
    WinplatFailAllocation(3);
    EXPECT_NE(Alloc(GMEM_MOVEABLE, 16), 0);
    HGLOBAL second = Alloc(GMEM_MOVEABLE, 16);
    EXPECT_NE(second, 0);
    EXPECT_EQ(GlobalReAlloc(second, 100, GMEM_MOVEABLE), 0) << "the third request is a resize";
    EXPECT_NE(Alloc(GMEM_MOVEABLE, 16), 0);

    WinplatFailAllocation(2, 2);
    EXPECT_NE(Alloc(GMEM_MOVEABLE, 16), 0);
    EXPECT_EQ(Alloc(GMEM_MOVEABLE, 16), 0);
    EXPECT_EQ(Alloc(GMEM_MOVEABLE, 16), 0);
    EXPECT_NE(Alloc(GMEM_MOVEABLE, 16), 0);

    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Alloc(GMEM_MOVEABLE, 16), 0);

    WinplatMemoryCounters counters = WinplatGetMemoryCounters();
    EXPECT_EQ(counters.allocations, 12u);
    EXPECT_EQ(counters.resizes, 1u);
    EXPECT_EQ(counters.injectedFailures, 8u);
    EXPECT_EQ(counters.lastRequest, 16u);

    WinplatResetMemoryTesting();
    EXPECT_NE(Alloc(GMEM_MOVEABLE, 16), 0);
}

TEST_F(GlobalMemory, DiscardKeepsTheHandleAndReAllocRevivesIt)
{
    HGLOBAL handle = Alloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 64);
    EXPECT_EQ(GlobalFlags(handle), static_cast<UINT>(GMEM_DISCARDABLE));

    GlobalLock(handle);
    EXPECT_EQ(GlobalDiscard(handle), 0) << "a locked block is not discarded";
    GlobalUnlock(handle);
    EXPECT_EQ(GlobalDiscard(handle), handle);
    EXPECT_EQ(GlobalFlags(handle), static_cast<UINT>(GMEM_DISCARDABLE | GMEM_DISCARDED));
    EXPECT_EQ(GlobalSize(handle), 0u);
    EXPECT_EQ(GlobalLock(handle), nullptr);

    EXPECT_EQ(GlobalReAlloc(handle, 64, GMEM_MOVEABLE | GMEM_ZEROINIT), handle);
    EXPECT_EQ(GlobalSize(handle), 64u);
    EXPECT_NE(GlobalLock(handle), nullptr);
    GlobalUnlock(handle);

    HGLOBAL plain = Alloc(GMEM_MOVEABLE, 64);
    EXPECT_EQ(GlobalDiscard(plain), 0) << "only discardable blocks are discarded";
    EXPECT_EQ(GlobalSize(plain), 64u);
}

TEST_F(GlobalMemory, AZeroByteMoveableBlockStartsDiscarded)
{
    HGLOBAL handle = Alloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(GlobalFlags(handle), static_cast<UINT>(GMEM_DISCARDED));
    EXPECT_EQ(GlobalLock(handle), nullptr);
    EXPECT_EQ(GlobalReAlloc(handle, 1, GMEM_MOVEABLE), handle);
    EXPECT_EQ(GlobalFlags(handle), 0u);
    EXPECT_NE(GlobalLock(handle), nullptr);
    GlobalUnlock(handle);

    EXPECT_EQ(Alloc(GMEM_FIXED, 0), 0);
}

TEST_F(GlobalMemory, ModifyChangesOnlyTheAttributes)
{
    HGLOBAL handle = Alloc(GMEM_MOVEABLE, 100);
    EXPECT_EQ(GlobalReAlloc(handle, 5, GMEM_MODIFY | GMEM_DISCARDABLE), handle);
    EXPECT_EQ(GlobalFlags(handle), static_cast<UINT>(GMEM_DISCARDABLE));
    EXPECT_EQ(GlobalSize(handle), 128u) << "the size is ignored";
    EXPECT_EQ(GlobalReAlloc(handle, 0, GMEM_MODIFY), handle);
    EXPECT_EQ(GlobalFlags(handle), 0u);

    HGLOBAL fixed = Alloc(GMEM_FIXED, 32);
    EXPECT_EQ(GlobalReAlloc(fixed, 0, GMEM_MODIFY | GMEM_DISCARDABLE), fixed);
    EXPECT_EQ(GlobalFlags(fixed), 0u) << "a fixed block cannot become discardable";
    EXPECT_EQ(GlobalReAlloc(fixed, 0, GMEM_MODIFY | GMEM_MOVEABLE), fixed);
    GlobalLock(fixed);
    EXPECT_EQ(LockCount(fixed), 1u) << "now moveable, it counts locks";
    GlobalUnlock(fixed);

    HGLOBAL shared = Alloc(GMEM_MOVEABLE | GMEM_DDESHARE, 8);
    EXPECT_EQ(GlobalFlags(shared), static_cast<UINT>(GMEM_DDESHARE));
}

TEST_F(GlobalMemory, WrongAndFreedHandlesAnswerTheErrorValues)
{
    HGLOBAL freed = GlobalAlloc(GMEM_MOVEABLE, 32);
    ASSERT_EQ(GlobalFree(freed), 0);
    for (HGLOBAL wrong : {static_cast<HGLOBAL>(0), freed, static_cast<HGLOBAL>(0xFFFF)}) {
        EXPECT_EQ(GlobalLock(wrong), nullptr) << wrong;
        EXPECT_FALSE(GlobalUnlock(wrong)) << wrong;
        EXPECT_EQ(GlobalSize(wrong), 0u) << wrong;
        EXPECT_EQ(GlobalFlags(wrong), 0u) << wrong;
        EXPECT_EQ(GlobalReAlloc(wrong, 64, GMEM_MOVEABLE), 0) << wrong;
        EXPECT_EQ(GlobalReAlloc(wrong, 0, GMEM_MODIFY | GMEM_DISCARDABLE), 0) << wrong;
        EXPECT_EQ(GlobalFree(wrong), wrong) << wrong;
    }
}

TEST_F(GlobalMemory, AFreedHandleIsNotHandedOutAgainAtOnce)
{
    HGLOBAL first = GlobalAlloc(GMEM_MOVEABLE, 32);
    ASSERT_EQ(GlobalFree(first), 0);
    HGLOBAL second = Alloc(GMEM_MOVEABLE, 32);
    EXPECT_NE(second, first);
    EXPECT_EQ(GlobalSize(first), 0u);
}

TEST_F(GlobalMemory, CompactDiscardsUnlockedDiscardableBlocksOnlyWhenShort)
{
    HGLOBAL loose = Alloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 64);
    HGLOBAL held = Alloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 64);
    HGLOBAL plain = Alloc(GMEM_MOVEABLE, 64);
    GlobalLock(held);

    WinplatSetFreeSpace(1 << 20);
    EXPECT_EQ(GlobalCompact(1000), static_cast<DWORD>(1 << 20));
    EXPECT_EQ(GlobalSize(loose), 64u) << "enough was free: nothing discarded";

    EXPECT_EQ(GlobalCompact(0xFFFFFFFF), static_cast<DWORD>(1 << 20));
    EXPECT_EQ(GlobalFlags(loose) & GMEM_DISCARDED, static_cast<UINT>(GMEM_DISCARDED));
    EXPECT_EQ(GlobalSize(held), 64u);
    EXPECT_EQ(GlobalSize(plain), 64u);
    GlobalUnlock(held);

    WinplatSetFreeSpace(0xFFFFFFF0);
    EXPECT_EQ(GlobalCompact(0), GLOBAL_MAX_BLOCK_SIZE) << "no block is larger than the heap allows";
    EXPECT_EQ(GetFreeSpace(0), 0xFFFFFFF0u);
    EXPECT_EQ(WinplatGetMemoryCounters().compactions, 3u);
}

TEST_F(GlobalMemory, TheRealFreeSpaceIsPlausible)
{
    DWORD free = GetFreeSpace(0);
    EXPECT_GT(free, 0u);
    EXPECT_LE(free, 0x7FFFFFFFu);
}

} // namespace
