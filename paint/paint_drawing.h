// Drawing into the pixel map of the paint object being edited: the map
// itself, the cached scale between document units and its pixels, and the
// bracket through which port procedures draw into it.
#pragma once

#include <cstdint>

#include "core/fixed.h"

class COffscrnPixMap;

// The edited pixel map of the active document; null outside paint editing.
COffscrnPixMap* EditedPaintMap();
void SetEditedPaintMap(COffscrnPixMap* map);

// Document units per map pixel and the map's top-left corner in document
// units, refreshed by CachePaintScale.
struct PaintScale {
    Fixed stepH;
    Fixed stepV;
    Fixed left;
    Fixed top;
};
const PaintScale& CachedPaintScale();

// Refreshes the cache from the bounds and pixel size of `map` (the edited map
// or an auxiliary map sharing its bounds); nothing for null or a map without
// pixels.
void CachePaintScale(COffscrnPixMap* map);

// In paint editing with an edited map: port procedures draw into the map from
// BeginPaintDrawing to EndPaintDrawing, and program variable 103 says so.
void BeginPaintDrawing();
void EndPaintDrawing();

// Draws the whole edited map into the current port; 0 when there is none,
// else 1.
int16_t DrawEditedPaintMap();
