// The undo record: each document keeps exactly one undoable step. An
// operation that changes the drawing calls BeginUndo with its kind first; the
// record then holds what that kind needs to reverse the step, and PerformUndo
// (document/undo_perform.h) turns it into the step that reverses the reverse,
// so a second Undo redoes.
//
// The record's fields live in the active DocumentState, so every document has
// its own and a document switch switches them. Objects a step took away stay
// alive in the record until ClearUndo: the copy object's kind byte tells who
// owns the objects it lists (99 the record, 4 their layer).
#pragma once

#include <cstdint>

#include "core/four_char_code.h"
#include "core/memory.h"

// Undo kinds.
constexpr int16_t kUndoNone = -1;
constexpr int16_t kUndoPaint = 1;
constexpr int16_t kUndoTyping = 2;
constexpr int16_t kUndoReplace = 3;
constexpr int16_t kUndoDelete = 4;
constexpr int16_t kUndoCreate = 5;
constexpr int16_t kUndoDrag = 6;
constexpr int16_t kUndoNudge = 7;
constexpr int16_t kUndoPaintStep = 8;
constexpr int16_t kUndoTextEditing = 9;
constexpr int16_t kUndoDuplicate = 10;
constexpr int16_t kUndoTextStyle = 11;
constexpr int16_t kUndoChange = 12;
constexpr int16_t kUndoReorder = 13;
constexpr int16_t kUndoGuide = 14;
constexpr int16_t kUndoGuideWithObjects = 15;
constexpr int16_t kUndoColors = 16;
constexpr int16_t kUndoJustification = 17;
constexpr int16_t kUndoLeading = 18;
constexpr int16_t kUndoDragSelectionOnly = 19;
constexpr int16_t kUndoTool = 20;
constexpr int16_t kUndoReordered = 21;
constexpr int16_t kUndoDeleteAllLayers = 22;
constexpr int16_t kUndoShuffle = 23;
constexpr int16_t kUndoContainer = 24;
constexpr int16_t kUndoComposite = 25;
constexpr int16_t kUndoOwnerToggle = 26;
constexpr int16_t kUndoGroup = 50;
constexpr int16_t kUndoUngroup = 51;
constexpr int16_t kUndoLayer = 101;

// undoTime while the copies of a step are made: the duplicator shows no
// out-of-memory alert then.
constexpr int32_t kUndoCopyTime = 56;

// The record's handle buffers (program variables 345-347).
constexpr int32_t kUndoListBuffer = 0;
constexpr int32_t kUndoSelectionBuffer = 1;
constexpr int32_t kUndoDataBuffer = 2;

// The document colour table as the colours step saves it.
constexpr int32_t kUndoColorTableBytes = 256 * 6;

// The Undo menu text is at most 49 characters and a NUL.
constexpr int32_t kUndoMenuTextBytes = 50;

// Starts an undoable step of `kind`: 0 when it was saved (or when memory was
// short before saving, the operation then goes on without undo), -1 or -kind
// when it was refused.
int16_t BeginUndo(int16_t kind);

// The save of one kind, BeginUndo's middle: clears the previous step (not for
// paint kinds 1 and 8) and runs the kind's step. 0 saved, -1 refused.
int16_t SaveUndoState(int16_t kind);

// Forgets the step and frees what it holds; nothing while the keep flag
// (program variable 210) is set. Answers 0.
int16_t ClearUndo();

// Every layer's entry count and id list (count included slot 0) into the
// handle in *variable, sized afresh; the current layer's globals are stored
// into its record first. Answers the first memory error; later layers are
// still attempted.
int16_t SaveAllLayerLists(Handle* variable);

// The go-on-without-undo question; answers 1 (go on).
int16_t AskContinueWithoutUndo();

// A kind-20 step owned by a tool module: BeginUndo (20), then the tool code
// and the kind are recorded. BeginNamedToolUndo also names the menu item.
int16_t BeginToolUndo(FourCharCode code);
int16_t BeginNamedToolUndo(FourCharCode code, const char* text);

// Exchanges the data references (size, offset and block) of two records;
// records and data bytes stay where they are. Answers 0 (-1 for a bad id).
int16_t SwapObjectData(int16_t a, int16_t b);

// The Undo item's own text; empty means the name by kind. Longer texts are
// cut at 49 characters; null empties it.
void SetUndoItemText(const char* text);
const char* GetUndoItemText();

// The record's handle buffer `which` (kUndoListBuffer ...) and its setter.
Handle UndoBuffer(int32_t which);
void SetUndoBuffer(int32_t which, Handle handle);
