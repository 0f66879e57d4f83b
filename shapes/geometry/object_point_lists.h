// Point lists made from objects of any path-like kind: polygon points (one
// LongPt a vertex) and Bezier points (4 a cubic segment), each a new PointBlock
// handle the caller owns; whether an object can become a polygon or a curve;
// and the corner ovals of a rounded rectangle as they are converted.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/memory.h"

// 1 for lines, rectangles, unsmoothed polygons, and external objects whose
// tool gives polygon points; else 0.
int16_t CanConvertToPolygon(int16_t object);
// 1 for lines, rectangles, rounded rectangles, ovals, arcs, polygons, curves,
// and external objects whose tool gives point lists; else 0.
int16_t CanConvertToBezier(int16_t object);
// 1 when the attached chain from the object ends at an external object and
// every external object on it has its tool loaded and lets its drawing be
// recorded.
int16_t IsConvertibleToolObject(int16_t object);

// The tool (its index) of an external object, with the tool's capability
// long 1; -1 for other objects and missing tools.
int16_t ExternalObjectTool(int16_t object, uint32_t* capability);

// New polygon or Bezier points of the object, 0 for other kinds or without
// memory.
Handle GetPolygonPointList(int16_t object);
Handle GetBezierPointList(int16_t object);
// The segments of a Bezier block flattened into polygon points at the
// current port's flatness; a new handle (empty without a port).
Handle FlattenBezierToPolygon(Handle bezier);

// Corner-oval width and height of a rounded rectangle as whole 16.16
// numbers. In the PostScript display mode both take the larger, limited to
// the object's whole width and height.
void GetRoundRectRadii(int16_t object, Fixed* horizontal, Fixed* vertical);
