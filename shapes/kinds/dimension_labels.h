// Measurement labels: a line's length and an arc's angle written beside the
// shape in the port's text style. Labels are measured in document points at a
// scale of 1:1, borrowing a device context when the port has none, so their
// boxes can be computed outside a drawing session (bounds, hit testing).
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/long_geometry.h"

// The measurement of value in the current ruler unit, zero-terminated.
void MeasurementText(Fixed value, char out[256]);

// The box of the zero-terminated text at anchor in the port's text style and
// alignment; the anchor moves to where the text is drawn.
void PlaceDimensionLabel(const char* text, LongPt* anchor, LongRect* box);

// The measurement of value (the current ruler unit) at `at`, in the label
// style of the port's arrow record, drawn only when the last arrow shaft is
// longer than the label one way or the other; what was drawn is united into
// bounds.
void DrawDimensionLabel(Fixed value, const LongPt* at, LongRect* bounds);

// The extent in whole degrees and the degree sign, centred on the middle of
// the arc of the oval; its box, grown by 2 points, is united into bounds.
void DrawArcAngleLabel(const LongRect* oval, Fixed start, Fixed extent, LongRect* bounds);
