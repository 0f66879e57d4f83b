// RotatingPixMap: the offscreen pixel map through which text is drawn when
// GDI cannot rotate it (raster fonts) or must combine it with the drawing
// (exclusive-or text). It keeps the view scale it was made for, and a rotation
// that fails for want of memory is tried again at a smaller depth.
#pragma once

#include <cstdint>

#include "basalt/offscreen_pixmap.h"
#include "core/fixed.h"

class RotatingPixMap : public COffscrnPixMap {
public:
    // slot 68: the base rotation; after a failure the map goes to depth 8
    // when it was 32 bits deep, else to depth 1, and tries once more at each
    // step until one succeeds or depth 1 has failed. Answers the last result.
    int16_t RotateByDegreeAroundPt(RECT* scratch, int16_t degrees, LongPt* centre, int16_t printing) override;

    Fixed viewScale = 0;
};

// A RotatingPixMap with its table set and no initialiser run, for the view
// scale; null when memory fails. Dispose frees it.
RotatingPixMap* NewRotatingPixMap(Fixed viewScale);
