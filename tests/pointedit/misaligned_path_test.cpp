// Paths whose data sit at an address that is 2 mod 4 (object data keep only
// 2-byte granularity, and documents name such offsets): drawing, hit testing,
// bounds, point marks, point drags, point commands and the effects read and
// write their points soundly (the sanitizer build halts on a misaligned read).
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "document/hit_test.h"
#include "render/document_draw.h"
#include "shapes/effects/flip.h"
#include "shapes/geometry/object_point_lists.h"
#include "shapes/geometry/path_records.h"
#include "shapes/effects/rotate90.h"
#include "shapes/pointedit/curve_drags.h"
#include "shapes/pointedit/point_commands.h"
#include "shapes/pointedit/point_drag.h"
#include "shapes/pointedit/point_drag_set.h"
#include "shapes/pointedit/path_points.h"
#include "shapes/pointedit/point_marks.h"
#include "shapes/pointedit/selected_points_drag.h"
#include "tests/pointedit/point_edit_fixture.h"

namespace {

class MisalignedPathTest : public PointEditTest {
protected:
    // Areas and lengths work on the document's scratch handle.
    void SetUp() override
    {
        PointEditTest::SetUp();
        SetObjectDataScratchHandle(NewHandle(0, GMEM_MOVEABLE));
    }
    void TearDown() override
    {
        DisposeHandle(ObjectDataScratchHandle());
        SetObjectDataScratchHandle(0);
        PointEditTest::TearDown();
    }
    // A path whose data start 2 past a multiple of 4, in point editing and
    // selected: objects with 2 bytes of data are made until one lands there.
    int16_t MakeMisalignedPath(uint8_t kind, const std::vector<LongPt>& points)
    {
        int32_t count = static_cast<int32_t>(points.size());
        for (int tries = 0; tries < 8; ++tries) {
            int16_t id = MakeObject(kind, PointBlockSize(count));
            auto* data = static_cast<uint8_t*>(GetObjectDataPtr(id));
            if (reinterpret_cast<uintptr_t>(data) % 4 != 2) {
                EXPECT_EQ(ResizeObjectData(id, 2), 1);
                continue;
            }
            PointBlock header{0, static_cast<uint32_t>(count)};
            std::memcpy(data, &header, sizeof header);
            std::memcpy(data + sizeof header, points.data(), points.size() * sizeof(LongPt));
            ObjectRecord* r = GetObjectRecord(id);
            r->penPattern = 1;
            r->fillPattern = 0;
            RecalcPolyOrBezierBounds(id);
            AddToSelection(id);
            EXPECT_EQ(EnterPointEdit(id), 1);
            return id;
        }
        ADD_FAILURE() << "no path's data at a 2 mod 4 address";
        return 0;
    }
    // Moves a path's data (which edits may have moved) back to a 2 mod 4
    // address, 2-byte objects' data going first.
    bool Misalign(int16_t id)
    {
        uint32_t size = GetObjectRecord(id)->dataSize;
        const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(id));
        std::vector<uint8_t> bytes(data, data + size);
        for (int tries = 0; tries < 8; ++tries) {
            if (reinterpret_cast<uintptr_t>(GetObjectDataPtr(id)) % 4 == 2)
                return true;
            ReleaseObjectData(id);
            MakeObject(kKindOval, 2);
            if (AllocObjectData(id, static_cast<int32_t>(size)) != 1)
                return false;
            std::memcpy(GetObjectDataPtr(id), bytes.data(), size);
        }
        return false;
    }
    std::vector<LongPt> Points(int16_t id)
    {
        PathPoints copy(id);
        std::vector<LongPt> out;
        for (int32_t i = 1; i <= copy.count(); ++i)
            out.push_back(copy[i]);
        return out;
    }
    static LongRect Bounds(int16_t id)
    {
        LongRect r{};
        GetObjectLongRect(&r, id);
        return r;
    }
    static void MoveSelection(int dh, int dv)
    {
        PointDragSet* set = NewPointDragSet(1);
        ASSERT_NE(set, nullptr);
        BuildSelectedPointPieces(set, 0);
        LongPt previous{0, 0};
        LongPt current{Pts(dv), Pts(dh)};
        for (int32_t i = 1; i <= set->GetNumItems(); ++i) {
            DragPiece piece;
            ASSERT_TRUE(set->PieceAt(i, &piece));
            if (piece.flags != 0)
                MovePointByModeCallback(&piece, &current, &previous, piece.flags, 0);
        }
        set->Dispose();
    }
};

