// The path walker: strokes a flattened path on the current port with its
// arrowheads. Nothing is stroked within the head size of the start until the
// start head is drawn on the piece that leaves that circle, and the stroke stops
// where the end head takes over; a piece too short for both heads gets both on
// its chord. Cubic paths count points (a piece is four), the quadratic pieces of
// smoothed polygons count pieces (three points each).
//
// Also here: the window copies of points the flatteners work on, and the
// flattening of whole curves and smoothed polygons through the walker.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/long_geometry.h"
#include "render/draw_port.h"
#include "shapes/geometry/point_block.h"
#include "win/types.h"

// Bits of the walker's end words.
constexpr uint16_t kWalkerStartPending = 1;
constexpr uint16_t kWalkerEndPending = 2;

// The arrow flag that puts heads on the ends of every piece.
constexpr uint16_t kArrowEveryPiece = 8;

struct PathWalker {
    uint16_t workingEnds;     // the pending ends, copied at the start of each piece
    uint16_t pendingEnds;     // start head still to draw (bit 0), end head (bit 1)
    int32_t position;         // 1 on the first piece, the total on the last
    int32_t total;            // points (cubic) or pieces (quadratic)
    uint16_t pointsPerPiece;  // 4 cubic, 3 quadratic
    uint8_t drawFlag;         // 1: stroke between the heads
    Fixed penHeight;          // window pixels, doubled
    Fixed penWidth;
    LongPt previous;          // the point handed in last, window units
    LongPt arrowStart;
    LongPt arrowEnd;
    Fixed arrowSize;          // whole window pixels
    // A copy of the arrow record and its flag word (1 end, 2 start, 8 every
    // piece): the walker outlives no caller's record that way.
    ArcArrowSetting arrows;
    uint8_t hasArrows;
};

// Prepares a walker for a path of `count` points (cubic callers). pen is the
// half-size pair the flatteners pass; arrows may be null (then no head is
// pending and the walker only strokes).
void InitPathWalker(PathWalker* walker, int32_t count, const LongPt* pen, const ArcArrowSetting* arrows);

// Subdivision callback: data is the FlattenRecord whose walker and working
// segment (window units) are set.
void PathWalkerStep(Fixed h, Fixed v, void* data);

// The one walker the port's curve procedures share between a path and its
// segments.
PathWalker* SharedPathWalker();

// Copies count points and maps each to whole window coordinates (fraction 0),
// through the port's rotation when it is on.
void CopyPointsToWindow(const LongPt* source, LongPt* destination, int16_t count);

// Subdivision callback drawing a GDI line to the rounded point unless it equals
// the last one; data is the last window point (POINT).
void LineToRoundedPoint(Fixed h, Fixed v, void* data);

// Flattens every segment of a curve, through a walker when arrows are given.
void FlattenBezierPoints(const PointBlock* block, const LongPt* pen, int16_t xorDrawing,
                         const ArcArrowSetting* arrows);

// Strokes a smoothed polygon piece by piece: into the open point buffer without
// arrows, else through a walker set up for its heads.
void WalkSmoothedPolygonPath(const PointBlock* block, const LongPt* pen, int16_t xorDrawing,
                             const ArcArrowSetting* arrows);

// One quadratic piece (3 points) into the buffer, through the walker, or onto
// the port's device context.
void StrokeQuadraticPiece(const LongPt* piece, const LongPt* pen, int16_t xorDrawing, PathWalker* walker);

// Flattens one cubic segment: into the open point buffer (document units in
// long mode, window pixels in short mode), through the walker when it carries
// arrows, or onto the port as one polyline (slot 61). The pen pair is not read.
uint8_t FlattenToPointBuffer(LongPt* segment, void* halfPen, int16_t xorDrawing, PathWalker* walker);

// A flatness made finer for printers and other devices that resolve more than
// the screen.
Fixed AdjustFlatnessForDevice(const DrawPort* port, Fixed flatness);
