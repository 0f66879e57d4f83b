// Realisation of logical palettes into the emulated system palette.
#include "platform/gdi/palette_realise.h"

#include <vector>

#include "platform/gdi/palette_system.h"

namespace {

int Distance(int r1, int g1, int b1, int r2, int g2, int b2)
{
    return (r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2);
}

// The in-use, shareable slot nearest to a colour (first of equals); with
// `exactOnly`, -1 unless one holds the colour exactly.
int NearestSlot(uint8_t red, uint8_t green, uint8_t blue, bool exactOnly)
{
    int best = -1;
    int bestDistance = 1 << 30;
    for (uint16_t i = 0; i < kSystemPaletteSize; ++i) {
        if (!SystemPaletteInUse(i) || SystemPaletteIsReserved(i))
            continue;
        SystemPaletteEntry e = SystemPaletteGet(i);
        int d = Distance(e.red, e.green, e.blue, red, green, blue);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
            if (d == 0)
                break;
        }
    }
    if (exactOnly && bestDistance != 0)
        return -1;
    return best < 0 ? 0 : best;
}

int FreeSlot()
{
    for (uint16_t i = 0; i < kSystemPaletteSize; ++i)
        if (!SystemPaletteInUse(i))
            return i;
    return -1;
}

} // namespace

UINT PaletteRealise(PaletteObject& palette, bool background)
{
    if (!background)
        SystemPaletteReleaseAll();
    std::vector<uint8_t> slots(palette.entries.size(), 0);
    UINT changed = 0;
    for (size_t i = 0; i < palette.entries.size(); ++i) {
        const PALETTEENTRY& e = palette.entries[i];
        int slot = -1;
        bool wrote = false;
        if (e.peFlags & PC_EXPLICIT) {
            slot = e.peRed;   // the low byte of the entry's low word names the slot
        } else {
            if (!(e.peFlags & (PC_RESERVED | PC_NOCOLLAPSE)))
                slot = NearestSlot(e.peRed, e.peGreen, e.peBlue, true);
            if (slot < 0) {
                slot = FreeSlot();
                if (slot >= 0) {
                    SystemPaletteEntry before = SystemPaletteGet(static_cast<uint16_t>(slot));
                    SystemPaletteSet(static_cast<uint16_t>(slot), SystemPaletteEntry{e.peRed, e.peGreen, e.peBlue, 0},
                                     (e.peFlags & PC_RESERVED) != 0);
                    wrote = before.red != e.peRed || before.green != e.peGreen || before.blue != e.peBlue;
                }
            }
            if (slot < 0)
                slot = NearestSlot(e.peRed, e.peGreen, e.peBlue, false);
        }
        slots[i] = static_cast<uint8_t>(slot);
        if (wrote || i >= palette.slots.size() || palette.slots[i] != slots[i])
            ++changed;
    }
    palette.slots = std::move(slots);
    return changed;
}

UINT PaletteNearestEntry(const PaletteObject& palette, COLORREF colour)
{
    if (palette.entries.empty())
        return 0;
    if ((colour >> 24) == 1)
        return LOWORD(colour) < palette.entries.size() ? LOWORD(colour) : 0;
    UINT best = 0;
    int bestDistance = 1 << 30;
    for (size_t i = 0; i < palette.entries.size(); ++i) {
        const PALETTEENTRY& e = palette.entries[i];
        int d = Distance(e.peRed, e.peGreen, e.peBlue, GetRValue(colour), GetGValue(colour), GetBValue(colour));
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<UINT>(i);
        }
    }
    return best;
}

uint8_t PaletteSlotFor(const PaletteObject* palette, COLORREF colour)
{
    DWORD flags = colour >> 24;
    if (palette && !palette->entries.empty() && (flags == 1 || flags == 2)) {
        UINT index = PaletteNearestEntry(*palette, colour);
        if (index < palette->slots.size())
            return palette->slots[index];
        const PALETTEENTRY& e = palette->entries[index];
        return static_cast<uint8_t>(NearestSlot(e.peRed, e.peGreen, e.peBlue, false));
    }
    // A plain colour draws in the nearest static colour.
    int best = 0;
    int bestDistance = 1 << 30;
    for (uint16_t s = 0; s < kStaticColourCount; ++s) {
        const PALETTEENTRY& e = kStaticColours[s];
        int d = Distance(e.peRed, e.peGreen, e.peBlue, GetRValue(colour), GetGValue(colour), GetBValue(colour));
        if (d < bestDistance) {
            bestDistance = d;
            best = s;
        }
    }
    return static_cast<uint8_t>(best < 10 ? best : 236 + best);
}
