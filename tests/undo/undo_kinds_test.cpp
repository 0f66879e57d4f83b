// Each built undo kind saved, undone and redone: a second Undo gives back the
// state after the operation, with the kinds alternating as they should.
#include <cstring>

#include "tests/undo/undo_fixture.h"

namespace {

using UndoKinds = UndoDocument;

TEST_F(UndoKinds, DeleteIsUndoneIntoItsSlotsAndRedone)
{
    int16_t a = MakeObject(kKindOval);
    int16_t b = MakeObject(kKindRectangle);
    int16_t c = MakeObject(kKindOval);
    Select({b});
    ASSERT_EQ(BeginUndo(kUndoDelete), 0);
    // The save takes the objects out; the record owns them.
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, c}));
    ASSERT_GT(CopyObject(), 1);
    EXPECT_EQ(GetObjectRecord(CopyObject())->kind, kKindContainer);
    EXPECT_EQ(UndoKind(), kUndoDelete);

    PerformUndo();
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, b, c}));
    EXPECT_TRUE(ZIndexesMatchSlots());
    EXPECT_EQ(Selected(), (std::vector<int16_t>{b}));
    EXPECT_EQ(GetAppGlobalShort(43), 1);
    EXPECT_EQ(GetObjectRecord(CopyObject())->kind, kKindRectangle);
    EXPECT_EQ(UndoKind(), kUndoCreate);

    PerformUndo();
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, c}));
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(GetObjectRecord(CopyObject())->kind, kKindContainer);
    EXPECT_EQ(UndoKind(), kUndoDelete);
}

TEST_F(UndoKinds, CreateAndDuplicateTakeTheNewObjectsOutAndBack)
{
    for (int16_t kind : {kUndoCreate, kUndoDuplicate}) {
        SCOPED_TRACE(kind);
        int16_t a = MakeObject(kKindOval);
        int16_t made = MakeObject(kKindRectangle);
        Select({made});
        ASSERT_EQ(BeginUndo(kind), 0);
        EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, made}));

        PerformUndo();
        EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a}));
        EXPECT_TRUE(Selected().empty());
        EXPECT_EQ(UndoKind(), kUndoDelete);

        PerformUndo();
        EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, made}));
        EXPECT_EQ(Selected(), (std::vector<int16_t>{made}));
        EXPECT_EQ(UndoKind(), kUndoCreate);
        ClearUndo();
        Select({});
        RemoveObjectFromLayer(a);
        RemoveObjectFromLayer(made);
    }
}

TEST_F(UndoKinds, DeleteOverAllLayersRestoresEveryLayer)
{
    int16_t a = MakeObject(kKindOval);
    int16_t b = MakeObject(kKindOval);
    // A second layer holding c.
    Handle table = LayerTableHandle();
    ASSERT_EQ(SetHandleSizeByRef(&table, 2 * sizeof(LayerRecord)), 0);
    SetLayerCount(2);
    int16_t c = MakeObject(kKindOval);
    RemoveObjectFromLayer(c);
    LayerRecord second{};
    second.objectList = NewHandle(4, GMEM_MOVEABLE | GMEM_ZEROINIT);
    second.entries = 2;
    second.active = 1;
    second.layerFlags = 1;
    static_cast<uint16_t*>(HLock(second.objectList))[1] = static_cast<uint16_t>(c);
    std::memcpy(GetLayerRecord(1), &second, sizeof second);

    SetMultiLayerSelection(true);
    Select({b, c});
    ASSERT_EQ(BeginUndo(kUndoDelete), 0);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a}));
    EXPECT_EQ(GetLayerRecord(1)->entries, 1);

    PerformUndo();
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, b}));
    EXPECT_EQ(GetLayerRecord(1)->entries, 2);
    EXPECT_EQ(static_cast<const uint16_t*>(HLock(GetLayerRecord(1)->objectList))[1], c);
    EXPECT_EQ(UndoKind(), kUndoDeleteAllLayers);
    EXPECT_EQ(GetObjectRecord(CopyObject())->kind, kKindRectangle);

    PerformUndo();
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a}));
    EXPECT_EQ(GetLayerRecord(1)->entries, 1);
    EXPECT_EQ(UndoKind(), kUndoDelete);
    EXPECT_EQ(GetObjectRecord(CopyObject())->kind, kKindContainer);
    SetMultiLayerSelection(false);
}

