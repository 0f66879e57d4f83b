// Selection, caret and highlight of the text being edited: a blinking caret
// when the selection is empty, an inverted region when it is not. Both are
// drawn by inversion only: the caret is drawn and erased by the same
// exclusive-or, and a changed selection inverts only the region that differs
// between the old and the new highlight. Everything is in window coordinates
// of the current view.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/memory.h"
#include "text/text_record.h"
#include "win/types.h"

// Program variables.
constexpr int32_t kAppGlobalWordSelection = 197;   // double click in progress

// The line-selection flag: set by the view for a press within the double-click
// time of the last double click.
void TESetLineSelection(bool on);
bool TELineSelection();

// Service 433: TEActivateAt(record, 0).
void TEActivate(Handle* record);
// Activates an inactive record with the blink time at tick, then idles; a
// tick of 0 shows the caret at once.
void TEActivateAt(Handle* record, int32_t tick);
// Service 73: hides the selection and deactivates.
void TEDeactivate(Handle record);
// The caret step; the low byte is nonzero when the caret changed.
int16_t TEIdle(Handle* record);
// Follows the primary button from a click at a window point until release.
// Service 656.
void TEClick(POINT point, uint8_t extend, Handle* record);
// Removes the caret or highlight from the screen and frees the region.
void TEHideSelection(Handle record);
// Shows start..end (a caret when equal); without force an existing highlight
// is taken away instead.
void TEHiliteRange(Handle record, int32_t start, int32_t end, uint8_t force);
// Service 165: the selection, clamped into the text.
void TESetSelection(int32_t start, int32_t end, Handle* record);
// Service 945: scrolls the active view so that the caret becomes visible.
void TESelView(Handle* record, const RECT* caret);
// Service 711: the left edge and bottom of the offset's caret box, x in the
// low word and y in the high word.
uint32_t TEGetPoint(int32_t offset, Handle record);
// Nonzero when the global edit record holds text and the point lies on it.
int16_t TEIsPointOverText(POINT point);
// The boundary of the word at offset in the given direction (-1 or +1).
int32_t TEFindWordBoundary(Handle record, int32_t offset, int16_t direction);

// Places the input method's composition window at the caret.
void TEPlaceImeWindow(Handle record);
// After a caret step: unless the caret offset and the port's view scales are
// those of the last check, they are remembered and TESelView runs.
void TEKeepCaretInView(Handle* record);

// Whether a byte belongs to words (double clicks select these).
bool TEIsWordChar(uint8_t c);
// The slanted caret of an italic character in its box.
void TEDrawSlantedCaret(const RECT* box, Fixed ascent);
// The slanted caret in its box, slanted by the ascent of the line that holds
// the text offset `position`; drawn again it erases itself.
void DrawSlantedCaret(const RECT* caret, int32_t position, Handle record);
