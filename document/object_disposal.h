// Disposing objects: an object goes with everything it owns (its children, its
// companion, linked, effect and attached objects and its data). A disposed
// record stays in the table as a free record until a new object reuses it.
#pragma once

#include <cstdint>

// Ids outside 1 .. count - 1 and free records are ignored. Object 1, the
// selection, disposes its members and stays a container; the caller empties
// its list.
void DisposeObject(int16_t object);
