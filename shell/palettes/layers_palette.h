// The layers of a drawing in the Layers menu and its "Send To Layer" and
// "Copy To Layer" submenus.
#pragma once

#include <cstdint>

#include "win/types.h"

// Menu numbers and the command id of each menu's first layer item.
constexpr int16_t kLayersMenu = 22;
constexpr int16_t kSendToLayerMenu = 15;
constexpr int16_t kCopyToLayerMenu = 16;
constexpr UINT kFirstLayersMenuCommand = 5639;
constexpr UINT kFirstSendToLayerCommand = 3841;
constexpr UINT kFirstCopyToLayerCommand = 4097;

// Service 716: fills the three menus afresh from the active document's layers.
void RebuildLayerMenus();
// Replaces a menu's layer items (from the item of `firstCommand` to the end)
// by one item per layer, the top layer first.
void FillLayerMenu(HMENU menu, UINT firstCommand);
// The layer that the layer item `k` (0-based, top first) of a menu names.
inline int16_t LayerOfMenuItem(int16_t layerCount, int16_t k)
{
    return static_cast<int16_t>(layerCount - 1 - k);
}
