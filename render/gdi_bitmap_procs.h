// The image procedures of the GDI back end: paint images (device-independent
// bitmaps in the paint object layout) drawn into the current port's DC.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "render/port_procs.h"
#include "win/types.h"

// The raster operation and transfer flag of a slot-87 mode: modes below 256
// by the table (odd modes copy with the transparent flag 1), 256 a plain copy
// with flag 256, any other value a raster operation of its own.
struct BitmapTransfer {
    DWORD rop;
    int16_t flag;
};
BitmapTransfer BitmapTransferForMode(int16_t mode);

// The facts of an image block that a transfer needs, checked against the
// memory block that holds it. False when the header, table or rows do not fit.
struct PaintImageInfo {
    int32_t width;
    int32_t height;
    int16_t depth;
    int16_t colors;
    uint32_t bitsOffset;
};
bool ReadPaintImageInfo(const PaintObjectData* image, PaintImageInfo* out);
// Bytes from p to the end of the global block holding it; 0 when none does.
uint32_t PaintImageBytesAvailable(const void* p);

// Slot 48: a paint image in a document rectangle; verb 1 frames it, verb 2
// draws the visible part.
void PortDrawPixMap(int16_t verb, const LongRect* rect, const PaintObjectData* image);
// Slot 87: the source rectangle of the image (rows from the top) stretched to
// the destination with the mode's raster operation.
void PortDrawBitmap(const PaintObjectData* image, const RECT* source, const RECT* dest, int16_t mode);
