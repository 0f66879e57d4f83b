// Internal to USER: a rectangle in 32-bit coordinates. Window positions are
// kept at this width so that windows parked far off screen (32,767 pixels away)
// still compute their client areas and visible parts without overflow; values
// are narrowed to the 16-bit RECT only at the API.
#pragma once

#include <algorithm>
#include <cstdint>

#include "win/types.h"

struct Box {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int32_t x, int32_t y) const
    {
        return x >= left && x < right && y >= top && y < bottom;
    }
    Box Offset(int32_t dx, int32_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    Box Intersect(const Box& other) const
    {
        Box result{std::max(left, other.left), std::max(top, other.top),
                   std::min(right, other.right), std::min(bottom, other.bottom)};
        if (result.IsEmpty())
            return {};
        return result;
    }
    bool operator==(const Box&) const = default;
};

inline int16_t ClampToShort(int32_t value)
{
    return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

inline RECT BoxToRect(const Box& box)
{
    return RECT{ClampToShort(box.left), ClampToShort(box.top), ClampToShort(box.right),
                ClampToShort(box.bottom)};
}

inline Box RectToBox(const RECT& rect)
{
    return Box{rect.left, rect.top, rect.right, rect.bottom};
}
