// Style table operations: changing character attributes over the selection.
// Runs are split at the selection's ends, a partial style is merged into each
// affected style by a 32-bit style mode, equal styles are shared, neighbouring
// runs with one style merge and unused entries are dropped; then the styles'
// font metrics are recomputed and the text laid out again.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/memory.h"
#include "text/text_record.h"

// Style mode, low word.
constexpr int32_t kModeFont = 0x0001;
constexpr int32_t kModeFace = 0x0002;
constexpr int32_t kModeSize = 0x0004;
constexpr int32_t kModeColor = 0x0008;
constexpr int32_t kModeSizeIncrement = 0x0010;
constexpr int32_t kModeFaceRemove = 0x0020;
// Style mode, high word (as the mode's upper 16 bits).
constexpr uint32_t kModeBaseline = 0x0001;
constexpr uint32_t kModeBaselineByAscent = 0x0004;
constexpr uint32_t kModeTrackingAdd = 0x0008;
constexpr uint32_t kModeTrackingSet = 0x0010;
constexpr uint32_t kModeScaleMultiply = 0x0020;
constexpr uint32_t kModeScaleSet = 0x0040;
constexpr uint32_t kModeOpSet = 0x0100;
constexpr uint32_t kModeOpOr = 0x0200;
constexpr uint32_t kModeOpAnd = 0x0400;
constexpr uint32_t kModeOpXor = 0x0800;
constexpr uint32_t kModeCaseFlags = 0x1000;
constexpr uint32_t kModeReserved1 = 0x2000;
constexpr uint32_t kModeReserved2 = 0x4000;
constexpr uint32_t kModeReserved3 = 0x8000;

// Program variables of the style operations.
constexpr int32_t kAppGlobalChangeCounter = 58;
constexpr int32_t kAppGlobalFlagMask = 207;   // u32, masked set of flag fields
constexpr int32_t kAppGlobalFaceMask = 224;   // u8, masked set of the face

// Merges the parts of `source` the mode names into `target`, in place.
// Service 761.
void TEApplyStyleByMode(TextStyle* target, int32_t mode, const TextStyle* source);

// Applies the source to the selection, or to the typing style when the
// selection is empty, and lays the text out again (redrawing when `redraw`).
// Service 708.
void TESetStyle(int32_t mode, const TextStyle* source, int16_t redraw, Handle* record);

// The style becomes the record's typing style (count 1); a failed resize
// leaves the typing style as it was.
void TEKeepTypingStyle(Handle record, const TextStyle* style);

// TESetStyle of a 12-byte style: font (s16), face, add-face, size (s16) and
// colour; everything else plain. Service 709.
void TESetSelectionColor(int16_t mode, const uint8_t* style, int16_t redraw, Handle* record);

// Copies the style of the character before the offset; 1 when its run
// starts exactly one character before the offset (and not at 0). Nothing is
// copied and 0 answered past the sentinel. Service 71.
int16_t TEGetStyleAt(int32_t offset, TextStyle* out, Handle record);

// The first entry equal to the candidate (its count raised); else a negative
// value whose low word is the first free entry; else -1. Service 775.
int32_t TEFindStyleEntry(TextStyle* candidate, Handle record);
// Entries counted again from the runs, trailing unused ones dropped; the new
// style count. Service 776.
int16_t TERecountStyles(Handle record);
// Neighbouring runs with one style merged; the result of resizing the style
// record.
int16_t TEMergeRuns(Handle record);
// The run takes an entry for its style merged with the source.
void TERestyleRun(Handle record, int16_t run, int32_t mode, const TextStyle* source);
// Layout flags and the largest ascent from the styles in use, measuring
// their fonts when `measure` is set; 0. Service 70.
int16_t TERecalcStyleMetrics(Handle record, int16_t measure);

// The record's style record handle (for undo).
Handle TEGetRunsHandle(Handle record);
// The style record and style table become copies of the two handles; then
// the metrics and the layout are redone.
void TERestoreStyles(Handle* record, Handle styleRecord, Handle styleTable);
