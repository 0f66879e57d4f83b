// Helpers of the floating selection's files. Pixel access by (x, y) from the top-left for the floating selection's
// maps: the index, or at 24 bits the stored bytes blue | green << 8 |
// red << 16. Callers keep x and y inside the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "basalt/paint_object_data.h"
#include "core/memory.h"

// A deep copy of a basalt object (a map or a cluster): the block copied field
// by field, then the class's Copy; null when memory fails (Copy disposes a
// copy it cannot finish).
template <class T> T* DeepCopy(T* original)
{
    if (original == nullptr)
        return nullptr;
    void* block = NewPtrClear(sizeof(T));
    if (block == nullptr)
        return nullptr;
    T* copy = new (block) T(*original);
    if (copy->Copy(original) == 0)
        return nullptr;
    return copy;
}

inline uint8_t* PixelRowOf(const PixelImage& image, int32_t y)
{
    return image.bits + static_cast<size_t>(image.height - 1 - y) * image.rowBytes;
}

inline uint32_t ReadPixel(const uint8_t* row, int32_t x, int depth)
{
    switch (depth) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) == 0 ? row[x >> 1] >> 4 : row[x >> 1] & 0x0F;
    case 8: return row[x];
    default: {
        const uint8_t* p = row + 3 * static_cast<size_t>(x);
        return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
    }
    }
}

inline void WritePixel(uint8_t* row, int32_t x, int depth, uint32_t value)
{
    switch (depth) {
    case 1: {
        uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        row[x >> 3] = static_cast<uint8_t>((value & 1) != 0 ? row[x >> 3] | bit : row[x >> 3] & ~bit);
        break;
    }
    case 4: {
        uint8_t& byte = row[x >> 1];
        byte = static_cast<uint8_t>((x & 1) == 0 ? (byte & 0x0F) | (value & 0x0F) << 4
                                                 : (byte & 0xF0) | (value & 0x0F));
        break;
    }
    case 8: row[x] = static_cast<uint8_t>(value); break;
    default: {
        uint8_t* p = row + 3 * static_cast<size_t>(x);
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value >> 16);
    }
    }
}
