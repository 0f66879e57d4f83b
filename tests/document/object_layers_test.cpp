// Layer id lists: insertion and removal keep every zIndex equal to its slot;
// several layers, the current layer's copy and the layer depth.
#include <cstring>

#include "tests/document/object_fixture.h"

namespace {

// Adds a second layer whose list holds `ids`.
void AddLayer(const std::vector<int16_t>& ids, uint8_t flags = 1)
{
    Handle table = LayerTableHandle();
    ASSERT_EQ(SetHandleSizeByRef(&table, 2 * sizeof(LayerRecord)), 0);
    SetLayerCount(2);
    LayerRecord record{};
    record.objectList = NewHandle(static_cast<int32_t>(2 * (ids.size() + 1)), GMEM_MOVEABLE);
    record.entries = static_cast<uint16_t>(ids.size() + 1);
    record.active = 1;
    record.layerFlags = flags;
    record.paintSettings = 0x21;
    auto* slots = static_cast<uint16_t*>(HLock(record.objectList));
    for (size_t i = 0; i < ids.size(); ++i)
        slots[i + 1] = static_cast<uint16_t>(ids[i]);
    std::memcpy(GetLayerRecord(1), &record, sizeof record);
}

} // namespace

using LayerLists = ObjectDocument;

TEST_F(LayerLists, InsertionAndRemovalRenumberFromTheirSlot)
{
    int16_t a = MakeObject(kKindOval);
    int16_t b = MakeObject(kKindOval);
    int16_t c = MakeObject(kKindOval);
    RemoveObjectFromLayer(c);
    InsertObjectInLayer(c, 1);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{c, a, b}));
    EXPECT_EQ(GetObjectRecord(c)->zIndex, 1);
    EXPECT_EQ(GetObjectRecord(a)->zIndex, 2);
    EXPECT_EQ(GetObjectRecord(b)->zIndex, 3);
    EXPECT_EQ(RemoveObjectFromLayer(a), 2);
    EXPECT_EQ(GetObjectRecord(b)->zIndex, 2);
    // Out-of-range positions: ids 0 and 1, ids beyond the table, position 0.
    InsertObjectInLayer(1, 1);
    InsertObjectInLayer(ObjectCount(), 1);
    InsertObjectInLayer(a, 0);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{c, b}));
    // A position past the end appends.
    InsertObjectInLayer(a, 99);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{c, b, a}));
    AppendToCurrentLayer(2);
    EXPECT_EQ(LayerIds().size(), 3u);
}

TEST_F(LayerLists, AnAbsentIdAnswersTheCountWithTheHighBitSet)
{
    int16_t a = MakeObject(kKindOval);
    uint16_t entries = CurrentLayerLiveEntries();
    Handle list = GetLayerRecord(0)->objectList;
    int32_t slot = RemoveIdFromObjectList(static_cast<int16_t>(a + 1), &entries, list);
    EXPECT_EQ(static_cast<uint32_t>(slot), 0x80000000u | 2u);
    EXPECT_EQ(entries, 2);
    // An entry count beyond the list handle searches only what the handle holds.
    entries = 60000;
    EXPECT_LT(RemoveIdFromObjectList(static_cast<int16_t>(a + 1), &entries, list), 0);
}

TEST_F(LayerLists, OtherLayersAreSearchedOnlyForAMultiLayerSelection)
{
    int16_t a = MakeObject(kKindOval);
    int16_t b = MakeObject(kKindOval);
    RemoveObjectFromLayer(b);
    AddLayer({b});
    EXPECT_EQ(FindLayerOfObject(b), 1);
    EXPECT_EQ(FindLayerOfObject(a), -1);  // the current layer's saved count is still 1
    SaveLayerObjectList(0);
    EXPECT_EQ(FindLayerOfObject(a), 0);

    int16_t answer = RemoveObjectFromLayer(b);
    EXPECT_NE(answer & 0x8000, 0);
    EXPECT_EQ(GetLayerRecord(1)->entries, 2);
    SetMultiLayerSelection(true);
    EXPECT_EQ(RemoveObjectFromLayer(b), 1);
    EXPECT_EQ(GetLayerRecord(1)->entries, 1);
    EXPECT_EQ(FindLayerOfObject(b), -1);
}

TEST_F(LayerLists, SelectingALayerSavesNothingButSwapsTheCurrentCopy)
{
    int16_t a = MakeObject(kKindOval);
    int16_t b = MakeObject(kKindOval);
    RemoveObjectFromLayer(b);
    AddLayer({b});
    SaveLayerObjectList(0);
    SelectLayer(1);
    EXPECT_EQ(CurrentLayer(), 1);
    EXPECT_EQ(CurrentLayerLiveEntries(), 2);
    EXPECT_EQ(CurrentLayerCopy()->paintSettings, 0x21);
    EXPECT_EQ(GetAppGlobalShort(5), 1);
    // The current list has room for the whole table; the left one was trimmed.
    EXPECT_GE(GetHandleSize(GetLayerRecord(1)->objectList), ObjectCapacity() * 2 + 20);
    EXPECT_EQ(GetHandleSize(GetLayerRecord(0)->objectList), 4);
    int16_t c = MakeObject(kKindOval);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{b, c}));
    SaveLayerObjectList(1);
    SelectLayer(0);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a}));
    EXPECT_EQ(FindLayerOfObject(c), 1);
}

TEST_F(LayerLists, LayerDepthFollowsTheLayerFlags)
{
    struct Case {
        uint8_t flags;
        int16_t allow24;
        int16_t depth;
    };
    const Case cases[] = {{1, 0, 0}, {5, 0, 0}, {4, 0, 1}, {8, 0, 8}, {8, 1, 32}, {0, 1, 8}, {12, 0, 1}};
    AddLayer({});
    for (const Case& c : cases) {
        SetAppGlobalShort(2, 1);
        SetAppGlobalShort(219, c.allow24);
        GetLayerRecord(1)->layerFlags = c.flags;
        EXPECT_EQ(GetLayerDepth(1), c.depth) << int(c.flags);
    }
    EXPECT_EQ(GetLayerDepth(7), 0);
    SetAppGlobalShort(2, 0);
    EXPECT_EQ(GetLayerDepth(1), 1);
}
