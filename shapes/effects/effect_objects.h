// Special effects applied to objects: keeping an object's source copy (the
// object as it was before its first effect or rotation), preparing an object
// for the current effect kind (boxes, ovals and arcs become paths), removing
// an effect again, attaching effect data, and starting an effect run.
#pragma once

#include <cstdint>

#include "core/memory.h"

struct ObjectRecord;

// Service 985: a hidden duplicate of the object becomes its source copy (each
// member of a container gets its own); 0, or -1 when no copy could be made.
int16_t SaveEffectOriginal(int16_t object);
// Service 75: the object becomes its source copy again, replaying the flips
// recorded since the source was kept.
void RevertObjectEffect(int16_t object);
// The same without the flip replay (rotations remove effects so).
void RevertObjectEffectNoReplay(int16_t object);
// Service 941: a new effect-data object (kind 96, in no layer) holding the
// handle's bytes, linked from the object; its record, or null on failure.
ObjectRecord* AttachDataObject(int16_t object, Handle data);
// Prepares one object for the current effect kind: rebuilt from its source
// in regenerate mode, else its source kept (unless keepNoSource), then
// converted (rectangles to polygons; ovals, rounded rectangles and arcs to
// Bezier curves; a circle under Free Rotate stays an oval). 0, -1 when the
// source could not be kept, -2 when the rebuild ran out of memory, -3 when
// the conversion failed.
int16_t ApplyEffectToObject(int16_t object, int16_t keepNoSource);
// Service 30: starts an effect run of the current kind on the object (the
// effect frame and the regenerate flag are set up); 0, or -99 when refused.
int16_t StartSpecialEffect(int16_t x, int16_t y, int16_t object);
// The effect check: whether the object is redone from its source at every
// drag (no effect applied yet); sets the refusal code for objects that
// cannot take the current kind.
int16_t EffectCheck(int16_t object);
// Brings the rotation words of the object (and its members) and of their
// source copies in step: a text source's angle follows its own words.
void BringRotationWordsInStep(int16_t object);
// The effect frame handle of the current run (a 5-point block), 0 when none.
Handle EffectFrameHandle();
void DisposeEffectFrame();
// Makes the handle (a frame block) the current frame; the state owns it.
void AdoptEffectFrame(Handle frame);
// Whether members of the object being rotated carry rotations of their own.
bool MembersCarryRotations();
void SetMembersCarryRotations(bool on);
