// File > Place: the chosen layers of a native document added at the top of
// the active document; the objects of a file in another format, imported by
// its tool, dropped where the user clicks or scaled into a dragged rectangle.
#pragma once

#include <cstdint>
#include <vector>

#include "document/layer_lists.h"
#include "win/types.h"

// 0 placed (also when the file dialog was cancelled or refused), 1 failed.
int16_t PlaceCommand();
// The layer dialog over the placed document's `count` layers of `table`:
// 1 OK (the chosen layer indexes, ascending, in `chosen`), 0 cancelled, -1
// out of memory.
int16_t RunSelectLayerDialog(const LayerRecord* table, int16_t count, std::vector<int16_t>* chosen);
BOOL SELECTLAYERDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
