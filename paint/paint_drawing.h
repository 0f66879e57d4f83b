// Drawing into the pixel map of the paint object being edited: the map
// itself, the cached scale between document units and its pixels, and the
// bracket through which port procedures draw into it.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/long_geometry.h"
#include "win/types.h"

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

// Window coordinates of the current port to pixels of the edited map (the
// cached scale): negative left of or above the map, rounded toward minus
// infinity; the result is a sign-extended 16-bit pixel.
int32_t WindowToPixelH(int16_t x);
int32_t WindowToPixelV(int16_t y);
// Converts the four sides in place; nothing for null.
void WindowToPixelRect(RECT* r);

// Set by paint editing for the first drag on a paint object it just made:
// that drag may grow the map even with growth turned off.
void SetGrowOnce(bool on);
bool GrowOnce();
// 1 after GrowPaintMapToRect failed; cleared by ClearGrowthFailed.
int16_t GrowthFailed();
void ClearGrowthFailed();

// Grows the edited map so that the document rectangle r lies inside it, when
// growth is allowed (program variable 223 or the grow-once flag). With
// `margin`, 10 more pixels are added on a right or bottom side that grows.
// 1 when the map grew, else 0.
int16_t GrowPaintMapToRect(LongRect* r, int16_t margin);
// The same for a rectangle in map pixels; nothing for null.
void GrowPaintMapToPixelRect(RECT* r, int16_t margin);
// Widens r by half of the object's pen on each side; nothing for null or an
// object id not in use.
void WidenByHalfPen(int16_t object, LongRect* r);
// Grows the edited map to the frame widened by half of the object's pen on
// each side; the answer is or-ed into program variable 9. Answers the
// growth-failed flag (nonzero: the caller stops).
int16_t GrowPaintMapForPenRect(int16_t object, LongRect* frame);
