// The four live control-line slots of a curve drag: each is a control line
// from A to B that is shown (drawn inverting) or not. Changing a slot's state
// draws it once, which shows or hides it.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"

constexpr int16_t kHandleSlotCount = 4;

// Stores the points given (null keeps one) and the state, without drawing.
void SetHandleSlot(int16_t slot, const LongPt* a, const LongPt* b, int16_t state);
// Every named slot (-1: all) whose state differs is drawn once and takes the
// new state; the previous state of the (first) slot.
int16_t ShowHandleSlots(int16_t slot, int16_t state);
// The slot's state; its points into a and b when given.
int16_t GetHandleSlot(int16_t slot, LongPt* a, LongPt* b);
// All slots hidden (unless the keep-once flag was set, which is then cleared)
// and emptied.
void ResetHandleSlots();
void KeepHandleSlotsOnce();
