// The undo record itself: refusals remembered by kind, the keep flag, the
// all-layers buffer layout and its restore against damaged buffers, the tool
// steps and the menu text, and Undo after a tool freed objects the step names.
#include <algorithm>
#include <cstring>

#include "core/app_globals.h"
#include "tests/undo/undo_fixture.h"

namespace {

using UndoRecord = UndoDocument;

// What a tool's disposal leaves of an object: a free record on the free list,
// out of every layer list.
void FreeBehindTheRecord(int16_t id)
{
    RemoveObjectFromLayer(id);
    GetObjectRecord(id)->kind = kKindFree;
    SetFreeObjectCount(static_cast<int16_t>(FreeObjectCount() + 1));
    ReleaseObjectId(id);
}

TEST_F(UndoRecord, ARefusedKindIsRefusedAtOnceUntilAnotherSaveSucceeds)
{
    int16_t a = MakeObject(kKindOval);
    Select({a});
    TheDocumentState().undoRefusedKind = kUndoReorder;
    Handle before = UndoBuffer(kUndoListBuffer);
    EXPECT_EQ(BeginUndo(kUndoReorder), -1);
    EXPECT_EQ(UndoKind(), kUndoNone);
    EXPECT_EQ(UndoBuffer(kUndoListBuffer), before);
    // The kinds named together refuse together.
    TheDocumentState().undoRefusedKind = kUndoCreate;
    EXPECT_EQ(BeginUndo(kUndoDelete), -1);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a}));
    // Another kind that saves clears the memory of the refusal.
    EXPECT_EQ(BeginUndo(kUndoReorder), 0);
    EXPECT_EQ(TheDocumentState().undoRefusedKind, 0);
    EXPECT_EQ(BeginUndo(kUndoDelete), 0);
}

TEST_F(UndoRecord, KeepFlagHoldsTheStepUntilBeginUndoResetsIt)
{
    int16_t a = MakeObject(kKindOval);
    Select({a});
    ASSERT_EQ(BeginUndo(kUndoReorder), 0);
    SetAppGlobalShort(210, 1);
    EXPECT_EQ(ClearUndo(), 0);
    EXPECT_EQ(UndoKind(), kUndoReorder);
    // A new step always replaces the old one.
    EXPECT_EQ(BeginUndo(kUndoColors), -1);
    EXPECT_EQ(GetAppGlobalShort(210), 0);
    EXPECT_EQ(UndoKind(), kUndoNone);
}

TEST_F(UndoRecord, AllLayerListsAreCountThenIdsPerLayer)
{
    int16_t a = MakeObject(kKindOval);
    int16_t b = MakeObject(kKindOval);
    Handle buffer = 0;
    ASSERT_EQ(SaveAllLayerLists(&buffer), 0);
    ASSERT_EQ(GetHandleSize(buffer), 2 + 3 * 2);
    const auto* words = static_cast<const uint16_t*>(HLock(buffer));
    EXPECT_EQ(words[0], 3);
    EXPECT_EQ(words[2], a);
    EXPECT_EQ(words[3], b);

    RemoveObjectFromLayer(a);
    ASSERT_EQ(RestoreAllLayerLists(buffer), 0);
    SelectLayer(CurrentLayer());
    SetCurrentLayerLiveEntries(GetLayerRecord(0)->entries);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, b}));

    // A buffer that claims more ids than it holds restores nothing.
    auto* damaged = static_cast<uint16_t*>(HLock(buffer));
    damaged[0] = 500;
    RemoveObjectFromLayer(b);
    EXPECT_EQ(RestoreAllLayerLists(buffer), -1);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a}));
    ASSERT_EQ(SetHandleSizeByRef(&buffer, 1), 0);
    EXPECT_EQ(RestoreAllLayerLists(buffer), -1);
    EXPECT_EQ(RestoreAllLayerLists(0), nilHandleErr);
    DisposeHandle(buffer);
}

