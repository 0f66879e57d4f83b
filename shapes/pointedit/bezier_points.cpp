// Anchor arithmetic, reversing, and anchor deletion and insertion.
#include "shapes/pointedit/bezier_points.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "render/path_hit_test.h"
#include "shapes/geometry/bezier.h"
#include "shapes/pointedit/path_points.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/segment_feedback.h"

namespace {

bool Closed(const PointBlock* points)
{
    return IsPathClosed(points) != 0;
}

void RemovePoints(PointBlock* points, int32_t first, int32_t n)
{
    int32_t count = BlockCount(points);
    LongPt* p = BlockPoints(points);
    std::memmove(&p[first], &p[first + n], 8 * static_cast<size_t>(count - (first + n) + 1));
    points->count = static_cast<uint32_t>(count - n);
}

void XorSegmentAt(PointBlock* points, int32_t start)
{
    if (start >= 1 && start + 3 <= BlockCount(points))
        XorDrawBezierSegment(&BlockPoints(points)[start]);
}

} // namespace

int16_t IsBezierAnchorIndex(int32_t index, const PointBlock* points)
{
    if (points == nullptr)
        return 0;
    if ((index & 3) == 1 || index == BlockCount(points))
        return 1;
    return 0;
}

int32_t AnchorOfBezierPoint(int32_t index, const PointBlock* points)
{
    if (points == nullptr)
        return index;
    int32_t count = BlockCount(points);
    if (index == count || (index & 3) == 1)
        return index;
    if (index == count - 1 || (index == 2 && Closed(points)))
        return count;
    switch (index & 3) {
    case 2:
        return index - 1;
    case 3:
        return index + 2;
    default:
        return index + 1;
    }
}

void SegmentAnchors(const PointBlock* points, int32_t* index, int32_t* next)
{
    if (points == nullptr || index == nullptr || next == nullptr)
        return;
    int32_t count = BlockCount(points);
    if (*index == 1 && Closed(points))
        *index = count;
    *next = *index + 4 <= count ? *index + 4 : *index + 3;
}

void ReversePointList(PointBlock* points)
{
    if (points == nullptr)
        return;
    int32_t count = BlockCount(points);
    LongPt* p = BlockPoints(points);
    std::reverse(&p[1], &p[1] + count);
}

void ReverseObjectPoints(int16_t object)
{
    PathPoints points(object);
    if (points.block() == nullptr)
        return;
    ReversePointList(points.block());
    if (points.Store())
        RenumberSelectedPointsReversed(object, static_cast<int16_t>(points.count()));
}

int16_t DeleteBezierAnchor(int32_t a, PointBlock* points)
{
    if (points == nullptr)
        return 0;
    int32_t count = BlockCount(points);
    LongPt* p = BlockPoints(points);
    if (count < 4 || count == 5 || count == 6 || a < 1 || a > count)
        return 0;
    if (count == 4) {
        // One segment left: an anchor and its control. Deleting the first
        // anchor keeps the end anchor, which then comes first.
        if (a == 1) {
            LongPt end = p[4], control = p[3];
            p[1] = end;
            p[2] = control;
        }
        points->count = 2;
        return 1;
    }
    bool closed = Closed(points);
    if (a == 1 && !closed) {
        RemovePoints(points, 1, 4);
        return 1;
    }
    if (a == count) {
        if (!closed) {
            RemovePoints(points, count - 3, 4);
            return 1;
        }
        // The closing anchor: the last segment takes the first segment's second
        // control and end anchor, then the first segment goes.
        p[count - 1] = p[3];
        p[count] = p[4];
        RemovePoints(points, 1, 4);
        return 1;
    }
    if ((a & 3) != 1 || a < 5)
        return 0;
    RemovePoints(points, a - 2, 4);
    return 1;
}

int32_t InsertAnchorAt(int32_t a, PointBlock* points, POINT pointer)
{
    if (points == nullptr)
        return 0;
    int32_t count = BlockCount(points);
    LongPt* p = BlockPoints(points);
    if (a == 0) {
        uint32_t packed = static_cast<uint16_t>(pointer.x) | (static_cast<uint32_t>(static_cast<uint16_t>(pointer.y)) << 16);
        int32_t segment = 0;
        Fixed t = HitTestBezierPath(points, packed, &segment);
        if (t < 0 || segment < 1)
            return 0;
        XorSegmentAt(points, segment);
        if (SplitBezierSegmentAt(points, segment, t) != 0) {
            XorSegmentAt(points, segment);
            return 0;
        }
        XorSegmentAt(points, segment);
        XorSegmentAt(points, segment + 4);
        return segment + 4;
    }
    if (a < 1 || a > count || count < 2)
        return 0;
    bool closed = Closed(points);
    if (a == 1) {
        // A zero-length first segment in front of the curve.
        LongPt first = p[1], second = p[2];
        LongPt third = closed ? p[count - 1] : p[2];
        std::memmove(&p[5], &p[1], 8 * static_cast<size_t>(count));
        p[1] = first;
        p[2] = second;
        p[3] = closed ? third : second;
        p[4] = first;
        points->count = static_cast<uint32_t>(count + 4);
        return 1;
    }
    if (a == count && !closed) {
        LongPt end = p[count], incoming = p[count - 1];
        p[count + 1] = end;
        p[count + 2] = incoming;
        p[count + 3] = incoming;
        p[count + 4] = end;
        points->count = static_cast<uint32_t>(count + 4);
        return count + 4;
    }
    if (a < 3)
        return 0;
    // An inner anchor (or the closing one): points a - 2 .. count move up by
    // four, which repeats a - 2 .. a + 1 as a new segment at the anchor.
    std::memmove(&p[a + 2], &p[a - 2], 8 * static_cast<size_t>(count - (a - 2) + 1));
    points->count = static_cast<uint32_t>(count + 4);
    return a;
}

void OrientCurveToSelectedEnd(int16_t object, PointBlock* points)
{
    if (points == nullptr)
        return;
    int32_t count = BlockCount(points);
    if (count < 2 || !IsPointSelected(object, 1) || IsPointSelected(object, static_cast<int16_t>(count)))
        return;
    ReversePointList(points);
    RenumberSelectedPointsReversed(object, static_cast<int16_t>(count));
}
