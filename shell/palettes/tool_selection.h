// Tool selection by tool modules' buttons: the button ids of module tools,
// the one place where the current tool changes, and the press of a module
// tool's button by its code.
#pragma once

#include <cstdint>

#include "win/types.h"

// A button id: group in bits 11-15, item (1-based cell) in bits 0-10.
constexpr uint16_t kButtonGroupShift = 11;
constexpr uint16_t kButtonItemMask = 0x07FF;
constexpr int16_t kModuleToolNumber = 52;
// Tool cells are 26 x 18 pixels.
constexpr int16_t kToolCellWidth = 26;
constexpr int16_t kToolCellHeight = 18;

// The button of the module tool at a tool-table index: effect tools group 4,
// object tools group 3, paint tools group 2 from item 9; 0 for an index in no
// range.
uint16_t ButtonIdForToolIndex(int16_t index);
// The tool-table index a button names, -1 when none.
int16_t ToolIndexForButton(uint16_t id);

// Service 750: makes tool `number` current, telling the tool modules that
// follow the change (message 21); a nonzero code becomes the current tool
// code.
void MakeToolCurrent(int16_t number, uint32_t code);

// The commit of a module tool's button: the tool becomes current in the mode
// its kind gives; object and paint tools deselect everything. 1, or 0 when the
// button names no module tool.
int32_t CommitModuleToolButton(uint16_t id);

// Marks a palette's cell (1045) and makes it the palette's value.
void MarkPaletteCell(HWND content, int16_t cell);

// Service 780: presses the button of the tool with that code.
void SelectToolByCode(uint32_t code);
