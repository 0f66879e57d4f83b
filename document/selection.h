// The selection: container object 1 lists the selected objects ordered by
// zIndex, and the selection state (program variable 43) says what is being
// edited: -1 nothing, 1 objects, 97 the handles of an interactive effect. The
// list holds the ids in every state; its members keep their own parents.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "core/service_types.h"

constexpr int16_t kSelectionNone = -1;
constexpr int16_t kSelectionObjects = 1;
constexpr int16_t kSelectionEffectHandles = 97;

int16_t GetSelectionState();
void SetSelectionState(int16_t state);

// Adds the object to the selection (in zIndex order) and sets state 1.
void AddToSelection(int16_t object);
// Takes a direct member out of the selection.
void DeselectObject(int16_t object);
// When something is selected: hides the handles, then ClearSelection.
void DeselectAll();
// Empties the selection: objects leave point editing, the state becomes -1,
// the remembered duplicate is forgotten.
void ClearSelection();

int16_t CountSelected();
// The index-th selected id (0-based); 0 for an index outside the list.
int16_t GetSelectedObject(int16_t index);
// True when the object is a direct member of the selection.
bool IsObjectSelected(int16_t object);
// 1 when the index-th selected object is of `kind`.
int16_t IsSelectedObjectKind(int16_t index, int16_t kind);

// In states 1 and 97: proc(object, data, 0) for every selected object,
// answering the last result; 0 in state -1.
int32_t ForEachSelected(ChildProc proc, intptr_t data);
// In states 1 and 97: the first nonzero answer of proc; 0 in state -1.
int8_t ForEachSelectedUntil(ChildUntilProc proc, int32_t data, int16_t noLock);

// Tool message 91 to every tool that follows the selection.
int32_t TellToolsSelectionChanged();

// The interactive-effect flag: while set, side handles are not offered.
bool InteractiveEffectActive();
void SetInteractiveEffectActive(bool on);

// The remembered duplicate: the first object of the last duplicate (0 none)
// and the rectangle of the first object duplicated then.
int16_t RememberedDuplicate();
void SetRememberedDuplicate(int16_t object);
void RememberedDuplicateSource(LongRect* out);
void SetRememberedDuplicateSource(const LongRect* source);

// Takes the object out of point editing (clears its point-edit flag); does
// nothing for an object that is not in point editing.
void LeavePointEdit(int16_t object);
