// HitBezierCurve: control lines first, then the curve.
#include "shapes/pointedit/curve_hit.h"

#include <cstring>
#include <vector>

#include "render/path_hit_test.h"
#include "render/view_mapping.h"
#include "shapes/pointedit/point_geometry.h"
#include "shapes/pointedit/point_marks.h"

namespace {

struct LineHit {
    LongPt click;
    int16_t control;
};

void TestControlLine(const LongPt* control, const LongPt* anchor, int16_t controlIndex, int16_t, intptr_t data)
{
    auto* hit = reinterpret_cast<LineHit*>(data);
    if (hit->control == 0 && IsPointOnSegmentLoose(control, &hit->click, anchor))
        hit->control = controlIndex;
}

} // namespace

int16_t HitBezierCurve(int16_t x, int16_t y, int16_t object, const void* block, int32_t size,
                       int16_t* hit, int32_t* t)
{
    int16_t found = 0;
    int16_t result = 0;
    int32_t parameter = 0;
    LineHit line{};
    PointToLongPt(x, y, &line.click);
    ForEachEditedPoint(object, &TestControlLine, reinterpret_cast<intptr_t>(&line));
    if (line.control != 0) {
        found = line.control;
        result = 1;
    } else if (block != nullptr && size >= static_cast<int32_t>(sizeof(PointBlock))) {
        // Object data is only 2-byte aligned: the points are read from a copy.
        PointBlock header;
        std::memcpy(&header, block, sizeof header);
        int64_t count = static_cast<int32_t>(header.count);
        if (count > 0 && PointBlockSize(static_cast<int32_t>(count)) <= size) {
            std::vector<LongPt> copy(static_cast<size_t>(count) + 1);
            std::memcpy(copy.data(), block, static_cast<size_t>(PointBlockSize(static_cast<int32_t>(count))));
            int32_t index = 0;
            uint32_t window = static_cast<uint16_t>(x) | static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16;
            Fixed at = HitTestBezierPath(reinterpret_cast<const PointBlock*>(copy.data()), window, &index);
            if (at >= 0 && at <= 65536) {
                found = static_cast<int16_t>(index);
                parameter = at;
            }
        }
    }
    if (hit != nullptr)
        *hit = found;
    if (t != nullptr)
        *t = parameter;
    return result;
}
