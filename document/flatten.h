// Flattened object trees: how objects travel between documents (clipboard,
// OLE, Place). A tree becomes a record block of 86-byte slots, each an object
// record or an attribute of the object before it (a dash, an arrow record, a
// fore and a back colour), and one data block holding every non-container
// object's data in slot order. The data block is the handle in program
// variable 274 (DocumentState::flattenedObjectData).
//
// Slot order for an object: its record (a container's +28 holding its child
// count), its attribute slots, then its attached objects (+42 and +36 as
// single objects, +38 and +40 as whole trees), then a container's children.
// The root's slot stands alone: its links, attribute flags and colour pair
// are written as 0, so only its children travel.
#pragma once

#include <cstdint>

#include "core/memory.h"

constexpr int32_t kFlattenSlotBytes = 86;

// Results of FlattenObjects besides 0 and -1.
constexpr int16_t kFlattenMissingArrows = 1; // flag 0x0800 without an arrow record

// Appends the tree of root to the record block in the Handle variable at recordBlock (which may be
// 0 or empty at first and receives the grown handle) and its data to the
// data block of program variable 274. 0, -1 when a block could not grow or
// there is no data block, 1 when an object with flag 0x0800 has no arrows
// (the walk stops there). A null recordBlock appends nothing.
int16_t FlattenObjects(int16_t root, void* recordBlock);

// Rebuilds the flattened children of slot 0 under new ids inside container,
// consuming data from the data block of program variable 274 in slot order;
// *slot is the index to start from (0 for a whole block) and advances past
// every slot used. 0, or -1 when the blocks are missing or empty or run out
// (the objects already made for the failing child are disposed).
int16_t UnflattenObjects(Handle recordBlock, int16_t container, int16_t* slot);

// Grows the handle in *variable by count bytes and copies them to its end:
// the (possibly new) handle, or -1 on failure (the handle is unchanged).
int32_t AppendToHandle(const void* source, Handle* variable, int32_t count);

// 1 while an unflatten runs.
int16_t UnflattenInProgress();

// Walks a container's children recursively; an external object whose tool
// code is 'SYS7' sets *flag to 0. Answers *flag.
int16_t ClearFlagOnSys7Object(int16_t object, int16_t* flag);
