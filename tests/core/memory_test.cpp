#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/memory.h"
#include "win/global_memory.h"
#include "win/testing/memory.h"

namespace {

class MemoryHandles : public testing::Test {
protected:
    void SetUp() override { WinplatResetMemoryTesting(); }
    void TearDown() override
    {
        WinplatResetMemoryTesting();
        for (Handle handle : owned_)
            DisposeHandle(handle);
    }

    Handle Own(Handle handle)
    {
        if (handle)
            owned_.push_back(handle);
        return handle;
    }

    // The trailer read straight from the platform block.
    static int32_t RawTrailer(Handle handle, DWORD* offset = nullptr)
    {
        HGLOBAL block = static_cast<HGLOBAL>(handle);
        DWORD at = (GlobalSize(block) - 4) & ~1u;
        const BYTE* data = static_cast<const BYTE*>(GlobalLock(block));
        uint32_t value = data[at] | data[at + 1] << 8 | data[at + 2] << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
        GlobalUnlock(block);
        if (offset)
            *offset = at;
        return static_cast<int32_t>(value);
    }

    static void Fill(Handle handle, int32_t count)
    {
        BYTE* data = static_cast<BYTE*>(GlobalLock(static_cast<HGLOBAL>(handle)));
        for (int32_t i = 0; i < count; ++i)
            data[i] = static_cast<BYTE>(i * 13 + 1);
        GlobalUnlock(static_cast<HGLOBAL>(handle));
    }

    static bool HoldsFill(Handle handle, int32_t count)
    {
        const BYTE* data = static_cast<const BYTE*>(GlobalLock(static_cast<HGLOBAL>(handle)));
        bool same = data != nullptr;
        for (int32_t i = 0; i < count && same; ++i)
            same = data[i] == static_cast<BYTE>(i * 13 + 1);
        GlobalUnlock(static_cast<HGLOBAL>(handle));
        return same;
    }

    static UINT LockCount(Handle handle) { return GlobalFlags(static_cast<HGLOBAL>(handle)) & GMEM_LOCKCOUNT; }

