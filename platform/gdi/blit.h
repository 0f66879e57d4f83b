// Internal to winplat: the transfer engine behind BitBlt, StretchBlt, PatBlt and
// the DIB calls. It copies a rectangle of one surface into a rectangle of another,
// converting pixel formats, stretching or shrinking by the stretch mode, mirroring
// by negative extents and combining pattern, source and destination by a ternary
// raster operation. Callers have resolved logical coordinates, brushes and colour
// references; the engine works in pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi/surface.h"

// A rectangle of pixels, right and bottom excluded.
struct PixelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// How the pixel values of a surface map to colours: the bits per pixel and, at 8
// bits or fewer, a table of RGBQUAD entries (blue, green, red, reserved). A format
// without a table at 1 bit is black and white, at 4 bits the sixteen standard
// colours and at 8 bits the system palette.
struct PixelFormat {
    uint16_t bitsPerPixel = 0;
    const uint8_t* table = nullptr;
    uint16_t count = 0;
};

// A plain colour, red in the low byte (a COLORREF without its flag byte).
typedef uint32_t PlainColour;

// The colours of the device rules for 1-bit surfaces (BitBlt, StretchBlt and mono
// pattern brushes): a 1-bit source on a colour destination paints its 0 bits in
// the destination's text colour and its 1 bits in its background colour; a colour
// source on a 1-bit destination gives 1 where the source pixel is the source's
// background colour and 0 elsewhere.
struct MonoColours {
    PlainColour text = 0x000000;
    PlainColour background = 0xFFFFFF;
    PlainColour sourceBackground = 0xFFFFFF;
    // When set, the pixel values these colours draw with, already chosen by the
    // caller (text and background in the destination's format, the source
    // background in the source's), in place of the nearest table entries.
    bool matched = false;
    uint32_t textPixel = 0;
    uint32_t backgroundPixel = 0;
    uint32_t sourceBackgroundPixel = 0;
};

// The pattern operand: either one pixel value of the destination format repeated
// everywhere, or an 8 x 8 pattern (the top-left 8 x 8 pixels of `bits`) whose
// pixel (0, 0) falls on destination pixels (originX + 8i, originY + 8j).
struct BlitPattern {
    bool solid = true;
    uint32_t solidPixel = 0;
    const Surface* bits = nullptr;
    PixelFormat format;
    bool monoRule = false;   // a 1-bit pattern follows the text and background colours
    int32_t originX = 0;
    int32_t originY = 0;
};

// Stretch modes (SetStretchBltMode): rows and columns that shrinking drops are
// combined with AND, with OR, or dropped.
enum : int {
    kStretchAndScans = 1,     // BLACKONWHITE, the default
    kStretchOrScans = 2,      // WHITEONBLACK
    kStretchDeleteScans = 3,  // COLORONCOLOR
};

struct TransferRequest {
    Surface* dst = nullptr;
    PixelFormat dstFormat;
    // The destination rectangle; a negative width or height mirrors the picture.
    int32_t dstX = 0, dstY = 0, dstWidth = 0, dstHeight = 0;

    const Surface* src = nullptr;       // none for pattern-only operations
    PixelFormat srcFormat;
    int32_t srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;   // rows from the top

    const BlitPattern* pattern = nullptr;
    uint8_t rop = 0xCC;                 // truth table (Rop3Index of the code)
    int stretchMode = kStretchAndScans;

    // Device rules for 1-bit surfaces (see MonoColours); when false every pixel
    // converts through the colour tables, as the DIB calls do.
    bool monoRules = false;
    MonoColours colours;
};

// Performs the transfer inside the given clip rectangles of the destination (none:
// the whole destination surface). Pixels outside either surface are never read or
// written. Answers false when the request is malformed or memory runs out.
bool Transfer(const TransferRequest& request, const PixelRect* clips, size_t clipCount);

// The default colour tables (RGBQUAD): black and white, the sixteen standard colours.
const uint8_t* MonoTable();
const uint8_t* StandardSixteenTable();

// The pixel value of `format` that shows the colour nearest to `colour`
// (the exact value at 24 bits).
uint32_t MatchPixel(const PixelFormat& format, PlainColour colour);

// The colour that a pixel value of `format` shows.
PlainColour PixelColour(const PixelFormat& format, uint32_t pixel);
