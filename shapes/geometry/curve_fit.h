// Fitting cubic Bezier segments to freehand points: chord-length parameters, a
// least-squares fit of each run in long double, recursive halving of runs that
// do not fit within the tolerance, tangent constraints at the halving points
// (Lagrange rows), optional splitting at corners, and straight segments where
// the points lie along a line.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/memory.h"
#include "win/types.h"

// Fit status left in bytes 0-3 of the block.
constexpr int32_t kFitDone = 0;
constexpr int32_t kFitNoMemory = 108;
constexpr int32_t kFitTooFewPoints = 109;
constexpr int32_t kFitSingular = 111;

// Replaces the handle's freehand points by a Bezier PointBlock (4 points per
// segment) and writes the status into the block's first four bytes; on failure
// the points stay as they were. keepEnds keeps the first and last input points
// as end anchors; smoothJoins shares an estimated tangent at each halving point;
// cornerMode first splits the points at corners sharper than angleLimit degrees,
// judged over `neighbourhood` points, with runs of at least minimumRun points.
// Returns 1.
int16_t FitBezierToPoints(Handle* points, Fixed tolerance, int16_t keepEnds, int16_t smoothJoins,
                          int16_t cornerMode, int16_t angleLimit, int16_t neighbourhood,
                          int16_t minimumRun);

// Draws a Bezier block given in window coordinates (whole pixels): 16 line
// steps a segment, a 6-pixel black mark on each anchor.
void DrawFittedCurvePreview(HDC dc, Handle bezier);
