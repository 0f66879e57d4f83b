// An aligned working copy of a path's point block. Object data sit on 2-byte
// boundaries in the store, so point operations work on this copy (with room
// to grow) and write it back as the object's data.
#pragma once

#include <cstdint>
#include <vector>

#include "shapes/geometry/point_block.h"

class PathPoints {
public:
    // The polygon's or curve's block when its data hold every point it claims;
    // otherwise the copy is empty (block() answers null).
    explicit PathPoints(int16_t object);

    PointBlock* block();
    int32_t count();
    // Point i, 1-based.
    LongPt& operator[](int32_t i);

    // Room for `extra` points past the current count; false when memory ran out
    // (the points unchanged).
    bool Grow(int32_t extra);
    // Writes the points back as the object's data; false when the data could
    // not be stored (the object keeps its old points).
    bool Store();

private:
    int16_t object_;
    std::vector<LongPt> storage_;  // [0] is the header
};
