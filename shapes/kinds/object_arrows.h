// The arrowheads of path objects: where each kind keeps its arrow record (a
// line's data, an arc's data, or for polygons and Bezier curves an index into
// the document's shared table of 34-byte entries), and reading and setting
// them. The 32-byte form handed out is the 30-byte ArrowRecord followed by the
// ends word (1 end, 2 start, 4 label, 8 every segment).
#pragma once

#include <cstdint>

// 1 and the 32 bytes in out, or 0 (not a path object, data too short, or an
// index outside the shared table).
int16_t GetObjectArrows(int16_t object, void* out);
// The ends word, or 0. A line whose word +28 is exactly 0x40 is dashed
// without heads.
int16_t GetObjectArrowEnds(int16_t object);
// The object when it has arrowheads, else 0.
int16_t HasArrowheads(int16_t object);
// The index of an equal entry of the shared table, else a new entry's; -1
// when the table cannot grow.
int32_t FindOrAddArrow(const void* arrows);
// Stores the 32 bytes on a path object (see the file comment); a polygon or
// curve whose table cannot grow keeps its previous arrows.
void StoreObjectArrows(int16_t object, void* arrows);
// StoreObjectArrows, then the bounds of the kind recomputed: heads widen them.
void SetObjectArrows(int16_t object, void* arrows);
