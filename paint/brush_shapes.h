// Brush and spray shapes: the 40 brush shapes and 20 spray nozzles a document
// holds, their loading from the program's bitmap resources, the rectangle list
// the brush paints with, and the cursors of the two tools.
//
// A brush shape is one handle: 32 bytes of bits (16 rows of 2 bytes, top row
// first, bit 7 of a row's first byte the leftmost pixel, 0 = black = part of
// the brush), then a u16 count n and n rectangles of 4 signed bytes each:
// width, height, x, y, the top-left relative to the centre pixel (8, 8).
//
// A spray shape is one handle of height × rowBytes + 9 bytes: s16 width,
// s16 height, s16 rowBytes, s16 0, then the rows, top row first, 0 = black.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "win/types.h"

constexpr int16_t kBrushShapeCount = 40;
constexpr int16_t kSprayShapeCount = 20;
constexpr int32_t kBrushShapeBitsBytes = 32;
constexpr int32_t kBrushShapeSide = 16;
constexpr int32_t kBrushShapeLoadBytes = 50;
constexpr int32_t kBrushRectBytes = 4;
constexpr int32_t kSprayShapeHeaderBytes = 8;
constexpr int kBrushShapeResourceBase = 500;
constexpr int kSprayShapeResourceBase = 600;
constexpr int16_t kDefaultBrushShapeNumber = 6; // numbers count 1-40
constexpr int16_t kDefaultSprayShapeNumber = 2; // numbers count 1-20

// One rectangle of a brush shape's list.
struct BrushRect {
    int8_t width;
    int8_t height;
    int8_t x; // left, relative to the shape's centre pixel
    int8_t y; // top, relative to the shape's centre pixel
};

// The handle of brush shape `index` (0-39) of the active document; 0 for an
// index out of range or an empty slot.
Handle GetBrushShape(int16_t index);
// Stores `shape` as brush shape `index`; nothing for an index out of range.
// The old handle is not freed: the caller owns what it replaces.
void SetBrushShape(int16_t index, Handle shape);

// Grows *handle by `count` bytes, moves the old contents up by `count` and
// copies `bytes` to the start. 0, nilHandleErr for no handle or a negative
// count, or the resize error (the handle is then as it was).
int16_t InsertBytesAtStart(Handle* handle, const void* bytes, int32_t count);

// Computes the rectangle list of the brush shape in *shape from its 32 bytes
// of bits and puts count and list after the bits. 0; memFullErr when memory
// runs out (the shape keeps its bits and whatever list it had); nilHandleErr
// for a handle of fewer than 32 bytes.
int16_t AddBrushShapeRects(Handle* shape);

// The rectangle count of a shape's list, 0 when the handle holds none; with
// `rects` not null, copies up to `limit` rectangles there. Never reads past
// the handle.
int16_t BrushShapeRects(Handle shape, BrushRect* rects, int16_t limit);

// Loads the 40 brush shapes from bitmaps 500-539, makes shape number 6 current
// and builds the brush cursors.
void LoadBrushShapes();
// Loads spray shape `index` (0-19) from bitmap 600 + index; an alert when the
// bitmap is missing or unusable, and the slot is left as it was.
void LoadSprayShape(int16_t index);
// Loads all 20 spray shapes, makes number 2 current and builds the spray cursors.
void LoadSprayShapes();
// Loads the spray shapes whose slot holds no handle (after a document is read).
void LoadMissingSprayShapes();

// The cursor masks of a shape: word-aligned rows of `width` × `height` 1-bit
// pixels. The AND mask is all ones; the XOR mask has a 1 where the shape is
// black (the screen is inverted there). With `checkered`, the XOR mask is
// ANDed with 0x55 on even rows and 0xAA on odd rows. `bits` are rows of
// `bitsRowBytes` bytes, 0 = black; the part copied is min(shape, cursor).
// False when a size is not positive or the planes are too small.
bool MakeShapeCursorPlanes(const uint8_t* bits, int32_t bitsRowBytes, int32_t shapeWidth,
                           int32_t shapeHeight, int32_t width, int32_t height, bool checkered,
                           uint8_t* andPlane, uint8_t* xorPlane, int32_t planeBytes);

// Builds the two cursors of the current brush shape (variable 0) and of the
// current spray shape (variable 200). Nothing when the shape's slot is empty
// or unusable; the old cursors are destroyed first.
void BuildBrushCursors();
void BuildSprayCursors();
// Destroys all four cursors (at program exit).
void DestroyBrushSprayCursors();

// The tools' cursors: `which` 0 is the plain cursor, 1 the checkered one;
// 0 until BuildBrushCursors or BuildSprayCursors has made them.
HCURSOR BrushCursor(int16_t which);
HCURSOR SprayCursor(int16_t which);

// Draws spray shape `index` (0-19) centred in the 33 × 33 area whose top-left
// corner is (x, y) of dc, cut to that area from its top-left corner; black
// and white in the DC's text and background colours. Nothing for an empty
// slot or a record whose rows run past its handle.
void DrawSprayCell(HDC dc, int16_t x, int16_t y, int16_t index);
