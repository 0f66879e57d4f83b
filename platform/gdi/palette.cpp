// Logical palettes: creation, entries, selection into DCs and realisation into
// the emulated system palette of an 8-bit screen. On a screen of more bits there
// is no system palette: realisation succeeds with nothing to do, and colours are
// drawn as they are.
#include <algorithm>
#include <map>
#include <memory>
#include <new>

#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/palette_internal.h"
#include "platform/gdi/palette_realise.h"
#include "platform/gdi/palette_system.h"
#include "win/gdi.h"

namespace {

bool PaletteScreen()
{
    return ScreenBitsPerPixel() == 8;
}

PaletteObject* FindPalette(HPALETTE palette)
{
    return GdiFind<PaletteObject>(palette);
}

// Whether each DC selected its palette as a background palette.
std::map<HDC, bool>& BackgroundSelections()
{
    static std::map<HDC, bool> selections;
    return selections;
}

HPALETTE SelectedPalette(const DCObject& dc)
{
    return dc.state.palette ? dc.state.palette : DefaultPalette();
}

} // namespace

const PaletteObject* PaletteOfDC(HPALETTE selected)
{
    const PaletteObject* palette = selected ? FindPalette(selected) : nullptr;
    return palette ? palette : FindPalette(DefaultPalette());
}

uint8_t PaletteDevicePixel(HPALETTE selected, COLORREF colour)
{
    return PaletteSlotFor(PaletteOfDC(selected), colour);
}

BOOL PaletteUnrealize(HPALETTE handle)
{
    PaletteObject* palette = FindPalette(handle);
    if (!palette)
        return FALSE;
    palette->slots.clear();
    return TRUE;
}

void PaletteIndexesToQuads(HPALETTE selected, const uint8_t* indexes, uint32_t count, uint8_t* quads)
{
    const PaletteObject* palette = PaletteOfDC(selected);
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t index = static_cast<uint16_t>(indexes[2 * i] | indexes[2 * i + 1] << 8);
        PALETTEENTRY e{0, 0, 0, 0};
        if (palette && !palette->entries.empty())
            e = palette->entries[index < palette->entries.size() ? index : 0];
        quads[4 * i] = e.peBlue;
        quads[4 * i + 1] = e.peGreen;
        quads[4 * i + 2] = e.peRed;
        quads[4 * i + 3] = 0;
    }
}

