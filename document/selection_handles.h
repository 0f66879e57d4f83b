// Selection handles: boxes inverted on the view at the corners and edge
// middles of each selected object, end boxes for lines, diamonds for a rounded
// rectangle's corner size and an arc's ends. Inversion is its own inverse, so
// drawing the handles twice removes them; commands hide them, change things
// and show them again. All positions are window pixels of the current port.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "win/types.h"

// Handle codes.
constexpr int16_t kHandleNone = -1;
constexpr int16_t kHandleTopLeft = 0;     // a line's second end
constexpr int16_t kHandleTopRight = 1;    // a line's first end
constexpr int16_t kHandleBottomRight = 2;
constexpr int16_t kHandleBottomLeft = 3;
constexpr int16_t kHandleTop = 10;
constexpr int16_t kHandleRight = 11;
constexpr int16_t kHandleBottom = 12;
constexpr int16_t kHandleLeft = 13;
constexpr int16_t kHandleCornerSize = 50;
constexpr int16_t kHandleArcEnd = 60;

// (x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight).
void SetRectCentered(int16_t x, int16_t y, int16_t halfWidth, int16_t halfHeight, RECT* out);
// The 6 x 6 handle box around a point.
void SetRectAroundPoint(int16_t x, int16_t y, RECT* out);
// Inverts the handle box at the window position of a document point.
void InvertHandleAt(LongPt* point);

// The box handles of an object's bounds, shown or hidden.
void InvertObjectBoxHandles(int16_t object);
// The box handle of the object's bounds under (x, y), -1 when none; the last
// hit in visiting order wins.
int16_t HitObjectBoxHandle(int16_t object, int16_t x, int16_t y);
// The boxes at a line's two ends.
void InvertLineHandles(int16_t line);
// 1 on the first end's box, 0 on the second's, -1 on neither.
int16_t HitLineHandle(int16_t line, POINT point);

// Inverts one object's handles.
void DrawObjectHandles(int16_t object);
// The handle code of the object under the point, -1 when none. Hitting an
// arc's start handle turns the arc round so that the hit handle is its end.
int16_t HitSelectionHandle(int16_t object, POINT point);
// Shows or hides (inverts) the handles of the whole selection, inside a
// drawing session of its own.
void RedrawSelectionHandles();
// 1 when the point lies on a handle of the selection.
int16_t HitAnySelectionHandle(POINT point);
// The first child of the container whose handle the point hits, -1 when none.
int16_t FindObjectByHandleHit(int16_t container, POINT point);

// The two 8-byte handle patterns: grey for locked objects, solid otherwise.
extern const uint8_t kLockedHandlePattern[8];
extern const uint8_t kSolidHandlePattern[8];
