/*
 * Builds an 8 x 8 pattern brush that imitates a colour the system palette lacks.
 * CreateDitheredBrush checks that dithering applies, reads the system palette and hands it to
 * MakeDitherCells, which picks at most one candidate per octant around the colour and then fills
 * the cells by carrying the error from cell to cell. The cells are palette indexes and become the
 * pixels of an 8-bit bitmap, from which the brush is made. A result of 0 or false at any stage
 * means no dithered brush.
 */
#include "paint/dithered_brush.h"

#include "core/app_globals.h"
#include "core/memory.h"
#include "paint/screen_palette.h"
#include "win/gdi.h"
#include "win/user_input.h"
#include "win/user_paint.h"

namespace {

constexpr int32_t kPreferencesVariable = 293;
constexpr int32_t kMetafileRenderingVariable = kMetafileRenderingDC;
constexpr int kOctants = 8;

// The nearest palette entry found so far in one octant, with its palette index. distance starts at
// the largest value, so the first entry seen is taken.
struct OctantSlot {
    int16_t red, green, blue;
    uint16_t index;
    bool filled;
    uint32_t distance;
};

// Signed and wide, because the running colour with its carried error can leave 0 to 255.
struct Color3 {
    int32_t red, green, blue;
};

uint32_t SquaredDistance(Color3 a, int32_t red, int32_t green, int32_t blue)
{
    int32_t dr = a.red - red, dg = a.green - green, db = a.blue - blue;
    return static_cast<uint32_t>(dr * dr) + static_cast<uint32_t>(dg * dg) + static_cast<uint32_t>(db * db);
}

// Adds 1 for an entry redder than wanted, 2 for one not greener and 4 for one not bluer. For
// wanted (100, 100, 100), entry (120, 80, 130) is octant 3.
int OctantOf(Color3 wanted, const PALETTEENTRY& c)
{
    return (wanted.red < c.peRed ? 1 : 0) + (wanted.green >= c.peGreen ? 2 : 0)
         + (wanted.blue >= c.peBlue ? 4 : 0);
}

// Keeps the nearest palette colour in each octant; true on an exact match.
bool KeepNearestInOctant(Color3 wanted, const PALETTEENTRY* entries, int count, OctantSlot* slots)
{
    for (int i = 0; i < count; ++i) {
        const PALETTEENTRY& c = entries[i];
        uint32_t d = SquaredDistance(wanted, c.peRed, c.peGreen, c.peBlue);
        if (d == 0)
            return true;
        OctantSlot& slot = slots[OctantOf(wanted, c)];
        if (d < slot.distance)
            slot = {c.peRed, c.peGreen, c.peBlue, static_cast<uint16_t>(i), true, d};
    }
    return false;
}

// The filled slot nearest to the running colour, the lowest on ties.
int NearestOctantSlot(Color3 running, const OctantSlot* slots)
{
    // Stays -1 only when no slot is filled. MakeDitherCells cannot meet that: it has at least one
    // entry, and an entry that is no exact match fills a slot.
    int best = -1;
    uint32_t bestDistance = 0;
    for (int k = 0; k < kOctants; ++k) {
        if (!slots[k].filled)
            continue;
        uint32_t d = SquaredDistance(running, slots[k].red, slots[k].green, slots[k].blue);
        if (best < 0 || d < bestDistance) {
            best = k;
            bestDistance = d;
        }
    }
    return best;
}

bool DitherWanted()
{
    if ((GetAppGlobalByte(kPreferencesVariable) & kDitherColorsPreference) == 0)
        return false;
    return AppPalette() != 0 && GetAppGlobalShort(kMetafileRenderingVariable) == 0;
}

HBRUSH PatternBrushOf(const uint8_t* cells)
{
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 8, cells);
    if (bitmap == 0)
        return 0;
    HBRUSH brush = CreatePatternBrush(bitmap);
    // A pattern brush does not need its bitmap once created, so the bitmap is deleted whether or
    // not the brush was made.
    DeleteObject(bitmap);
    return brush;
}

} // namespace

bool MakeDitherCells(uint8_t red, uint8_t green, uint8_t blue, const PALETTEENTRY* entries,
                     int count, uint8_t* cells)
{
    if (entries == nullptr || cells == nullptr || count <= 0)
        return false;
    if (entries[0].peRed == 255 && entries[0].peGreen == 255 && entries[0].peBlue == 255)
        return false;
    OctantSlot slots[kOctants];
    for (OctantSlot& slot : slots)
        slot = {0, 0, 0, 0, false, 0xFFFFFFFFu};
    const Color3 wanted = {red, green, blue};
    if (KeepNearestInOctant(wanted, entries, count, slots))
        return false;
    // Each cell adds what the last choice missed. For wanted red 100 with reds 0 and 200 on offer,
    // the first cell ties and takes 0, running becomes 200, the next takes 200 and running returns
    // to 100, so the cells alternate and average 100.
    Color3 running = wanted;
    for (int cell = 0; cell < kDitherCells; ++cell) {
        const OctantSlot& slot = slots[NearestOctantSlot(running, slots)];
        cells[cell] = static_cast<uint8_t>(slot.index);
        running.red += wanted.red - slot.red;
        running.green += wanted.green - slot.green;
        running.blue += wanted.blue - slot.blue;
    }
    return true;
}

HBRUSH CreateDitheredBrush(RGBColor color)
{
    if (!DitherWanted())
        return 0;
    // With no active window this is null, and GetDC then gives the DC of the screen.
    HWND window = GetActiveWindow();
    HDC dc = GetDC(window);
    if (dc == 0)
        return 0;
    HBRUSH brush = 0;
    int count = GetDeviceCaps(dc, SIZEPALETTE);
    // More than 256 entries would not fit the one-byte cells.
    if ((GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0 && count > 0 && count <= 256) {
        PALETTEENTRY* entries = static_cast<PALETTEENTRY*>(NewPtr(4 * count));
        if (entries != nullptr) {
            // Replaced by the number of entries really read; 0 makes MakeDitherCells refuse.
            count = static_cast<int>(GetSystemPaletteEntries(dc, 0, static_cast<UINT>(count), entries));
            uint8_t cells[kDitherCells];
            if (MakeDitherCells(static_cast<uint8_t>(color.red >> 8), static_cast<uint8_t>(color.green >> 8),
                                static_cast<uint8_t>(color.blue >> 8), entries, count, cells))
                brush = PatternBrushOf(cells);
            DisposePtr(entries);
        }
    }
    ReleaseDC(window, dc);
    return brush;
}
