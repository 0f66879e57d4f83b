// The GDI back end's shape procedures: document shapes drawn on the current
// port's DC with its pen, patterns and rotation, and shapes combined into its
// clip region. Callers reach them through the port procedure table.
#pragma once

#include "core/fixed.h"
#include "core/long_geometry.h"
#include "core/memory.h"
#include "shapes/geometry/point_block.h"
#include "win/types.h"

struct PortPattern;

// Shape verb bits.
constexpr int16_t kVerbFrame = 0x01;
constexpr int16_t kVerbFill = 0x02;
constexpr int16_t kVerbErase = 0x04;
constexpr int16_t kVerbPaint = 0x08;
constexpr int16_t kVerbClipSet = 0x10;
constexpr int16_t kVerbClipUnion = 0x20;
constexpr int16_t kVerbClipDiff = 0x40;
constexpr int16_t kVerbClipSect = 0x80;
constexpr int16_t kVerbClipBits = 0xF0;

// Program variable: 1 when the last clip combination failed.
constexpr int32_t kAppGlobalClipError = 337;

// Shared routines.
int16_t SetFillForVerb(int16_t verb);
void SetFillFromPattern(int16_t verb, void* saved);  // saved: a PortPattern
void SelectNullPenBrushForVerb(int16_t verb, int16_t begin);
int16_t NeedsPolygonStroke(int16_t verb);
void StrokePointPath(int16_t verb, const PointBlock* block, int16_t mode);
void StrokeThickLineSegment(const LongPt* a, const LongPt* b);
void CombineShapeIntoClip(HRGN region, int16_t verb);
int32_t ConvertPathToWindowPoints(Handle* out, const LongPt* points, int32_t count, Fixed dh, Fixed dv);
int32_t FlattenBezierPathToWindow(Handle* out, const LongPt* points, int32_t count);
Fixed SnapArcAngle(Fixed angle);

// Port slots.
void PortLine(const LongPt* a, const LongPt* b);
void PortRect(int16_t verb, const LongRect* r);
void PortRoundRect(int16_t verb, const LongRect* r, Fixed ovalWidth, Fixed ovalHeight);
void PortOval(int16_t verb, const LongRect* r);
void PortArc(int16_t verb, const LongRect* oval, Fixed start, Fixed extent);
void PortArcNormalized(int16_t verb, const LongRect* bounds, Fixed start, Fixed extent);
void PortArrowSegment(const LongPt* pair, int32_t index, int32_t count);
void PortPolygon(int16_t verb, const PointBlock* block);
void PortSmoothPolygon(int16_t verb, const PointBlock* block);
void PortBezierSegment(const LongPt* points, int32_t index, int32_t count);
void PortBezierPath(int16_t verb, const PointBlock* block);
void PortPolygonPoints(int16_t verb, const POINT* points, int16_t count);
void PortWedge(int16_t verb, const LongRect* oval, Fixed start, Fixed extent);
void PortGdiLine(const POINT* a, const POINT* b);
void PortGdiArc(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t x1, int16_t y1,
                int16_t x2, int16_t y2);
