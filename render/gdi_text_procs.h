// The GDI back end's text procedures: text at document points, measured and
// drawn in the current port's style, with outline and shadow effects that GDI
// lacks and extra spacing applied in whole pixels.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/long_geometry.h"
#include "render/port_procs.h"
#include "win/types.h"

// Program variables the text procedures read.
constexpr int32_t kAppGlobalCharExtra = 193;       // Fixed window pixels per glyph
constexpr int32_t kAppGlobalSpaceExtra = 303;      // Fixed window pixels per blank
constexpr int32_t kAppGlobalCopyDC = 315;          // second DC of a presentation, 0 none
constexpr int32_t kAppGlobalCopyOffsetX = 318;
constexpr int32_t kAppGlobalCopyOffsetY = 319;
constexpr int32_t kAppGlobalCopyFactorH = 320;     // Fixed
constexpr int32_t kAppGlobalCopyFactorV = 321;

// Face bits of the port's text style.
constexpr int16_t kFaceBold = 0x01;
constexpr int16_t kFaceItalic = 0x02;
constexpr int16_t kFaceUnderline = 0x04;
constexpr int16_t kFaceOutline = 0x08;
constexpr int16_t kFaceShadow = 0x10;
constexpr int16_t kFaceStrike = 0x80;

// Bit of the first extra-spacing long: text goes through a pixel map to the
// text-effect tool.
constexpr int32_t kExtraSpacingThroughPixMap = 0x100;

// The text engine's range (slots 58 and 59); it lives only in memory.
struct TextRangeRecord {
    const char* text;
    int32_t offset;
    int32_t length;
    uint8_t reserved[8];
    Fixed extra;  // extra width of every character, window pixels
};

// Pixels an outline or shadow adds, from the text size scaled in the asked
// direction (0 horizontal, 1 vertical).
int16_t GetTextEffectWidth(int16_t vertical);
// The number of blanks (0x20) among text[offset .. offset + count).
int16_t CountBlanks(const char* text, int32_t offset, int32_t count);
// TextOut, repeated into the presentation copy DC while one is recorded.
int16_t TextOutWithCopy(HDC dc, int16_t x, int16_t y, const char* text, int16_t count);

// Draws text through an offscreen pixel map at position (x in the low word,
// y in the high word of the DC's pixels): turned to the port's rotation, with
// white left transparent, or with exclusive-or for pen mode 10. Text with
// neither (no rotation, another pen mode, not handed to the text-effect tool)
// is drawn plainly. 0 when the map cannot be made or turned.
int16_t DrawTextThroughPixMap(HDC dc, int32_t position, const char* text, int16_t count);

// Port slots.
void PortDrawText(Fixed angle, const LongPt* centre, const LongPt* at, int16_t count, const char* text);
void PortDrawTextAtPen(int16_t count, const char* text);
Fixed PortTextWidth(int16_t count, const char* text);
// Slot 54: the run at the pen; while the state's drawing flags have bit 4
// only the text's last line is drawn, without its carriage return.
void PortDrawTextLine(int16_t count, const char* text, StyleRunWalker* walker, TextLayoutState* state);
void PortResetTextExtra();
Fixed PortMeasureText(const TextRangeRecord* range);
void PortDrawTextRun(const char* text, int16_t count);
void PortFontMetrics(PortFontMetricsRecord* out);
void PortTextOut(HDC dc, int16_t x, int16_t y, const char* text, int16_t count);
