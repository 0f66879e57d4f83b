// The built-in painting tools (spray, brush, pencil, eraser), the bucket's
// table entry and the entries that hand a drag to a tool module, with the
// colour, pattern and brush preparation they share with the bucket fill.
//
// Pen modes 8 (pattern copy) and 12 (not pattern copy) paint straight into
// the edited map; every other mode paints a 1-bit mask and then lays a map
// filled with the pattern onto the edited map through it.
#pragma once

#include <cstdint>

#include "shell/palettes/color_model.h"
#include "win/types.h"

class COffscrnPixMap;
struct PaintToolRecord;
struct BrushRect;

// Chooses the paint fore and back colours and the paint pattern for the
// current pen mode, pattern and colours, and makes the paint brush from the
// pattern; the brush, or 0 when GDI refuses.
HBRUSH PreparePaintColors();
// Deletes the paint brush, if any, and forgets it.
void DeletePaintBrush();
// The paint colours and pattern of the current drag.
const ColorStruct& PaintForeColor();
const ColorStruct& PaintBackColor();
const uint8_t* PaintPattern();
HBRUSH PaintBrush();

// Sets the current port for drawing a stroke: colours by pen mode, the fill
// pattern given, an empty pen pattern, then the pen and brush and their origin.
void SetPaintPortColors(const ColorStruct* fore, const ColorStruct* back, const uint8_t* pattern);
// Makes the port's brush from fill pattern index patternIndex in the current
// colours; 1 when the pattern is solid fore, else 0.
int16_t SetFillPatternBrush(int16_t patternIndex, int16_t how);
// The port DC's brush origin from the port's brush-origin point in screen
// coordinates of the active document window, modulo 8.
void AlignBrushOrigin();

// A map of like's bounds, pixel size and the given depth, every pixel clear;
// a 1-bit one draws black as its set bits. Null when memory fails.
COffscrnPixMap* MakePaintWorkMap(COffscrnPixMap* like, int16_t depth);

// The record's auxiliary maps at the edited map's bounds and size: a 1-bit
// mask (copy mode 0x00B8074A) and a map filled with the paint pattern in the
// paint colours. 0 or memFullErr.
int16_t MakePaintMaskMap(PaintToolRecord* rec);
int16_t MakePaintPatternMap(PaintToolRecord* rec);
// Fills map (the record's pattern map or a grown one) with the paint pattern
// in the paint colours; 0 or memFullErr.
int16_t FillPaintPatternMap(COffscrnPixMap* map);

// 0..7: the octant of the movement from a to b; the sweep's direction class
// is the octant divided by 2.
int16_t PaintDirection(int16_t ax, int16_t ay, int16_t bx, int16_t by);
// Fills, through port slot 61, one hexagon per rectangle covering the
// rectangle at a, at b and everything between; a and b are packed points.
void DrawBrushSweep(int32_t a, int32_t b, const BrushRect* entries, int16_t count);

// Table procedures: 0 to go on, else an error code.
int16_t SprayBegin(PaintToolRecord* rec);
int16_t SprayStep(PaintToolRecord* rec);
int16_t SprayEnd(PaintToolRecord* rec);
int16_t BrushBegin(PaintToolRecord* rec);
int16_t BrushStep(PaintToolRecord* rec);
int16_t BrushEnd(PaintToolRecord* rec);
int16_t PencilBegin(PaintToolRecord* rec);
int16_t PencilStep(PaintToolRecord* rec);
int16_t PencilEnd(PaintToolRecord* rec);
int16_t EraserBegin(PaintToolRecord* rec);
int16_t EraserStep(PaintToolRecord* rec);
int16_t EraserEnd(PaintToolRecord* rec);
int16_t ExternalPaintBegin(PaintToolRecord* rec);
int16_t ExternalPaintStep(PaintToolRecord* rec);
int16_t ExternalPaintEnd(PaintToolRecord* rec);

// During a spray drag: makes spray shape number `number` (1-20) current with
// a buffer of its size, the old buffer freed and the record's growth margin
// set for it. memFullErr, nothing changed, when the buffer or the shape
// cannot be had.
int16_t SwitchSprayShape(PaintToolRecord* rec, int16_t number);

// The bucket's step entry, for tool modules: fills at pixel (x, y) of the
// edited map, by colour on 24-bit maps, else from the DC's brush over the
// area of colour `colour`. 0.
int16_t BucketFillAtPoint(int32_t unused, const RGBColor* colour, int16_t x, int16_t y);

// The spray's generator: the next 16-bit value; the state runs on for the
// life of the program. SetSprayGenerator puts the two seeds in place.
uint16_t NextSprayRandom();
void SetSprayGenerator(uint32_t s1, uint32_t s2);
