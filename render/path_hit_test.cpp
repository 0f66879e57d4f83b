#include "render/path_hit_test.h"

#include "render/view_mapping.h"
#include "shapes/geometry/bezier.h"
#include "win/user_input.h"

static LongPt DocumentPointOf(uint32_t windowPoint)
{
    LongPt c = {0, 0};
    PointToLongPt(static_cast<int16_t>(windowPoint & 0xFFFF), static_cast<int16_t>(windowPoint >> 16), &c);
    return c;
}

Fixed HitTestPolygonEdge(const PointBlock* block, uint32_t windowPoint, int32_t* index)
{
    LongPt c = DocumentPointOf(windowPoint);
    return HitTestPolygonEdgeAt(block, &c, WindowLengthToDocH(1), WindowLengthToDocV(1), index);
}

Fixed HitTestBezierPath(const PointBlock* block, uint32_t windowPoint, int32_t* index)
{
    return FindBezierPointNear(block, DocumentPointOf(windowPoint), index);
}

int16_t PointsNearlyEqual(LongPt a, LongPt b)
{
    if (GetKeyState(VK_TAB) < 0)
        return 0;
    return DocLengthToWindowH(PointDistance(a, b)) <= 8 ? 1 : 0;
}
