// The document drawing driver: the entry points through which document
// content reaches the current port (the whole view, a window rectangle, the
// neighbourhood of a changed object, one object alone, the selection). Each
// brackets its work with the drawing hooks, walks page tiles, layers and layer
// lists, filters objects against the area being drawn, lets the user abort,
// and hands each object to DrawObject.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "win/types.h"

// One object in the current port context: hook 10 decides, an object with an
// attached chain goes to object-draw slot 15, otherwise hook 5 gives the verb,
// DrawObjectByKind draws and hook 6 ends. Answers 0.
int16_t DrawObject(int16_t object);
// DrawObject with the current layer's dimmed byte cleared for the call.
void DrawObjectPlain(int16_t object);

// All layers (or the range variable 40 asks for) over a window rectangle;
// flag goes to hook 1 as both its page-frames and erase flags.
void DrawDocumentLayers(RECT* area, int16_t flag);
// Every layer's objects that meet a document rectangle (all objects when
// null), without erasing.
void DrawLayersInRect(LongRect* area, int16_t ignored);
// Redraws a window rectangle of the view; the objects being edited are left
// out of the layer pass and drawn on top.
void RedrawRect(RECT* area, int16_t flag);
// RedrawRect of the whole drawing area, unless there is none.
void RedrawPendingArea();
// Redraws what lies around an object that changed: its new area and the area
// of its previous state in scratch record 0. -1 when memory is short (nothing
// is drawn), else 0.
int16_t RedrawObject(int16_t object);
// The object's fill only, fitted into a window rectangle.
void DrawObjectInRect(RECT* r, int16_t object);
// The object's frame only, fitted into a rectangle, in the port's own pen and
// colours; a zero port pen still draws one pixel.
void DrawObjectAsOutline(LongRect* r, int16_t object);
void DrawObjectOutlineInRect(RECT* r, int16_t object);
// One object over every page tile, without erasing.
void DrawObjectOnPages(int16_t object);
// Attributes and colours copied to the linked object; both answer 0.
int16_t CopyAttributesToAttachedText(int16_t object);
int16_t CopyColorsToAttachedText(int16_t object);

// The document rectangle the driver's filters compare against.
LongRect DrawingArea();
