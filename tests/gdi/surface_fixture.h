// Surfaces with their own storage for the GDI engine tests.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "platform/gdi/blit.h"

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

    uint32_t Get(int32_t x, int32_t y) const { return ReadPixel(surface, x, y); }
    void Set(int32_t x, int32_t y, uint32_t v) { WritePixel(surface, x, y, v); }
    uint32_t Mask() const { return surface.bitsPerPixel == 24 ? 0xFFFFFF : (1u << surface.bitsPerPixel) - 1; }
    void Randomise(std::mt19937& random)
    {
        for (auto& b : storage)
            b = static_cast<uint8_t>(random());
    }
    PixelFormat Format() const { return PixelFormat{surface.bitsPerPixel, nullptr, 0}; }
};
