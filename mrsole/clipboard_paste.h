// Edit > Paste and its variants: the first usable format on the clipboard
// becomes objects of the drawing, placed and recorded for undo.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace mrsole {

// Edit Special order: 0 Paste, 1 In Front, 2 In Back, 3 Scaled.
constexpr int16_t kPastePlain = 0;
constexpr int16_t kPasteInFront = 1;
constexpr int16_t kPasteInBack = 2;
constexpr int16_t kPasteScaled = 3;
// The Paste item's variant: 0 plain, 1 As Picture, 2 And Place, 3 In Position.
constexpr int16_t kVariantAsPicture = 1;
constexpr int16_t kVariantAndPlace = 2;
constexpr int16_t kVariantInPosition = 3;

// 1 after a paste, 0 after a reported failure.
int16_t _PasteClipboard(int16_t order, int16_t variant);

// The native objects behind CF_MARDEL rebuilt into `container` (1: they
// become the selection): the container, or 0 when there is nothing to read.
int16_t _PasteMRSNative(int16_t container);

// Placement of object 1 (the selection) after a paste: centred on the view
// (centre 1) or with its top-left corner on the window point; or dragged out
// by the user.
void PlaceObjectAt(POINT windowPoint, int16_t centre, int16_t object);
void PlaceByRubberBand();

// The undo record of a paste: the pasted (selected) ids. False when memory
// failed.
bool RecordPasteForUndo();

} // namespace mrsole
