// Cubic and quadratic curve arithmetic in 16.16 Fixed: the one flattening engine
// (recursive halving with a flatness bound and a depth limit), the quadratic
// pieces of smoothed polygons, evaluation and splitting at a parameter, exact
// bounds and the nearest point to a click. Long double appears only where a
// quadratic equation is solved.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "core/service_types.h"
#include "shapes/geometry/point_block.h"
#include "win/types.h"

// Receives each point of a flattened piece, in order.

// Halvings stop here: a piece still not flat at this depth gives no points.
constexpr int16_t kSubdivideDepthLimit = 7;

// The segment (4 points) as line pieces: the start, then each piece's end. A
// straight segment (controls on their anchors) gives its start and end only.
void SubdivideBezier(const LongPt* segment, Fixed flatness, SubdivideCallback callback, void* data);
// The same without the straight-segment shortcut.
void SubdivideCubic(const LongPt* segment, Fixed flatness, SubdivideCallback callback, void* data);
// A quadratic piece (start, control, end) as line pieces.
void SubdivideQuadratic(const LongPt* piece, Fixed flatness, SubdivideCallback callback, void* data);

// 1 when both coordinates of a and b differ by at most the flatness of the
// subdivision in progress (inclusive).
int16_t IsFlatEnough(LongPt a, LongPt b);

// The quadratic-to-cubic control factor, 0.671875 (not 2/3).
constexpr Fixed kQuadToCubicFactor = 0xAC00;

// out = a + (b - a) * 0.671875 per coordinate.
void QuadToCubicControl(const LongPt* a, const LongPt* b, LongPt* out);


// Each quadratic piece of a smoothed polygon: an open polygon of n vertices gives
// n - 2 pieces from its first to its last vertex; a closed one n - 1 pieces from
// edge midpoint to edge midpoint.
void ForEachSmoothedPolygonCurve(const PointBlock* block, SmoothedPieceCallback callback, void* data);

// out = (p + q) >> 1 per coordinate, the sum wrapping in 32 bits. Subdivision
// uses the other rule, (a >> 1) + (b >> 1).
void MidPoint(const LongPt* p, const LongPt* q, LongPt* out);

// One coordinate of a segment at t; `c0` points at that coordinate of P0 and the
// others follow at a stride of one LongPt. t outside 0 .. 1.0 gives P0's value.
Fixed CubicCoordinateAt(Fixed t, const Fixed* c0);
void EvalBezierSegment(const LongPt* segment, Fixed t, LongPt* out);

// Splits the segment that starts at anchor `a` (a mod 4 = 1) at t, inserting one
// segment; the caller has grown the handle by 32 bytes. 0 done, 1 refused.
int16_t SplitBezierSegmentAt(PointBlock* block, int32_t a, Fixed t);

// The segment (4 points) split at t into two segments of 4 points each in out
// (8 points: the part before t, then the part after it).
void SplitBezierSegment(const LongPt* segment, Fixed t, LongPt* out);

// Exact bounds of every segment; 1 to 3 points give the square +-4.0 around
// point 1. A block without points leaves out unchanged.
void GetBezierPathBounds(const PointBlock* block, LongRect* out);

// The parameter of the segment point nearest to target, or -1.0 when the search
// found no candidate; *distance gets the distance (32767.0 without a candidate).
Fixed FindNearestParameter(const LongPt* segment, const LongPt* target, Fixed* distance);

// The segment (its start point index, in *index) and parameter of the curve
// point nearest to target within 40.0; -1.0 and index 1 when none is.
Fixed FindBezierPointNear(const PointBlock* block, LongPt target, int32_t* index);

// out[0] = FixRound(h), out[1] = FixRound(v).
void RoundLongPoint(const LongPt* p, int16_t out[2]);

int16_t ChebyshevDistance(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// 1 when the Chebyshev distance is at most 3 pixels.
int16_t IsNearWindowPoint(POINT a, POINT b);
