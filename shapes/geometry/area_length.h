// Areas and lengths of shapes and paths, and the point-list conversions that
// measuring and the converters share. Areas are long double square points from
// Fixed coordinates; lengths come back as Fixed points.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "core/memory.h"

// pi as the measures take it: 3.1415926536, ten decimal places.
constexpr long double kAreaPi = 3.1415926536L;
constexpr long double kAreaTolerance = 0.0001L;
constexpr long double kLengthTolerance = 0.01L;

// The signed shoelace area, the closing edge always included (positive when the
// points run clockwise on the screen).
long double PolygonArea(Handle points);
// The sum of the distances between consecutive points.
Fixed PolylineLength(Handle points);
// The arc length of one cubic segment.
long double BezierSegmentLength(const LongPt* segment, long double tolerance);
// The sum over whole segments; a final group of fewer than four points is left out.
Fixed BezierPathLength(Handle points, long double tolerance);

// A new closed five-point block of the rectangle, clockwise from its top-left
// corner; 0 without memory.
Handle RectToPointBlock(const LongRect* r);
// The polygon rewritten as straight cubic segments. 1 done, 0 (points kept)
// without memory.
int16_t PolygonToBezierInPlace(Handle* points);
// The smoothed polygon rewritten as the cubic segments of its quadratic pieces.
// 1 done, 0 (points kept) without memory.
int16_t SmoothedPolygonToBezier(Handle* points);

// The per-kind measures, from the object's bounds size (w, h) and its oval size
// or angles; the object-level entries choose among them by kind.
long double RectangleArea(Fixed w, Fixed h);
long double OvalArea(Fixed w, Fixed h);
// Oval sizes are whole points, limited to the sides.
long double RoundRectArea(Fixed w, Fixed h, int16_t ovalWidth, int16_t ovalHeight);
// The integral of (x^2 + y^2) / 2 over the arc's angles of its full oval.
long double ArcArea(const LongRect* bounds, int16_t start, int16_t extent);
Fixed RectanglePerimeter(Fixed w, Fixed h);
Fixed OvalPerimeter(Fixed w, Fixed h);
Fixed RoundRectPerimeter(Fixed w, Fixed h, int16_t ovalWidth, int16_t ovalHeight);
Fixed ArcLength(const LongRect* bounds, int16_t start, int16_t extent);
