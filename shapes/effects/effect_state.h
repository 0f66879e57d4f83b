// The state one transform command shares across its objects: the current
// effect kind and regenerate flag (program variables 168 and 167), the
// refusal code of the last effect start (which flips of text also use as a
// signal), the flip centre of a container flip, and the record words that a
// source copy keeps for the object it stands for.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"

// Effect kinds.
constexpr int16_t kEffectOneSidePerspective = 1;
constexpr int16_t kEffectTwoSidePerspective = 2;
constexpr int16_t kEffectSkew = 3;
constexpr int16_t kEffectDistort = 4;
constexpr int16_t kEffectFreeRotate = 5;
constexpr int16_t kEffectStretch = 6;

int16_t CurrentEffectKind();
void SetCurrentEffectKind(int16_t kind);
int16_t RegenerateFromSource();
void SetRegenerateFromSource(int16_t on);

int16_t EffectRefusalCode();
void SetEffectRefusalCode(int16_t code);
// Text flips: set before flipping a text source, turned into the second
// value by a text flip whose two flips combined into a half turn.
constexpr int16_t kRefusalFlippingSource = -2431;
constexpr int16_t kRefusalHalfTurn = -2432;

// The last corner of an effect frame refitted to its source (the slot that
// also holds a rotated line's second end).
LongPt EffectLineCorner();
void SetEffectLineCorner(const LongPt* corner);

LongPt FlipCentre();
void SetFlipCentre(const LongPt* centre);

// While on, moving an object leaves its source copy where it is (program
// variable 178).
void SetSourceStaysPut(int16_t on);

// A source copy's record word +56: the flips applied to the effected object
// since the source was kept (direction + 1 exclusive-or-ed in).
uint16_t SourceFlipWord(int16_t source);
void SetSourceFlipWord(int16_t source, uint16_t flips);

// The transform record of tool message 43.
#pragma pack(push, 2)
struct ToolTransformRecord {
    int16_t object;
    int16_t operation;   // 1-4 effect kinds, 5 rotate, 6 + flip direction
    int16_t edge;        // effects only
    LongPt centre;
    int32_t size;        // effects only
    int32_t reference;   // effects only
    long double* sine;   // rotation: the sine; effects: the edge slope
    long double* cosine; // rotation: the cosine; effects: the edge intercept
};
#pragma pack(pop)
constexpr int32_t kToolMsgTransform = 43;
