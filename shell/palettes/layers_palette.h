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
// The Layers palette's place in the table of built-in palettes.
constexpr int16_t kLayersPaletteIndex = 12;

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

// The Layers palette's and the layer box's procedure (built-in palette 12).
LRESULT LayersPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The layer box: its arrows and the layer's name between them, in the
// rectangle (null: the box's client area). `parts` picks the left arrow (1),
// the name (2) and the right arrow (4), with 8 and 16 drawing an arrow
// pressed; `italic` draws a hidden layer's name in italics.
void DrawLayerBox(HWND box, HDC dc, const RECT* rect, int16_t parts, int16_t layer, int16_t italic);
// The layer's name of the document window's document in the rectangle, in
// italics for a hidden layer when asked.
void DrawLayerName(HDC dc, const RECT* rect, int16_t layer, int16_t italicWhenHidden, HWND document);
