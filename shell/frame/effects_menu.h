// The Effects menu and its Rotate Right and Rotate Left sub-menus: flips,
// Remove Effects and rotation of the selected objects.
#pragma once

#include <cstdint>

#include "core/events.h"
#include "core/fixed.h"
#include "win/types.h"

void DoEffectsCommand(int16_t item, const EventRecord* state);
// direction -1 for Rotate Right, +1 for Rotate Left.
void DoRotateCommand(int16_t item, int16_t direction, const EventRecord* state);
// The sub-menus' handlers in the dispatcher's form.
void DoRotateRightCommand(int16_t item, const EventRecord* state);
void DoRotateLeftCommand(int16_t item, const EventRecord* state);
// The Special Effects sub-menu: Skew, Distort, Stretch and the perspectives.
void DoSpecialEffectsCommand(int16_t item, const EventRecord* state);
// Starts an effect run of `kind` on the one selected object (a copy of it
// for Free Rotate with Ctrl): its effect frame and handles are shown and the
// selection state becomes 97. The start's answer, 0 when nothing started.
int16_t BeginInteractiveEffect(int16_t kind, const EventRecord* state);
// The rotation angle dialog: the angle as typed (direction -1 labels it for
// Rotate Right), 0 when cancelled.
int16_t RunRotationSpecDialog(int16_t direction);
BOOL ROTSPECPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Service 393: the dialog's angle as Fixed degrees; 0 when cancelled.
Fixed AskRotationAngleFixed(int16_t direction);
// Service 968: 0 when the object tree may be flipped or rotated, 1 for no
// object; otherwise the refusal alert is shown and its reason answered.
int16_t CheckCanRotate(int16_t object);
