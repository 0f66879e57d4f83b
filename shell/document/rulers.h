// The two rulers of a document window ("RulerClass"): the horizontal one
// along the top (id 8) and the vertical one along the left (id 7), 16 pixels
// thick. They show the document's unit with ticks and numbers that follow the
// view's scale, scroll position and zero point; presses set the zero point,
// pull out guides, or (with Ctrl) pull out a ruler image as an object.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "win/types.h"
#include "win/user_window.h"

// DrawRuler flags.
constexpr int16_t kRulerDrawBoth = 0;           // both rulers of the active document window
constexpr int16_t kRulerDrawHorizontal = 0x2000; // the horizontal ruler, into the port's DC
constexpr int16_t kRulerDrawVertical = 0x1000;   // the vertical ruler, into the port's DC
constexpr int16_t kRulerImageHorizontal = 3;     // a strip into the given rectangle
constexpr int16_t kRulerImageVertical = 5;

// A marker position meaning no marker.
constexpr int16_t kNoRulerMarker = -10000;

LRESULT RULERWINDOWPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Registers "RulerClass" with the instance; 0 on failure.
ATOM RegisterRulerClass(HINSTANCE instance);

// Service 338: draws rulers as the flags say (above); `rect` is the strip of
// the image kinds (null for the others).
void DrawRuler(const RECT* rect, int16_t flags);
// DrawRuler when the active document shows its rulers.
void DrawRulersIfShown(int16_t flags);
// Stores the flag in the window's own state and lays the window out again.
void ShowRulers(HWND window, int16_t shown);

// The ticks of a ruler after adapting them to the scale: the label spacing in
// pixels, the subdivisions drawn between two labels and the number step
// between two labels.
struct RulerTicks {
    long double labelPixels;
    int16_t subdivisions;
    int16_t labelStep;
};
// Halves the subdivisions until ticks lie at least 3 pixels apart, and
// doubles the label spacing (and step) until labels lie at least 16 pixels
// apart.
RulerTicks AdaptRulerTicks(long double labelPixels, int16_t subdivisions, int16_t labelStep);
// The length in pixels of subdivision tick `index` (1 .. subdivisions - 1).
int16_t RulerTickLength(int16_t index, int16_t subdivisions, int16_t levelOffset, int16_t levels);

// 1 when the ruler point lies in the 16 x 16 corner square.
int16_t IsRulerCorner(POINT point);
// 1 when the ruler window is wider than high.
int16_t IsHorizontalRuler(HWND ruler);

// A press at (x, y) of a ruler window with the modifiers of GetModifiers.
void RulerMouseDown(int16_t x, int16_t y, uint16_t modifiers);
// Drags the zero point's cross-hair and sets the zero point at the release.
void DragZeroPoint(uint16_t modifiers);
// Pulls a new guide out of a ruler: a horizontal one from the top ruler.
void NewGuideFromRuler(int16_t fromTop);
// A paint object showing a 12-inch ruler strip (kind 3 horizontal, 5
// vertical); its id, or 0.
int16_t NewRulerObject(int16_t kind);

// The marker lines that show the pointer in both rulers during drags. The
// positions are ruler coordinates: the view point plus 16.
void UpdateRulerMarkers(POINT point);
// The markers to the snapped pointer, when the rulers are shown.
void RefreshRulerMarkers();
// Both markers drawn at their stored positions (XOR: drawing again erases).
void DrawRulerMarkers();
// The markers erased and forgotten.
void HideRulerMarkers();
// The markers forgotten without drawing (a full redraw painted them over).
void ForgetRulerMarkers();
POINT RulerMarkerPositions();

// The four built-in unit records (inch, point, centimetre, pica), made at
// start-up; null before.
void InitMeasurementUnits();
const struct RulerUnitRecord* BuiltInUnit(int16_t kind);
// A new document's ruler state: unit index 0, the six unit records and the
// current unit name.
void InitRulerUnitDefaults();
