// Flattened trees: the slots written for a selection, attributes and attached
// objects, rebuilding under new ids, data running short, and fonts remapped
// in the receiving document.
#include <cstring>
#include <string>

#include "basalt/dcluster.h"
#include "core/byte_order.h"
#include "document/flatten.h"
#include "document/object_attributes.h"
#include "document/font_table.h"
#include "native_fixture.h"
#include "shapes/kinds/object_arrows.h"
#include "shapes/kinds/object_styles.h"

using namespace native_test;

namespace {

class FlattenTest : public NativeDocumentTest {
protected:
    void SetUp() override
    {
        NativeDocumentTest::SetUp();
        SetDataBlock(NewHandleMoveable(0));
    }
    void TearDown() override
    {
        if (records_ != 0)
            DisposeHandle(records_);
        if (Handle data = DataBlock(); data != 0)
            DisposeHandle(data);
        SetDataBlock(0);
        NativeDocumentTest::TearDown();
    }

    static Handle DataBlock()
    {
        Handle h;
        std::memcpy(&h, &TheDocumentState().flattenedObjectData, 4);
        return h;
    }
    static void SetDataBlock(Handle h) { std::memcpy(&TheDocumentState().flattenedObjectData, &h, 4); }

    int32_t Slots() const { return records_ != 0 ? GetHandleSize(records_) / kFlattenSlotBytes : 0; }
    const ObjectRecord* Slot(int32_t i) const
    {
        return reinterpret_cast<const ObjectRecord*>(static_cast<const uint8_t*>(HLock(records_)) + i * 86);
    }

    int16_t Select(int16_t id)
    {
        InsertObject(kSelectionObject, id, kInsertAppend);
        return id;
    }

    int16_t MakeGroup()
    {
        const int16_t group = MakeObject(kKindContainer);
        EXPECT_EQ(AllocObjectData(group, 10), 1);
        std::memset(GetObjectDataPtr(group), 0, 10);
        return group;
    }

    // A fresh container to rebuild into.
    int16_t Target() { return MakeGroup(); }

