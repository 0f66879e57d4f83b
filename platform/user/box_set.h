// Internal to USER: an area made of disjoint boxes (update regions, visible
// regions). Small and simple: windows rarely have more than a handful of pieces.
#pragma once

#include <vector>

#include "platform/user/box.h"

class BoxSet {
public:
    BoxSet() = default;
    explicit BoxSet(const Box& box) { Add(box); }

    bool IsEmpty() const { return boxes_.empty(); }
    const std::vector<Box>& Boxes() const { return boxes_; }
    Box Bounds() const;
    bool Intersects(const Box& box) const;

    void Clear() { boxes_.clear(); }
    void Add(const Box& box);
    void Add(const BoxSet& other);
    void Subtract(const Box& box);
    void Subtract(const BoxSet& other);
    void IntersectWith(const Box& box);
    void IntersectWith(const BoxSet& other);
    void Offset(int32_t dx, int32_t dy);

private:
    std::vector<Box> boxes_;
};
