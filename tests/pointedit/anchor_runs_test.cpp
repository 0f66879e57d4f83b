// Copying selected points as runs of path and pasting them as new objects.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/object_data.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "shapes/pointedit/anchor_runs.h"
#include "tests/pointedit/point_edit_fixture.h"

namespace {

struct PathRun {
    int32_t kind;
    std::vector<LongPt> points;
};

std::vector<PathRun> ReadRuns(Handle block)
{
    std::vector<PathRun> runs;
    const auto* base = static_cast<const uint8_t*>(HLock(block));
    uint32_t count;
    std::memcpy(&count, base + 4, sizeof count);
    size_t at = 8;
    for (uint32_t i = 0; i < count; ++i) {
        int32_t header[2];
        std::memcpy(header, base + at, sizeof header);
        PathRun run{header[0], std::vector<LongPt>(static_cast<size_t>(header[1]))};
        std::memcpy(run.points.data(), base + at + 8, 8 * run.points.size());
        runs.push_back(run);
        at += 8 * (run.points.size() + 1);
    }
    EXPECT_EQ(at, static_cast<size_t>(GetHandleSize(block)));
    return runs;
}

class AnchorRunsTest : public PointEditTest {
protected:
    std::vector<LongPt> Points(int16_t object, std::initializer_list<int> indexes)
    {
        std::vector<LongPt> all = ReadPathPoints(object), out;
        for (int i : indexes)
            out.push_back(all[static_cast<size_t>(i)]);
        return out;
    }
    static bool Same(const std::vector<LongPt>& a, const std::vector<LongPt>& b)
    {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), 8 * a.size()) == 0;
    }
};

TEST_F(AnchorRunsTest, OpenCurveRunsHoldWholeSegmentsAndALoneEndAnchorWithItsControl)
{
    // Four segments: anchors 1, 5, 9, 13 and the end anchor 16.
    std::vector<LongPt> p;
    for (int i = 0; i < 16; ++i)
        p.push_back(P(10 + 5 * i, 10 + (i % 3)));
    int16_t curve = MakePath(kKindBezier, p);
    for (int16_t a : {1, 5, 9, 16})
        ASSERT_GT(SelectPoint(curve, a), 0);

    Handle block = CopySelectedAnchorRuns();
    ASSERT_NE(block, 0);
    std::vector<PathRun> runs = ReadRuns(block);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].kind, kKindBezier);
    EXPECT_TRUE(Same(runs[0].points, Points(curve, {1, 2, 3, 4, 5, 6, 7, 8})));
    EXPECT_TRUE(Same(runs[1].points, Points(curve, {16, 15})));
    DisposeHandle(block);
}

TEST_F(AnchorRunsTest, EverySelectedPointGivesTheWholePathAndNothingSelectedGivesNoRuns)
{
    int16_t polygon = MakePath(kKindPolygon, {P(0, 0), P(50, 0), P(50, 40), P(0, 40)});
    Handle empty = CopySelectedAnchorRuns();
    ASSERT_NE(empty, 0);
    EXPECT_EQ(GetHandleSize(empty), 8);
    EXPECT_TRUE(ReadRuns(empty).empty());
    DisposeHandle(empty);

    for (int16_t i : {1, 2, 3, 4})
        SelectPoint(polygon, i);
    Handle block = CopySelectedAnchorRuns();
    std::vector<PathRun> runs = ReadRuns(block);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].kind, kKindPolygon);
    EXPECT_TRUE(Same(runs[0].points, Points(polygon, {1, 2, 3, 4})));
    DisposeHandle(block);
}

TEST_F(AnchorRunsTest, ARunOfAClosedPolygonCrossesTheClosingPoint)
{
    // Closed: point 5 repeats point 1. Selected: 5 (standing for 1), 2, 3.
    int16_t polygon = MakePath(kKindPolygon, {P(0, 0), P(50, 0), P(50, 40), P(0, 40), P(0, 0)});
    for (int16_t i : {2, 3, 5})
        SelectPoint(polygon, i);
    Handle block = CopySelectedAnchorRuns();
    std::vector<PathRun> runs = ReadRuns(block);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(Same(runs[0].points, Points(polygon, {5, 2, 3})));
    DisposeHandle(block);
}

TEST_F(AnchorRunsTest, PastedRunsBecomeSelectedObjectsOfTheirKinds)
{
    int16_t polygon = MakePath(kKindPolygon, {P(0, 0), P(50, 0), P(50, 40), P(0, 40), P(90, 90)});
    int16_t curve = MakeCurve(false);
    for (int16_t i : {1, 2, 4, 5})
        SelectPoint(polygon, i);
    SelectPoint(curve, 5);
    SelectPoint(curve, 9);
    Handle block = CopySelectedAnchorRuns();
    ASSERT_EQ(ReadRuns(block).size(), 3u);
    DeselectAll();

    UINT locks = GlobalFlags(static_cast<HGLOBAL>(block)) & GMEM_LOCKCOUNT;
    ASSERT_EQ(MakeObjectsFromAnchorRuns(block), 0);
    EXPECT_EQ(GlobalFlags(static_cast<HGLOBAL>(block)) & GMEM_LOCKCOUNT, locks)
        << "the pasted block is left as locked as it came, so its owner can free it";
    ASSERT_EQ(CountSelected(), 3);
    std::vector<PathRun> runs = ReadRuns(block);
    for (int16_t i = 0; i < 3; ++i) {
        int16_t id = GetSelectedObject(i);
        ASSERT_GT(id, 1);
        EXPECT_EQ(GetObjectRecord(id)->kind, runs[static_cast<size_t>(i)].kind);
        std::vector<LongPt> stored = ReadPathPoints(id);
        stored.erase(stored.begin());
        EXPECT_TRUE(Same(stored, runs[static_cast<size_t>(i)].points));
    }
    DisposeHandle(block);
}

TEST_F(AnchorRunsTest, DamagedBlocksMakeNoObjectsOutsideTheirBytes)
{
    struct Case {
        const char* what;
        std::vector<int32_t> words;
    };
    const Case cases[] = {
        {"count larger than the runs", {0, 3, kKindPolygon, 1, 0, 0}},
        {"point count past the end", {0, 1, kKindPolygon, 900, 0, 0}},
        {"negative point count", {0, 1, kKindPolygon, -2, 0, 0}},
        {"foreign kind", {0, 1, 3, 1, 0, 0}},
        {"header cut short", {0, 1, kKindPolygon}},
    };
    for (const Case& c : cases) {
        Handle block = NewHandleMoveable(static_cast<int32_t>(4 * c.words.size()));
        std::memcpy(HLock(block), c.words.data(), 4 * c.words.size());
        DeselectAll();
        EXPECT_EQ(MakeObjectsFromAnchorRuns(block), 0) << c.what;
        EXPECT_EQ(CountSelected(), c.what == std::string("count larger than the runs") ? 1 : 0) << c.what;
        DisposeHandle(block);
    }
}

} // namespace
