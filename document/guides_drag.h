// Dragging a guide: a press near a guide, or in a ruler for a new one, drags
// it with not-xor feedback lines until the button is released; released
// inside the drawing area the guide is placed there, outside it is deleted.
// Undo (kind 14) puts it back; with Ctrl held at the press the objects whose
// edges lay on the guide move with it (kind 15).
#pragma once

#include <cstdint>

#include "document/guides.h"

// Drags the guide `ref` names (the horizontal one when both halves are set;
// an empty slot places a new guide). Answers 0.
int16_t DragGuide(GuideRef ref);

// The drag loop: feedback lines follow the pointer (handled when it moved and
// more than 5 ms passed) until a mouse-button message; answers the line's
// last window coordinate.
int16_t TrackGuideLine(bool horizontal, int16_t start);

// The end of a drag released at window coordinate `release`: places, moves or
// deletes the guide, moves the objects on it when Ctrl was down at the press,
// and invalidates what changed. The guide undo record holds the start.
int16_t PlaceDraggedGuide(GuideRef ref, int16_t release);

// Lines across the whole device with the port's current pen.
void DrawFullWidthLine(int16_t y);
void DrawFullHeightLine(int16_t x);