    std::vector<Handle> owned_;
};

int flushCalls = 0;
std::string flushOrder;
void CountFlush() { ++flushCalls; }
void FlushA() { flushOrder += 'A'; }
void FlushB() { flushOrder += 'B'; }

TEST_F(MemoryHandles, NewHandleStopsAtTheCeiling)
{
    EXPECT_NE(Own(NewHandle(65532, GMEM_MOVEABLE)), 0u);
    EXPECT_EQ(MemError(), 0);
    EXPECT_EQ(GetHandleSize(owned_.back()), 65532);

    WinplatResetMemoryTesting();
    EXPECT_EQ(NewHandle(65533, GMEM_MOVEABLE), 0u) << "65,533 rounds to 65,534";
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(WinplatGetMemoryCounters().allocations, 0u) << "refused without touching the heap";

    Handle large = Own(NewHandleCore(65533, GMEM_MOVEABLE));
    ASSERT_NE(large, 0u);
    EXPECT_EQ(GetHandleSize(large), 65533);
    Handle larger = Own(NewHandleMoveable(200000));
    ASSERT_NE(larger, 0u);
    EXPECT_EQ(GetHandleSize(larger), 200000);
    EXPECT_EQ(larger >> 16, 0u) << "the high word of a handle is 0";
}

TEST_F(MemoryHandles, TheRequestFollowsTheTileRule)
{
    struct Case {
        int32_t size;
        DWORD request;
    };
    const Case cases[] = {
        {0, 4}, {1, 6}, {2, 6}, {65530, 65534}, {65531, 65540}, {65532, 65540},
        {65533, 65540}, {131070, 131076}, {131072, 131076}, {131073, 131078},
    };
    for (const Case& c : cases) {
        Handle handle = Own(NewHandleCore(c.size, GMEM_MOVEABLE));
        ASSERT_NE(handle, 0u) << c.size;
        EXPECT_EQ(WinplatGetMemoryCounters().lastRequest, c.request) << c.size;
    }
}

TEST_F(MemoryHandles, TheTrailerHoldsTheLogicalSizeAtTheRealEnd)
{
    for (int32_t size : {0, 1, 7, 100, 65532, 65533, 200001}) {
        Handle handle = Own(NewHandleCore(size, GMEM_MOVEABLE));
        ASSERT_NE(handle, 0u) << size;
        DWORD offset = 0;
        EXPECT_EQ(RawTrailer(handle, &offset), size) << size;
        EXPECT_EQ(offset, GlobalSize(static_cast<HGLOBAL>(handle)) - 4) << size;
        EXPECT_EQ(GetHandleSize(handle), size);
        if (size == 65532) {
            EXPECT_GE(offset, 65536u) << "the trailer lies wholly in the second tile";
        }
    }
}

TEST_F(MemoryHandles, ANegativeTrailerReadsAsZeroAndIsRewritten)
{
    Handle handle = Own(NewHandle(10, GMEM_MOVEABLE));
    HGLOBAL block = static_cast<HGLOBAL>(handle);
    BYTE* data = static_cast<BYTE*>(GlobalLock(block));
    std::memset(data + GlobalSize(block) - 4, 0xFF, 4);
    GlobalUnlock(block);
    EXPECT_EQ(GetHandleSize(handle), 0);
    EXPECT_EQ(MemError(), 0);
    EXPECT_EQ(RawTrailer(handle), 0);
}

TEST_F(MemoryHandles, NilAndWrongHandlesAnswerMinus109)
{
    Handle freed = NewHandle(8, GMEM_MOVEABLE);
    ASSERT_EQ(DisposeHandle(freed), 0);
    for (Handle wrong : {0u, freed, 0x10000u | freed}) {
        EXPECT_EQ(GetHandleSize(wrong), 0) << wrong;
        EXPECT_EQ(MemError(), nilHandleErr) << wrong;
        EXPECT_EQ(DisposeHandle(wrong), 1) << wrong;
        EXPECT_EQ(MemError(), nilHandleErr) << wrong;
        Handle variable = wrong;
        EXPECT_EQ(SetHandleSizeByRef(&variable, 10), 1) << wrong;
        EXPECT_EQ(MemError(), nilHandleErr) << wrong;
        EXPECT_EQ(HLock(wrong), nullptr) << wrong;
        EXPECT_EQ(CopyHandle(wrong), 0u) << wrong;
    }
    EXPECT_EQ(SetHandleSize(static_cast<uintptr_t>(freed), 10), 1);
    EXPECT_EQ(MemError(), nilHandleErr);
    EXPECT_EQ(SetHandleSizeByRef(nullptr, 10), 1);
    EXPECT_EQ(MemError(), nilHandleErr);

    Handle handle = Own(NewHandle(8, GMEM_MOVEABLE));
    EXPECT_EQ(SetHandleSizeByRef(&handle, -1), 1) << "a negative size";
    EXPECT_EQ(MemError(), nilHandleErr);
    EXPECT_EQ(GetHandleSize(handle), 8);
}

TEST_F(MemoryHandles, ANegativeAllocationFailsAsOutOfMemory)
{
    EXPECT_EQ(NewHandleCore(-1, GMEM_MOVEABLE), 0u);
    EXPECT_EQ(MemError(), memFullErr) << "a refused request never reads as success";
    EXPECT_EQ(WinplatGetMemoryCounters().allocations, 0u);
}

TEST_F(MemoryHandles, SetHandleSizeKeepsItsCeilingAndTheByRefFormDoesNot)
{
    Handle handle = Own(NewHandle(1000, GMEM_MOVEABLE));
    Fill(handle, 1000);
    EXPECT_EQ(SetHandleSize(handle, 70000), 1);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(WinplatGetMemoryCounters().resizes, 0u);
    EXPECT_EQ(GetHandleSize(handle), 1000);
    EXPECT_TRUE(HoldsFill(handle, 1000));

    Handle variable = handle;
    EXPECT_EQ(SetHandleSizeByRef(&variable, 70000), 0);
    EXPECT_EQ(MemError(), 0);
    EXPECT_EQ(variable, handle) << "a handle keeps its value across a resize";
    EXPECT_EQ(GetHandleSize(handle), 70000);
    EXPECT_TRUE(HoldsFill(handle, 1000));
    EXPECT_EQ(RawTrailer(handle), 70000);
}

TEST_F(MemoryHandles, SetHandleSizeTakesABareHandleOrTheAddressOfAVariable)
{
    Handle handle = Own(NewHandle(10, GMEM_MOVEABLE));
    Fill(handle, 10);
    EXPECT_EQ(SetHandleSize(static_cast<uintptr_t>(handle), 3000), 0);
    EXPECT_EQ(GetHandleSize(handle), 3000);

    Handle variable = handle;
    EXPECT_EQ(SetHandleSize(reinterpret_cast<uintptr_t>(&variable), 5), 0);
    EXPECT_EQ(variable, handle);
    EXPECT_EQ(GetHandleSize(handle), 5);
    EXPECT_TRUE(HoldsFill(handle, 5));
}

TEST_F(MemoryHandles, ALockedHandleIsResizedAndStaysLocked)
{
    Handle handle = Own(NewHandle(100, GMEM_MOVEABLE));
    Fill(handle, 100);
    ASSERT_NE(HLock(handle), nullptr);
    EXPECT_EQ(SetHandleSize(&handle, 40000), 0);
    EXPECT_EQ(LockCount(handle), 1u);
    EXPECT_TRUE(HoldsFill(handle, 100));
    EXPECT_EQ(GetHandleSize(handle), 40000);
}

TEST_F(MemoryHandles, AllocationTriesCompactionThenTheCacheFlushThenFails)
{
    ASSERT_TRUE(RegisterMemoryFlushProc(CountFlush));
    struct Case {
        DWORD failures;
        bool succeeds;
        DWORD compactions;
        int flushes;
    };
    const Case cases[] = {{1, true, 1, 0}, {2, true, 2, 1}, {3, false, 2, 1}};
    for (const Case& c : cases) {
        WinplatResetMemoryTesting();
        flushCalls = 0;
        WinplatFailAllocation(1, c.failures);
        Handle handle = Own(NewHandle(100, GMEM_MOVEABLE));
        WinplatMemoryCounters counters = WinplatGetMemoryCounters();
        EXPECT_EQ(handle != 0, c.succeeds) << c.failures;
        EXPECT_EQ(MemError(), c.succeeds ? 0 : memFullErr) << c.failures;
        EXPECT_EQ(counters.allocations, c.failures + (c.succeeds ? 1 : 0)) << c.failures;
        EXPECT_EQ(counters.compactions, c.compactions) << c.failures;
        EXPECT_EQ(flushCalls, c.flushes) << c.failures;
        if (handle) {
            EXPECT_EQ(GetHandleSize(handle), 100);
        }
    }
    UnregisterMemoryFlushProc(CountFlush);

    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(NewPtr(10), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
}

TEST_F(MemoryHandles, AFailedResizeKeepsTheOldBlockAndVariable)
{
    ASSERT_TRUE(RegisterMemoryFlushProc(CountFlush));
    flushCalls = 0;
    Handle handle = Own(NewHandle(500, GMEM_MOVEABLE));
    Fill(handle, 500);

    WinplatResetMemoryTesting();
    WinplatFailAllocation(1);
    Handle variable = handle;
    EXPECT_EQ(SetHandleSizeByRef(&variable, 100000), 0) << "retried after compacting";
    EXPECT_EQ(WinplatGetMemoryCounters().compactions, 1u);
    EXPECT_EQ(GetHandleSize(handle), 100000);

    WinplatResetMemoryTesting();
    WinplatFailAllocation(1, 2);
    EXPECT_EQ(SetHandleSizeByRef(&variable, 300000), 1);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(variable, handle);
    EXPECT_EQ(GetHandleSize(handle), 100000);
    EXPECT_TRUE(HoldsFill(handle, 500));
    EXPECT_EQ(WinplatGetMemoryCounters().resizes, 2u);
    EXPECT_EQ(flushCalls, 0) << "resizing never flushes the caches";
    UnregisterMemoryFlushProc(CountFlush);
}

TEST_F(MemoryHandles, FlushProceduresRunInTheOrderRegistered)
{
    flushOrder.clear();
    ASSERT_TRUE(RegisterMemoryFlushProc(FlushB));
    ASSERT_TRUE(RegisterMemoryFlushProc(FlushA));
    ASSERT_TRUE(RegisterMemoryFlushProc(FlushB)) << "registering twice keeps one entry";
    WinplatFailAllocation(1, 2);
    Own(NewHandle(4, GMEM_MOVEABLE));
    EXPECT_EQ(flushOrder, "BA");

    UnregisterMemoryFlushProc(FlushB);
    WinplatFailAllocation(1, 2);
    Own(NewHandle(4, GMEM_MOVEABLE));
    EXPECT_EQ(flushOrder, "BAA");
    UnregisterMemoryFlushProc(FlushA);
    EXPECT_FALSE(RegisterMemoryFlushProc(nullptr));
}

TEST_F(MemoryHandles, DisposeReleasesEveryLock)
{
    Handle handle = NewHandle(64, GMEM_MOVEABLE);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(HLock(handle), nullptr);
    EXPECT_EQ(LockCount(handle), 3u);
    EXPECT_EQ(DisposeHandle(handle), 0);
    EXPECT_EQ(MemError(), 0);
    EXPECT_EQ(GlobalSize(static_cast<HGLOBAL>(handle)), 0u) << "freed";
}

TEST_F(MemoryHandles, PointerBlocksLeadBackToTheirHandles)
{
    BYTE* pointer = static_cast<BYTE*>(NewPtr(100));
    ASSERT_NE(pointer, nullptr);
    Handle handle = RecoverHandle(pointer + 57);
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(RecoverHandle(pointer), handle);
    EXPECT_EQ(LockCount(handle), 1u) << "the pointer is locked";
    EXPECT_EQ(GetPtrSize(pointer + 99), 100);
    EXPECT_EQ(DisposePtr(pointer + 10), 0);
    EXPECT_EQ(MemError(), 0);
    EXPECT_EQ(RecoverHandle(pointer), 0u);

    int onStack = 0;
    EXPECT_EQ(GetPtrSize(&onStack), 0);
    EXPECT_EQ(MemError(), nilHandleErr);
    EXPECT_EQ(DisposePtr(&onStack), nilHandleErr);
    EXPECT_EQ(MemError(), nilHandleErr);
    EXPECT_EQ(DisposePtr(nullptr), nilHandleErr);

    const BYTE* cleared = static_cast<const BYTE*>(NewPtrClear(333));
    ASSERT_NE(cleared, nullptr);
    for (int i = 0; i < 333; ++i)
        ASSERT_EQ(cleared[i], 0) << i;
    EXPECT_EQ(DisposePtr(const_cast<BYTE*>(cleared)), 0);

    EXPECT_EQ(NewPtr(70000), nullptr) << "pointer blocks keep the ceiling";
    EXPECT_EQ(MemError(), memFullErr);
}

TEST_F(MemoryHandles, HLockLeavesTheMemoryResultAlone)
{
    Handle handle = Own(NewHandle(4, GMEM_MOVEABLE));
    GetHandleSize(0);
    ASSERT_EQ(MemError(), nilHandleErr);
    EXPECT_NE(HLock(handle), nullptr);
    EXPECT_EQ(RecoverHandle(HLock(handle)), handle);
    EXPECT_EQ(MemError(), nilHandleErr);
    EXPECT_EQ(GetHandleSize(handle), 4);
    EXPECT_EQ(MemError(), 0) << "the next call that sets it starts from 0";
}

TEST_F(MemoryHandles, CopyHandleCopiesTheLogicalContentsAndLocksBoth)
{
    Handle original = Own(NewHandleMoveable(70001));
    Fill(original, 70001);
    Handle copy = Own(CopyHandle(original));
    ASSERT_NE(copy, 0u);
    EXPECT_NE(copy, original);
    EXPECT_EQ(GetHandleSize(copy), 70001);
    EXPECT_TRUE(HoldsFill(copy, 70001));
    EXPECT_EQ(LockCount(original), 1u);
    EXPECT_EQ(LockCount(copy), 1u);

    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(CopyHandle(original), 0u);
    EXPECT_EQ(MemError(), memFullErr);
}

TEST_F(MemoryHandles, InsertAndDeleteBytesMoveTheTail)
{
    Handle handle = Own(NewHandle(6, GMEM_MOVEABLE));
    std::memcpy(HLock(handle), "abcdef", 6);

    auto text = [&handle]() {
        return std::string(static_cast<const char*>(HLock(handle)), static_cast<size_t>(GetHandleSize(handle)));
    };
    ASSERT_EQ(InsertHandleBytes(&handle, 2, 3), 0);
    std::memcpy(static_cast<char*>(HLock(handle)) + 2, "XYZ", 3);
    EXPECT_EQ(text(), "abXYZcdef");

    ASSERT_EQ(InsertHandleBytes(&handle, 100, 2), 0) << "the offset is clamped to the size";
    std::memcpy(static_cast<char*>(HLock(handle)) + 9, "!!", 2);
    EXPECT_EQ(text(), "abXYZcdef!!");

    ASSERT_EQ(DeleteHandleBytes(&handle, 1, 3), 0);
    EXPECT_EQ(text(), "aZcdef!!");
    ASSERT_EQ(DeleteHandleBytes(&handle, 5, 100), 0) << "the count is clamped to what follows";
    EXPECT_EQ(text(), "aZcde");

    EXPECT_EQ(InsertHandleBytes(&handle, 0, 70000), 1) << "the ceiling of SetHandleSize holds";
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(text(), "aZcde");
    EXPECT_EQ(InsertHandleBytes(&handle, 0, -1), 1);
    EXPECT_EQ(MemError(), nilHandleErr);

    Handle none = 0;
    EXPECT_EQ(InsertHandleBytes(&none, 0, 1), 1);
    EXPECT_EQ(DeleteHandleBytes(&none, 0, 1), 1);
    EXPECT_EQ(MemError(), nilHandleErr);
    EXPECT_EQ(InsertHandleBytes(nullptr, 0, 1), 1);
    EXPECT_EQ(DeleteHandleBytes(nullptr, 0, 1), 1);
}

TEST(BlockMove, EqualsMemmoveOverTheListedCountsAndOverlaps)
{
    constexpr int32_t kArena = 600000;
    std::vector<BYTE> original(kArena);
    for (int32_t i = 0; i < kArena; ++i)
        original[i] = static_cast<BYTE>(i * 31 + (i >> 16));

    // Sources a few bytes before a tile end, destinations above, below and
    // overlapping in both directions, and far apart.
    const int32_t sources[] = {0, 65533, 131069, 200000};
    const int32_t shifts[] = {-65537, -3, -1, 0, 1, 3, 65535, 65537, 250000};
    const int32_t counts[] = {0, 1, 65535, 65536, 200000};
    for (int32_t source : sources) {
        for (int32_t shift : shifts) {
            for (int32_t count : counts) {
                int32_t destination = source + shift;
                if (destination < 0 || destination + count > kArena || source + count > kArena)
                    continue;
                std::vector<BYTE> moved = original;
                std::vector<BYTE> expected = original;
                BlockMove(moved.data() + source, moved.data() + destination, count);
                std::memmove(expected.data() + destination, expected.data() + source, static_cast<size_t>(count));
                ASSERT_TRUE(moved == expected) << "source " << source << " shift " << shift << " count " << count;
            }
        }
    }

    std::vector<BYTE> untouched = original;
    BlockMove(untouched.data(), untouched.data() + 10, -5);
    BlockMove(nullptr, untouched.data(), 10);
    EXPECT_TRUE(untouched == original);
}

TEST(ZeroHugeBlock, ClearsExactlyCountBytes)
{
    for (int32_t count : {0, 1, 2, 65535, 65536, 131073}) {
        std::vector<BYTE> bytes(131080, 0xAA);
        BYTE* odd = bytes.data() + 3;
        EXPECT_EQ(ZeroHugeBlock(odd, count), odd);
        for (size_t i = 0; i < bytes.size(); ++i) {
            bool inside = i >= 3 && i < 3 + static_cast<size_t>(count);
            ASSERT_EQ(bytes[i], inside ? 0 : 0xAA) << "count " << count << " byte " << i;
        }
    }
    EXPECT_EQ(ZeroHugeBlock(nullptr, 10), nullptr);
}

} // namespace
