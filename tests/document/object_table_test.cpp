// The object table: addressing across 64 KB pieces, growth, the free chain,
// new records and the split bounds.
#include <cstring>
#include <vector>

#include "core/alerts.h"
#include "document/object_disposal.h"
#include "document/object_fields.h"
#include "document/object_helpers.h"
#include "render/interface_services_system.h"
#include "win/global_memory.h"
#include "tests/document/object_fixture.h"
#include "tests/support/alert_answer.h"

namespace {

int16_t CollectIds(int16_t id, ObjectRecord* record, intptr_t data)
{
    auto* seen = reinterpret_cast<std::vector<std::pair<int16_t, ObjectRecord*>>*>(data);
    seen->push_back({id, record});
    return 0;
}

int16_t StopAtFive(int16_t id, ObjectRecord*, intptr_t)
{
    return id == 5;
}

// Frees a record the way disposal does: kind 100, counted, then released.
void FreeRecord(int16_t id)
{
    RemoveObjectFromLayer(id);
    ReleaseObjectData(id);
    ObjectRecord* r = GetObjectRecord(id);
    r->kind = kKindFree;
    std::memset(r->bounds, 0, sizeof r->bounds);
    SetFreeObjectCount(static_cast<int16_t>(FreeObjectCount() + 1));
    ReleaseObjectId(id);
}

std::vector<int16_t> FreeChain()
{
    std::vector<int16_t> chain;
    for (int16_t id = FreeListHead(); id != 0 && chain.size() < 100; id = GetObjectRecord(id)->param1)
        chain.push_back(id);
    return chain;
}

} // namespace

using ObjectTable = ObjectDocument;

TEST_F(ObjectTable, RecordsLieInPiecesOf762AndTheWalkCrossesThePieceBoundary)
{
    EXPECT_EQ(ObjectTableBytes(762), 65536);
    EXPECT_EQ(ObjectTableBytes(763), 65536 + 86);
    while (ObjectCount() < 800)
        ASSERT_GT(NewObjectId(), 1);
    auto* base = static_cast<uint8_t*>(CurrentObjectTableBase());
    EXPECT_EQ(reinterpret_cast<uint8_t*>(GetObjectRecord(761)) - base, 65446);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(GetObjectRecord(762)) - base, 65536);
    GetObjectRecord(761)->param2 = 761;
    GetObjectRecord(762)->param2 = 762;

    std::vector<std::pair<int16_t, ObjectRecord*>> seen;
    EXPECT_EQ(ForEachObjectRecord(CollectIds, reinterpret_cast<intptr_t>(&seen)), 0);
    ASSERT_EQ(seen.size(), 799u);
    for (const auto& [id, record] : seen)
        ASSERT_EQ(record, GetObjectRecord(id)) << id;
    EXPECT_EQ(seen[760].second->param2, 761);
    EXPECT_EQ(seen[761].second->param2, 762);
    EXPECT_EQ(ForEachObjectRecord(StopAtFive, 0), 1);
}

TEST_F(ObjectTable, GrowthMovesTheTableSoPointersMustBeFetchedAgain)
{
    int16_t first = NewObjectId();
    ASSERT_EQ(first, 2);
    EXPECT_EQ(ObjectCapacity(), 52);
    ObjectRecord* before = GetObjectRecord(first);
    before->param2 = 1234;
    while (ObjectCount() < ObjectCapacity())
        ASSERT_GT(NewObjectId(), 1);
    ASSERT_GT(NewObjectId(), 1);
    EXPECT_EQ(ObjectCapacity(), 102);
    // The table's bytes moved: the old address is no longer inside its block,
    // while a fresh fetch still finds the record.
    EXPECT_NE(RecoverHandle(before) & 0xFFFF, ObjectTableHandle() & 0xFFFF);
    EXPECT_NE(GetObjectRecord(first), before);
    EXPECT_EQ(GetObjectRecord(first)->param2, 1234);
}

TEST_F(ObjectTable, CapacityStopsAt32760)
{
    SetObjectCapacity(32710);
    SetObjectCount(2);
    ASSERT_EQ(GrowObjectTable(), 0);
    EXPECT_EQ(ObjectCapacity(), 32760);
    EXPECT_GE(GetHandleSize(ObjectTableHandle()), ObjectTableBytes(32760));
    EXPECT_EQ(GrowObjectTable(), 1);
    SetObjectCount(32760);
    EXPECT_EQ(NewObjectId(), -1);
}

