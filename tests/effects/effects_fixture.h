// The render fixture's document with builders for the transform tests:
// polygons from points written (h, v), lines, groups, and reading an
// object's points back.
#pragma once

#include <cstring>
#include <vector>

#include "document/groups.h"
#include "document/object_data.h"
#include "document/object_tree.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/geometry/point_block.h"
#include "shapes/kinds/line_bounds.h"
#include "shapes/kinds/line_objects.h"
#include "tests/render_objects/render_fixture.h"
#include "tests/shapes/blocks.h"

class EffectsDocument : public RenderDocument {
protected:
    int Width() const override { return 160; }
    int Height() const override { return 120; }

    int16_t Polygon(const std::vector<LongPt>& points, uint8_t kind = kKindPolygon)
    {
        int16_t id = Make(kind, 0, 0, 1, 1);
        Handle block = MakeBlock(points);
        EXPECT_EQ(SetObjectData(id, HLock(block), GetHandleSize(block)), 1);
        DisposeHandle(block);
        if (kind == kKindBezier)
            RecalcBezierBounds(id);
        else
            RecalcPathBounds(id);
        return id;
    }
    int16_t Line(double h1, double v1, double h2, double v2)
    {
        int16_t id = Make(kKindLine, 0, 0, 1, 1);
        LineData data = {};
        LongPt a = P(h1, v1), b = P(h2, v2);
        SetLineDataPoints(&data, &a, &b);
        uint8_t bytes[46] = {};
        WriteLineData(&data, bytes);
        EXPECT_EQ(SetObjectData(id, bytes, sizeof bytes), 1);
        RecalcLineBounds(id);
        return id;
    }
    // A group of the objects, taken out of the layer and held by the group.
    int16_t Group(const std::vector<int16_t>& members)
    {
        int16_t group = MakeObject(kKindContainer);
        for (int16_t m : members) {
            RemoveObjectFromLayer(m);
            AddObjectToContainer(group, m);
        }
        RecalcGroupBounds(group);
        return group;
    }
    static std::vector<LongPt> Points(int16_t id)
    {
        std::vector<LongPt> out;
        const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(id));
        if (!data)
            return out;
        uint32_t count;
        std::memcpy(&count, data + 4, 4);
        for (uint32_t i = 1; i <= count; ++i) {
            LongPt p;
            std::memcpy(&p, data + 8 * i, 8);
            out.push_back(p);
        }
        return out;
    }
    static LongRect Ends(int16_t line)
    {
        LineData data;
        ReadLineData(static_cast<const uint8_t*>(GetObjectDataPtr(line)), 46, &data);
        LongPt a, b;
        LineDataPoints(&data, &a, &b);
        return LongRect{a.v, a.h, b.v, b.h};
    }
    static LongRect Bounds(int16_t id)
    {
        LongRect r;
        GetObjectLongRect(&r, id);
        return r;
    }
};

inline bool operator==(const LongPt& a, const LongPt& b)
{
    return a.v == b.v && a.h == b.h;
}
inline bool operator==(const LongRect& a, const LongRect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
