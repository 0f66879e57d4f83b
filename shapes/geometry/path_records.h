// Path and line objects read and changed through their records: the pen half
// extents, the size of a point block, a line's ends, smoothing a polygon (and
// its thinning before that), and the area and length of an object by kind.
//
// Object data is only 2-byte aligned: points are copied out of it, never
// addressed in place.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "core/memory.h"
#include "shapes/kinds/line_objects.h"

// Half the pen (h = width, v = height) as Fixed: one raw unit each in an
// outline view, the larger of the two for both in the PostScript display mode,
// one raw unit for an object in point edit whose pen is 0. Nonzero when out is
// not (0, 0).
int16_t GetPenHalfWidth(int16_t object, LongPt* out);

// 1 when the object's point block holds 3 points or fewer (or no block).
int16_t HasFewPoints(int16_t object);

// An aligned copy of the object's point block in a new handle, its count
// bounded by the data; 0 when there is none. The caller disposes it.
Handle CopyObjectPointBlock(int16_t object);

// A line's data copied out; false when the object is not a line with whole
// line data.
bool ReadObjectLine(int16_t line, LineData* out);

// The rect spanned by a line's ends, smaller coordinates first; the record's
// word +26 receives the orientation code (1 h exchanged, 2 v exchanged). Without
// whole line data nothing is written.
void GetLineEnds(int16_t line, LongRect* out);
// Both ends of a line moved by (dh, dv).
void OffsetLineData(int16_t line, Fixed dh, Fixed dv);

// Smooth modes.
constexpr int16_t kUnsmooth = 0;
constexpr int16_t kSmooth = 1;
constexpr int16_t kToggleSmooth = 2;
// Sets, clears or toggles the smooth flag of a polygon and of the objects it
// links (record word +38); a polygon of 2 points or fewer is never smooth.
void SetPolygonSmooth(int16_t object, int16_t mode);

// Where a reduction failed: no copy, the reduction ran out of memory, the
// result could not be stored. The polygon keeps its points.
constexpr int16_t kReduceNoCopy = -16001;
constexpr int16_t kReduceNoMemory = -16002;
constexpr int16_t kReduceNotStored = -16003;
// Thins a polygon of more than 5 points (point reduction at the view's scale
// step, program variable 13) and marks it smoothed. 0, or one of the codes
// above (the caller tells the user: problem 24, error -108).
int16_t ReduceAndSmoothPolygon(int16_t object);

// The polygon becomes a line from its first to its last point, with the
// current arrowhead style; its smoothing and its linked object (word +42) go.
// 0, or the memory error when the line data could not be stored (the polygon
// is then unchanged).
int16_t ConvertPolygonToLine(int16_t object);

// Area (never negative) and length of an object by kind, from its bounds, its
// corner or arc words, or a copy of its points; 0 for kinds without one.
long double ComputeObjectArea(int16_t object);
Fixed ComputeObjectLength(int16_t object);
