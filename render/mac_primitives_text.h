// Text in a box, widths and font metrics on the current port, the text
// engine's extra widths, and the Shift-JIS byte tests of the text code.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "render/port_procs.h"
#include "win/types.h"

// The record GetFontInfo fills: whole pixels.
struct FontInfoRecord {
    int16_t ascent;
    int16_t descent;
    int16_t widMax;
    int16_t leading;
};

// Justifications of TETextBox.
constexpr int16_t kTextJustRight = -1;
constexpr int16_t kTextJustLeft = 0;
constexpr int16_t kTextJustCenter = 1;

// One line of text (length taken as 16 bits) at the box's top, clipped to the
// box; right-aligned at its right edge for -1, centred for 1, left-aligned
// otherwise. The DC's text alignment is put back.
void TETextBox(const char* text, int32_t length, const RECT* box, int16_t just);
// The width in pixels of count bytes of text from first, on the port's DC.
int16_t TextWidth(const char* text, int16_t first, int16_t count);
// Ascent, descent and leading from port slot 72, whole pixels; widMax is left
// as it was. Answers the leading.
int16_t GetFontInfo(FontInfoRecord* out);
// Port slot 72 into out; answers 0.
int16_t FontMetrics(PortFontMetricsRecord* out);
// The low byte of the port's text face.
uint8_t GetPortTextFace();

// Character extra of the DC and the text engine's per-character extra to 0.
void ResetCharExtra();
// The text engine's per-space extra to 0.
void ResetSpaceExtra();
Fixed GetSpaceExtra();

// 1 for the Shift-JIS lead bytes 0x81-0x9F and 0xE0-0xFE.
int16_t IsSjisLeadByte(uint8_t byte);
// The byte at text[offset]: 0 a single-byte character, -1 the first byte of a
// double-byte character, 1 its second byte. Reads only text[0 .. offset].
int16_t CharByteType(const char* text, int16_t offset);
// Bit 1 of the port's font flags: the font has double-byte characters.
uint16_t IsDbcsPortFont();
// Whether document font `number` has a double-byte character set; 0 without a
// font table.
uint16_t IsDbcsFontNumber(int16_t number);
