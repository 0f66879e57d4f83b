// The geometry of Skew, Distort and the perspectives: a dragged corner of
// the effect frame becomes an edge line (slope and intercept as 80-bit reals)
// and points are mapped through it, column by column for the top and bottom
// edges, row by row for the left and right ones. Also loading the effect
// state kept in an effected object's effect data.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/memory.h"

struct PointBlock;

// Edge codes of the last edge line.
constexpr int16_t kEdgeTop = 1;
constexpr int16_t kEdgeBottom = 2;
constexpr int16_t kEdgeLeft = 3;
constexpr int16_t kEdgeRight = 4;

// Service 942: the edge line from the frame's dragged corner (0..3) and its
// old position; 0 valid, -1 when the corner did not move or the line's slope
// or intercept lies outside -32700..32766. Free Rotate needs no line: 0.
int16_t SetEffectEdgeLine(Handle frame, int32_t oldV, int32_t oldH, int16_t corner);
int16_t EffectEdgeCode();
void SetEffectEdgeCode(int16_t edge);
// The line's slope and intercept (pointed to by the tool transform record).
long double* EffectEdgeSlope();
long double* EffectEdgeIntercept();

// The reference line and the size an edge maps against, from the effect
// frame bounds and the effect kind.
Fixed GetEffectMapParams(Fixed* size, int16_t edge, int16_t kind);
// Every point of the block mapped in place by the current edge line.
void MapPointsThroughEffect(PointBlock* points, int16_t kind);

// Service 823: the object mapped through the current edge line (prepared
// says it was already made ready); 0 or an error.
int16_t MapObjectThroughEffect(int16_t object, int16_t prepared);

// The effect state of an effected object loaded from its effect data: both
// frames, the kind, the remembered handle, the edge code and a new current
// frame handle, moved by the object's movement since they were stored; with
// drop the effect data object is disposed. 0, -99 without memory or for
// effect data too short for what it claims.
int16_t LoadEffectState(int16_t object, int16_t drop);
// The handle remembered from the first press of the effect run (-1 none).
int16_t RememberedEffectHandle();
void SetRememberedEffectHandle(int16_t handle);
