// The Effects menu and its Rotate Right and Rotate Left sub-menus: flips,
// Remove Effects and rotation of the selected objects.
#pragma once

#include <cstdint>

#include "core/events.h"

void DoEffectsCommand(int16_t item, const EventRecord* state);
// direction -1 for Rotate Right, +1 for Rotate Left.
void DoRotateCommand(int16_t item, int16_t direction, const EventRecord* state);
// The sub-menus' handlers in the dispatcher's form.
void DoRotateRightCommand(int16_t item, const EventRecord* state);
void DoRotateLeftCommand(int16_t item, const EventRecord* state);
// Service 968: 0 when the object tree may be flipped or rotated, 1 for no
// object; otherwise the refusal alert is shown and its reason answered.
int16_t CheckCanRotate(int16_t object);