TEST_F(UndoKinds, DragMovesTheSelectionBackAndAgain)
{
    int16_t a = MakeObject(kKindRectangle);
    int16_t b = MakeObject(kKindRectangle);
    LongRect ra{10 << 16, 10 << 16, 20 << 16, 30 << 16};
    LongRect rb{40 << 16, 50 << 16, 60 << 16, 70 << 16};
    SetObjectLongRect(&ra, a);
    SetObjectLongRect(&rb, b);
    for (int16_t kind : {kUndoDrag, kUndoNudge}) {
        SCOPED_TRACE(kind);
        Select({a, b});
        ASSERT_EQ(BeginUndo(kind), 0);
        ASSERT_EQ(OffsetObject(kSelectionObject, 5 << 16, -3 << 16), 0);
        LongRect moved;
        GetObjectLongRect(&moved, a);
        ASSERT_EQ(moved.left, 15 << 16);

        PerformUndo();
        LongRect back;
        GetObjectLongRect(&back, a);
        EXPECT_EQ(back.left, ra.left);
        EXPECT_EQ(back.top, ra.top);
        GetObjectLongRect(&back, b);
        EXPECT_EQ(back.right, rb.right);
        EXPECT_EQ(UndoKind(), kUndoDrag);

        PerformUndo();
        GetObjectLongRect(&back, b);
        EXPECT_EQ(back.left, rb.left + (5 << 16));
        EXPECT_EQ(back.top, rb.top - (3 << 16));
        EXPECT_EQ(UndoKind(), kUndoDrag);
        // Back to the start for the next kind.
        PerformUndo();
    }
}

TEST_F(UndoKinds, ReorderAndShuffleExchangeTheLayersOrder)
{
    for (int16_t kind : {kUndoReorder, kUndoShuffle}) {
        SCOPED_TRACE(kind);
        int16_t a = MakeObject(kKindOval);
        int16_t b = MakeObject(kKindOval);
        int16_t c = MakeObject(kKindOval);
        Select({c});
        ASSERT_EQ(BeginUndo(kind), 0);
        RemoveObjectFromLayer(c);
        InsertObjectInLayer(c, 1);
        ASSERT_EQ(LayerIds(), (std::vector<int16_t>{c, a, b}));

        PerformUndo();
        EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, b, c}));
        EXPECT_TRUE(ZIndexesMatchSlots());
        EXPECT_EQ(UndoKind(), kUndoReordered);
        PerformUndo();
        EXPECT_EQ(LayerIds(), (std::vector<int16_t>{c, a, b}));
        EXPECT_TRUE(ZIndexesMatchSlots());
        EXPECT_EQ(UndoKind(), kUndoReordered);
        ClearUndo();
        Select({});
        for (int16_t id : {a, b, c})
            RemoveObjectFromLayer(id);
    }
}

TEST_F(UndoKinds, ColorsExchangeTheDocumentTable)
{
    Handle table = NewHandle(kUndoColorTableBytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
    TheDocumentState().colorTable = table;
    auto* bytes = static_cast<uint8_t*>(HLock(table));
    bytes[0] = 1;
    bytes[kUndoColorTableBytes - 1] = 2;
    ASSERT_EQ(BeginUndo(kUndoColors), 0);
    bytes = static_cast<uint8_t*>(HLock(table));
    bytes[0] = 7;
    bytes[kUndoColorTableBytes - 1] = 8;
    PerformUndo();
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[kUndoColorTableBytes - 1], 2);
    EXPECT_EQ(UndoKind(), kUndoColors);
    PerformUndo();
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(bytes[kUndoColorTableBytes - 1], 8);
}

TEST_F(UndoKinds, GroupIsTakenApartAndMadeAgain)
{
    int16_t a = MakeObject(kKindOval);
    int16_t b = MakeObject(kKindOval);
    int16_t c = MakeObject(kKindOval);
    ASSERT_EQ(BeginUndo(kUndoGroup), 0);
    // What Group does after the save: a new container takes a and b.
    int16_t group = MakeObject(kKindContainer);
    AddObjectToContainer(group, a);
    AddObjectToContainer(group, b);
    TheDocumentState().undoNewGroup = group;
    ASSERT_EQ(LayerIds(), (std::vector<int16_t>{group, c}));

    PerformUndo();
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, b, c}));
    EXPECT_TRUE(ZIndexesMatchSlots());
    EXPECT_EQ(Selected(), (std::vector<int16_t>{a, b}));
    EXPECT_EQ(GetObjectRecord(a)->parent, 0);
    EXPECT_EQ(GetObjectRecord(group)->kind, kKindRectangle);
    EXPECT_EQ(TheDocumentState().undoDissolvedGroup, group);
    EXPECT_EQ(TheDocumentState().undoNewGroup, 0);
    EXPECT_EQ(UndoKind(), kUndoUngroup);

    PerformUndo();
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{group, c}));
    EXPECT_EQ(Selected(), (std::vector<int16_t>{group}));
    EXPECT_EQ(GetObjectRecord(group)->kind, kKindContainer);
    EXPECT_EQ(GetObjectRecord(a)->parent, group);
    EXPECT_EQ(TheDocumentState().undoNewGroup, group);
    EXPECT_EQ(TheDocumentState().undoDissolvedGroup, 0);
    EXPECT_EQ(UndoKind(), kUndoGroup);
}

