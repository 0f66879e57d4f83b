// Small builders for the geometry tests: Fixed literals, points written (h, v)
// and PointBlock handles.
#pragma once

#include <cmath>
#include <initializer_list>
#include <vector>

#include "core/memory.h"
#include "shapes/geometry/point_block.h"
#include "win/global_memory.h"

inline constexpr Fixed F(double v)
{
    return static_cast<Fixed>(v * 65536.0 + (v < 0 ? -0.5 : 0.5));
}
inline double D(Fixed f)
{
    return f / 65536.0;
}
// A point written (h, v), as the shapes are drawn.
inline LongPt P(double h, double v)
{
    return LongPt{F(v), F(h)};
}

inline Handle MakeBlock(const std::vector<LongPt>& points)
{
    Handle h = NewHandle(PointBlockSize(static_cast<int32_t>(points.size())), GMEM_MOVEABLE);
    auto* block = static_cast<PointBlock*>(HLock(h));
    block->status = 0;
    block->count = static_cast<uint32_t>(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        BlockPoints(block)[i + 1] = points[i];
    return h;
}

inline PointBlock* Lock(Handle h)
{
    return static_cast<PointBlock*>(HLock(h));
}

inline std::vector<LongPt> PointsOf(Handle h)
{
    const PointBlock* block = Lock(h);
    return std::vector<LongPt>(BlockPoints(block) + 1, BlockPoints(block) + 1 + BlockCount(block));
}

inline bool Same(const LongPt& a, const LongPt& b)
{
    return a.v == b.v && a.h == b.h;
}

inline double Distance(const LongPt& a, const LongPt& b)
{
    return std::hypot(D(a.h) - D(b.h), D(a.v) - D(b.v));
}
