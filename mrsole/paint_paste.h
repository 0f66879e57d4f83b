// Paste and copy while a paint object is edited: what the clipboard holds
// becomes a floating paint selection in the middle of the edited pixel map,
// and the selection goes to the clipboard as "CF_LASSO" and as a bitmap.
//
// "CF_LASSO" block (little-endian): u32 image bytes, u32 mask bytes (0: no
// mask), the selection's PaintObjectData, then the mask's (1 bit a pixel).
#pragma once

#include <cstdint>

#include "win/types.h"

namespace mrsole {

// Edit > Paste in paint editing. A failure that left the image as it was is
// told ("Paste Into Paint Object Failed"); answers 1 when something was
// pasted, else 0.
int16_t PasteIntoPaintObject();

// The Paste Special entry for "CF_LASSO": 1 when pasted.
int16_t PasteSpecialLasso();

// Edit > Copy (cut 0) and Cut (cut 1) in paint editing: 0 unless there is a
// floating selection to copy, 1 when it was copied.
int16_t CopyPaintSelection(int16_t cut);

// The clipboard's objects, picture or text drawn into a new floating
// selection; 1 when pasted, 0 when there was nothing to paste, -1 when what
// was there is too large to place (nothing changed then).
int16_t PasteObjectIntoPaint();

// A "CF_LASSO" block into a new floating selection: 0 when taken, -1 for a
// block that is damaged or too large (nothing changed then).
int16_t PasteLassoData(HGLOBAL data);

// Rewrites the pixel values of a 4- or 8-bit floating selection to the
// nearest colours of the edited map's table.
void MatchSelectionToMapColors();

} // namespace mrsole