    Handle records_ = 0;
};

TEST_F(FlattenTest, SelectionOfThreeComesBackUnderNewIds)
{
    const int16_t a = Select(MakeObject(kKindRectangle));
    const int16_t b = Select(MakeObject(kKindLine, 46, 7));
    const int16_t c = Select(MakeObject(kKindText, 20, 9));
    GetObjectRecord(kSelectionObject)->nextAttached = a; // links of object 1 are not carried
    ASSERT_EQ(FlattenObjects(kSelectionObject, &records_), 0);
    GetObjectRecord(kSelectionObject)->nextAttached = 0;
    ASSERT_EQ(Slots(), 4);
    EXPECT_EQ(Slot(0)->param2, 3);
    EXPECT_EQ(Slot(0)->nextAttached, 0);
    EXPECT_EQ(Slot(2)->kind, kKindLine);
    EXPECT_EQ(GetHandleSize(DataBlock()), 66);

    const int16_t target = Target();
    int16_t index = 0;
    ASSERT_EQ(UnflattenObjects(records_, target, &index), 0);
    EXPECT_EQ(index, 4);
    ASSERT_EQ(GetChildObject(target, -1), 3);
    const int16_t made[3] = {GetChildObject(target, 0), GetChildObject(target, 1), GetChildObject(target, 2)};
    for (int16_t id : made) {
        EXPECT_NE(id, a);
        EXPECT_NE(id, b);
        EXPECT_NE(id, c);
        EXPECT_EQ(GetObjectRecord(id)->parent, target);
    }
    EXPECT_EQ(GetObjectRecord(made[0])->kind, kKindRectangle);
    EXPECT_EQ(static_cast<uint8_t*>(GetObjectDataPtr(made[1]))[45], 7 + 45);
    EXPECT_EQ(static_cast<uint8_t*>(GetObjectDataPtr(made[2]))[0], 9);
    EXPECT_EQ(FindLayerOfObject(made[1]), -1);
}

TEST_F(FlattenTest, DashArrowsAndColoursTakeTheirSlots)
{
    const int16_t polygon = Select(MakeObject(kKindPolygon, 8 + 3 * 8, 1));
    WriteLE32(static_cast<uint8_t*>(GetObjectDataPtr(polygon)) + 4, 3);
    DashRecord dash{};
    dash.count = 2;
    dash.lengths[0] = 6 << 16;
    dash.lengths[1] = 3 << 16;
    SetObjectDash(polygon, &dash);
    uint8_t arrows[32] = {0};
    arrows[0] = 2;
    arrows[30] = 1;
    StoreObjectArrows(polygon, arrows);
    uint8_t fore[46] = {0};
    uint8_t back[46] = {0};
    fore[2] = 0xFF;
    fore[16] = 3;
    std::memcpy(fore + 17, "Red", 3);
    back[6] = 0xFF;
    back[16] = 4;
    std::memcpy(back + 17, "Blue", 4);
    SetObjectColors(polygon, fore, back);
    ASSERT_NE(GetObjectRecord(polygon)->colorPair, 0);
    ASSERT_NE(GetObjectRecord(polygon)->flags & kObjectSharedArrowhead, 0);
    ASSERT_EQ(IsObjectDashed(polygon), 1);

    ASSERT_EQ(FlattenObjects(kSelectionObject, &records_), 0);
    ASSERT_EQ(Slots(), 1 + 1 + 1 + 1 + 2);

    const int16_t target = Target();
    int16_t index = 0;
    ASSERT_EQ(UnflattenObjects(records_, target, &index), 0);
    EXPECT_EQ(index, 6);
    const int16_t copy = GetChildObject(target, 0);
    DashRecord back_dash{};
    EXPECT_EQ(GetObjectDash(copy, &back_dash), 1);
    EXPECT_EQ(+back_dash.lengths[1], 3 << 16);
    uint8_t arrowsBack[32];
    ASSERT_EQ(GetObjectArrows(copy, arrowsBack), 1);
    EXPECT_EQ(arrowsBack[0], 2);
    uint8_t spec[46];
    ASSERT_EQ(GetObjectBackColorSpec(copy, spec), 1);
    EXPECT_EQ(std::memcmp(spec + 16, "\x04" "Blue", 5), 0);
}

TEST_F(FlattenTest, ChildrenKeepTheirOrderAndAttachedObjectsStayOutOfLayers)
{
    const int16_t group = Select(MakeGroup());
    const int16_t first = MakeObject(kKindOval);
    const int16_t second = MakeObject(kKindRectangle);
    InsertObject(group, first, kInsertAppend);
    InsertObject(group, second, kInsertAppend);
    const int16_t label = MakeObject(kKindText, 12, 3);
    RemoveObjectFromLayer(label);
    GetObjectRecord(second)->linked = label;
    ASSERT_EQ(FlattenObjects(kSelectionObject, &records_), 0);
    ASSERT_EQ(Slots(), 5);

    const int16_t target = Target();
    int16_t index = 0;
    ASSERT_EQ(UnflattenObjects(records_, target, &index), 0);
    const int16_t newGroup = GetChildObject(target, 0);
    ASSERT_EQ(GetChildObject(newGroup, -1), 2);
    EXPECT_EQ(GetObjectRecord(GetChildObject(newGroup, 0))->kind, kKindOval);
    const int16_t newSecond = GetChildObject(newGroup, 1);
    EXPECT_EQ(GetObjectRecord(newSecond)->kind, kKindRectangle);
    const int16_t newLabel = GetObjectRecord(newSecond)->linked;
    ASSERT_GT(newLabel, 1);
    EXPECT_NE(newLabel, label);
    EXPECT_EQ(GetObjectRecord(newLabel)->kind, kKindText);
    EXPECT_EQ(FindLayerOfObject(newLabel), -1);
}

TEST_F(FlattenTest, ShortDataFailsAtTheFirstObjectThatCannotBeFilled)
{
    Select(MakeObject(kKindLine, 46, 1));
    Select(MakeObject(kKindLine, 46, 2));
    ASSERT_EQ(FlattenObjects(kSelectionObject, &records_), 0);
    Handle data = DataBlock();
    ASSERT_EQ(SetHandleSizeByRef(&data, 60), 0);
    SetDataBlock(data);
    const int16_t target = Target();
    const int16_t objectsBefore = TheDocumentState().objectCount;
    const int16_t freeBefore = TheDocumentState().freeObjectCount;
    int16_t index = 0;
    EXPECT_EQ(UnflattenObjects(records_, target, &index), -1);
    // The first line was made; the second was disposed again.
    EXPECT_EQ(GetChildObject(target, -1), 1);
    EXPECT_EQ(TheDocumentState().objectCount - TheDocumentState().freeObjectCount, objectsBefore - freeBefore + 1);

    EXPECT_EQ(UnflattenObjects(0, target, &index), -1);
    Handle empty = NewHandleMoveable(0);
    index = 0;
    EXPECT_EQ(UnflattenObjects(empty, target, &index), -1);
    DisposeHandle(empty);
}

TEST_F(FlattenTest, ArrowFlagWithoutArrowsStopsTheWalk)
{
    const int16_t rect = Select(MakeObject(kKindRectangle));
    GetObjectRecord(rect)->flags |= kObjectSharedArrowhead;
    EXPECT_EQ(FlattenObjects(kSelectionObject, &records_), kFlattenMissingArrows);
}

TEST_F(FlattenTest, PastedTextTakesTheReceiversFontNumbers)
{
    char courier[] = "\x0b" "Courier New";
    int16_t number = 0;
    ASSERT_EQ(GetFontNumber(courier, &number), 2);
    const int16_t text = Select(MakeObject(kKindText));
    std::vector<uint8_t> data = TextWithFont(2);
    ASSERT_EQ(SetObjectData(text, data.data(), static_cast<int32_t>(data.size())), 1);
    ASSERT_EQ(FlattenObjects(kSelectionObject, &records_), 0);
    Handle fonts = NewHandleMoveable(0);
    ASSERT_EQ(WriteFontTableToHandle(&fonts), 0);

    // The receiving document knows Times New Roman first.
    Handle flatData = DataBlock();
    SetDataBlock(0);
    ASSERT_EQ(Open(dir_.file("missing")), 98);
    SetDataBlock(flatData);
    char times[] = "\x0f" "Times New Roman";
    ASSERT_EQ(GetFontNumber(times, &number), 2);
    const int16_t target = Target();
    int16_t index = 0;
    ASSERT_EQ(UnflattenObjects(records_, target, &index), 0);
    ASSERT_EQ(ReadFontTableAndRemap(target, HLock(fonts)), 0);
    const uint8_t* pasted = static_cast<const uint8_t*>(GetObjectDataPtr(GetChildObject(target, 0)));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(ReadLE16(pasted + every_kind::PlainTextFontAt(2)), 3);
    unsigned char name[32];
    GetFontName(3, name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Courier New");
    DisposeHandle(fonts);
}

} // namespace
