// Tabs and text shapes: where each tab character of a line ends, against the
// record's TabRuler; and how much of the box a line may use when the record
// carries a TextLayoutExtension (a text shape narrowing lines by bands, a
// frame, or a layout owned by a tool module).
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/memory.h"
#include "text/text_layout.h"
#include "text/text_record.h"

// Tool messages of the extension's tool.
constexpr int32_t kExtensionLineQueryMessage = 78;
constexpr int32_t kExtensionNotifyMessage = 135;

// Program variables of extension notifications.
constexpr int32_t kAppGlobalNotifyDeferred = 304;
constexpr int32_t kAppGlobalNotifyPending = 305;

// The word of a frame's record that holds the width of the text's first
// word (measured by layout, compared after typing).
constexpr int kFrameFirstWordWidth = 5;

// The alignment character of decimal tabs.
constexpr char kDecimalTabCharacter = '.';

// The line passed to the extension.
struct ExtensionLineQuery {
    Fixed height;
    Fixed top;        // from the text top
    uint16_t flags;   // bit 0: the extension narrowed the line
    Fixed available;  // out
};
constexpr uint16_t kQueryNarrowed = 0x0001;

// The record of notification 135.
struct ExtensionNotification {
    Handle record;
    int32_t oldLineCount;  // -99 when the count did not change
    int16_t value;
};
constexpr int32_t kLineCountUnchanged = -99;

// The next stop after `position` (from the left edge) and its kind; past the
// last stop the next multiple of the ruler's interval, kind left.
Fixed TEFindTabStop(Fixed position, const TabRuler* ruler, uint16_t* kind);

// The advance of the tab at `offset` met at `width` on the line; stores its
// placement. Centre, right and decimal tabs are left pending at 0.
Fixed TEPlaceTab(TextLineState* line, Fixed width, int32_t offset);
// The advance of the pending aligned tab, now that the line reached `width`
// at `chars` (the character that ends it); stores it and clears the pending
// tab.
Fixed TEFinishAlignedTab(const char* chars, Fixed width, TextLineState* line);

// Places every tab of the state's lines with tabs again, measuring with the
// current port at the state's view scale, into the placements the state
// points at. 0 when the text has no tabs.
int16_t TERecomputeTabPlacements(TextLayoutState* state);
// On a scaled view of a state whose layout flags have bit 0, the placements
// recomputed into a new handle that the state's tab pointers then use; the
// handle is the caller's to free. 0 (and no pointer changed) otherwise.
Handle TEPrepareScaledTabs(TextLayoutState* state);

// The left inset of a line, setting query->available to its narrowed width
// (left alone when the extension does not narrow it).
Fixed TEExtensionLineInset(ExtensionLineQuery* query, const TextLayoutExtension* extension);

// Stores the value and sends notification 135 to the extension's tool when
// the extension is a frame or a tool's; nothing while notifications are
// deferred. Service 769.
void TENotifyExtensionTool(ExtensionNotification* notification, int16_t value);

// Keeps a text shape in step after the record's box moved or was resized to
// `newRect` (integer parts).
void TEAdjustExtensionToRect(Handle record, const RECT* newRect);
