// Internal to winplat: palette objects, shared by the palette functions and by
// colour matching. Colour matching needs only `entries`: PALETTEINDEX(i) draws
// the colour of entry i (entry 0 when i is out of range), PALETTERGB draws the
// plain colour.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi_object.h"
#include "win/gdi.h"

struct PaletteObject : GdiObject {
    static constexpr GdiKind Kind = GdiKind::Palette;
    PaletteObject() : GdiObject(Kind) {}

    std::vector<PALETTEENTRY> entries;

    // Realisation on a palette screen: the system palette slot of each entry
    // (empty until the palette is realised, and again after UnrealizeObject or a
    // change of its entries).
    std::vector<uint8_t> slots;
};

// The twenty static colours of the default palette, entries 0-9 and 246-255 of
// an 8-bit system palette.
extern const PALETTEENTRY kStaticColours[20];

// The stock DEFAULT_PALETTE (the twenty static colours), made on first use.
HPALETTE DefaultPalette();

// The palette a DC draws with: its selected palette, or the default palette.
const PaletteObject* PaletteOfDC(HPALETTE selected);

// The system palette slot that draws `colour` on an 8-bit device surface (the
// screen or a device bitmap) through `palette` (0: the default palette).
// PALETTEINDEX(i) takes the slot entry i was realised into; PALETTERGB the slot of
// the nearest entry; a plain RGB colour the nearest static colour. An entry that
// is not realised falls back to the slot nearest its colour.
uint8_t PaletteDevicePixel(HPALETTE palette, COLORREF colour);

// UnrealizeObject of a palette: the next RealizePalette maps it afresh.
BOOL PaletteUnrealize(HPALETTE palette);

// The RGBQUAD colour table of a DIB_PAL_COLORS table of `count` 16-bit indexes
// into `palette` (0: the default palette); an index past the palette's end takes
// entry 0.
void PaletteIndexesToQuads(HPALETTE palette, const uint8_t* indexes, uint32_t count, uint8_t* quads);
