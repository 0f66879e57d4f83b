// The PostScript generator's port procedures: installed over the port
// procedure table, the object-draw table and the drawing hooks, they write
// the path and paint operators of the procset instead of calling GDI. The
// graphics-state cache (ps_graphics_state.h) keeps colour, pen, dash, cap,
// join and fill-rule operators from being written again.
//
// Points handed to the slots are document points; they are written in window
// coordinates (the port's origin and view scale), which during PostScript
// output are points with y growing downwards.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/long_geometry.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/object_draw_table.h"
#include "shapes/geometry/point_block.h"
#include "win/types.h"

constexpr int16_t kPortTypePostScriptOutput = 5;

// Saves the three tables, fills the PostScript slots and hooks, locks the
// document's 'Page' record and makes the measuring DC. 0, or -1 when a table
// could not be saved (then every table is as it was).
int16_t InstallPostScriptProcs(int16_t ignored);
// Restores the three tables and the port type; the screen and memory DCs are
// given up.
int16_t RemovePostScriptProcs();
// 1 between a successful install and its removal.
int16_t PostScriptProcsInstalled();

// What the PostScript procedures replaced, for calling through: null when
// not installed.
ObjectDrawTable* PSReplacedObjectDrawProcs();
DrawHookTable* PSReplacedDrawHooks();
// The memory DC text is measured on (the one the print job or the install
// made).
HDC PSMeasureDC();

// The paint of a shape: colours copied, pen and fill made (slots 88, 89),
// the background written for an erase. Bits 1 and 2 are taken out when the
// port has no pen or no fill pattern; the adjusted verb is the answer.
int16_t PSPrepareVerb(int16_t verb);
// "cp" when asked, then the operator that paints the current path by the
// verb: "ef", "db", "df", "dp", "ds" (with "gs"/"gr" where a stroke follows
// a fill that ends the path). Answers 0.
int32_t PSWritePaintOp(int16_t verb, int16_t closePath);

// Slots 88 and 89: dash, pen colour, pen size, cap and join; fill rule and
// fill colour; each written only when the cache differs.
void PSMakePen(PortPattern* pattern, const Fixed* width, const Fixed* height, const ColorStruct* fore,
               const ColorStruct* back);
void PSMakeBrush(PortPattern* pattern, const ColorStruct* fore, const ColorStruct* back);
// "[", at most 11 lengths (up to the first negative one), "]", the phase and
// "sd"; "cd" for a record without lengths.
void PSWriteDash(const DashRecord* dash, Fixed phase);

// Path writers, in window coordinates. The line segment writes "lv" or "lh"
// when the point shares h or v with the port pen, else "li".
void PSWriteLineSegment(Fixed h, Fixed v);
// The points of a block mapped to window coordinates: "mt" and segments.
void PSWritePolygonPath(const PointBlock* block);
// One cubic piece from the pen (anchor, control, control, anchor in
// document points): a line when the controls sit on the anchors, else "ct".
void PSWriteCubicPiece(const LongPt* segment);
// "mt" of the first anchor, then one cubic piece per four points.
void PSWriteBezierPath(const PointBlock* block);

// The port slots.
void PSLine(const LongPt* a, const LongPt* b);                                           // 34
void PSRect(int16_t verb, const LongRect* rect);                                         // 35
void PSRoundRect(int16_t verb, const LongRect* rect, Fixed ovalWidth, Fixed ovalHeight); // 36
void PSOval(int16_t verb, const LongRect* rect);                                         // 37
void PSArc(int16_t verb, const LongRect* rect, Fixed start, Fixed extent);               // 38
void PSArrowSegment(const LongPt* points, int32_t index, int32_t count);                 // 40
void PSPolygon(int16_t verb, const PointBlock* block);                                   // 41
void PSSmoothPolygon(int16_t verb, const PointBlock* block);                             // 42
void PSBezierSegment(const LongPt* points, int32_t index, int32_t count);                // 43
void PSBezierPath(int16_t verb, const PointBlock* block);                                // 44
HRGN PSSaveClip();                                                                       // 49
void PSApplyClip();                                                                      // 50
void PSSetClipRgn(HRGN region);                                                          // 51
void PSWedge(int16_t verb, const LongRect* rect, Fixed start, Fixed extent);             // 75

// The angles of a wedge or arc as written: degrees to the nearest 1/256,
// start 360 - start, end start - extent (drawn clockwise by "arcn"); reduce
// brings both into 0..360 for arcs.
void PSArcAngles(Fixed start, Fixed extent, int16_t reduce, Fixed* psStart, Fixed* psEnd);

// The arrowheads along a Bezier point block: the walker collects the pieces
// and nothing but them reaches the output.
void PSWalkArrowedCurve(const PointBlock* block);
