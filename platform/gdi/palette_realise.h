// Internal to winplat: mapping logical palettes into the system palette, and the
// slot a colour draws with on an 8-bit device.
#pragma once

#include <cstdint>

#include "platform/gdi/palette_internal.h"

// Maps every entry of `palette` to a system palette slot. In the foreground the
// palette first takes back every slot that is not static; in the background it
// only uses the slots still free. An entry takes a slot that already holds its
// exact colour (unless it is PC_RESERVED or PC_NOCOLLAPSE), else the first free
// slot, else the nearest shareable slot; PC_EXPLICIT entries name their slot.
// Answers how many entries draw through a different slot than before or through
// a slot whose colour changed.
UINT PaletteRealise(PaletteObject& palette, bool background);

// The entry of `palette` nearest to the plain colour (squared distance in RGB,
// first of equals); PALETTEINDEX(i) answers i (0 when out of range).
UINT PaletteNearestEntry(const PaletteObject& palette, COLORREF colour);

// The system slot that draws `colour` through `palette` (see PaletteDevicePixel).
uint8_t PaletteSlotFor(const PaletteObject* palette, COLORREF colour);
