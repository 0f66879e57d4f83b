// Small pixel maps for the engine tests: a PaintObjectData block in the heap
// with pixel access by (x, y) from the top-left corner, written independently
// of the engine's cursors.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "paint/paint_object_data.h"
#include "win/toolhelp.h"

// Blocks on the global heap, to show that a failed call leaves none behind.
inline int HeapBlocks()
{
    // ToolHelp reads dwSize to know which layout the caller uses, so it has to be set before the
    // call.
    GLOBALINFO info = {sizeof(GLOBALINFO), 0, 0, 0};
    GlobalInfo(&info);
    // The count covers the whole global heap, whoever owns the blocks, so only the difference
    // between two calls means anything.
    return info.wcItems;
}

struct Rgb {
    uint8_t red, green, blue;
    bool operator==(const Rgb&) const = default;
};

inline uint32_t Packed(Rgb c)
{
    // Blue goes in the low byte, the order of a 24-bit pixel in memory, so the result compares
    // directly with PixelAt and can be handed to PaintMap::Set.
    return c.blue | (c.green << 8) | (c.red << 16);
}

// Pixel (x, y) of bottom-up rows.
inline uint32_t PixelAt(const uint8_t* bits, uint32_t rowBytes, int height, int depth, int x, int y)
{
    // The bottom row is stored first: with height 4, y = 0 reads stored row 3 and y = 3 reads
    // stored row 0. Neither coordinate is checked.
    const uint8_t* row = bits + static_cast<size_t>(height - 1 - y) * rowBytes;
    switch (depth) {
    // The leftmost pixel is the high bit: x = 10 is in byte 1, shifted down by 5.
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
    case 8: return row[x];
    default: return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    }
}

class PaintMap {
public:
    PaintMap(int width, int height, int depth, const std::vector<Rgb>& colors = {})
        : width_(width), height_(height), depth_(depth)
    {
        int count = depth == 24 ? 0 : depth == 1 ? 2 : depth == 4 ? 16 : 256;
        uint32_t rowBytes = PaintRowBytes(width, depth);
        // The block is a 52-byte header, 4 bytes per colour, then the rows: 16 x 4 pixels at 8
        // bits take 52 + 1024 + 64 = 1140 bytes. It starts zeroed, so pixels begin at 0 and table
        // entries without a given colour are black.
        size_ = 52 + 4 * count + static_cast<int32_t>(rowBytes) * height;
        data_ = static_cast<PaintObjectData*>(NewPtrClear(size_));
        data_->bitsOffset = 52 + 4 * count;
        data_->rowBytes = static_cast<uint16_t>(rowBytes);
        data_->colorCount = static_cast<uint16_t>(count);
        data_->info.biSize = 40;
        data_->info.biWidth = width;
        data_->info.biHeight = height;
        data_->info.biPlanes = 1;
        data_->info.biBitCount = static_cast<WORD>(depth);
        data_->info.biClrUsed = count;
        for (int i = 0; i < count && i < static_cast<int>(colors.size()); ++i)
            SetColor(i, colors[i]);
    }
    ~PaintMap() { DisposePtr(data_); }
    // The map owns its block, and a copy would dispose of the same block a second time.
    PaintMap(const PaintMap&) = delete;
    PaintMap& operator=(const PaintMap&) = delete;

    PaintObjectData* data() { return data_; }
    uint8_t* bits() { return PaintBits(data_); }
    uint8_t* table() { return PaintColorTable(data_); }
    int16_t count() const { return static_cast<int16_t>(data_->colorCount); }
    int width() const { return width_; }
    int32_t size() const { return size_; }
    int height() const { return height_; }

    void SetColor(int index, Rgb c)
    {
        uint8_t* entry = table() + 4 * index;
        entry[0] = c.blue;
        entry[1] = c.green;
        entry[2] = c.red;
        entry[3] = 0;
    }
    Rgb Color(int index) { return {table()[4 * index + 2], table()[4 * index + 1], table()[4 * index]}; }

    // The row length comes from the live header but height and depth from the constructor, so a
    // test that alters biHeight or biBitCount does not change how pixels are read here.
    uint32_t Get(int x, int y) { return PixelAt(bits(), data_->rowBytes, height_, depth_, x, y); }
    void Set(int x, int y, uint32_t value)
    {
        uint8_t* row = bits() + static_cast<size_t>(height_ - 1 - y) * data_->rowBytes;
        switch (depth_) {
        case 1: {
            uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
            row[x / 8] = static_cast<uint8_t>(value ? row[x / 8] | bit : row[x / 8] & ~bit);
            break;
        }
        case 4: {
            int shift = x % 2 ? 0 : 4;
            // The nibble is cleared before the new one is merged in: 0xAA with x = 3 and value 1
            // becomes 0xA1.
            row[x / 2] = static_cast<uint8_t>((row[x / 2] & ~(0x0F << shift)) | ((value & 0x0F) << shift));
            break;
        }
        case 8: row[x] = static_cast<uint8_t>(value); break;
        default:
            row[3 * x] = static_cast<uint8_t>(value);
            row[3 * x + 1] = static_cast<uint8_t>(value >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(value >> 16);
        }
    }
    // The colour a pixel shows: its own bytes at 24 bits, else its table entry.
    Rgb Shown(int x, int y)
    {
        uint32_t v = Get(x, y);
        if (depth_ == 24)
            return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
        return Color(static_cast<int>(v));
    }
    // Any padding at the row ends is included, so comparing two results also compares those bytes.
    std::vector<uint8_t> Bytes() { return std::vector<uint8_t>(bits(), bits() + data_->rowBytes * height_); }

private:
    int width_, height_, depth_;
    int32_t size_;
    PaintObjectData* data_;
};
