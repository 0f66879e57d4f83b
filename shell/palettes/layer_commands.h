// The layer commands: moving and copying the selection to another layer,
// showing and hiding layers, and switching the current layer from the Layers
// menu, the layer box and the Layers palette.
#pragma once

#include <cstdint>

// Send To Layer: the selected objects that are not locked leave the current
// layer for the top of `target`, as one undo step.
void MoveSelectionToLayer(int16_t target);
// Copy To Layer: copies of the selected objects go to the top of `target`;
// the undo step is cleared.
void CopySelectionToLayer(int16_t target);
// Every visible layer but the current one is hidden, or every hidden one shown.
void HideOtherLayers();
void ShowOtherLayers();
// With toggle, the layer's visibility flips; otherwise the layer becomes the
// current one (shown when hidden), the current one hidden first with
// hideCurrent. 0 when nothing was done.
int16_t SwitchLayerFromBox(int16_t layer, int16_t toggle, int16_t hideCurrent);
// Next Layer (forward) and Previous Layer: the adjacent layer, wrapping;
// hidden layers are stepped over unless show or hideCurrent is set, which
// take the very next one and show it.
void SelectAdjacentLayer(int16_t forward, int16_t show, int16_t hideCurrent);
// The layer box and the Layers palette show the current layer again.
void UpdateLayerBox();
