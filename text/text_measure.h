// Measuring styled text through the port's measuring procedures (slots 58
// and 59): characters in the walker's style, ranges run by run with the
// justification extras and computed tabs, whole lines, and the box width.
// Widths are window pixels at the port's view scale, as Fixed.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/memory.h"
#include "text/text_record.h"
#include "text/text_runs.h"

// Width of count characters in the walker's style, case styles applied.
// Service 255.
Fixed TEMeasureText(const char* chars, int16_t count, StyleRunWalker* walker);
// Width of text[from .. to) (to at most the text length), run by run from the
// walker's run; tabs of a tabbed line add their computed advance.
Fixed TEMeasureRange(TextLayoutState* state, int32_t from, int32_t to, StyleRunWalker* walker);
// Width of a line without its trailing blanks, returns and tabs, less one
// tracking amount; the tab cursor then stands past the line's tabs. 0 for a
// line outside the text.
Fixed TEMeasureLine(TextLayoutState* state, int16_t line, StyleRunWalker* walker);
// Widths of lines first..last into the state's pre-measure buffer.
void TEPremeasureLines(TextLayoutState* state);
// The box width in points (its height for vertical text); with a layout
// extension that takes part in drawing, also the line's inset and the change
// of its available width.
Fixed TELineWidth(Fixed* inset, Fixed* widthChange, int16_t line, TextLayoutState* state);

// The end of a line's characters without trailing blanks, returns and tabs.
int32_t TETrimmedLineEnd(const TextLayoutState* state, int16_t line);
// The start of a line and of the next one (the text length after the last).
int32_t TELineStart(const TextLayoutState* state, int16_t line);
int32_t TELineEnd(const TextLayoutState* state, int16_t line);
// Line flags of a line, 0 outside.
uint16_t TELineFlagsOf(const TextLayoutState* state, int16_t line);
// The natural width of a line, 0 outside.
Fixed TELineNaturalWidth(const TextLayoutState* state, int16_t line);

// A new pointer block holding the previous character then count characters
// without their tabs; *tabs gets the number left out. The characters start at
// the block's second byte. Null when memory fails (the chunk then measures as
// empty). Free with DisposePtr.
char* TECopyWithoutTabs(const char* chars, int32_t count, int32_t* tabs, char previous);
int32_t TECountTabChars(const char* chars, int32_t count);
// Backwards from end (exclusive) over count characters to the previous tab.
int32_t TECountBlanksAfterLastTab(const char* end, int32_t count);
int32_t TECountCharsAfterLastTab(const char* end, int32_t count);
// The nearest tab at or before p, searching back to start; null when none.
const char* TEFindPrecedingTab(const char* start, const char* p);
// CharByteType of text[offset], looking back at most 100 bytes once the
// offset passes 32000.
int16_t TECharByteTypeNear(const char* text, int32_t offset);
