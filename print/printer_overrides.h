// The drawing procedures a print job puts in place so that output suits a
// printer. Each calls the procedure it replaced (the job's saved port table)
// for every case it does not handle itself.
#pragma once

#include <cstdint>

#include "render/port_procs.h"
#include "shapes/geometry/point_block.h"
#include "win/types.h"

// Into the live tables after the job's saves; gdiMode adds the procedures of
// a printer the program does not write PostScript for.
void InstallPrinterOverrides(bool gdiMode);

// Object-draw slot 1 in both modes: a text of raw PostScript goes to a
// PostScript printer as it stands (nothing to another printer); every other
// text is drawn by the procedure this replaced.
int32_t PrintDrawTextObject(int16_t verb, int16_t object);
// Port slot 44 in GDI mode: Bézier paths as the driver's own curves when it
// offers SET_POLY_MODE.
void PrintBezierPath(int16_t verb, const PointBlock* block);
// Port slot 87 in GDI mode: the image straight to the printer with
// StretchDIBits.
void PrintDrawBitmap(const PaintObjectData* image, const RECT* source, const RECT* dest, int16_t mode);

// The Bézier points of a block without their repeated anchors: the first
// anchor, then per segment its two controls and its end anchor; 0 when the
// block holds no whole segment or no memory is left. Answers the count.
int32_t CompactBezierPoints(const PointBlock* block, Handle* out);
