// What the undo record's files share: buffer sizing, the copies of the
// selection record, the checks that keep an undo from touching records a tool
// freed meanwhile, and the owned-object disposal of ClearUndo.
#pragma once

#include <cstdint>
#include <vector>

#include "core/four_char_code.h"
#include "core/memory.h"

// Undo's tool messages go to the tools whose capability long 2 has bit 0x4;
// the selection-change message 91 to those whose long 1 has bit 0x10000.
void BroadcastUndoMessage(int32_t message, intptr_t argument = 0);
void BroadcastSelectionChanged();
// A message to the tool that owns a kind-20 step, when it is registered.
void SendUndoToolMessage(int32_t message);

// undoTime (program variable 100).
void SetUndoTime(int32_t time);
// The kind-20 step's tool (program variable 249).
FourCharCode UndoToolCode();

// Sizes buffer `which`, making it when the slot is empty; the memory error.
int16_t SizeUndoBuffer(int32_t which, int32_t size);
// Buffer `which` becomes a copy of `size` bytes; the memory error.
int16_t CopyIntoUndoBuffer(int32_t which, const void* bytes, int32_t size);
// Buffer `which` becomes a copy of the current layer's whole id-list handle.
int16_t CopyCurrentLayerList(int32_t which);
// Buffer `which` becomes the selection's id list (u16 count, u16 ids).
int16_t CopySelectionList(int32_t which);

// The current layer's id-list handle (the layer table's and the document's
// copy of the record hold the same one), and replacing it in both.
Handle CurrentLayerList();
void SetCurrentLayerList(Handle list);

// A copy of the selection record and its id list only (kind 4), out of every
// layer; -1 when no record or memory was left.
int16_t MakeFlatSelectionCopy();

// True for a live record (in the table, not free) other than 0 and 1.
bool IsLiveObject(int16_t id);

// Drops from container `copy`'s list every id that is no longer the record the
// step saved: freed records, and, while the record owns its objects (kind 99),
// ids that lie in a layer again (a tool freed the object and the id was
// reused). Undo works on the list only after this.
void DropStaleUndoIds(int16_t copy);

// The ids a record's data lists, whatever its kind byte says now.
std::vector<int16_t> ListedIds(int16_t record);

// Drops freed ids from a saved id list before it goes back into a layer.
void DropFreedIdsFromList(Handle list, uint16_t* entries);

// Frees a record the undo record made (a list copy or a container it owns)
// with the objects it owns.
void DisposeUndoCopy(int16_t copy);

// The selection: emptied (state -1), an object added (state 1).
void EmptySelection();
void AddObjectToSelection(int16_t object);

class DCluster;
// The saved point-edit list of a kind-12 step (the active document's).
DCluster* UndoPointSets();
void SetUndoPointSets(DCluster* list);

// The tool code an object carries (record field +82); 0 for none.
FourCharCode ObjectToolCode(int16_t object);
// The notices to the tool `code` that owns an object, sent only when it asks
// for them: 162 with the id when the object is saved for an undo (redo 0),
// 161 when an undo brings it back (redo 1).
void NotifyToolObjectUndo(FourCharCode code, int16_t object, int16_t redo);
// 155 when an undo exchanged the records of the object and its copy.
void NotifyToolRecordExchange(FourCharCode code, int16_t object, int16_t copy);
// NotifyToolObjectUndo for every object the container lists that carries a
// tool code, whoever owns them.
void NotifyContainerToolObjects(int16_t container, int16_t redo);

// The text kinds (2, 11, 17, 18): a copy of the edited text, its style runs,
// style table, selection, leading and justification; nothing while no text
// is edited. 0 saved, -1 refused.
int16_t SaveTextUndo(int16_t kind);
// Kinds 2, 9, 11, 17, 18: the step's text is edited again (re-made when it
// was deleted) and its state exchanged with the saved one.
void PerformTextUndo(int16_t kind);
