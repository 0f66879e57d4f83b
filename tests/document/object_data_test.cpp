// The object data store: even sizes, the 65,536-byte rule, offset fix-ups,
// moves, locks, swaps, adopted handles and deferred compaction.
#include <cstring>

#include "tests/document/object_fixture.h"
#include "win/testing/memory.h"

namespace {

const HandleTableEntry& BlockOf(int16_t id)
{
    return *DataBlockEntry(GetObjectRecord(id)->dataBlock);
}

} // namespace

using ObjectData = ObjectDocument;

TEST_F(ObjectData, SizesAreRoundedUpToEven)
{
    int16_t id = MakeObject(kKindPolygon);
    ASSERT_EQ(AllocObjectData(id, 3), 1);
    EXPECT_EQ(uint32_t{GetObjectRecord(id)->dataSize}, 4u);
    EXPECT_EQ(BlockOf(id).usedBytes - GetObjectRecord(id)->dataOffset, 4u);
    ASSERT_EQ(ResizeObjectData(id, 7), 1);
    EXPECT_EQ(uint32_t{GetObjectRecord(id)->dataSize}, 8u);
}

TEST_F(ObjectData, SharedBlocksHoldAtMost65536Bytes)
{
    // Block 0 holds the selection's 10 bytes: with 65,520 more it holds 65,530.
    int16_t big = MakeObject(kKindPolygon, 65520, 1);
    int16_t six = MakeObject(kKindPolygon, 6, 2);
    int16_t eight = MakeObject(kKindPolygon, 8, 3);
    EXPECT_EQ(GetObjectRecord(six)->dataBlock, GetObjectRecord(big)->dataBlock);
    EXPECT_EQ(GetObjectRecord(six)->dataOffset, 65530);
    EXPECT_EQ(GetObjectRecord(big)->dataOffset, 10);
    EXPECT_EQ(BlockOf(big).usedBytes, 65536u);
    EXPECT_NE(GetObjectRecord(eight)->dataBlock, GetObjectRecord(big)->dataBlock);

    // Exactly 65,536 bytes fit an empty shared block; 65,538 need their own.
    int16_t exact = MakeObject(kKindPaint, 65536, 4);
    EXPECT_EQ(BlockOf(exact).usedBytes, 65536u);
    int16_t own = MakeObject(kKindPaint, 65537, 5);
    EXPECT_EQ(uint32_t{GetObjectRecord(own)->dataSize}, 65538u);
    EXPECT_EQ(BlockOf(own).objectCount, 1u);
    EXPECT_EQ(GetObjectRecord(own)->dataOffset, 0);
    int16_t small = MakeObject(kKindPolygon, 2, 6);
    EXPECT_NE(GetObjectRecord(small)->dataBlock, GetObjectRecord(own)->dataBlock);
    for (int16_t id : {big, six, eight, exact, own, small})
        EXPECT_TRUE(DataIs(id, static_cast<uint8_t>(id - big + 1))) << id;
}

TEST_F(ObjectData, ReleaseAndResizeCorrectTheOffsetsOfTheFollowingObjects)
{
    int16_t a = MakeObject(kKindPolygon, 100, 0xA);
    int16_t b = MakeObject(kKindPolygon, 200, 0xB);
    int16_t c = MakeObject(kKindPolygon, 300, 0xC);
    uint16_t base = GetObjectRecord(a)->dataOffset;
    ASSERT_EQ(GetObjectRecord(c)->dataOffset, base + 300);
    ASSERT_EQ(ResizeObjectData(a, 150), 1);
    EXPECT_EQ(GetObjectRecord(b)->dataOffset, base + 150);
    EXPECT_EQ(GetObjectRecord(c)->dataOffset, base + 350);
    ASSERT_EQ(ReleaseObjectData(b), 1);
    EXPECT_EQ(uint32_t{GetObjectRecord(b)->dataSize}, 0u);
    EXPECT_EQ(GetObjectRecord(b)->dataBlock, 0);
    EXPECT_EQ(GetObjectRecord(c)->dataOffset, base + 150);
    EXPECT_EQ(BlockOf(c).usedBytes, base + 450u);
    EXPECT_EQ(BlockOf(c).objectCount, 3u);  // the selection, a and c
    EXPECT_TRUE(DataIs(c, 0xC));
    const auto* first = static_cast<const uint8_t*>(GetObjectDataPtr(a));
    EXPECT_EQ(first[99], 0xA);
}

