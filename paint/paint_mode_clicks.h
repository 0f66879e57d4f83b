// The view's presses in paint editing: entering and leaving it at a click,
// the painting tools, the bucket, the selection tools, the effect handles of
// the floating selection and the magnifier click.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "win/types.h"

// On every press in the view: leaves paint editing for a click outside the
// edited object; with a painting tool a click on a paint object selects it
// and opens it. -1 nothing under the point, 0 no paint object there, else
// 1 (or IsShapeToolCurrent when nothing was tried).
int16_t SwitchPaintModeAtClick(int16_t x, int16_t y);
// Before the tool sees a press in paint editing: a paint undo step, or the
// press goes to the effect handles (their index when one is hit, else -1).
int16_t PaintEffectMouseDown(POINT point);
// The spray, brush, pencil, eraser and tool-module painting tools. Answers
// the tracking's error (0 for none).
int16_t PaintToolMouseDown(int16_t x, int16_t y, uint16_t modifiers);
// The bucket: fills the connected area of the clicked colour (with Ctrl,
// every pixel of that colour).
void BucketToolMouseDown(POINT point, uint16_t modifiers);
// The lasso (11) and marquee (12) of paint editing: dragging the floating
// selection or making a new one. Tool 57 belongs to its module.
void PaintSelectToolMouseDown(POINT point, uint16_t modifiers);
// The magnifier click: one screen pixel per map pixel, or eight when the
// view is below 4x.
void ZoomPaintAtClick(int16_t x, int16_t y);
// The marquee's rubber band from `start` (map pixels) while the button is
// down; the rectangle in map pixels, empty without an edited map.
void TrackPaintMarquee(POINT start, RECT* out);

// The scale pair the magnifier click goes to from the current scales
// (sh, sv), the port's base pair and the map's document units per pixel.
void PaintZoomTarget(Fixed sh, Fixed sv, Fixed baseH, Fixed baseV, Fixed stepH, Fixed stepV, Fixed* outH,
                     Fixed* outV);
