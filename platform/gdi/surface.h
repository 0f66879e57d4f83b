// Internal to winplat: a rectangle of pixels that device contexts draw into. The
// screen, device-dependent bitmaps and the packed DIBs that the "DIB" device draws
// into in place are all surfaces.
#pragma once

#include <cstdint>

struct Surface {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitsPerPixel = 0;   // 1, 4, 8 or 24
    int32_t stride = 0;          // bytes from one row to the next
    bool bottomUp = false;       // DIB row order: the first row in memory is the bottom one
    uint8_t* bits = nullptr;     // the first row in memory
    bool ownsBits = false;       // bits were allocated for this surface and die with it

    // The colour table of a surface of 8 bits or fewer: RGBQUAD entries (blue,
    // green, red, reserved), `colourCount` of them. A 1-bit device bitmap has none
    // (0 is black, 1 is white); a DIB surface points into the DIB's own table.
    uint8_t* colourTable = nullptr;
    uint16_t colourCount = 0;

    // 24-bit pixels are stored blue, green, red, as in DIBs.

    // The address of row y, counted from the top of the picture.
    uint8_t* Row(int32_t y) const
    {
        int32_t memoryRow = bottomUp ? height - 1 - y : y;
        return bits + static_cast<intptr_t>(memoryRow) * stride;
    }
};