TEST_F(UndoKinds, ContainerStepExchangesRecordsPairwise)
{
    int16_t a = MakeObject(kKindOval);
    ASSERT_EQ(BeginUndo(kUndoContainer), 0);
    int16_t holder = CopyObject();
    ASSERT_GT(holder, 1);
    EXPECT_EQ(GetObjectRecord(holder)->kind, kKindContainer);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a}));
    // The caller fills it with a copy of the object and then changes the object.
    int16_t copy = MakeObject(kKindOval);
    RemoveObjectFromLayer(copy);
    AddObjectToContainer(holder, copy);
    GetObjectRecord(a)->kind = kKindRectangle;
    Select({a});

    PerformUndo();
    EXPECT_EQ(GetObjectRecord(a)->kind, kKindOval);
    EXPECT_EQ(GetObjectRecord(copy)->kind, kKindRectangle);
    EXPECT_EQ(GetObjectRecord(a)->zIndex, 1);
    EXPECT_EQ(UndoKind(), kUndoContainer);
    PerformUndo();
    EXPECT_EQ(GetObjectRecord(a)->kind, kKindRectangle);
}

TEST_F(UndoKinds, KindsTheCallerStoresLeaveNothingToUndo)
{
    int16_t a = MakeObject(kKindOval);
    Select({a});
    ASSERT_EQ(BeginUndo(kUndoDelete), 0);
    int16_t held = CopyObject();
    for (int16_t kind : {kUndoDragSelectionOnly, kUndoGuide, kUndoGuideWithObjects, kUndoOwnerToggle}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(BeginUndo(kind), 0);
        EXPECT_EQ(UndoKind(), kUndoNone);
        EXPECT_EQ(CopyObject(), -1);
    }
    // The delete step's record went with it.
    EXPECT_EQ(GetObjectRecord(held)->kind, kKindFree);
}

TEST_F(UndoKinds, UndoWithNothingToUndoChangesNothing)
{
    int16_t a = MakeObject(kKindOval);
    PerformUndo();
    EXPECT_EQ(UndoKind(), kUndoNone);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a}));
}

} // namespace

namespace {

using UndoLayers = UndoDocument;

// A second layer holding `ids`.
void AddSecondLayer(const std::vector<int16_t>& ids)
{
    Handle table = LayerTableHandle();
    ASSERT_EQ(SetHandleSizeByRef(&table, 2 * sizeof(LayerRecord)), 0);
    SetLayerCount(2);
    LayerRecord record{};
    record.objectList = NewHandle(static_cast<int32_t>(2 * (ids.size() + 4)), GMEM_MOVEABLE | GMEM_ZEROINIT);
    record.entries = static_cast<uint16_t>(ids.size() + 1);
    record.active = 1;
    record.layerFlags = 1;
    auto* slots = static_cast<uint16_t*>(HLock(record.objectList));
    for (size_t i = 0; i < ids.size(); ++i)
        slots[i + 1] = static_cast<uint16_t>(ids[i]);
    std::memcpy(GetLayerRecord(1), &record, sizeof record);
}

std::vector<int16_t> SecondLayerIds()
{
    std::vector<int16_t> ids;
    const LayerRecord* layer = GetLayerRecord(1);
    const auto* slots = static_cast<const uint16_t*>(HLock(layer->objectList));
    for (uint16_t slot = 1; slot < layer->entries; ++slot)
        ids.push_back(static_cast<int16_t>(slots[slot]));
    return ids;
}

TEST_F(UndoLayers, SendToLayerGoesBackAndAgain)
{
    int16_t a = MakeObject(kKindOval);
    int16_t b = MakeObject(kKindOval);
    int16_t c = MakeObject(kKindOval);
    RemoveObjectFromLayer(c);
    AddSecondLayer({c});
    Select({b});
    DocumentState& doc = TheDocumentState();
    doc.undoLayerPairs[0] = static_cast<int16_t>(CurrentLayerLiveEntries());
    doc.undoLayerPairs[1] = 0;
    doc.undoLayerPairs[2] = static_cast<int16_t>(GetLayerRecord(1)->entries);
    doc.undoLayerPairs[3] = 1;
    ASSERT_EQ(BeginUndo(kUndoLayer), 0);
    // Send b to layer 1: out of the current list, onto the end of the other.
    RemoveObjectFromLayer(b);
    auto* slots = static_cast<uint16_t*>(HLock(GetLayerRecord(1)->objectList));
    slots[2] = static_cast<uint16_t>(b);
    GetLayerRecord(1)->entries = 3;
    ASSERT_EQ(LayerIds(), (std::vector<int16_t>{a}));

    PerformUndo();
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, b}));
    EXPECT_EQ(SecondLayerIds(), (std::vector<int16_t>{c}));
    EXPECT_TRUE(ZIndexesMatchSlots());
    EXPECT_EQ(UndoKind(), kUndoLayer);

    PerformUndo();
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a}));
    EXPECT_EQ(SecondLayerIds(), (std::vector<int16_t>{c, b}));
    EXPECT_EQ(UndoKind(), kUndoLayer);
}

