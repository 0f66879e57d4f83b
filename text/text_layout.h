// Line layout: breaking a record's characters into lines in document points
// and filling its line tables (line starts, metrics, flags, natural widths)
// and computed tabs; fitting the record's box to the text; keeping the runs
// in step with inserted and deleted bytes; word boundaries; and the pending
// update rectangle of the edited text.
//
// Layout is incremental: it restarts one line before the first changed
// character and, after one typed or deleted character, stops as soon as the
// old line starts are met again. It measures one character at a time with
// each run's font, at the style's own size, inside a drawing session of its
// own. It is not re-entrant: the line being built lives in module state.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/memory.h"
#include "text/text_record.h"
#include "win/types.h"

// Program variables layout reads.
constexpr int32_t kAppGlobalLayoutSuppressed = 211;  // multi-step edits in progress
constexpr int32_t kAppGlobalPendingInval = 198;      // RECT, document points
constexpr int32_t kAppGlobalRedrawMode = 299;        // redraw mode of changed lines
constexpr int32_t kAppGlobalJapanese = 301;          // byte
constexpr int32_t kAppGlobalParagraphToolCode = 308;

// Paragraph-tool messages of layout.
constexpr int32_t kParagraphRunSelected = 176;
constexpr int32_t kParagraphLayoutFrom = 180;

// Layout stops after this many lines, and the box's height at this many
// points.
constexpr int16_t kLayoutLineLimit = 8000;
constexpr int32_t kLayoutHeightLimit = 32500;

// The line being built.
struct TextLineState {
    Handle record;
    const char* text;
    int32_t length;
    const TextStyleRecord* styleRecord;
    TextStyle* styles;
    uint16_t styleCount;
    bool noWrap;
    bool vertical;
    Fixed available;        // the box's width, narrowed by the extension
    Fixed natural;          // without trailing blanks, with a final hyphen
    Fixed withBlanks;       // with trailing blanks
    uint16_t flags;         // LineFlags under construction
    LineMetrics metrics;
    // The current run.
    int16_t run;
    int32_t nextRunStart;
    Fixed ratioH;
    Fixed ratioV;
    Fixed shift;
    Fixed tracking;         // the style's times the horizontal ratio
    bool scaled;
    TextStyle* style;       // the current run's style
    bool doubleByteFont;    // Japanese mode with a double-byte font at the line start
    // The last break point.
    int32_t breakAfter;     // -1 none
    Fixed breakNatural;
    LineMetrics breakMetrics;
    // A pending aligned tab.
    bool tabPending;
    uint16_t tabKind;
    char tabChar;           // 0 for none
    Fixed tabWidthAt;
    Fixed tabStop;          // from the line's left edge, inset taken off
    int32_t tabIndex;
    int32_t tabCounter;     // index of the last placed tab, -1 until counted
    // The layout extension.
    bool extensionTakesPart;
    Fixed inset;
    Fixed lineTop;          // from the text top
};

// Lays the text out again from the line holding `offset`; answers the start
// of the first line laid out again. Nothing (0) while layout is suppressed.
// Service 765.
int32_t TERecalcFrom(Handle record, int32_t offset);
// One line from `start`: answers the start of the next line and leaves the
// line's values in the module's line state (TECurrentLine).
int32_t TELayoutLine(Handle record, int32_t start);
const TextLineState* TECurrentLine();
// Selects the run holding the line's position for layout and loads its
// ratios, shift and tracking; answers the start of the run after it.
int32_t TESetLayoutRun(TextLineState* line, int32_t position);
// Raises the line's height and ascent by the port's font metrics (the
// current run's font).
void TEAccumulateLineMetrics(TextLineState* line, Fixed ascent, Fixed descent, Fixed leading);
// The width of `bytes` characters at `offset` in the current run's style.
Fixed TELayoutCharWidth(const TextLineState* line, int32_t offset, int32_t bytes);

// Arms the incremental stop of the next layout: `delta` (+1 or -1) bytes
// were typed or deleted at `position`.
void TEArmIncrementalStop(int32_t position, int32_t delta);
// The last line the latest layout changed, and whether it ended at the
// incremental stop (the lines after it only moved).
int16_t TELastChangedLine();
bool TEIncrementalStopFired();

// Redraws the lines that changed, by the redraw mode (program variable 299):
// 0 the state's first to last line, 2 its first line to the record's last,
// 3 the whole box invalidated instead, 1 nothing. The state's document
// rectangle is the box before the change; the buffer, when nonzero, is
// freed. Nothing while layout is suppressed or the first line is negative.
// Service 764.
int16_t TEInvalChangedLines(Handle record, TextLayoutState* state, Handle buffer);

// The box's height (width for vertical text) from its line heights.
// Service 763.
void TEFitRectToText(Handle record);

// Keeps the runs consistent after `delta` bytes were inserted at `position`
// (delta > 0) or -delta bytes were deleted ending one before it (delta < 0).
void TEAdjustRunsForEdit(Handle record, int32_t position, int32_t delta);

// Inserts bytes at the selection start, collapses the selection after them,
// lays out again and adds the box to the pending update rectangle. Nothing
// for a length of 0; a failed resize changes nothing. Service 753.
void TEInsertRawText(const char* bytes, int32_t length, Handle record);

// The word boundary from `offset` in `direction` (+1 or -1). Service 770.
int32_t TEFindWordBreak(Handle record, int32_t offset, int16_t direction);
// The same in Japanese mode: words end at the characters of the word-break
// table (every character when the table cannot be had).
int32_t TEFindWordBreakKinsoku(Handle record, int32_t offset, int16_t direction);

// Adds the rectangle, widened for the edited text, to the pending update
// rectangle when the record is the document's edit record. Service 421.
void TEInvalTextRect(RECT* rect, Handle record);
// Invalidates the part of the active view the document rectangle covers,
// grown by 1, erasing it.
void TEInvalidateBox(const RECT* rect);

// Widens `into` to hold `other`; an empty rectangle takes the other whole.
void TEUniteRects(RECT* into, const RECT& other);

// The document's edit record (0 when there is none).
Handle TEGlobalRecord();
