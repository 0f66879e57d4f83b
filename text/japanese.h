// Japanese text: the link to the input method (the composition window follows
// the caret and takes the caret's font) and the three line-break tables of
// the kinsoku rules, kept as "BRTAB" resources of the program.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "win/types.h"

// IME link states.
constexpr int16_t kImeUnknown = 0;
constexpr int16_t kImeAvailable = 1;
constexpr int16_t kImeMissing = -1;

// IME function codes the program sends.
constexpr uint16_t kImeSetCompositionFont = 18;
constexpr uint16_t kImeMoveCompositionWindow = 8;
constexpr uint16_t kImeCompositionAtPoint = 2;
constexpr uint16_t kImeCompositionVertical = 8;

// Looks the input method's module up among the loaded modules (without
// loading it) and its message entry in it; the state becomes available or
// missing. The entry, or 0.
FARPROC LoadImeEntry();
int16_t ImeLinkState();

// Sends the message block to the input method when it is available (looking
// it up first while the state is unknown). Always 0.
int16_t ImeSend(HWND window, HGLOBAL block);

// Places the composition window at the caret of the edit record and gives it
// the caret's font; nothing when the caret has not moved since the last time.
void ImeFollowCaret(Handle record);
// Forgets where the composition window was placed, so the next placement
// sends its messages again.
void ResetImeCaretCache();
// At shutdown: frees the loaded tables and the composition font.
void ReleaseJapaneseResources();

// Moves a line break found by overflow so that no character that may not
// begin a line begins it and none that may not end one ends it. `position`
// is the offset in the line of the first character that would go down;
// `length` bounds what is read. Both words of `out` receive the result.
void ApplyLineBreakRules(const char* line, int32_t length, int16_t position, int16_t reserved1,
                         int16_t reserved2, int16_t reserved3, int16_t out[2]);

// The locked word-break table (u16 count, then the codes, little-endian), or
// null when the resource cannot be had or is shorter than its count says.
const uint8_t* GetWordBreakTable();
// Whether a character code is in such a table; false for a null table.
bool TEIsInBreakTable(const uint8_t* table, uint16_t code);
