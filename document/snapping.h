// The pointer as a snapped and constrained document point while shapes,
// handles, points and the selection are dragged. The drag-start code sets
// the track state (anchor, constrain mode and direction, aspect) when a drag
// begins; every point of the drag reads it.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/long_geometry.h"
#include "win/types.h"

// Modes of TrackSnappedPoint: the given point instead of the pointer, and no
// snapping.
constexpr int16_t kTrackGivenPoint = 98;
constexpr int16_t kTrackNoSnap = 99;

// Values of constrainDirection.
constexpr int16_t kConstrainVertical = 1;   // keep the anchor's h
constexpr int16_t kConstrainHorizontal = 2; // keep the anchor's v
constexpr int16_t kConstrainDiagonal = 3;

// The parts of the track state that are no program variables. The anchor's
// window point (variable 102), the constrain mode (101), the forced flag
// (254) and the off flag (212) are program variables that tools may set.
struct TrackState {
    LongPt anchor;          // the drag's anchor in document coordinates
    int16_t constrainDirection;
    bool directionPending;  // the next constrained point chooses the direction
    int16_t aspectH;        // 0: 1 : 1
    int16_t aspectV;
    int16_t pointConstrained; // 1 when the last point went through the constrain step
    bool anchorSet;         // SetTrackAnchor ran since the feedback was reset
};

// The program's track state; SetTrackAnchor sets the anchor and its window
// point.
TrackState& GetTrackState();
void SetTrackAnchor(const LongPt* anchor, POINT window);
// The same for tools, which give only the document point: its window point
// comes from the current view.
void SetTrackAnchor(LongPt anchor);

// The pointer (or, in mode 98, the given point) snapped unless the mode is 99
// and constrained while Shift (or the forced flag) is down.
void TrackSnappedPoint(LongPt* point, int16_t mode);

// TrackSnappedPoint in window pixels.
void GetSnappedPointer(POINT* point, int16_t mode);

// Bit 0 set when x >= the anchor's x, bit 1 when y >= the anchor's y.
int16_t PointQuadrant(POINT point, POINT anchor);

int32_t LongAbs(int32_t value);
