#include "shapes/geometry/point_reduction.h"

#include <cstdlib>

#include "shapes/geometry/point_block.h"
#include "shapes/geometry/wrap.h"

namespace {

constexpr Fixed kCloseness = 5 * kFixedOne;

bool Close(const LongPt& a, const LongPt& b)
{
    return std::llabs(static_cast<int64_t>(a.v) - b.v) <= kCloseness
        && std::llabs(static_cast<int64_t>(a.h) - b.h) <= kCloseness;
}

int32_t RunLimit(int16_t scaleStep)
{
    int32_t limit = scaleStep >= 0 ? 20 * scaleStep : 20 / -scaleStep;
    return limit == 0 ? 10 : limit;
}

// The last four kept points all share cur's h, or all share its v.
bool OnAxisRun(const LongPt* p, int32_t w, const LongPt& cur)
{
    bool sameH = true, sameV = true;
    for (int32_t k = w - 3; k <= w; ++k) {
        sameH = sameH && p[k].h == cur.h;
        sameV = sameV && p[k].v == cur.v;
    }
    return sameH || sameV;
}

// |a - b| of the whole-point parts, as 16-bit values.
int32_t WholeDifference(Fixed a, Fixed b)
{
    return std::abs(static_cast<int16_t>((a >> 16) - (b >> 16)));
}

}  // namespace

int16_t ReducePoints(Handle* points, int16_t type, int16_t scaleStep)
{
    if (!points)
        return 0;
    PointBlock* block = LockCheckedPointBlock(*points);
    if (!block)
        return 0;
    int32_t n = BlockCount(block);
    if (n <= 4)
        return 0;
    LongPt* p = BlockPoints(block);
    const LongPt last = p[n];
    const int32_t limit = RunLimit(scaleStep);
    int32_t w = 1;
    int32_t i = 1;
    while (i < n) {
        const LongPt cur = p[i];
        int32_t skipped = 0;
        bool close = true;
        while (close && i < n - 2 && skipped <= limit) {
            ++i;
            ++skipped;
            close = Close(p[i], cur);
        }
        if (w <= 3) {
            p[++w] = cur;
        } else if (OnAxisRun(p, w, cur)) {
            p[w - 1] = p[w];
            p[w] = cur;
        } else {
            p[++w] = cur;
        }
        ++i;
    }
    while (w < 3)
        p[w++] = last;
    // w < n here, and the tail of type 1 takes four more places: 80 bytes of room
    // cover it whatever the count was.
    if (SetHandleSize(points, GetHandleSize(*points) + 80) != 0)
        return 0;
    block = static_cast<PointBlock*>(HLock(*points));
    p = BlockPoints(block);
    if (type == kReduceArcTail) {
        LongPt t = p[w];
        p[w] = p[w - 1];
        p[w + 1] = t;
        p[w + 2] = t;
        p[w + 3] = p[1];
        p[w + 4] = p[1];
        w += 4;
    }
    block->count = static_cast<uint32_t>(w);
    if (w > 3 && WholeDifference(p[w - 1].h, p[1].h) <= 3 && WholeDifference(p[w - 1].v, p[1].v) <= 3)
        p[w] = p[1];
    if (type == kReduceAlwaysClosed)
        p[w] = p[1];
    SetHandleSize(points, PointBlockSize(w));
    return 0;
}
