// Typing into the edited text: printable characters gather in a small
// type-ahead buffer and go in together; backspace and delete act at once,
// each change updating the text, the runs and the selection, laying the text
// out again from the changed line and widening the pending update rectangle.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "core/key_codes.h"
#include "text/text_record.h"

constexpr int32_t kTypeAheadLimit = 20;
constexpr int32_t kAppGlobalTypeAheadCount = 214;


// The mode a pending typing style is applied with: font, face, size and
// colour, and the extended attributes.
constexpr int32_t kTypingStyleMode = static_cast<int32_t>(0xF151u << 16 | 0x000Fu);

// One key for the edited text: characters are buffered (flushed at 20, or
// when no further keyboard message waits), editing keys flush the buffer and
// act.
void TEKeyBuffered(int16_t key, Handle* record);
// Inserts what the buffer holds; the buffer is empty afterwards. Service 842.
int16_t TEFlushTyping(Handle* record);
// The characters waiting in the buffer.
int32_t TETypeAheadCount();

// The key handler: deletes or inserts at the selection and lays the text
// out again. 0, or the memory error when the text could not grow.
int16_t TEKey(int16_t key, Handle* record);

// The cursor and selection keys (Home, End, Page Up and Down, the arrows):
// Shift extends the selection, Ctrl moves by words, lines or the whole text.
void TEKeyMove(int16_t key, Handle* record);

// 1 and the style when a run starts exactly at the selection start and the
// selection ends exactly at that run's end.
int16_t TEGetStyleOfRunAt(TextStyle* out, Handle record);
// Japanese text: an empty selection after a double-byte character moves back
// over both of its bytes.
void TEBackspaceDoubleByte(Handle record);
// An offset on the second byte of a double-byte character of a double-byte
// font moves one byte further the given way.
int32_t TESkipDoubleByteHalf(Handle record, int32_t offset, int16_t left);
