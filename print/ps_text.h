// Text in PostScript output. Runs in a font the printer can show (served by
// the type manager, a downloaded TrueType font or a resident printer font)
// are written as procset "show" operations selected by the program's font
// names, justified to the width the screen layout gave them; double-byte
// TrueType text is written as filled glyph outlines; other text is drawn by
// GDI into a 1-bit map and sent as an image mask.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/long_geometry.h"
#include "render/gdi_text_procs.h"
#include "render/port_procs.h"

// 1 when (font, face) can be written with a PostScript font.
uint8_t PSFontIsPrintable(int16_t font, int16_t face);

// Port slots 45, 46, 47, 54, 58 and 59.
void PSDrawText(Fixed angle, const LongPt* centre, const LongPt* at, int16_t count, const char* chars);
void PSDrawTextAtPen(int16_t count, const char* chars);
Fixed PSTextWidth(int16_t count, const char* chars);
void PSDrawTextLine(int16_t count, const char* chars, StyleRunWalker* walker, TextLayoutState* state);
Fixed PSMeasureText(const TextRangeRecord* range);

// One run at a document point in a printable font: sx, sy scale the font,
// letter and word are the extras of every character and every space, width
// the width the run must fill; angle (degrees) turns it about centre.
void PSWriteText(const LongPt* at, int16_t count, const char* chars, int16_t font, int16_t size, int16_t face,
                 Fixed sx, Fixed sy, Fixed letter, Fixed word, int16_t spaces, Fixed width, Fixed angle,
                 const LongPt* centre);
// A run drawn by GDI into a 1-bit map and sent as an image mask in the fore
// colour.
void PSWriteRasterText(const LongPt* at, int16_t count, const char* chars, Fixed width);

// Object-draw slot 1: a text object, rotated and flipped by the printer.
int32_t PSDrawTextObject(int16_t verb, int16_t object);
