// Moving objects: bounds, the data of each kind, children, linked objects,
// companions, attached chains and locks.
#include <cstring>

#include "shapes/geometry/point_block.h"
#include "tests/document/object_fixture.h"

namespace {

constexpr Fixed kHalf = 0x8000;

LongRect BoundsOf(int16_t id)
{
    LongRect r{};
    GetObjectLongRect(&r, id);
    return r;
}

int16_t ChangeCounter()
{
    return GetAppGlobalShort(58);
}

} // namespace

using OffsetObjects = ObjectDocument;

TEST_F(OffsetObjects, BoundsMoveAsSplitFixedValues)
{
    int16_t id = MakeObject(kKindRectangle);
    LongRect r{0x00010000, 0x0002C000, 0x00050000, 0x00064000};
    SetObjectLongRect(&r, id);
    ASSERT_EQ(OffsetObject(id, kHalf, -0x00018000), 0);
    LongRect moved = BoundsOf(id);
    EXPECT_EQ(moved.left, 0x00034000);
    EXPECT_EQ(moved.right, 0x0006C000);
    EXPECT_EQ(moved.top, -0x00008000);
    EXPECT_EQ(moved.bottom, 0x00038000);
    EXPECT_EQ(GetObjectRecord(id)->bounds[1], -1);
    EXPECT_EQ(GetObjectRecord(id)->boundsFrac[1], 0x8000);
    ASSERT_EQ(OffsetObjectIntFrac(id, -1, 1, 0x8000, 0x8000), 0);
    EXPECT_EQ(BoundsOf(id).left, 0x00034000 - 0x8000);
    EXPECT_EQ(BoundsOf(id).top, 0x00010000);
}

TEST_F(OffsetObjects, EachKindMovesItsOwnData)
{
    // Polygon: two points after the 8-byte header (data is only 2-aligned).
    int16_t poly = MakeObject(kKindPolygon, PointBlockSize(2));
    const int32_t points[6] = {0, 2, 0x00010000, 0x00020000, 0x00030000, 0x00040000};
    std::memcpy(GetObjectDataPtr(poly), points, sizeof points);
    // Line: whole parts h1, v1, h2, v2 then their fractions.
    int16_t line = MakeObject(kKindLine, 46);
    const int16_t ends[4] = {10, 20, 30, 40};
    std::memcpy(GetObjectDataPtr(line), ends, 8);
    // Arc: the split rectangle at bytes 32 to 47.
    int16_t arc = MakeObject(kKindArc);
    std::memcpy(static_cast<uint8_t*>(GetObjectDataPtr(arc)) + 32, ends, 8);

    for (int16_t id : {poly, line, arc})
        ASSERT_EQ(OffsetObject(id, 0x00018000, 0x00020000), 0);

    int32_t polyMoved[6];
    std::memcpy(polyMoved, GetObjectDataPtr(poly), sizeof polyMoved);
    EXPECT_EQ(polyMoved[2], 0x00030000);  // v
    EXPECT_EQ(polyMoved[3], 0x00038000);  // h
    EXPECT_EQ(polyMoved[5], 0x00058000);
    const auto* lineData = static_cast<const uint8_t*>(GetObjectDataPtr(line));
    int16_t moved[4];
    uint16_t fractions[4];
    std::memcpy(moved, lineData, 8);
    std::memcpy(fractions, lineData + 8, 8);
    EXPECT_EQ(moved[0], 11);
    EXPECT_EQ(moved[1], 22);
    EXPECT_EQ(moved[2], 31);
    EXPECT_EQ(moved[3], 42);
    EXPECT_EQ(fractions[0], 0x8000);
    EXPECT_EQ(fractions[1], 0);
    const auto* arcData = static_cast<const uint8_t*>(GetObjectDataPtr(arc));
    std::memcpy(moved, arcData + 32, 8);
    std::memcpy(fractions, arcData + 40, 8);
    EXPECT_EQ(moved[2], 31);
    EXPECT_EQ(fractions[2], 0x8000);
    EXPECT_EQ(moved[3], 42);
}

