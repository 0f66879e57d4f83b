// Internal to winplat: palette objects, shared by the palette functions and by
// colour matching. Colour matching needs only `entries`: PALETTEINDEX(i) draws
// the colour of entry i (entry 0 when i is out of range), PALETTERGB draws the
// plain colour.
#pragma once

#include <vector>

#include "platform/gdi/gdi_object.h"
#include "win/gdi.h"

struct PaletteObject : GdiObject {
    static constexpr GdiKind Kind = GdiKind::Palette;
    PaletteObject() : GdiObject(Kind) {}

    std::vector<PALETTEENTRY> entries;
};

// The twenty static colours of the default palette, entries 0-9 and 246-255 of
// an 8-bit system palette.
extern const PALETTEENTRY kStaticColours[20];

// The stock DEFAULT_PALETTE (the twenty static colours), made on first use.
HPALETTE DefaultPalette();
