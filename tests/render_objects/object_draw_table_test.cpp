// The object-draw table: save and restore nesting, the dispatch of each kind
// to its slot, and the per-kind procedures whose drawing differs from a plain
// call of one port procedure.
#include <vector>

#include "core/alerts.h"
#include "core/app_globals.h"
#include "render/document_draw.h"
#include "render/object_draw_table.h"
#include "shapes/geometry/point_block.h"
#include "tests/support/alert_answer.h"
#include "tests/render_objects/render_fixture.h"
#include "win/testing/memory.h"

namespace {

using ObjectDrawTableTest = RenderDocument;

std::vector<std::pair<int, int16_t>> gCalls; // (slot, verb)

template <int Slot>
int32_t RecordSlot(int16_t verb, int16_t)
{
    gCalls.push_back({Slot, verb});
    return 0;
}

template <int... Slots>
void RecordEverySlot(ObjectDrawTable* table, std::integer_sequence<int, Slots...>)
{
    ((ObjectDrawSlot(table, Slots + 1) = &RecordSlot<Slots + 1>), ...);
}

TEST_F(ObjectDrawTableTest, SavesNestAndEachRestoreUndoesOneSave)
{
    ObjectDrawTable* live = LiveObjectDrawProcs();
    EXPECT_EQ(GetAppGlobalLong(287), reinterpret_cast<intptr_t>(live));
    EXPECT_EQ(live->link, nullptr);

    // Restoring with nothing saved changes nothing.
    RestoreObjectDrawProcs();
    EXPECT_EQ(ObjectDrawSlot(live, kDrawSlotRect), &ObjDrawRect);

    ASSERT_EQ(SaveObjectDrawProcs(), live);
    ObjectDrawSlot(live, kDrawSlotRect) = &ObjDrawNoOp;
    ASSERT_EQ(SaveObjectDrawProcs(), live);
    CopyDefaultObjectDrawProcs(live); // keeps the link to the first copy
    ASSERT_NE(live->link, nullptr);
    ObjectDrawSlot(live, kDrawSlotAttachedChain) = &ObjDrawNoOp;

    RestoreObjectDrawProcs();
    EXPECT_EQ(ObjectDrawSlot(live, kDrawSlotRect), &ObjDrawNoOp) << "the first save's patch is back";
    EXPECT_EQ(ObjectDrawSlot(live, kDrawSlotAttachedChain), &ObjDrawAttachedChain);
    RestoreObjectDrawProcs();
    EXPECT_EQ(ObjectDrawSlot(live, kDrawSlotRect), &ObjDrawRect);
    EXPECT_EQ(live->link, nullptr);
}

TEST_F(ObjectDrawTableTest, ASaveWithoutMemoryAnswersNullAndLeavesTheTable)
{
    alert_answer::Start();
    ClearAlertShown();
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(SaveObjectDrawProcs(), nullptr);
    WinplatResetMemoryTesting();
    alert_answer::Stop();
    EXPECT_TRUE(AlertWasShown()) << "the out-of-memory alert";
    EXPECT_EQ(LiveObjectDrawProcs()->link, nullptr);
    EXPECT_EQ(ObjectDrawSlot(LiveObjectDrawProcs(), kDrawSlotText), &ObjDrawText);
}

TEST_F(ObjectDrawTableTest, EachKindGoesToItsSlot)
{
    int16_t polygon = Make(kKindPolygon, 0, 0, 10, 10);
    int16_t smooth = Make(kKindPolygon, 0, 0, 10, 10);
    GetObjectRecord(smooth)->flags = kObjectSmoothed;
    int16_t group = Make(kKindContainer, 0, 0, 10, 10, 2);
    int16_t composite = Make(kKindContainer, 0, 0, 10, 10, 2);
    GetObjectRecord(composite)->flags = kObjectCompositePath;
    int16_t paint = Make(kKindPaint, 0, 0, 10, 10, 60);
    int16_t depth = 1;
    std::memcpy(static_cast<uint8_t*>(GetObjectDataPtr(paint)) + 26, &depth, 2);

    struct Case {
        int16_t object;
        int slot;
    };
    const Case cases[] = {
        {Make(kKindText, 0, 0, 10, 10, 38), kDrawSlotText},
        {Make(kKindLine, 0, 0, 10, 10, 46), kDrawSlotLine},
        {Make(kKindRectangle, 0, 0, 10, 10), kDrawSlotRect},
        {Make(kKindRoundRect, 0, 0, 10, 10), kDrawSlotRoundRect},
        {Make(kKindOval, 0, 0, 10, 10), kDrawSlotOval},
        {Make(kKindArc, 0, 0, 10, 10), kDrawSlotArc},
        {Make(kKindBezier, 0, 0, 10, 10), kDrawSlotBezier},
        {polygon, kDrawSlotPolygon},
        {paint, kDrawSlotPixMap},
        {smooth, kDrawSlotSmoothPolygon},
        {Make(kKindPicture, 0, 0, 10, 10), kDrawSlotPicture},
        {Make(kKindMetafile, 0, 0, 10, 10), kDrawSlotMetafile},
        {Make(kKindExternal, 0, 0, 10, 10), kDrawSlotExternal},
        {group, kDrawSlotGroup},
        {composite, kDrawSlotCompositePath},
        {Make(kKindToolPrivate, 0, 0, 10, 10), 0},
        {Make(kKindEffectData, 0, 0, 10, 10), 0},
        {static_cast<int16_t>(ObjectCount() + 5), 0}, // outside the table
    };
    ASSERT_NE(SaveObjectDrawProcs(), nullptr);
    RecordEverySlot(LiveObjectDrawProcs(), std::make_integer_sequence<int, 16>());
    for (const Case& c : cases) {
        gCalls.clear();
        DrawObjectByKind(3, c.object);
        SCOPED_TRACE("object " + std::to_string(c.object));
        if (c.slot == 0) {
            EXPECT_TRUE(gCalls.empty());
        } else {
            ASSERT_EQ(gCalls.size(), 1u);
            EXPECT_EQ(gCalls[0].first, c.slot);
            EXPECT_EQ(gCalls[0].second, 3);
        }
    }
    RestoreObjectDrawProcs();
}

TEST_F(ObjectDrawTableTest, AnArcWithSwappedEdgesDrawsLikeItsNormalisedBounds)
{
    int16_t arc = Make(kKindArc, 10, 8, 50, 40);
    GetObjectRecord(arc)->param1 = 0;  // from 12 o'clock
    GetObjectRecord(arc)->param2 = 90; // a quarter, clockwise
    Style(arc, 0, kSolid, 1);
    DrawObject(arc);
    PixelSet normal = canvas().NotWhite();
    ASSERT_FALSE(normal.empty());
    // An arc's bounds are those of the quadrants it covers: the quarter from
    // 12 to 3 o'clock runs from the top-left corner to the bottom-right one.
    int left = 999, top = 999, right = -1, bottom = -1;
    for (auto [x, y] : normal) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
    EXPECT_NEAR(left, 10, 1);
    EXPECT_NEAR(top, 8, 1);
    EXPECT_NEAR(right, 49, 1);
    EXPECT_NEAR(bottom, 39, 1);
    EXPECT_FALSE(Ink(12, 37)) << "bulging up and right, not mirrored";

    canvas().Clear(kWhite);
    LongRect swapped = {Fx(40), Fx(50), Fx(8), Fx(10)}; // right < left, bottom < top
    SetObjectLongRect(&swapped, arc);
    DrawObject(arc);
    EXPECT_EQ(canvas().NotWhite(), normal);
}

// Counts the frames (verb 1) the port's rectangle slot draws.
int gFrames = 0;
PortRectProc gRect = nullptr;
void CountFrames(int16_t verb, const LongRect* r)
{
    gFrames += verb == 1 ? 1 : 0;
    gRect(verb, r);
}

TEST_F(ObjectDrawTableTest, APictureFilledAndFramedIsFramedTwice)
{
    int16_t picture = Make(kKindPicture, 4, 4, 60, 44);
    ASSERT_NE(SavePortProcs(), nullptr);
    gRect = procs().rect;
    procs().rect = CountFrames;
    gFrames = 0;
    DrawObjectByKind(3, picture);
    RestorePortProcs();
    EXPECT_EQ(gFrames, 2);
    // The crossed box and the label.
    EXPECT_TRUE(Ink(4, 4) && Ink(59, 43) && Ink(32, 24));
    EXPECT_TRUE(Ink(59, 4) && Ink(4, 43));
    EXPECT_GT(Count(kBlack, 5, 5, 30, 18), 8) << "PICT label";
}

TEST_F(ObjectDrawTableTest, ACrossedBoxTextIsCrossedEvenWithoutAPen)
{
    int16_t text = Make(kKindText, 10, 10, 50, 40, 38);
    int16_t mode = 35;
    std::memcpy(static_cast<uint8_t*>(GetObjectDataPtr(text)) + 22, &mode, 2);
    Style(text, 0, 0, 0);
    DrawObject(text);
    // Box and both diagonals.
    EXPECT_TRUE(Ink(10, 10) && Ink(49, 10) && Ink(10, 39));
    EXPECT_TRUE(Ink(30, 25) || Ink(29, 25) || Ink(30, 24));
    EXPECT_TRUE(Ink(12, 12) || Ink(12, 11) || Ink(11, 12)) << "diagonal from the top left";
    EXPECT_TRUE(Ink(47, 12) || Ink(47, 11) || Ink(48, 12)) << "diagonal from the top right";

    // A plain text object with no pen and no fill shows nothing of its box.
    canvas().Clear(kWhite);
    mode = 0;
    std::memcpy(static_cast<uint8_t*>(GetObjectDataPtr(text)) + 22, &mode, 2);
    DrawObject(text);
    EXPECT_TRUE(canvas().NotWhite().empty());
}

TEST_F(ObjectDrawTableTest, PathsWhoseDataDoesNotHoldTheirPointsDrawNothing)
{
    // A header that claims more points than the data holds.
    int16_t polygon = Make(kKindPolygon, 0, 0, 60, 40, PointBlockSize(2));
    uint32_t claimed = 1000;
    std::memcpy(static_cast<uint8_t*>(GetObjectDataPtr(polygon)) + 4, &claimed, 4);
    int16_t curve = Make(kKindBezier, 0, 0, 60, 40, 4); // shorter than a header
    int16_t empty = Make(kKindPolygon, 0, 0, 60, 40);
    int16_t line = Make(kKindLine, 0, 0, 60, 40, 10); // ends need 16 bytes
    for (int16_t id : {polygon, curve, empty, line})
        DrawObjectByKind(3, id);
    EXPECT_TRUE(canvas().NotWhite().empty());
}

TEST_F(ObjectDrawTableTest, WhileDraggingAnInvisibleObjectGetsAThinPenAndItsRecordBack)
{
    int16_t hidden = Make(kKindRectangle, 4, 4, 20, 20);
    Style(hidden, 0, 0, 0);
    int16_t shown = Make(kKindRectangle, 4, 4, 20, 20);
    ObjectPenFillSave save = {};

    // Not dragging: nothing happens.
    GetObjectPenFill(&save, hidden);
    EXPECT_EQ(GetObjectRecord(hidden)->penPattern, 0);

    SetAppGlobalShort(156, 1);
    GetObjectPenFill(&save, hidden);
    const ObjectRecord* r = GetObjectRecord(hidden);
    EXPECT_EQ(r->penWidth, 1);
    EXPECT_EQ(r->penHeight, 1);
    EXPECT_EQ(r->penPattern, 5);
    SetObjectPenFill(&save, hidden);
    EXPECT_EQ(r->penWidth, 0);
    EXPECT_EQ(r->penPattern, 0);

    // A visible object keeps its own pen.
    GetObjectPenFill(&save, shown);
    EXPECT_EQ(GetObjectRecord(shown)->penPattern, kSolid);
    SetObjectPenFill(&save, shown);
    EXPECT_EQ(GetObjectRecord(shown)->penPattern, kSolid);
}

} // namespace
