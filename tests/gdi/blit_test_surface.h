// Surfaces with their own storage for the GDI engine tests, and single pixels
// read and written independently of the code under test.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "platform/gdi/blit.h"

namespace blit_fixture {

inline uint32_t TestReadPixel(const Surface& surface, int32_t x, int32_t y)
{
    if (!surface.bits || x < 0 || y < 0 || x >= surface.width || y >= surface.height)
        return 0;
    const uint8_t* row = surface.Row(y);
    switch (surface.bitsPerPixel) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
    case 8:
        return row[x];
    case 24:
        return static_cast<uint32_t>(row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16);
    default:
        return 0;
    }
}

inline void TestWritePixel(Surface& surface, int32_t x, int32_t y, uint32_t value)
{
    if (!surface.bits || x < 0 || y < 0 || x >= surface.width || y >= surface.height)
        return;
    uint8_t* row = surface.Row(y);
    switch (surface.bitsPerPixel) {
    case 1: {
        uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        row[x >> 3] = static_cast<uint8_t>((value & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
        return;
    }
    case 4: {
        uint8_t& byte = row[x >> 1];
        byte = (x & 1) ? static_cast<uint8_t>((byte & 0xF0) | (value & 0x0F))
                       : static_cast<uint8_t>((byte & 0x0F) | (value & 0x0F) << 4);
        return;
    }
    case 8:
        row[x] = static_cast<uint8_t>(value);
        return;
    case 24:
        row[3 * x] = static_cast<uint8_t>(value);
        row[3 * x + 1] = static_cast<uint8_t>(value >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(value >> 16);
        return;
    default:
        return;
    }
}

struct TestSurface {
    std::vector<uint8_t> storage;
    Surface surface;

    TestSurface(int32_t width, int32_t height, uint16_t bitsPerPixel, bool bottomUp = false)
    {
        surface.width = width;
        surface.height = height;
        surface.bitsPerPixel = bitsPerPixel;
        surface.stride = static_cast<int32_t>((width * bitsPerPixel + 31) / 32 * 4);
        surface.bottomUp = bottomUp;
        storage.assign(static_cast<size_t>(surface.stride) * height, 0);
        surface.bits = storage.data();
    }
    TestSurface(const TestSurface& other) : storage(other.storage), surface(other.surface)
    {
        surface.bits = storage.data();
    }
    TestSurface& operator=(const TestSurface&) = delete;

    uint32_t Get(int32_t x, int32_t y) const { return TestReadPixel(surface, x, y); }
    void Set(int32_t x, int32_t y, uint32_t v) { TestWritePixel(surface, x, y, v); }
    uint32_t Mask() const { return surface.bitsPerPixel == 24 ? 0xFFFFFF : (1u << surface.bitsPerPixel) - 1; }
    void Randomise(std::mt19937& random)
    {
        for (auto& b : storage)
            b = static_cast<uint8_t>(random());
    }
    PixelFormat Format() const { return PixelFormat{surface.bitsPerPixel, nullptr, 0}; }
};

} // namespace blit_fixture

using blit_fixture::TestReadPixel;
using blit_fixture::TestSurface;
using blit_fixture::TestWritePixel;
