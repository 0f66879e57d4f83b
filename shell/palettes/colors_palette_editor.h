// The Colors palette's "Find..." and "Custom..." buttons, which hand the
// linked box's colour to the colour editor tool 'clrM'.
#pragma once

#include <cstdint>

#include "shell/palettes/color_sets.h"
#include "win/types.h"

// Message 141's record: the set to search and where the tool leaves the
// index of the entry it found.
struct ColorFindRequest {
    ColorSet* set;
    int32_t* index;
    int32_t reserved; // 0
};

// The entry the tool finds becomes the linked box's colour and its row the
// first one shown; a beep without the tool or a box.
// A palette popped up from a box is going away: its grid is not scrolled.
void RunFindColor(HWND content, bool scroll = true);
// The colour the tool edits becomes the linked box's colour; a beep without
// the tool.
void RunCustomColor(HWND content);