HPALETTE CreatePalette(const LOGPALETTE* logPalette)
{
    if (!logPalette || logPalette->palVersion != 0x300 || logPalette->palNumEntries == 0)
        return 0;
    auto palette = std::unique_ptr<PaletteObject>(new (std::nothrow) PaletteObject);
    if (!palette)
        return 0;
    try {
        palette->entries.assign(logPalette->palPalEntry, logPalette->palPalEntry + logPalette->palNumEntries);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return GdiAddObject(std::move(palette));
}

HPALETTE SelectPalette(HDC handle, HPALETTE palette, BOOL forceBackground)
{
    DCObject* dc = FindDC(handle);
    if (!dc || !FindPalette(palette))
        return 0;
    HPALETTE previous = SelectedPalette(*dc);
    if (palette != dc->state.palette) {
        GdiHold(palette);
        if (dc->state.palette)
            GdiRelease(dc->state.palette);
        dc->state.palette = palette;
    }
    BackgroundSelections()[handle] = forceBackground != 0;
    return previous;
}

UINT RealizePalette(HDC handle)
{
    DCObject* dc = FindDC(handle);
    if (!dc)
        return 0;
    if (!PaletteScreen())
        return 0;   // nothing to map: every colour is drawn as it is
    PaletteObject* palette = FindPalette(SelectedPalette(*dc));
    if (!palette || palette->stock)
        return 0;   // the static colours are always in place
    auto found = BackgroundSelections().find(handle);
    bool background = found != BackgroundSelections().end() && found->second;
    return PaletteRealise(*palette, background);
}

UINT GetNearestPaletteIndex(HPALETTE handle, COLORREF colour)
{
    const PaletteObject* palette = FindPalette(handle);
    return palette ? PaletteNearestEntry(*palette, colour) : 0;
}

COLORREF GetNearestColor(HDC handle, COLORREF colour)
{
    DCObject* dc = FindDC(handle);
    if (!dc)
        return CLR_INVALID;
    if (dc->surface && dc->surface->bitsPerPixel == 8 &&
        (!dc->surface->colourTable || dc->surface->colourTable == SystemPaletteQuads())) {
        SystemPaletteEntry e = SystemPaletteGet(PaletteDevicePixel(dc->state.palette, colour));
        return RGB(e.red, e.green, e.blue);
    }
    if (!dc->surface) {
        COLORREF plain = ResolveColour(colour, dc->state.palette);
        if (dc->deviceBitsPerPixel == 8) {
            SystemPaletteEntry e = SystemPaletteGet(PaletteDevicePixel(dc->state.palette, colour));
            return RGB(e.red, e.green, e.blue);
        }
        return plain;
    }
    return PixelColour(*dc->surface, MatchColour(*dc->surface, colour, dc->state.palette));
}

UINT GetPaletteEntries(HPALETTE handle, UINT start, UINT count, PALETTEENTRY* entries)
{
    const PaletteObject* palette = FindPalette(handle);
    if (!palette)
        return 0;
    if (!entries)
        return static_cast<UINT>(palette->entries.size());
    if (start >= palette->entries.size())
        return 0;
    UINT n = static_cast<UINT>(std::min<size_t>(count, palette->entries.size() - start));
    std::copy_n(palette->entries.begin() + start, n, entries);
    return n;
}

UINT SetPaletteEntries(HPALETTE handle, UINT start, UINT count, const PALETTEENTRY* entries)
{
    PaletteObject* palette = FindPalette(handle);
    if (!palette || palette->stock || !entries || start >= palette->entries.size())
        return 0;
    UINT n = static_cast<UINT>(std::min<size_t>(count, palette->entries.size() - start));
    std::copy_n(entries, n, palette->entries.begin() + start);
    // The new colours reach the screen at the next realisation.
    palette->slots.clear();
    return n;
}

void AnimatePalette(HPALETTE handle, UINT start, UINT count, const PALETTEENTRY* entries)
{
    PaletteObject* palette = FindPalette(handle);
    if (!palette || !entries || start >= palette->entries.size())
        return;
    UINT n = static_cast<UINT>(std::min<size_t>(count, palette->entries.size() - start));
    for (UINT k = 0; k < n; ++k) {
        size_t i = start + k;
        // Only entries made for animation change, and the screen with them.
        if (!(palette->entries[i].peFlags & PC_RESERVED))
            continue;
        palette->entries[i].peRed = entries[k].peRed;
        palette->entries[i].peGreen = entries[k].peGreen;
        palette->entries[i].peBlue = entries[k].peBlue;
        if (i < palette->slots.size() && SystemPaletteIsReserved(palette->slots[i]))
            SystemPaletteSet(palette->slots[i],
                             SystemPaletteEntry{entries[k].peRed, entries[k].peGreen, entries[k].peBlue, 0}, true);
    }
}

BOOL ResizePalette(HPALETTE handle, UINT count)
{
    PaletteObject* palette = FindPalette(handle);
    if (!palette || palette->stock || count == 0)
        return FALSE;
    try {
        palette->entries.resize(count, PALETTEENTRY{0, 0, 0, 0});
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    palette->slots.clear();
    return TRUE;
}

UINT GetSystemPaletteEntries(HDC handle, UINT start, UINT count, PALETTEENTRY* entries)
{
    if (!FindDC(handle) || !PaletteScreen() || start >= kSystemPaletteSize)
        return 0;
    if (!entries)
        return kSystemPaletteSize;
    UINT n = std::min<UINT>(count, kSystemPaletteSize - start);
    for (UINT k = 0; k < n; ++k) {
        SystemPaletteEntry e = SystemPaletteGet(static_cast<uint16_t>(start + k));
        entries[k] = PALETTEENTRY{e.red, e.green, e.blue, 0};
    }
    return n;
}

UINT GetSystemPaletteUse(HDC handle)
{
    if (!FindDC(handle) || !PaletteScreen())
        return SYSPAL_ERROR;
    return SystemPaletteUse();
}

UINT SetSystemPaletteUse(HDC handle, UINT use)
{
    if (!FindDC(handle) || !PaletteScreen() || (use != SYSPAL_STATIC && use != SYSPAL_NOSTATIC))
        return SYSPAL_ERROR;
    UINT previous = SystemPaletteUse();
    SystemPaletteSetUse(static_cast<uint16_t>(use));
    return previous;
}