// Each step starts from data at a 2 mod 4 address: edits that resize the data
// may move it.
TEST_F(MisalignedPathTest, APolygonDrawsIsHitAndIsEdited)
{
    int16_t poly = MakeMisalignedPath(kKindPolygon, {P(10, 10), P(60, 10), P(60, 50), P(10, 50), P(10, 10)});
    ASSERT_NE(poly, 0);
    EXPECT_EQ(Bounds(poly).left, Pts(10));
    EXPECT_EQ(Bounds(poly).bottom, Pts(50));
    std::vector<COLORREF> blank = Pixels();
    DrawObject(poly);
    EXPECT_NE(Pixels(), blank);
    DrawObjectPointMarks(poly);
    EXPECT_EQ(HitTestObject(60, 30, poly), 1);
    EXPECT_EQ(HitTestObjectPoint(poly, POINT{60, 10}), 1);
    EXPECT_NEAR(static_cast<double>(ComputeObjectLength(poly)), Pts(180), 1 << 10);
    EXPECT_NEAR(static_cast<double>(ComputeObjectArea(poly)), 2000.0, 1.0);
    Handle curves = GetBezierPointList(poly);
    ASSERT_NE(curves, 0);
    EXPECT_EQ(BlockCount(static_cast<const PointBlock*>(HLock(curves))), 16);
    DisposeHandle(curves);

    ASSERT_EQ(SelectPoint(poly, 2), 1);
    MoveSelection(5, 0);
    EXPECT_EQ(Points(poly)[1].h, Pts(65));
    ASSERT_TRUE(Misalign(poly));
    RecalcPolyOrBezierBounds(poly);
    EXPECT_EQ(Bounds(poly).right, Pts(65));

    LongPt centre = {Pts(30), Pts(35)};
    ASSERT_TRUE(Misalign(poly));
    ASSERT_EQ(RotateObject90(poly, &centre), 1);
    ASSERT_TRUE(Misalign(poly));
    FlipPathObject(poly, 0);
    ASSERT_TRUE(Misalign(poly));
    DeleteSelectedPoints();
    EXPECT_EQ(Points(poly).size(), 4u);
}

TEST_F(MisalignedPathTest, ACurveDrawsIsHitAndIsEdited)
{
    const std::vector<LongPt> points = {P(10, 10), P(15, 0),  P(35, 0),  P(40, 10), P(40, 10), P(45, 20),
                                        P(65, 20), P(70, 10), P(70, 10), P(75, 0),  P(85, 0),  P(100, 10)};
    int16_t curve = MakeMisalignedPath(kKindBezier, points);
    ASSERT_NE(curve, 0);
    EXPECT_EQ(Bounds(curve).right, Pts(100));
    std::vector<COLORREF> blank = Pixels();
    DrawObject(curve);
    EXPECT_NE(Pixels(), blank);
    ASSERT_EQ(SelectPoint(curve, 5), 1);
    DrawObjectPointMarks(curve);
    EXPECT_EQ(HitTestObject(44, 18, curve), 1) << "on anchor 5's control line";
    EXPECT_EQ(HitTestObjectPoint(curve, POINT{40, 10}), 4);
    EXPECT_GT(ComputeObjectLength(curve), Pts(90));
    Handle lines = GetPolygonPointList(curve);
    ASSERT_NE(lines, 0);
    EXPECT_GT(BlockCount(static_cast<const PointBlock*>(HLock(lines))), 3);
    DisposeHandle(lines);

    MoveSelection(0, 5);
    EXPECT_EQ(Points(curve)[4].v, Pts(15));
    ASSERT_TRUE(Misalign(curve));
    TrackBezierPointDrag(3, curve);
    ASSERT_TRUE(Misalign(curve));
    TrackBezierPointDrag(5, curve);
    ASSERT_TRUE(Misalign(curve));
    DragHandlePair(curve, 6, 0);
    ASSERT_TRUE(Misalign(curve));
    XorWholeCurve(curve);
    ASSERT_TRUE(Misalign(curve));
    SmoothCommand(1);
    LongPt centre = {Pts(10), Pts(55)};
    ASSERT_TRUE(Misalign(curve));
    ASSERT_EQ(RotateObject90(curve, &centre), 1);
    ASSERT_TRUE(Misalign(curve));
    FlipPathObject(curve, 1);
    ASSERT_TRUE(Misalign(curve));
    DrawObject(curve);
    EXPECT_EQ(Points(curve).size(), 12u);

    ASSERT_TRUE(Misalign(curve));
    DeleteAnchorWithRedraw(curve, 5);
    EXPECT_EQ(Points(curve).size(), 8u);
}

} // namespace
