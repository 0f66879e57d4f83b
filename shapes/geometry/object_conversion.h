// Objects converted into plain objects: a copy of an object (with its
// attached chain) in a container, external objects converted by their tools,
// merging a group into a container, and the small steps these share.
#pragma once

#include <cstdint>

// The id of the result (one object, or a container of several) or -1. The
// source stays unless disposeSource is set.
int16_t ConvertObjectToObjects(int16_t object, int16_t disposeSource);
// The recursive worker: the object and the objects attached to it converted
// into the container (0: none); the id of the result or -1.
int16_t ConvertToPlainObjects(int16_t object, int16_t container);
// Moves every member of the group into the container and disposes the
// group; an object without members goes into the container itself.
void MergeGroupInto(int16_t group, int16_t container);
// The children's z indexes become 1 .. n in list order.
void RenumberChildren(int16_t container);
// Service 940: the objects recorded from the object's drawing (at scale 1.0
// and origin 0, 0): one object, a group of several, or -1 when nothing was
// recorded.
int16_t RecordObjectDrawing(int16_t object);
// Fill index 0; 0.
int16_t ClearFillIndex(int16_t object);
