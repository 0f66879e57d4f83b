// The object tree: containers (kind 99) hold an ordered child list in their
// data (a u16 count, then u16 ids, then spare bytes); objects also carry others
// that lie in no list (the attached chain, the linked object, the companion).
// This file holds the container lists, their walkers and moving an object with
// everything it carries.
#pragma once

#include <cstdint>

#include "core/byte_order.h"
#include "core/service_types.h"
#include "win/types.h"

// Word `index` of a container's data (word 0 the child count, word 1 + i
// the id of child i). Object data may start at any offset of its block, so
// the words are read and written byte by byte.
inline int16_t ReadListWord(const void* list, int32_t index)
{
    return static_cast<int16_t>(ReadLE16(static_cast<const uint8_t*>(list) + 2 * index));
}
inline void WriteListWord(void* list, int32_t index, int16_t value)
{
    WriteLE16(static_cast<uint8_t*>(list) + 2 * index, static_cast<uint16_t>(value));
}

// Insertion modes.
constexpr int16_t kInsertByZIndex = 0;
constexpr int16_t kInsertAppend = 29;

// Child at index (0-based, no range check); index -1 answers the child count;
// 0 for an object that is not a container.
int16_t GetChildObject(int16_t container, int16_t index);
void InsertObject(int16_t container, int16_t object, int16_t mode);
void AddObjectToContainer(int16_t container, int16_t object);
int16_t IsDescendantOf(int16_t container, int16_t object);

// While one lives, objects added to the selection one after another are
// checked against a table of its members kept beside the list, instead of
// reading the whole list for each. The table follows additions made through
// InsertObject; a list whose length changes by other means is read again.
class SelectionBatch {
public:
    SelectionBatch();
    ~SelectionBatch();
    SelectionBatch(const SelectionBatch&) = delete;
    SelectionBatch& operator=(const SelectionBatch&) = delete;
};

int8_t ForEachChildObjectUntil(int16_t container, ChildUntilProc proc, int32_t data, int16_t noLock);
int32_t ForEachChildObjectResult(int16_t container, ChildProc proc, intptr_t a, intptr_t b);
void ForEachChildObject(int16_t container, ChildProc proc, intptr_t a, intptr_t b);
int32_t ForEachLeafOrCompositeUntil(int16_t object, ChildProc proc, intptr_t a, intptr_t b);
int32_t SearchObjectTree(int16_t object, int32_t data, LeafProc proc);
int16_t HasAttachedTextEffect(int16_t object);

// Moves by 16.16 deltas; -1 (nothing moves) for a locked object, else 0.
int16_t OffsetObject(int16_t object, int32_t dh, int32_t dv);
int16_t OffsetObjectIntFrac(int16_t object, int16_t dh, int16_t dv, uint16_t dhFrac, uint16_t dvFrac);

// Raises each of the destination's pen bytes to at least the source's.
void UnionPenSize(int16_t destination, int16_t source);
// The container's bounds become the union of both objects' bounds.
void UnionObjectBounds(int16_t container, int16_t object);
