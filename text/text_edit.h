// The text editing session. At most one text object is edited at a time: its
// stored data is copied into the document's global edit record, all typing,
// selection and styling work on that record, and ending the edit writes the
// record back into the object in the extended layout. Also: what happens to
// empty texts, editing the text an owner object carries, and the defaults a
// new text receives.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "text/text_attributes.h"
#include "text/text_layout.h"

// Makes the record the document's global edit record (TEGlobalRecord, the
// line layout, reads it).
void TESetGlobalRecord(Handle record);
// The text object being edited (program variable 46), -1 when none.
int16_t TEEditedObject();

// Copies the text object's data into *record. With `registerEdit` nonzero the
// object becomes the edited object, its caret starts and message 92 is
// broadcast; with 0 (tools) the record is only filled. The object id, or -1
// for an object that is not a text, damaged data or a lack of memory.
int16_t OpenTextEditRecord(int16_t object, Handle* record, int16_t registerEdit);
// OpenTextEditRecord(object, global edit record, 1).
int16_t BeginTextEdit(int16_t object);
// 0 when no text is edited, else CommitTextEditRecord of the edited text.
int16_t EndTextEdit();
// Writes *record back into the object *editedId names (the id becomes -1).
// 0 when the object was kept, -1 when it was deleted as empty or writing
// failed.
int16_t CommitTextEditRecord(Handle* record, int16_t* editedId);

// 1 when the owner carries a text (word +38) that is edited in its place.
int16_t EditAttachedText(int16_t owner, int16_t erase);
// Exchanges the owner's and the text's records for the time of the edit.
void SwapInAttachedText(int16_t owner, int16_t text);

// Gives an empty record the current text defaults. Answers 0.
int16_t ApplyTextDefaults(Handle record);

// Sizes the record to its fixed part and its blocks to the sizes the head
// gives (text, style record, style table, line metrics), the computed tabs,
// extension and reserved block to 0 and the tab ruler to 6 bytes. Stops at
// the first failure (MemError tells).
void TESizeForObject(Handle* record, const uint8_t* head);

// Disposes the rotating pixel map the drawing code keeps for rotated text; 0
// when there was none.
int16_t DisposeRotatedTextCache();
