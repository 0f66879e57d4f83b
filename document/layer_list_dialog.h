// The layer-list dialogs (Save Layer As and Place): list 100 shows the layers
// top first, "Select All" (101) and "Select None" (102) set every item, and
// the OK button and "Select None" are enabled exactly when something is
// chosen. OK reads the choice as layer indexes in ascending order.
#pragma once

#include <cstdint>
#include <vector>

#include "document/layer_lists.h"
#include "win/types.h"

constexpr int kLayerListBox = 100;
constexpr int kLayerSelectAll = 101;
constexpr int kLayerSelectNone = 102;

// Fills the list with the names of `count` layers of `table`, last first,
// and disables OK and "Select None".
void InitLayerListDialog(HWND dialog, const LayerRecord* table, int16_t count);
// The chosen layers, ascending: list item k is layer count - 1 - k.
// False when memory ran out.
bool ReadChosenLayers(HWND dialog, int16_t count, std::vector<int16_t>* chosen);
// The whole dialog procedure over `count` layers of `table`: OK ends the
// dialog with 1 and the choice in `chosen`, -1 when memory ran out; Cancel
// ends it with 0.
BOOL RunLayerListMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const LayerRecord* table,
                         int16_t count, std::vector<int16_t>* chosen);
// WM_COMMAND of such a dialog other than OK and Cancel: the two selection
// buttons and the list notification. TRUE when it was one of them.
BOOL LayerListDialogCommand(HWND dialog, WPARAM id, LPARAM lParam);
