// Rectangles, rounded rectangles, ovals, arcs and straight lines as cubic Bezier
// segments, and the rotation of point arrays about a centre. Converted shapes
// start where these functions start them and run the same way round, so the
// control lengths, starting points and directions are fixed behaviour.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "core/memory.h"

// The control length of a quarter ellipse as a fraction of its semi-axis,
// 35949 / 65536 = 0.548538 (not 0.5523).
constexpr Fixed kCircleFactor = 35949;

// Shape codes of ShapeToBezierSegments.
constexpr int16_t kShapeRectangle = 3;
constexpr int16_t kShapeRoundRect = 4;
constexpr int16_t kShapeOval = 5;

// A straight segment: controls on their anchors.
void SetLineSegment(Fixed sh, Fixed sv, Fixed eh, Fixed ev, LongPt* out);
// A quarter-ellipse segment between two points; `flag` picks which way the
// segment leaves its start (see the flag rule in the source).
void SetQuarterArcSegment(Fixed sh, Fixed sv, Fixed eh, Fixed ev, int16_t flag, LongPt* out);
// An elliptic arc of -degrees (at most 90) starting at 3 o'clock and running
// clockwise; hc, vc the centre.
void SetPartialArcSegment(Fixed hc, Fixed top, Fixed right, Fixed vc, int16_t degrees, LongPt* out);

// Rotates the points about the centre by `angle` (positive turns
// counterclockwise on the screen); a vertical scale other than 1.0 turns an
// ellipse into a circle for the rotation and back.
void RotatePointsFixed(LongPt* points, int16_t count, const LongPt* centre, Fixed angle, Fixed scale);
void RotatePointsByDegrees(LongPt* points, int16_t count, const LongPt* centre, int16_t degrees,
                           Fixed scale);

// A new Bezier PointBlock of the arc whose bounds are given (arc convention
// angles), built clockwise; 0 without memory.
Handle ArcToBezierSegments(const LongRect* bounds, int16_t start, int16_t extent);
// A new Bezier PointBlock of a rectangle (from its bottom-left corner), rounded
// rectangle (from the middle of its top edge) or oval (from 3 o'clock), all
// clockwise on the screen; 0 without memory or for another code.
Handle ShapeToBezierSegments(const LongRect* rect, Fixed ovalWidth, Fixed ovalHeight, int16_t code);
