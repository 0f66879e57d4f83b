// Test canvases: memory DCs over bitmaps and "DIB" device DCs over packed DIBs,
// with pixel-set helpers to compare what was drawn against expectations.
#pragma once

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "win/gdi.h"

using PixelSet = std::set<std::pair<int, int>>;

// A memory DC with a 24-bit bitmap, cleared to white.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height)
    {
        dc_ = CreateCompatibleDC(0);
        bitmap_ = CreateBitmap(width, height, 1, 24, nullptr);
        old_ = SelectObject(dc_, bitmap_);
        Clear(RGB(255, 255, 255));
    }
    ~Canvas()
    {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }

    void Clear(COLORREF colour)
    {
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all{0, 0, static_cast<int16_t>(width_), static_cast<int16_t>(height_)};
        FillRect(dc_, &all, brush);
        DeleteObject(brush);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

    // Pixels of exactly `colour` (or, with `invert`, of any other colour).
    PixelSet Matching(COLORREF colour, bool invert = false) const
    {
        PixelSet set;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if ((At(x, y) == colour) != invert)
                    set.insert({x, y});
        return set;
    }
    PixelSet NotWhite() const { return Matching(RGB(255, 255, 255), true); }

    std::vector<uint8_t> Bits() const
    {
        BITMAP info;
        GetObject(bitmap_, sizeof info, &info);
        std::vector<uint8_t> bits(static_cast<size_t>(info.bmWidthBytes) * info.bmHeight);
        GetBitmapBits(bitmap_, static_cast<LONG>(bits.size()), bits.data());
        return bits;
    }

private:
    int width_, height_;
    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ old_ = 0;
};

// The pixels of a region object.
inline PixelSet RegionPixels(HRGN region, int width, int height)
{
    PixelSet set;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (PtInRegion(region, x, y))
                set.insert({x, y});
    return set;
}

inline PixelSet RectPixels(int left, int top, int right, int bottom)
{
    PixelSet set;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            set.insert({x, y});
    return set;
}

// A packed DIB in memory (header, colour table, bottom-up bits).
struct PackedDib {
    std::vector<uint8_t> bytes;

    PackedDib(int width, int height, int bitCount, const std::vector<RGBQUAD>& colours)
    {
        BITMAPINFOHEADER header{};
        header.biSize = sizeof header;
        header.biWidth = width;
        header.biHeight = height;
        header.biPlanes = 1;
        header.biBitCount = static_cast<WORD>(bitCount);
        header.biClrUsed = static_cast<DWORD>(colours.size());
        size_t stride = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
        bytes.resize(sizeof header + colours.size() * 4 + stride * height);
        std::memcpy(bytes.data(), &header, sizeof header);
        if (!colours.empty())
            std::memcpy(bytes.data() + sizeof header, colours.data(), colours.size() * 4);
    }
    BITMAPINFOHEADER* header() { return reinterpret_cast<BITMAPINFOHEADER*>(bytes.data()); }
};
