// Drawing laid-out lines of styled text through the port procedures: run by
// run with colours, baseline shift and scaling, with justification, tabs and
// tab leaders, box filling and erasing. Nothing here changes the layout.
//
// Positions inside a line are window pixels at the view scale, as Fixed,
// measured from the text box's top-left corner; TEMovePenTo turns them into
// document points of the current port, so the same lines draw into a view
// or into the rotating offscreen map.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/long_geometry.h"
#include "core/memory.h"
#include "text/text_record.h"
#include "text/text_runs.h"
#include "win/types.h"

// One line's box, pixels from the text box's top-left.
struct TextLineBox {
    Fixed left;
    Fixed width;
    Fixed top;
    Fixed bottom;
    Fixed baseline;
};

// Program variables the drawing reads.
constexpr int32_t kAppGlobalTextRendering = 161;   // transform rendering flags
constexpr int32_t kAppGlobalSpecialRendering = 171;
constexpr int32_t kAppGlobalRenderTarget = 227;    // bit 0: unfilled text drawn black
constexpr int32_t kAppGlobalPageStateFlags = 242;  // bit 2: no offscreen map for redraws
constexpr int32_t kAppGlobalSkipPremeasure = 266;

// Transform rendering flags (variable 161).
constexpr int16_t kRenderIntoMap = 0x03;
constexpr int16_t kRenderImageReady = 0x04;
constexpr int16_t kRenderCopyOrFill = 0x08;
constexpr int16_t kRenderMode3 = 0x10;

// Draws every line of an edit record, the selection hidden and shown again.
void TEDrawText(void* ignored, Handle record, int16_t useObjectMode);
// Redraws the edited text and restarts the caret. Service 407.
void TEUpdate(RECT* rect, Handle record);
// Draws lines first..last of an edit record; with the erase option each
// line's box is erased first.
void TEDrawLineRange(Handle record, int16_t first, int16_t last, int16_t erase);

// Draws lines first..last of a state.
void TEDrawLines(TextLayoutState* state);
// Draws one line (the walker at its start) in its text box; with the erase
// option the erase box (the text box widened for overhanging glyphs) is
// erased first.
// A line of vertical text: the box runs down from the text's top (left and
// width along the line) and its top and bottom count leftwards from the
// text's right edge; characters are drawn one at a time.
void TEDrawLineVertical(TextLayoutState* state, StyleRunWalker* walker, const TextLineBox* box,
                        const TextLineBox* eraseBox);
// One character (1 or 2 bytes) of vertical text at `along` pixels down the
// box in the column between `columnTop` and `columnBottom` (from the right
// edge): upright for a double-byte vertical font, else turned sideways.
void TEDrawVerticalChar(TextLayoutState* state, StyleRunWalker* walker, const char* chars, int16_t bytes,
                        Fixed along, Fixed columnTop, Fixed columnBottom);
// Copies a character into `out` followed by as many blanks as the walker's
// per-character extra holds; the number of bytes written (at most `room`).
int16_t TEAppendJustifyBlanks(const char* chars, int16_t bytes, char* out, int16_t room, StyleRunWalker* walker);
void TEDrawLine(TextLayoutState* state, StyleRunWalker* walker, const TextLineBox* box,
                const TextLineBox* eraseBox);
// The extras of a justified line: sets the walker's per-space and
// per-character extras; answers the per-character extra.
Fixed TEJustifyLine(TextLayoutState* state, int16_t line, Fixed space, StyleRunWalker* walker);
// The space full justification spreads over a line (0 for lines it leaves
// alone), pixels at the view scale.
Fixed TEJustifySpace(const TextLayoutState* state, int16_t line, Fixed boxWidth);
// Where a line's text starts in its box by the justification (pixels).
Fixed TEJustifyStart(const TextLayoutState* state, int16_t line, Fixed boxWidth, Fixed naturalWidth);
// Whether framed text continues in a linked text object that holds text.
bool TETextContinuesInLinkedFrame(const TextLayoutState* state);

// Draws count characters at offset (a run piece of a tabbed line): the
// characters between tabs, each tab's gap filled with its leader or skipped.
int32_t TEDrawRunWithTabs(const char* chars, int32_t count, StyleRunWalker* walker, TextLayoutState* state,
                          const TextLineBox* box, int32_t offset);
// Fills a tab's gap [from, to) with whole leader characters.
void TEDrawTabLeader(char leader, StyleRunWalker* walker, TextLayoutState* state, Fixed from, Fixed to);
// Paints the object's fill under the text box (window rectangle); 1 when it
// did, 0 for no object or no fill.
int16_t TEFillTextBox(int16_t objectId, int16_t fill, const RECT* box);
// Erases one line's box.
void TEEraseLineBox(const TextLineBox* box, TextLayoutState* state);

// The pen to a line position, through the port (turned when it rotates).
void TEMovePenTo(Fixed x, Fixed y, TextLayoutState* state);
// The line position of the last TEMovePenTo.
LongPt TEGetPenPoint(TextLayoutState* state);

// The run colour, while a line is being drawn and colours apply.
void TEApplyRunColor(TextLayoutState* state, StyleRunWalker* walker);
// The characters justification may widen after the last tab, double-byte
// characters counting once.
int32_t TECountJustifiableChars(const char* chars, int32_t count);
