// Anchor runs: the selected points of paths in point editing copied out as
// pieces of path (one run per maximal stretch of consecutive selected anchors
// or vertices) into one shareable block, and such a block turned back into new
// path objects. The clipboard carries the block as it is.
//
// Block: 4 bytes not used, u32 number of runs, then the runs. A run is a
// PointBlock-shaped header (s32 source kind, 9 or 10; s32 n) followed by n
// LongPt; the next run starts 8 * (n + 1) bytes later.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "core/memory.h"

// The runs of every object of the point-edit list, in list order, in a new
// moveable, shareable block (8 bytes and a count of 0 when nothing is
// selected); 0 when memory runs out.
Handle CopySelectedAnchorRuns();

// Appends the runs of one object to a block of bare runs; *runs counts them.
void CollectRunsOfObject(int16_t object, Handle* block, uint32_t* runs);

// Appends points first .. last of the object's points (index 0 unused) as one
// run of `kind`; a curve's run is cut to whole segments. 0, or the memory
// manager's error when the block cannot grow (the run is then missing).
int16_t AppendRun(const LongPt* points, int32_t count, int32_t kind, int32_t first, int32_t last,
                  Handle* block);

// One new selected object per run of the block. Runs whose header does not fit
// the block, or whose kind is not a polygon or a curve, end the walk or are
// skipped; a run whose data cannot be stored leaves no object. 0.
int16_t MakeObjectsFromAnchorRuns(Handle block);
