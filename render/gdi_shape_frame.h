// Internal to the GDI shape procedures: the frame every rectangle-based shape
// goes through, and small helpers the shape files share.
#pragma once

#include "core/long_geometry.h"
#include "render/draw_port.h"
#include "win/types.h"

struct ShapeFrame {
    LongRect doc;           // the shape's rectangle in document units
    RECT rect;              // mapped, adjusted for the pen
    int16_t verb;           // after SetFillForVerb; 0 when the rectangle is empty
    PortPattern savedFill;  // the fill to put back at the end
};

// Maps r, widens it for the pen (extraInflate more pixels for pens other than
// one pixel), clears the verb when the result is empty, saves the fill and
// applies the verb's fill. False without a port.
bool BeginShapeFrame(int16_t verb, const LongRect* r, int16_t extraInflate, ShapeFrame* frame);
void EndShapeFrame(ShapeFrame* frame);

// The rectangle for a GDI figure drawn with `verb`: one larger to the right and
// bottom when only filling, since GDI leaves those edges out without a pen.
RECT GdiFigureRect(const ShapeFrame* frame, int16_t verb);

// The current port's DC, 0 when none.
HDC PortDC();

// LongPtToPoint unpacked.
POINT WindowPointOf(const LongPt* p);

// Puts a pattern state in as the port's fill (by index, or by bits for -1)
// with the port's own colours.
void SetFillPatternState(const PortPattern* p);

// Program variable: nonzero while the document shows PostScript display mode.
constexpr int32_t kAppGlobalPostScriptDisplay = 53;

// A pen GDI cannot draw: a real bit pattern, or a pen that is not square.
bool IsPatternedOrUnevenPen(const DrawPort* port);

// Device kinds and the port type the shape procedures tell apart.
constexpr int16_t kPortDeviceWindow = 0;
constexpr int16_t kPortDevicePrinter = 1;
constexpr int16_t kPortDeviceMetafile = 2;
constexpr int16_t kPortTypePrinterGdi = 3;