TEST_F(ObjectTable, FailedGrowthLeavesTableAndCountAlone)
{
    while (ObjectCount() < 52)
        ASSERT_GT(NewObjectId(), 1);
    // The free-memory probe succeeds, the layer list resize fails.
    alert_answer::Start();
    ClearAlertShown();
    WinplatFailAllocation(2, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(NewObjectId(), -1);
    WinplatResetMemoryTesting();
    alert_answer::Stop();
    EXPECT_TRUE(AlertWasShown()) << "no memory for more objects";
    EXPECT_EQ(ObjectCapacity(), 52);
    EXPECT_EQ(ObjectCount(), 52);
    EXPECT_EQ(LayerIds().size(), 50u);
}

TEST_F(ObjectTable, NoNewObjectsWhileTheGlobalHeapIsNearlyOutOfHandles)
{
    ASSERT_EQ(CheckFreeMemory(), 0);
    std::vector<HGLOBAL> held;
    while (HasEnoughSystemResources() && held.size() < 9000) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 2);
        if (!block)
            break;
        held.push_back(block);
    }
    EXPECT_EQ(HasEnoughSystemResources(), 0) << "the heap's handles ran low first";
    EXPECT_EQ(CheckFreeMemory(), -1);
    EXPECT_EQ(NewObjectId(), -1);
    for (HGLOBAL block : held)
        GlobalFree(block);
    EXPECT_EQ(CheckFreeMemory(), 0);
}

TEST_F(ObjectTable, FreedIdsChainInAscendingOrderAndAreReused)
{
    for (int i = 0; i < 8; ++i)
        MakeObject(kKindOval);
    FreeRecord(7);
    FreeRecord(3);
    FreeRecord(5);
    EXPECT_EQ(FreeChain(), (std::vector<int16_t>{3, 5, 7}));
    EXPECT_EQ(FreeObjectCount(), 3);
    EXPECT_EQ(NewObjectId(), 3);
    EXPECT_EQ(NewObjectId(), 5);
    EXPECT_EQ(NewObjectId(), 7);
    EXPECT_EQ(NewObjectId(), 10);
    EXPECT_EQ(FreeObjectCount(), 0);
}

TEST_F(ObjectTable, BrokenFreeChainIsRebuiltFromTheKinds)
{
    for (int i = 0; i < 8; ++i)
        MakeObject(kKindOval);
    FreeRecord(4);
    FreeRecord(6);
    // Damage: the head names an object that is not free.
    SetFreeListHead(8);
    EXPECT_EQ(NewObjectId(), 4);
    EXPECT_EQ(FreeChain(), (std::vector<int16_t>{6}));
    // Damage inside the chain: a link that points backwards.
    FreeRecord(9);
    GetObjectRecord(6)->param1 = 2;
    FreeRecord(8);
    EXPECT_EQ(FreeChain(), (std::vector<int16_t>{6, 8, 9}));
}

// A document that failed to read can leave a head, a link or a count that
// names records the table does not hold: none is ever followed.
TEST_F(ObjectTable, ChainAndCountBeyondTheTableAreNeverFollowed)
{
    for (int i = 0; i < 8; ++i)
        MakeObject(kKindOval);
    ASSERT_EQ(ObjectCapacity(), 52);
    FreeRecord(4);
    SetFreeListHead(-20000);
    FreeRecord(6);
    EXPECT_EQ(FreeChain(), (std::vector<int16_t>{4, 6}));

    // The count passes the table's memory: ids 52 to 59 have no record.
    const int16_t count = ObjectCount();
    SetObjectCount(60);
    SetFreeListHead(55);
    FreeRecord(8);
    EXPECT_EQ(FreeChain(), (std::vector<int16_t>{4, 6, 8}));
    GetObjectRecord(8)->param1 = 58;
    FreeRecord(9);
    EXPECT_EQ(FreeChain(), (std::vector<int16_t>{4, 6, 8, 9}));
    std::vector<std::pair<int16_t, ObjectRecord*>> seen;
    ForEachObjectRecord(CollectIds, reinterpret_cast<intptr_t>(&seen));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().first, 51);
    DisposeObject(56);
    EXPECT_EQ(FreeObjectCount(), 4);
    SetObjectCount(count);
}

TEST_F(ObjectTable, NewObjectTakesTheCurrentAttributesAndTheTopOfTheLayer)
{
    SetAppGlobalShort(37, 3);
    SetAppGlobalShort(121, 128);
    const uint16_t red[3] = {0xFFFF, 0, 0};
    std::memcpy(AppGlobalAddress(42), red, 6);
    int16_t a = MakeObject(kKindRoundRect);
    int16_t b = NewObjectId();
    const ObjectRecord* r = GetObjectRecord(a);
    EXPECT_EQ(r->kind, kKindRoundRect);
    EXPECT_EQ(r->penWidth, 3);
    EXPECT_EQ(r->penHeight, 1);
    EXPECT_EQ(r->penWidthFrac, 128);
    EXPECT_EQ(r->drawMode, 8);
    EXPECT_EQ(r->penPattern, 1);
    EXPECT_EQ(r->fillPattern, 20);
    EXPECT_EQ(r->param1, 25);
    EXPECT_EQ(r->param2, 25);
    EXPECT_EQ(r->param3, 1);
    EXPECT_EQ(std::memcmp(r->foreColor, red, 6), 0);
    EXPECT_EQ(r->backColor[1], 0xFFFF);
    EXPECT_EQ(GetObjectRecord(b)->kind, kKindRectangle);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, b}));
    EXPECT_EQ(GetObjectRecord(b)->zIndex, 2);
}