TEST_F(ObjectData, GrowingInAFullBlockMovesTheDataAndClosesTheGap)
{
    int16_t a = MakeObject(kKindPolygon, 30000, 0xA);
    int16_t b = MakeObject(kKindPolygon, 30000, 0xB);
    int16_t c = MakeObject(kKindPolygon, 5000, 0xC);
    uint16_t block = GetObjectRecord(a)->dataBlock;
    uint16_t base = GetObjectRecord(a)->dataOffset;
    ASSERT_EQ(ResizeObjectData(b, 40000), 1);
    EXPECT_NE(GetObjectRecord(b)->dataBlock, block);
    EXPECT_EQ(GetObjectRecord(c)->dataOffset, base + 30000);
    EXPECT_EQ(DataBlockEntry(block)->usedBytes, base + 35000u);
    EXPECT_TRUE(DataIs(a, 0xA));
    EXPECT_TRUE(DataIs(c, 0xC));
    const auto* moved = static_cast<const uint8_t*>(GetObjectDataPtr(b));
    EXPECT_EQ(moved[0], 0xB);
    EXPECT_EQ(moved[29999], 0xB);
}

TEST_F(ObjectData, ADataPointerIsStaleAfterAnotherObjectOfItsBlockChanges)
{
    int16_t a = MakeObject(kKindPolygon, 64, 0xA);
    int16_t b = MakeObject(kKindPolygon, 64, 0xB);
    auto* kept = static_cast<uint8_t*>(GetObjectDataPtr(b));
    HGLOBAL block = static_cast<HGLOBAL>(BlockOf(b).block & 0xFFFF);
    ASSERT_EQ(ResizeObjectData(a, 128), 1);
    // The block's bytes moved and b's data moved within them: the address
    // taken before is outside the block now, and only a fresh fetch finds b.
    EXPECT_NE(RecoverHandle(kept) & 0xFFFF, block);
    auto* fresh = static_cast<uint8_t*>(GetObjectDataPtr(b));
    EXPECT_NE(fresh, kept);
    EXPECT_TRUE(DataIs(b, 0xB));
}