TEST_F(OffsetObjects, APointCountBeyondTheDataMovesOnlyThePointsHeld)
{
    int16_t poly = MakeObject(kKindPolygon, PointBlockSize(1));
    const int32_t points[4] = {0, 100000, 0, 0};
    std::memcpy(GetObjectDataPtr(poly), points, sizeof points);
    int16_t after = MakeObject(kKindPolygon, 8, 0x11);
    ASSERT_EQ(OffsetObject(poly, 0x10000, 0x10000), 0);
    int32_t moved[4];
    std::memcpy(moved, GetObjectDataPtr(poly), sizeof moved);
    EXPECT_EQ(moved[3], 0x10000);
    EXPECT_TRUE(DataIs(after, 0x11));
}

TEST_F(OffsetObjects, ChildrenLinkedCompanionAndAttachedObjectsTravelAlong)
{
    int16_t group = MakeObject(kKindContainer);
    int16_t child = MakeObject(kKindOval);
    AddObjectToContainer(group, child);
    int16_t linked = MakeObject(kKindText);
    int16_t companion = MakeObject(kKindOval);
    int16_t first = MakeObject(kKindOval);
    int16_t second = MakeObject(kKindOval);
    GetObjectRecord(group)->linked = linked;
    GetObjectRecord(group)->companion = companion;
    GetObjectRecord(group)->nextAttached = first;
    GetObjectRecord(first)->nextAttached = second;
    ASSERT_EQ(OffsetObject(group, 0x50000, 0), 0);
    for (int16_t id : {group, child, linked, companion, first, second})
        EXPECT_EQ(GetObjectRecord(id)->bounds[0], 5) << id;

    // Flips and rotations move the linked object themselves.
    SetAppGlobalShort(178, 1);
    ASSERT_EQ(OffsetObject(group, 0x10000, 0), 0);
    SetAppGlobalShort(178, 0);
    EXPECT_EQ(GetObjectRecord(linked)->bounds[0], 5);
    EXPECT_EQ(GetObjectRecord(child)->bounds[0], 6);
}

TEST_F(OffsetObjects, ALockedObjectMovesNothingAndAZeroMoveChangesNothing)
{
    int16_t group = MakeObject(kKindContainer);
    int16_t child = MakeObject(kKindOval);
    AddObjectToContainer(group, child);
    int16_t attached = MakeObject(kKindOval);
    GetObjectRecord(group)->nextAttached = attached;
    GetObjectRecord(group)->flags |= kObjectLocked;
    int16_t counter = ChangeCounter();
    EXPECT_EQ(OffsetObject(group, 0x10000, 0x10000), -1);
    for (int16_t id : {group, child, attached})
        EXPECT_EQ(GetObjectRecord(id)->bounds[0], 0) << id;
    EXPECT_EQ(ChangeCounter(), counter);

    GetObjectRecord(group)->flags = kObjectGuide;
    EXPECT_EQ(OffsetObject(group, 0, 0), 0);
    EXPECT_EQ(ChangeCounter(), counter);
    EXPECT_EQ(OffsetObject(group, 0x10000, 0), 0);
    EXPECT_EQ(GetObjectRecord(attached)->bounds[0], 1);
    EXPECT_GT(ChangeCounter(), counter);
}

TEST_F(OffsetObjects, LinksThatLeadInACircleDoNotHangTheMove)
{
    int16_t a = MakeObject(kKindOval);
    int16_t b = MakeObject(kKindOval);
    GetObjectRecord(a)->nextAttached = b;
    GetObjectRecord(b)->nextAttached = a;
    GetObjectRecord(a)->companion = a;
    EXPECT_EQ(OffsetObject(a, 0x10000, 0), 0);
    EXPECT_GT(GetObjectRecord(a)->bounds[0], 0);
    EXPECT_EQ(OffsetObject(ObjectCount(), 0x10000, 0), 0);
}
