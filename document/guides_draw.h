// The guides and the grid drawn over the current view: guides as one-pixel
// lines in their own blue across the device, grid lines as dotted strips two
// pixels wide, thinned out until they lie at least 12 pixels apart.
#pragma once

// Draws the guides of the active document; nothing while they are hidden.
void DrawGuides();

// Draws the grid over the drawing area (also while printing); nothing while
// it is hidden or the view is smaller than a quarter.
void DrawGrid();
