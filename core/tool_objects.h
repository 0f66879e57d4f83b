// Tool objects in the document: creating an external object with its tool,
// the cursor its tool chooses, and the objects attached to others, whose tools
// take part in bounds and hear of changes.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "win/types.h"

// Makes the new object an external object of the current tool module (kind
// 52, its code) and lets the tool create it (message 2, then 11 or 12 by its
// capability bits). -1 when the current tool makes no external objects; else
// the tool's answer (0: creation goes on).
int32_t CreateToolObject(int16_t object, const LongPt* point);

// Message 5 to the current tool module (while a toolbox tool is loaded) with
// the point (x low, y high, window coordinates) and the object under it; the
// tool's answer, 0 when there is no such tool.
int32_t SendToolCursorMessage(int32_t point);

// Service 92: grows the two window rectangles by what is attached to the
// object: a group's members (recursively), else the object's attached chain.
void UnionAttachedBounds(int16_t object, RECT* drawBounds, RECT* frameBounds);
// Service 305: the attached chain of the object; groups on it recurse through
// UnionAttachedBounds, every other one is told (message 32) and, below kind
// 100, adds its bounds.
void UnionAttachedChainBounds(int16_t object, RECT* drawBounds, RECT* frameBounds);

// Message 193 to the tools of the objects attached to the object (and to the
// members of a group, recursively) that follow changes of what they are
// attached to. The selection container's own chain is not told, its members
// are.
void NotifyAttachedToolObjects(int16_t object);
// The same for a group just made.
void NotifyGroupAttachedTools(int16_t group);
