// One drag of a painting tool over the edited pixel map: the record handed to
// the tools' procedures, the tracking loop, the growth of the map while a
// stroke runs past its edge, and the conversions between window coordinates
// and map pixels.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "win/types.h"

class COffscrnPixMap;

// The record of one drag, handed to every tool procedure and, as the message
// argument, to tool modules (messages 22-24), so its order is fixed. The three
// map pointers are native pointers; everything else is in 16-bit words.
struct PaintToolRecord {
    int16_t x; // current point, map pixels
    int16_t y;
    RECT changed;        // what the last procedure changed; empty when right <= left and bottom <= top
    int16_t stepAlways;  // the step runs on every pass, moved or not (the spray)
    int16_t growOn;      // the map may grow during this drag
    int16_t growMargin;  // pixels kept free around the point when growing
    int16_t keepRunning; // the loop goes on after the button is released (tool modules)
    int16_t prevX;       // previous point
    int16_t prevY;
    COffscrnPixMap* map;        // the edited pixel map
    COffscrnPixMap* patternMap; // the current pattern at the map's size and depth, or null
    COffscrnPixMap* maskMap;    // a 1-bit map collecting the stroke, or null; drawn into instead of map
    uint8_t unused[4];
    int16_t toolIndex; // tool-table index of the module owning a tool 53/54 drag
    int16_t tool;
    int16_t reserved[2];
};

// A changed rectangle counts as empty only when it has neither width nor
// height, so a wide line of no height is still shown.
bool IsChangedRectEmpty(const RECT& r);

// Runs one drag of tool from the window point (x, y) of the view. 0 without
// an edited map or for a tool that has no procedures (after a beep); else the
// procedures' result, nonzero meaning the drag failed.
int16_t TrackPaintTool(int16_t tool, int16_t x, int16_t y);

// Grows map (and mask and pattern when given) so that the box of half-sizes
// dx, dy around rec's point lies inside it, and moves rec's point with the
// map. 0 or the first failure's code.
int16_t GrowPaintMap(PaintToolRecord* rec, int16_t dx, int16_t dy, COffscrnPixMap* map,
                     COffscrnPixMap* mask, COffscrnPixMap* pattern);

// Window point to map pixels in place; nothing for null.
void WindowToPixelPoint(POINT* p);
// Map pixel to window coordinate of the current port.
int16_t PixelToWindowH(int16_t px);
int16_t PixelToWindowV(int16_t py);
// The rectangle spanned by two packed points (x in the low word), ordered.
void RectFromTwoPoints(RECT* out, int32_t a, int32_t b);
int32_t PackPoint(int16_t x, int16_t y);

// The union of every area shown after a change, in map pixels.
RECT PaintChangedRect();
void EmptyPaintChangedRect();
void AddToPaintChangedRect(const RECT& r);

// Draws area r of the edited map (map pixels) into the view and adds it to
// the changed rectangle; the paint object's colours for a 1-bit map.
void ShowPaintToolRect(RECT* r, PaintToolRecord* rec);

// Redraws the edited map in the current port's clip, between the drawing
// hooks; with alsoActualSize the actual-size window as well.
void RedrawEditedPaintMap(int16_t alsoActualSize);
// The edited map into the current port over the DC's clip box (the map's
// bounds without one), the floating selection composited around it.
void DrawEditedMapInClip();
// The part of the edited map under the document rectangle r.
void DrawEditedMapInDocRect(int16_t paintObject, LongRect* r);

// Brush and spray size keys (comma and period) during a drag of tool 13 or 14.
void StepShapeSizeKeys(PaintToolRecord* rec);
// The pixel depth of the edited map as read at the start of the last drag.
int16_t CachedPaintDepth();
void SetCachedPaintDepth(int16_t depth);
