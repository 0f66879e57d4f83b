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

// A path's block where it lies in the object data, which sits on a 2-byte
// boundary: its points are read and written by copy. Valid until the
// object's data change size.
struct PathInPlace {
    int16_t object = 0;
    uint8_t* base = nullptr;  // the block; point i at base + 8 i
    int32_t count = 0;
    bool closed = false;

    uint8_t* At(int32_t i) const { return base + 8 * i; }
    LongPt Get(int32_t i) const;
    void Set(int32_t i, const LongPt& point) const;
};
// The polygon's or curve's block in place when its data hold every point it
// claims.
bool OpenPathInPlace(int16_t object, PathInPlace* out);
