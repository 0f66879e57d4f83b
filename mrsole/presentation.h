// Pictures of drawing objects for other programs: a metafile picture, a
// device-independent bitmap and a device bitmap, each drawn with the
// program's own drawing machinery redirected into a metafile DC or an
// offscreen pixel map, with a few drawing-table entries replaced meanwhile.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "win/types.h"

struct LongPt;
struct PaintObjectData;

namespace mrsole {

struct PresentationState {
    int16_t presentationRequest = 0; // set just before _GetMF: render at four times the scale
    int16_t metafileRendering = 0;   // 1 while _GetMF draws
    int16_t extents[4] = {};         // left, top, width, height of the rendered area (window units)
    Fixed largestPenWidth = 0;       // MaxPenSizeOfTree's result
    Fixed largestPenHeight = 0;
};

PresentationState& Presentation();

// The union of the draw bounds (window coordinates) of the container's
// children; empty when it has none.
void ChildrenDrawBounds(RECT* out, int16_t container);

// The union of the draw bounds of every object in every layer's list, visible
// or not; an empty RECT when there are none.
void AllObjectsDrawBounds(RECT* out);

// Keeps the largest pen width and height found among the container's
// children (recursing into containers) in Presentation(); the caller clears
// both first.
void MaxPenSizeOfTree(int16_t container);

// A METAFILEPICT block (MM_ANISOTROPIC, extents in HIMETRIC) of the object,
// of the rectangle r, of the selection or of every object; 0 on failure.
HGLOBAL _GetMF(RECT r, int16_t object, const char* fileName);

// A packed DIB of the object (0: every object of every layer) at `bits` per
// pixel (0: the screen's); 0 on failure.
HGLOBAL _GetDIB(int16_t object, int16_t bits);

// A device bitmap of the object; 0 on failure or without an object.
HBITMAP _GetBitmap(int16_t object, int16_t bits);

// A packed DIB of the whole drawing (with a 10-pixel margin), at most 110
// pixels on its longer side, for the preview of native documents; 0 on
// failure.
HGLOBAL _GetThumbnail();

// Draw hook 10 while the thumbnail is drawn: 0 (skip) for an object under
// 3 x 3 pixels.
int16_t myCanDrawObject(int16_t object);

// Object-draw entry for text objects while a bitmap is made: the box by the
// frame and fill verbs, then the text.
int32_t myTextObjBitmap(int16_t verbFlags, int16_t object);

// Port slot 87 while _GetMF draws: the earlier table's bitmap procedure with
// mode 8.
void MetafileDrawBitmap(const PaintObjectData* image, const RECT* source, const RECT* dest, int16_t mode);

} // namespace mrsole
