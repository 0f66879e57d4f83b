// The live readout of drags: the pointer's position, offsets, sizes, radii
// and angles in the information bar, fed by every tracker. The readout kind
// (program variable 12) says what the long argument of UpdateDragReadout
// carries; it returns to -1 after every update.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "win/types.h"

// Readout kinds.
constexpr int16_t kReadoutPointer = -1;     // 0, or a window point to measure from
constexpr int16_t kReadoutNumbers = -2;     // two whole numbers, low and high word
constexpr int16_t kReadoutRadius = -3;      // twice the radius
constexpr int16_t kReadoutNumberUnit = -4;  // a number and the unit name
constexpr int16_t kReadoutOffset = -5;      // a LongPt*, shown with its sign inverted
constexpr int16_t kReadoutGivenPoint = -6;  // a window point shown for the pointer
constexpr int16_t kReadoutRect = -997;      // a LongRect*: width and height
constexpr int16_t kReadoutObject = -998;    // an object id: its width and height
constexpr int16_t kReadoutPresetText = -999;
constexpr int16_t kReadoutRectText = -1000; // a LongRect*, the preset text shown

// Service 449.
void UpdateDragReadout(intptr_t value);
// One last update, then the readout is idle.
void FinishDragReadout();
// The rectangle spanned by two document points.
void ShowRectReadout(LongPt a, LongPt b);
// The segment's length and direction, shown at once.
void ShowLineReadout(LongPt a, LongPt b);

// The text of a readout of `kind` for the pointer (window point), as a
// counted string (256 bytes).
void FormatDragReadout(int16_t kind, intptr_t value, POINT pointer, unsigned char* out);

// The drag-move's share: the next update is shown whatever the throttle says;
// the window point the ruler markers follow during the move, and none after.
void SetReadoutFirstUpdate();
void SetReadoutMoveView(POINT point);
void ClearReadoutMoveView();
POINT ReadoutMoveView();