TEST_F(ObjectTable, KindsGetTheirOwnDefaultsAndData)
{
    struct Case {
        uint8_t kind;
        uint32_t dataSize;
        int16_t param2;
        uint8_t drawMode;
        int8_t penWidth;
    };
    SetAppGlobalShort(37, 4);
    SetAppGlobalShort(106, 2);
    const Case cases[] = {
        {kKindText, 38, 0, 1, 0},
        {kKindLine, 0, 2, 8, 4},
        {kKindArc, 48, 90, 8, 4},
        {kKindPicture, 0, 0, 1, 1},
        {kKindContainer, 10, 0, 8, 0},
        {kKindPolygon, 0, 0, 8, 4},
    };
    for (const Case& c : cases) {
        int16_t id = MakeObject(c.kind);
        const ObjectRecord* r = GetObjectRecord(id);
        EXPECT_EQ(uint32_t{r->dataSize}, c.dataSize) << int(c.kind);
        EXPECT_EQ(r->param2, c.param2) << int(c.kind);
        EXPECT_EQ(r->drawMode, c.drawMode) << int(c.kind);
        EXPECT_EQ(r->penWidth, c.penWidth) << int(c.kind);
    }
    int16_t arc = MakeObject(kKindArc);
    int16_t ends = 0;
    std::memcpy(&ends, static_cast<uint8_t*>(GetObjectDataPtr(arc)) + 30, 2);
    EXPECT_EQ(ends, 2);
}

TEST_F(ObjectTable, TextObjectWithoutMemoryBecomesAnEmptyRectangle)
{
    int16_t id = NewObjectId();
    alert_answer::Start();
    ClearAlertShown();
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(InitObjectRecord(kKindText, id), -1);
    WinplatResetMemoryTesting();
    alert_answer::Stop();
    EXPECT_TRUE(AlertWasShown()) << "no memory for the text object";
    EXPECT_EQ(GetObjectRecord(id)->kind, kKindRectangle);
    EXPECT_EQ(uint32_t{GetObjectRecord(id)->dataSize}, 0u);
    EXPECT_EQ(InitObjectRecord(kKindText, ObjectCount()), -1);
}

TEST_F(ObjectTable, LongRectsComposeWholeAndFractionWords)
{
    int16_t id = MakeObject(kKindOval);
    LongRect in{static_cast<Fixed>(0xFFFF8000), 0x00038000, 0x00100001, 0x7FFF0000};
    SetObjectLongRect(&in, id);
    const ObjectRecord* r = GetObjectRecord(id);
    EXPECT_EQ(r->bounds[0], 3);      // left
    EXPECT_EQ(r->bounds[1], -1);     // top
    EXPECT_EQ(r->boundsFrac[1], 0x8000);
    EXPECT_EQ(r->bounds[3], 16);     // bottom
    EXPECT_EQ(r->boundsFrac[3], 1);
    LongRect out{};
    GetObjectLongRect(&out, id);
    EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);

    RECT whole;
    RECT fraction;
    SplitLongRect(&in, &whole, &fraction);
    LongRect again{};
    MakeLongRect(&again, &whole, &fraction);
    EXPECT_EQ(std::memcmp(&in, &again, sizeof in), 0);
}

TEST_F(ObjectTable, FieldAccessorsStoreAndAnswerTheirFields)
{
    int16_t id = MakeObject(kKindExternal);
    EXPECT_EQ(SetObjectFlags(id, 0x8001), 0x8001);
    EXPECT_EQ(GetObjectRecord(id)->flags, 0x8001);
    EXPECT_EQ(SetObjectToolCode(id, 0x41424344u), 0x41424344u);
    EXPECT_EQ(GetObjectToolCode(id), 0x41424344u);
    EXPECT_EQ(SetLinkOffsetA(id, -65536), -65536);
    EXPECT_EQ(int32_t{GetObjectRecord(id)->linkOffset[0]}, -65536);
    EXPECT_EQ(SetObjectWord30(id, -4), -4);
    EXPECT_EQ(GetObjectRecord(id)->param3, -4);
    EXPECT_EQ(SetNextAttached(id, 1), 1);
    EXPECT_EQ(GetNextAttached(id), 1);
    EXPECT_EQ(SetObjectKind(id, kKindOval), kKindOval);
    EXPECT_EQ(GetObjectKind(id), kKindOval);
    const uint16_t blue[3] = {0, 0, 0xFFFF};
    SetObjectBackRGB(id, blue);
    EXPECT_EQ(GetObjectRecord(id)->backColor[2], 0xFFFF);
    EXPECT_EQ(GetObjectRecord(id)->backColor[0], 0);
    RECT r;
    GetObjectRecord(id)->bounds[2] = 40;
    GetObjectRect(id, &r);
    EXPECT_EQ(r.right, 40);
    // Ids outside the table read as 0 and write nothing.
    EXPECT_EQ(GetObjectFlags(ObjectCount()), 0);
    EXPECT_EQ(SetObjectFlags(-1, 7), 0);
}
