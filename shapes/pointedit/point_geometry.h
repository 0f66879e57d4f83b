// Small geometric routines of point editing: placing a handle at a distance,
// projecting onto a ray, the angle at a vertex, the point-on-segment test, the
// sign-change root search behind the nearest-point search, the signed area of a
// Bezier path and the curve-fitting service entry. Fixed coordinates, Fixed
// radians (2 pi = 411776), Fract sines and cosines.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "core/service_types.h"
#include "core/memory.h"

// point = origin + d * (cos, sin) of the direction from origin to point.
void PlacePointAtDistance(const LongPt* origin, LongPt* point, Fixed d);

// out = the projection of point onto the ray from origin at `angle`.
void ProjectPointOnRay(const LongPt* origin, LongPt* out, const LongPt* point, Fixed angle);

// out = handle mirrored about anchor, then placed `length` from the anchor.
void PlaceOppositeHandle(LongPt* out, const LongPt* anchor, const LongPt* handle, Fixed length);

// The unsigned angle at vertex between vertex->a and vertex->b, 0 .. pi.
Fixed AngleBetweenVectors(const LongPt* a, const LongPt* vertex, const LongPt* b);
// The same in whole degrees, halves rounding up.
int16_t AngleBetweenVectorsDegrees(const LongPt* a, const LongPt* vertex, const LongPt* b);

// 1 when b lies on the segment a-c within `tolerance` of its line.
int16_t IsPointNearSegment(const LongPt* a, const LongPt* b, const LongPt* c, Fixed tolerance);
// IsPointNearSegment with tolerance 2.0.
int16_t IsPointOnSegmentLoose(const LongPt* a, const LongPt* b, const LongPt* c);

struct PointBlock;

// Bit of the document's selection-options byte (program variable 230) that
// makes every anchor of a curve a cusp.
constexpr uint8_t kEveryAnchorACusp = 0x20;

// 1 when the curve's anchor `anchor` (a point index) is smooth: its two
// handles differ and the anchor lies on the segment between them within 2.0.
// The first and last anchors pair point 2 with point count - 1. 0 for a cusp,
// for an index whose handles lie outside the block, or while every anchor is a
// cusp.
int16_t IsSmoothAnchor(const PointBlock* points, int32_t anchor);


// Up to maxRoots parameters in [lo, hi] where f changes sign (or is 0), found by
// sampling at up to `samples` (at most 256) intervals and refining each bracket
// to within `tolerance`. Roots are written from hi downwards; the number
// written is returned.
int16_t SearchParameterBySubdivision(Fixed* roots, int16_t maxRoots, Fixed lo, Fixed hi,
                                     SearchFunction f, void* data, Fixed tolerance,
                                     int16_t samples);

// Regula falsi on a bracket whose ends have f values flo and fhi of opposite
// signs; the middle of the final bracket.
Fixed RefineRoot(Fixed lo, Fixed hi, Fixed flo, Fixed fhi, SearchFunction f, void* data,
                 Fixed tolerance);

// The signed area of a Bezier path (positive when it runs clockwise on the
// screen), from its segments flattened at 1/16 point. 0 for a handle whose size
// does not hold its points.
long double BezierPathArea(Handle points);

// 1: the curve-fitting service exists.
int16_t CurveFitAvailable();

// Fits Bezier segments to the handle's points in place (tolerance outside
// 1.0 .. 14.0 becomes 5.0); 109 for a null pointer, else the fit's status.
int16_t FitCurveService(Handle* points, Fixed tolerance, int16_t keepEnds, int16_t smoothJoins,
                        int16_t cornerMode, int16_t angleLimit, int16_t neighbourhood,
                        int16_t minimumRun);