TEST_F(UndoRecord, ToolStepsRecordTheToolAndTheMenuText)
{
    const FourCharCode code = FourCharCodeOf("TEST");
    EXPECT_EQ(BeginNamedToolUndo(code, "Blur"), 0);
    EXPECT_EQ(UndoKind(), kUndoTool);
    EXPECT_STREQ(GetUndoItemText(), "&Undo Blur\tCtrl+Z");
    uint32_t stored = 0;
    AccessAppGlobal(249, &stored, kAppGlobalGet);
    EXPECT_EQ(stored, code);
    PerformUndo();
    EXPECT_EQ(UndoKind(), kUndoTool);
    // BeginUndo empties the text; ClearUndo too.
    EXPECT_EQ(BeginToolUndo(code), 0);
    EXPECT_STREQ(GetUndoItemText(), "");
    SetUndoItemText("a text much longer than the forty-nine characters of the menu item");
    EXPECT_EQ(std::strlen(GetUndoItemText()), 49u);
    ClearUndo();
    EXPECT_STREQ(GetUndoItemText(), "");
    EXPECT_EQ(UndoKind(), kUndoNone);
}

TEST_F(UndoRecord, SwapObjectDataExchangesOnlyTheDataReferences)
{
    int16_t a = MakeObject(kKindPolygon, 8, 0x11);
    int16_t b = MakeObject(kKindOval, 4, 0x22);
    EXPECT_EQ(SwapObjectData(a, b), 0);
    EXPECT_EQ(GetObjectRecord(a)->kind, kKindPolygon);
    EXPECT_EQ(uint32_t{GetObjectRecord(a)->dataSize}, 4u);
    EXPECT_TRUE(DataIs(a, 0x22));
    EXPECT_TRUE(DataIs(b, 0x11));
    EXPECT_EQ(SwapObjectData(a, ObjectCount()), -1);
}

TEST_F(UndoRecord, UndoOfADeleteSkipsObjectsAToolFreedMeanwhile)
{
    int16_t a = MakeObject(kKindOval);
    int16_t b = MakeObject(kKindOval);
    int16_t c = MakeObject(kKindOval);
    Select({b, c});
    ASSERT_EQ(BeginUndo(kUndoDelete), 0);
    Select({});
    FreeBehindTheRecord(b);
    PerformUndo();
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, c}));
    EXPECT_EQ(Selected(), (std::vector<int16_t>{c}));
    EXPECT_TRUE(ZIndexesMatchSlots());
    PerformUndo();
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a}));
}

TEST_F(UndoRecord, AReusedIdIsNotTakenForTheDeletedObject)
{
    int16_t a = MakeObject(kKindOval);
    int16_t b = MakeObject(kKindOval);
    Select({b});
    ASSERT_EQ(BeginUndo(kUndoDelete), 0);
    Select({});
    FreeBehindTheRecord(b);
    int16_t reused = MakeObject(kKindRectangle);
    ASSERT_EQ(reused, b);
    PerformUndo();
    // The new object keeps its one place and is not selected as the old one.
    std::vector<int16_t> ids = LayerIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), reused), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), a), 1);
    EXPECT_TRUE(Selected().empty());
    ClearUndo();
    EXPECT_EQ(GetObjectRecord(reused)->kind, kKindRectangle);
}

TEST_F(UndoRecord, UndoOfACreateSkipsANewObjectAToolFreed)
{
    int16_t a = MakeObject(kKindOval);
    int16_t made = MakeObject(kKindOval);
    Select({made});
    ASSERT_EQ(BeginUndo(kUndoCreate), 0);
    FreeBehindTheRecord(made);
    Select({});
    PerformUndo();
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a}));
    PerformUndo();
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a}));
    EXPECT_TRUE(Selected().empty());
}

TEST_F(UndoRecord, AReorderAfterObjectsCameOrWentIsDropped)
{
    int16_t a = MakeObject(kKindOval);
    int16_t b = MakeObject(kKindOval);
    Select({b});
    ASSERT_EQ(BeginUndo(kUndoReorder), 0);
    FreeBehindTheRecord(a);
    PerformUndo();
    EXPECT_EQ(UndoKind(), kUndoNone);
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{b}));
}

TEST_F(UndoRecord, ACopyObjectThatLiesInALayerIsNotFreed)
{
    int16_t a = MakeObject(kKindOval);
    // A damaged record naming a live object as its copy.
    TheDocumentState().undoCopyObject = a;
    ClearUndo();
    EXPECT_EQ(GetObjectRecord(a)->kind, kKindOval);
    EXPECT_EQ(CopyObject(), -1);
}

} // namespace
