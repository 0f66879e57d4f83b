// Recording an object's screen area before it changes: the object's record is
// copied into the scratch record 0, whose area the redraw that follows
// (RedrawObject) repaints together with the object's new area.
#pragma once

#include <cstdint>

// The scratch record takes the object's record; a container's bounds grow by
// 4 points, and the object's point handles and attached chain (with their
// pens) are added.
void InvalidateObject(int16_t object);
