// The Window menu's tool palette items: Paint Tools, Object Tools and Effect
// Tools open and close their floating palettes.
#pragma once

#include <cstdint>

// Closes the group's palette when open; else, when the group has tools,
// opens it where it was last (or at its first place) with its last size.
void ToggleToolPaletteWindow(uint16_t group);
// 1 when the group (Paint, Object or Effect Tools) has any tool.
int16_t ToolGroupHasTools(uint16_t group);