TEST_F(UndoLayers, OwnerToggleExchangesListAndOwnership)
{
    int16_t a = MakeObject(kKindOval);
    int16_t b = MakeObject(kKindOval);
    // The caller's own save of kind 26: the list, its count and a copy that
    // lists the objects the layer held.
    ASSERT_EQ(BeginUndo(kUndoOwnerToggle), 0);
    Handle list = NewHandle(GetHandleSize(GetLayerRecord(0)->objectList), GMEM_MOVEABLE);
    std::memcpy(HLock(list), HLock(GetLayerRecord(0)->objectList), static_cast<size_t>(GetHandleSize(list)));
    SetUndoBuffer(kUndoListBuffer, list);
    DocumentState& doc = TheDocumentState();
    doc.undoSavedCount = static_cast<int16_t>(CurrentLayerLiveEntries());
    int16_t holder = MakeObject(kKindContainer);
    RemoveObjectFromLayer(holder);
    doc.undoCopyObject = holder;
    doc.undoKind = kUndoOwnerToggle;
    GetObjectRecord(holder)->kind = kKindRectangle;
    RemoveObjectFromLayer(b);
    ASSERT_EQ(LayerIds(), (std::vector<int16_t>{a}));

    PerformUndo();
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, b}));
    EXPECT_EQ(GetObjectRecord(holder)->kind, kKindContainer);
    EXPECT_EQ(UndoKind(), kUndoOwnerToggle);
    PerformUndo();
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a}));
    EXPECT_EQ(GetObjectRecord(holder)->kind, kKindRectangle);
}

} // namespace

namespace {

using UndoOwnership = UndoDocument;

TEST_F(UndoOwnership, ReplaceExchangesTheObjectWithItsSavedCopy)
{
    int16_t a = MakeObject(kKindPolygon, 8, 0x11);
    int16_t b = MakeObject(kKindOval);
    TheDocumentState().undoTargetObject = a;
    ASSERT_EQ(BeginUndo(kUndoReplace), 0);
    ASSERT_GT(CopyObject(), 1);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, b}));
    // The reshape changes the object's data in place.
    std::memset(GetObjectDataPtr(a), 0x22, 8);

    PerformUndo();
    EXPECT_TRUE(DataIs(a, 0x11));
    EXPECT_EQ(GetObjectRecord(a)->zIndex, 1);
    EXPECT_EQ(UndoKind(), kUndoReplace);
    PerformUndo();
    EXPECT_TRUE(DataIs(a, 0x22));
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, b}));
}

TEST_F(UndoOwnership, ClearingADeleteStepFreesTheDeletedObjects)
{
    int16_t a = MakeObject(kKindOval);
    int16_t b = MakeObject(kKindPolygon, 16, 0x33);
    Select({b});
    ASSERT_EQ(BeginUndo(kUndoDelete), 0);
    int16_t copy = CopyObject();
    ClearUndo();
    EXPECT_EQ(GetObjectRecord(b)->kind, kKindFree);
    EXPECT_EQ(GetObjectRecord(copy)->kind, kKindFree);
    EXPECT_EQ(GetObjectRecord(a)->kind, kKindOval);
    // After an Undo the objects are the layer's again: clearing keeps them.
    int16_t c = MakeObject(kKindOval);
    Select({c});
    ASSERT_EQ(BeginUndo(kUndoDelete), 0);
    PerformUndo();
    ClearUndo();
    EXPECT_EQ(GetObjectRecord(c)->kind, kKindOval);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, c}));
}

} // namespace
