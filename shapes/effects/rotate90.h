// The exact quarter turn (Rotate Left 90 and Rotate Right 90), the container
// bounds recomputation the transforms share, and the test whether an object
// can take effects at all.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"

// One selected object turned by a quarter; a nonzero `otherWay` turns it to
// the right (a quarter to the left, then a flip on both axes).
int16_t RotateSelection90(int16_t object, int16_t otherWay);
// Service 821: the object turned a quarter anticlockwise about centre; 1 done,
// 0 refused or failed.
int16_t RotateObject90(int16_t object, const LongPt* centre);
// Service 969: 0 allowed, 1 a picture, 2 a tool object whose tool refuses
// rotation; a container answers its members' first nonzero answer.
int16_t CheckEffectSupport(int16_t object);
// Service 858: a container's bounds, pen sizes and parent links recomputed
// from its members, recursively; also gathers the union of locked members.
void RecalcContainerBoundsDeep(int16_t object);
// The union of the locked members found by the last recomputation; false
// when none was found.
bool LockedMembersBounds(LongRect* out);

// The quarter-turn mapping of one point and of a rect about c.
void QuarterTurnPoint(LongPt* p, const LongPt& c);
void QuarterTurnRect(LongRect* r, const LongPt& c);
// Whether a tool object's tool takes the given effect kind (capability long
// 0); kind 6 always.
bool ToolSupportsEffect(int16_t kind, int16_t object);