TEST_F(ObjectData, ReleasesInABatchAreJournalledAndPackedOnce)
{
    int16_t ids[8];
    for (int i = 0; i < 8; ++i)
        ids[i] = MakeObject(kKindPolygon, 100, static_cast<uint8_t>(i + 1));
    uint16_t block = GetObjectRecord(ids[0])->dataBlock;
    uint16_t base = GetObjectRecord(ids[0])->dataOffset;
    BeginDataBatch();
    BeginDataBatch();
    ReleaseObjectData(ids[5]);
    ReleaseObjectData(ids[3]);
    ReleaseObjectData(ids[4]);
    ReleaseObjectData(ids[1]);
    int32_t count = 0;
    const DataJournalEntry* journal = DataJournalEntries(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(journal[0].offset, base + 100);
    EXPECT_EQ(journal[0].objectCount, 1);
    EXPECT_EQ(journal[1].offset, base + 300);
    EXPECT_EQ(uint32_t{journal[1].length}, 300u);
    EXPECT_EQ(journal[1].objectCount, 3);
    // Nothing moved yet.
    EXPECT_EQ(GetObjectRecord(ids[6])->dataOffset, base + 600);
    EXPECT_EQ(DataBlockEntry(block)->usedBytes, base + 800u);
    EndDataBatch();
    EXPECT_TRUE(DataBatchOpen());
    WinplatResetMemoryTesting();
    EndDataBatch();
    EXPECT_FALSE(DataBatchOpen());
    EXPECT_EQ(WinplatGetMemoryCounters().resizes, 1u);
    EXPECT_EQ(DataBlockEntry(block)->usedBytes, base + 400u);
    EXPECT_EQ(DataBlockEntry(block)->objectCount, 5u);
    EXPECT_EQ(GetObjectRecord(ids[2])->dataOffset, base + 100);
    EXPECT_EQ(GetObjectRecord(ids[6])->dataOffset, base + 200);
    EXPECT_EQ(GetObjectRecord(ids[7])->dataOffset, base + 300);
    for (int i : {0, 2, 6, 7})
        EXPECT_TRUE(DataIs(ids[i], static_cast<uint8_t>(i + 1))) << i;
}

TEST_F(ObjectData, AnAllocationInsideABatchFlushesTheJournalFirst)
{
    int16_t a = MakeObject(kKindPolygon, 100, 1);
    int16_t b = MakeObject(kKindPolygon, 100, 2);
    uint16_t base = GetObjectRecord(a)->dataOffset;
    BeginDataBatch();
    ReleaseObjectData(a);
    int16_t c = MakeObject(kKindPolygon, 50, 3);
    int32_t count = -1;
    DataJournalEntries(&count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(GetObjectRecord(b)->dataOffset, base);
    EXPECT_EQ(GetObjectRecord(c)->dataOffset, base + 100);
    EndDataBatch();
    EXPECT_TRUE(DataIs(b, 2));
    EXPECT_TRUE(DataIs(c, 3));
}

TEST_F(ObjectData, LockedDataGetsItsOwnBlockAndStaysInPlace)
{
    int16_t a = MakeObject(kKindPolygon, 100, 1);
    int16_t b = MakeObject(kKindPolygon, 100, 2);
    uint16_t base = GetObjectRecord(a)->dataOffset;
    ASSERT_EQ(LockObjectData(a), 1);
    EXPECT_NE(GetObjectRecord(a)->dataBlock, GetObjectRecord(b)->dataBlock);
    EXPECT_EQ(BlockOf(a).blockFlags & kBlockLockMask, 1u);
    EXPECT_EQ(GetObjectRecord(b)->dataOffset, base);
    void* kept = GetObjectDataPtr(a);
    ASSERT_EQ(LockObjectData(a), 1);
    EXPECT_EQ(BlockOf(a).blockFlags & kBlockLockMask, 2u);
    // A locked block is skipped when room is sought; the search goes on.
    int16_t c = MakeObject(kKindPolygon, 100, 3);
    ResizeObjectData(b, 300);
    EXPECT_NE(GetObjectRecord(c)->dataBlock, GetObjectRecord(a)->dataBlock);
    EXPECT_EQ(GetObjectDataPtr(a), kept);
    EXPECT_TRUE(DataIs(a, 1));
    UnlockObjectData(a);
    UnlockObjectData(a);
    EXPECT_EQ(BlockOf(a).blockFlags & kBlockLockMask, 0u);
    EXPECT_EQ(UnlockObjectData(a), 1);
}

TEST_F(ObjectData, ShrinkCarriesDataFromTheMiddleToTheEndOfABlock)
{
    int16_t a = MakeObject(kKindContainer);
    std::memset(GetObjectDataPtr(a), 0x5A, 10);
    int16_t b = MakeObject(kKindPolygon, 100, 2);
    uint16_t base = GetObjectRecord(a)->dataOffset;
    ASSERT_EQ(ShrinkObjectData(a, 20), 1);
    EXPECT_EQ(uint32_t{GetObjectRecord(a)->dataSize}, 20u);
    EXPECT_EQ(GetObjectRecord(b)->dataOffset, base);
    EXPECT_EQ(GetObjectRecord(a)->dataOffset, base + 100);
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(a));
    EXPECT_EQ(data[9], 0x5A);
    // At the end already: a plain resize.
    ASSERT_EQ(ShrinkObjectData(a, 0), 1);
    EXPECT_EQ(GetObjectRecord(a)->dataOffset, base + 100);
}

TEST_F(ObjectData, SwapNeedsAnObjectAloneInItsBlock)
{
    int16_t a = MakeObject(kKindPaint, 100, 1);
    int16_t b = MakeObject(kKindPaint, 70000, 2);
    uint32_t memory = GlobalAlloc(GMEM_MOVEABLE, 64);
    uint32_t offered = memory;
    uint32_t used = BlockOf(a).usedBytes;
    EXPECT_EQ(SwapObjectDataHandle(a, &offered, 64), 0);
    EXPECT_EQ(offered, memory);
    EXPECT_EQ(BlockOf(a).usedBytes, used);
    EXPECT_EQ(SwapObjectDataHandle(b, &offered, 0), 0);
    EXPECT_EQ(SwapObjectDataHandle(b, &offered, 4096), 0);
    EXPECT_EQ(SwapObjectDataHandle(b, &offered, 64), 70000);
    EXPECT_NE(offered, memory);
    EXPECT_EQ(BlockOf(b).block, memory);
    EXPECT_EQ(uint32_t{GetObjectRecord(b)->dataSize}, 64u);
    GlobalFree(static_cast<HGLOBAL>(offered));
}

TEST_F(ObjectData, AnAdoptedHandleBecomesABlockOfItsOwnWithItsOwnSize)
{
    int16_t a = MakeObject(kKindPaint, 10, 1);
    Handle handle = NewHandle(7, GMEM_MOVEABLE);
    std::memset(HLock(handle), 0x77, 7);
    ASSERT_EQ(AdoptHandleAsObjectData(a, handle, 0), 1);
    EXPECT_EQ(uint32_t{GetObjectRecord(a)->dataSize}, 7u);
    EXPECT_EQ(BlockOf(a).block, handle);
    EXPECT_EQ(BlockOf(a).objectCount, 1u);
    EXPECT_EQ(static_cast<uint8_t*>(GetObjectDataPtr(a))[6], 0x77);
    EXPECT_EQ(AdoptHandleAsObjectData(a, 0, 0), -1);
}

TEST_F(ObjectData, OutOfMemoryAnswers108AndKeepsTheOldData)
{
    int16_t a = MakeObject(kKindPolygon, 100, 1);
    int16_t b = MakeObject(kKindPolygon);
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(AllocObjectData(b, 10), memFullErr);
    EXPECT_EQ(ResizeObjectData(a, 200), memFullErr);
    std::vector<uint8_t> source(70000, 9);
    EXPECT_EQ(SetObjectData(b, source.data(), 70000), memFullErr);
    WinplatResetMemoryTesting();
    EXPECT_EQ(uint32_t{GetObjectRecord(b)->dataSize}, 0u);
    EXPECT_EQ(uint32_t{GetObjectRecord(a)->dataSize}, 100u);
    EXPECT_TRUE(DataIs(a, 1));
}

// Carrying data from the middle of a block needs its new place: whichever
// allocation fails, the object keeps its data where it was.
TEST_F(ObjectData, AShrinkWithoutMemoryKeepsTheData)
{
    int16_t a = MakeObject(kKindPolygon, 100, 1);
    int16_t b = MakeObject(kKindPolygon, 40, 7);
    const uint16_t offset = GetObjectRecord(a)->dataOffset;
    bool moved = false;
    for (DWORD nth = 1; nth < 10 && !moved; ++nth) {
        WinplatFailAllocation(nth, WINPLAT_FAIL_ALWAYS);
        const int16_t result = ShrinkObjectData(a, 20);
        WinplatResetMemoryTesting();
        moved = result == 1;
        if (!moved) {
            EXPECT_EQ(result, memFullErr) << nth;
            EXPECT_EQ(uint32_t{GetObjectRecord(a)->dataSize}, 100u) << nth;
            EXPECT_EQ(GetObjectRecord(a)->dataOffset, offset) << nth;
            EXPECT_TRUE(DataIs(a, 1)) << nth;
        }
        EXPECT_TRUE(DataIs(b, 7)) << nth;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(uint32_t{GetObjectRecord(a)->dataSize}, 20u);
    EXPECT_TRUE(DataIs(a, 1));
}

TEST_F(ObjectData, EmptiedBlocksAreReusedForNewBlocks)
{
    int16_t own = MakeObject(kKindPaint, 70000, 1);
    uint16_t block = GetObjectRecord(own)->dataBlock;
    ReleaseObjectData(own);
    EXPECT_EQ(uint32_t{DataBlockEntry(block)->objectCount}, 0u);
    int16_t next = MakeObject(kKindPaint, 70000, 2);
    EXPECT_EQ(GetObjectRecord(next)->dataBlock, block);
    EXPECT_EQ(DataBlockCount(), 2);
}

TEST_F(ObjectData, ABlockOfItsOwnIsReleasedEvenWhenItsMemoryCannotShrink)
{
    int16_t own = MakeObject(kKindPaint, 70000, 1);
    uint16_t block = GetObjectRecord(own)->dataBlock;
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(ReleaseObjectData(own), 1);
    WinplatResetMemoryTesting();
    EXPECT_EQ(uint32_t{GetObjectRecord(own)->dataSize}, 0u);
    EXPECT_EQ(uint32_t{DataBlockEntry(block)->usedBytes}, 0u) << "no object holds the block any more";
    EXPECT_EQ(uint32_t{DataBlockEntry(block)->objectCount}, 0u);
    int16_t next = MakeObject(kKindPaint, 70000, 2);
    EXPECT_EQ(GetObjectRecord(next)->dataBlock, block);
}

TEST_F(ObjectData, DataPointerOfAnObjectWithoutDataIsTheStartOfBlockZero)
{
    int16_t a = MakeObject(kKindPolygon, 40, 1);
    int16_t none = MakeObject(kKindOval);
    ASSERT_EQ(GetObjectRecord(kSelectionObject)->dataOffset, 0);
    EXPECT_EQ(GetObjectDataPtr(none), GetObjectDataPtr(kSelectionObject));
    EXPECT_NE(GetObjectDataPtr(a), GetObjectDataPtr(none));
    EXPECT_EQ(GetObjectDataBlockHandle(none), DataBlockEntry(0)->block);
    EXPECT_EQ(GetObjectDataPtr(ObjectCount()), nullptr);
}

TEST_F(ObjectData, RecordsThatPointOutsideTheirBlockGetNoData)
{
    int16_t poly = MakeObject(kKindPolygon, 40, 1);
    int16_t group = MakeObject(kKindContainer);
    struct Damage {
        uint16_t block;
        uint16_t offset;
        uint32_t size;
    };
    const Damage cases[] = {{0, 65000, 40}, {0, 0, 0x7FFFFFFE}, {7, 0, 40}};
    for (const Damage& d : cases) {
        for (int16_t id : {poly, group}) {
            ObjectRecord* r = GetObjectRecord(id);
            r->dataBlock = d.block;
            r->dataOffset = d.offset;
            r->dataSize = d.size;
        }
        EXPECT_EQ(GetObjectDataPtr(poly), nullptr);
        EXPECT_EQ(GetChildObject(group, -1), 0);
        EXPECT_EQ(OffsetObject(poly, 0x10000, 0), 0);
        EXPECT_EQ(LockObjectData(poly), 1);
        EXPECT_EQ(ResizeObjectData(poly, 10), -1);
        EXPECT_EQ(SwapObjectDataHandle(poly, nullptr, 8), 0);
    }
}

TEST_F(ObjectData, AJournalThatCannotGrowIsAppliedAtOnce)
{
    std::vector<int16_t> ids;
    for (int i = 0; i < 204; ++i)
        ids.push_back(MakeObject(kKindPolygon, 2, static_cast<uint8_t>(i)));
    BeginDataBatch();
    // Every other range: no two released ranges touch, so each is an entry.
    for (int i = 0; i < 200; i += 2)
        ReleaseObjectData(ids[i]);
    int32_t count = 0;
    DataJournalEntries(&count);
    ASSERT_EQ(count, 100);
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    ReleaseObjectData(ids[200]);
    WinplatResetMemoryTesting();
    DataJournalEntries(&count);
    EXPECT_EQ(count, 1);
    // The first hundred releases were packed: the survivors sit side by side.
    EXPECT_EQ(GetObjectRecord(ids[3])->dataOffset, GetObjectRecord(ids[1])->dataOffset + 2);
    EndDataBatch();
    for (int i = 1; i < 204; i += 2)
        EXPECT_TRUE(DataIs(ids[i], static_cast<uint8_t>(i))) << i;
    EXPECT_EQ(GetObjectRecord(ids[203])->dataOffset, GetObjectRecord(ids[1])->dataOffset + 2 * 102);
}
