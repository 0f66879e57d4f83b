// Bucket fills at 24 bits and by colour, and Trace Edges.
#include "paint/bucket_fill.h"

#include <cstring>

#include "basalt/offscreen_pixmap.h"
#include "core/app_globals.h"
#include "core/basalt_services.h"
#include "core/cursors.h"
#include "core/memory.h"
#include "document/document_state.h"
#include "paint/brush_tools.h"
#include "paint/pattern_fill.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "shell/palettes/pattern_brushes.h"
#include "win/gdi.h"

namespace {

constexpr uint8_t kMarked = 4;  // work-map value of a pixel of the seed colour
// What the flood leaves behind. These values and kMarked also index the work map's colour table,
// where FloodWorkMap looks up the colours it paints with and searches for.
constexpr uint8_t kFilledFore = 2;
constexpr uint8_t kFilledBack = 3;

// An even x is the high half of its byte, an odd x the low half: in a byte 0xA5 at columns 0 and
// 1, column 0 reads 0xA and column 1 reads 5.
uint8_t Nibble(const uint8_t* row, int32_t x)
{
    return (x & 1) == 0 ? row[x >> 1] >> 4 : row[x >> 1] & 0x0F;
}

// Rewrites one half of the byte and keeps the neighbour's: storing 4 at column 1 of 0xA5 gives
// 0xA4.
void SetNibble(uint8_t* row, int32_t x, uint8_t value)
{
    uint8_t& b = row[x >> 1];
    b = (x & 1) == 0 ? static_cast<uint8_t>((b & 0x0F) | (value << 4))
                     : static_cast<uint8_t>((b & 0xF0) | (value & 0x0F));
}

// The leftmost pixel is the top bit, so x = 10 is mask 0x20 of byte 1. Bits are only ever added;
// nothing here clears one.
void SetBit(uint8_t* row, int32_t x)
{
    row[x >> 3] = static_cast<uint8_t>(row[x >> 3] | (0x80 >> (x & 7)));
}

bool BitSet(const uint8_t* row, int32_t x)
{
    return (row[x >> 3] & (0x80 >> (x & 7))) != 0;
}

RGBColor CurrentColor(int16_t fore)
{
    ColorStruct c;
    GetCurrentColorSpec(fore, &c);
    return c.rgb;
}

// Each 8-bit component goes into the high byte of a 16-bit one, so 0xC0 becomes 0xC000.
ColorStruct PlainColor(const RGBQUAD& quad)
{
    RGBColor rgb = {static_cast<uint16_t>(quad.rgbRed << 8), static_cast<uint16_t>(quad.rgbGreen << 8),
                    static_cast<uint16_t>(quad.rgbBlue << 8)};
    ColorStruct c;
    ColorSpecFromRGB(&rgb, &c);
    c.flags = 0x8000;
    return c;
}

// The connected area of value-4 pixels of the work map becomes 2 under the
// pattern's fore pixels and 3 under its back pixels. False when the flood
// could not run.
bool FloodWorkMap(COffscrnPixMap* work, int16_t x, int16_t y)
{
    PixelImage image;
    // Entries 2, 3 and 4 of the colour table are read next, so a table of four colours or fewer
    // cannot be used.
    if (!MapPixelImage(work, &image) || image.colorCount <= kMarked)
        return false;
    // Taken by value before drawing starts, so nothing below depends on image.colors still being
    // at the same address.
    RGBQUAD foreQuad = image.colors[kFilledFore];
    RGBQUAD backQuad = image.colors[kFilledBack];
    RGBQUAD markQuad = image.colors[kMarked];
    if (work->BeginOffscreen() != 0)
        return false;
    ColorStruct keptFore, keptBack;
    GetCurrentColorSpec(1, &keptFore);
    GetCurrentColorSpec(0, &keptBack);
    // The pattern must be painted in exactly the table colours of values 2 and 3; the caller
    // recognises filled pixels by those values, not by the user's colours.
    ColorStruct fore = PlainColor(foreQuad);
    ColorStruct back = PlainColor(backQuad);
    SetCurrentColorSpec(1, &fore);
    SetCurrentColorSpec(0, &back);
    if (LivePortProcs() != nullptr)
        LivePortProcs()->setColors(&fore, &back);
    SetFillPatternBrush(TheDocumentState().fillIndex, 1);
    DrawPort* port = CurrentPort();
    // FLOODFILLSURFACE spreads only while it meets the given colour, here that of value 4. Pixels
    // of other values therefore act as the border, and separate areas of value 4 stay untouched.
    BOOL filled = port != nullptr && port->dc != 0
        && ExtFloodFill(port->dc, x, y, RGB(markQuad.rgbRed, markQuad.rgbGreen, markQuad.rgbBlue),
                        FLOODFILLSURFACE);
    // The user's colours come back before the result is looked at, so a failed flood does not
    // leave the work colours current.
    SetCurrentColorSpec(1, &keptFore);
    SetCurrentColorSpec(0, &keptBack);
    work->EndOffscreen();
    return filled != 0;
}

} // namespace

int16_t BucketFill24(COffscrnPixMap* map, int16_t x, int16_t y)
{
    PixelImage image;
    if (!MapPixelImage(map, &image) || image.depth != 24)
        return -1;
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return -1;
    // y counts from the top but rows are stored bottom-up: with a height of 10, y = 0 is stored
    // row 9. A pixel is three bytes, blue first.
    const uint8_t* seed = image.bits + static_cast<size_t>(image.height - 1 - y) * image.rowBytes + 3 * x;
    uint8_t seedColor[3] = {seed[0], seed[1], seed[2]};
    // The real colours stay out of the flood; they are written into the map only at the end, in
    // place of values 2 and 3.
    RGBQUAD fore = QuadOf(CurrentColor(1));
    RGBQUAD back = QuadOf(CurrentColor(0));

    COffscrnPixMap* work = MakePaintWorkMap(map, 4);
    PixelImage marks;
    if (work == nullptr || !MapPixelImage(work, &marks)) {
        if (work != nullptr)
            work->Dispose();
        return 1;
    }
    for (int32_t j = 0; j < image.height; ++j) {
        const uint8_t* row = image.bits + static_cast<size_t>(j) * image.rowBytes;
        uint8_t* out = marks.bits + static_cast<size_t>(j) * marks.rowBytes;
        // Marks every pixel of the seed colour, connected or not; the flood then sorts out the
        // connected ones. Both maps are walked by the same stored row j, so no flip is needed.
        for (int32_t i = 0; i < image.width; ++i)
            if (std::memcmp(row + 3 * i, seedColor, 3) == 0)
                SetNibble(out, i, kMarked);
    }
    // The map itself has not been written to yet, so a failure here leaves it unchanged.
    if (!FloodWorkMap(work, x, y)) {
        work->Dispose();
        return 1;
    }
    // The map's block may have moved while the work map was drawn into.
    if (MapPixelImage(map, &image) && MapPixelImage(work, &marks)) {
        for (int32_t j = 0; j < image.height; ++j) {
            uint8_t* row = image.bits + static_cast<size_t>(j) * image.rowBytes;
            const uint8_t* in = marks.bits + static_cast<size_t>(j) * marks.rowBytes;
            for (int32_t i = 0; i < image.width; ++i) {
                uint8_t v = Nibble(in, i);
                // Pixels still at value 4 have the seed colour but were not connected to the seed;
                // they and all others give null and are skipped.
                const RGBQUAD* c = v == kFilledFore ? &fore : v == kFilledBack ? &back : nullptr;
                if (c == nullptr)
                    continue;
                row[3 * i] = c->rgbBlue;
                row[3 * i + 1] = c->rgbGreen;
                row[3 * i + 2] = c->rgbRed;
            }
        }
    }
    work->Dispose();
    return 0;
}

namespace {

// Marks in the 1-bit work map every pixel of map that has the clicked colour.
bool MarkClickedColor(const PixelImage& image, COffscrnPixMap* map, int32_t x, int32_t y,
                      const RGBColor& clicked, const PixelImage& marks)
{
    // A 1-bit map looks for clear bits when the clicked red is full and for set bits otherwise. In
    // 4- and 8-bit maps the index under the clicked pixel decides, so another index showing the
    // same colour is not matched.
    int32_t clickedValue = 0;
    if (image.depth == 1)
        clickedValue = clicked.red == 65535 ? 0 : 1;
    else if (image.depth == 4 || image.depth == 8)
        clickedValue = map->GetPixelValue(x, y);
    else if (image.depth != 24)
        return false;
    uint8_t bgr[3] = {static_cast<uint8_t>(clicked.blue & 0xFF), static_cast<uint8_t>(clicked.green & 0xFF),
                      static_cast<uint8_t>(clicked.red & 0xFF)};
    for (int32_t j = 0; j < image.height; ++j) {
        const uint8_t* row = image.bits + static_cast<size_t>(j) * image.rowBytes;
        uint8_t* out = marks.bits + static_cast<size_t>(j) * marks.rowBytes;
        for (int32_t i = 0; i < image.width; ++i) {
            bool same;
            switch (image.depth) {
            case 1: same = (BitSet(row, i) ? 1 : 0) == clickedValue; break;
            case 4: same = Nibble(row, i) == clickedValue; break;
            case 8: same = row[i] == clickedValue; break;
            default: same = std::memcmp(row + 3 * i, bgr, 3) == 0; break;
            }
            if (same)
                SetBit(out, i);
        }
    }
    return true;
}

// Only the high bytes count, so 0xFF00 is as white as 0xFFFF.
bool IsWhite(const RGBColor& c)
{
    return (c.red >> 8) == 0xFF && (c.green >> 8) == 0xFF && (c.blue >> 8) == 0xFF;
}

// j is a stored row, counted from the bottom. A 24-bit map uses quad and ignores index; the others
// do the reverse. There is no 1-bit case, so such maps must not come here.
void WriteColor(const PixelImage& image, int32_t i, int32_t j, const RGBQUAD& quad, uint8_t index)
{
    uint8_t* row = image.bits + static_cast<size_t>(j) * image.rowBytes;
    if (image.depth == 24) {
        row[3 * i] = quad.rgbBlue;
        row[3 * i + 1] = quad.rgbGreen;
        row[3 * i + 2] = quad.rgbRed;
    } else if (image.depth == 8) {
        row[i] = index;
    } else {
        SetNibble(row, i, index);
    }
}

} // namespace

void ReplaceColorFill(COffscrnPixMap* map, int32_t point, const RGBColor* clickedColour)
{
    PixelImage image;
    if (clickedColour == nullptr || !MapPixelImage(map, &image))
        return;
    // The low word is x and the high word y: 0x00140005 is x = 5, y = 20.
    int16_t x = static_cast<int16_t>(point & 0xFFFF);
    int16_t y = static_cast<int16_t>((point >> 16) & 0xFFFF);
    COffscrnPixMap* marksMap = MakePaintWorkMap(map, 1);
    PixelImage marks;
    // The order matters: each test relies on the one before it. MarkClickedColor also fails for
    // depths other than 1, 4, 8 and 24, and then nothing is filled.
    if (marksMap == nullptr || !MapPixelImage(marksMap, &marks) ||
        !MarkClickedColor(image, map, x, y, *clickedColour, marks)) {
        if (marksMap != nullptr)
            marksMap->Dispose();
        return;
    }
    RGBColor fore = CurrentColor(1);
    RGBColor back = CurrentColor(0);
    int16_t fillIndex = TheDocumentState().fillIndex;
    // One-bit maps are filled through the marks as a mask, as WriteColor cannot store single bits.
    if (image.depth == 1) {
        FillMaskWithPattern(map, marksMap, fillIndex, 0, &fore, &back);
        marksMap->Dispose();
        return;
    }
    // The marked pixels under the pattern's fore bits take the fore colour,
    // those under its back bits the back colour; white is laid on as
    // transparent, so a white colour leaves its pixels as they were.
    uint8_t pattern[8];
    // The pattern is fetched first, so a failure there leaves no BeginBitModify without its
    // EndBitModify.
    if (CopyPatternBits(pattern, fillIndex) != 0 || map->BeginBitModify() != 0) {
        marksMap->Dispose();
        return;
    }
    // Looked up once per colour instead of once per pixel. A 24-bit map stores the colour itself
    // and needs no index.
    uint8_t foreIndex = image.depth == 24 ? 0 : static_cast<uint8_t>(map->GetNearestColor(&fore));
    uint8_t backIndex = image.depth == 24 ? 0 : static_cast<uint8_t>(map->GetNearestColor(&back));
    // Mapped again after BeginBitModify, so that the loop works with current addresses.
    if (MapPixelImage(map, &image) && MapPixelImage(marksMap, &marks)) {
        for (int32_t j = 0; j < image.height; ++j) {
            // The pattern is anchored to the top left of the map, not to the clicked pixel, so the
            // stored row is turned into a row from the top: with a height of 10, j = 9 uses
            // pattern row 0.
            int32_t row = image.height - 1 - j;
            const uint8_t* in = marks.bits + static_cast<size_t>(j) * marks.rowBytes;
            for (int32_t i = 0; i < image.width; ++i) {
                if (!BitSet(in, i))
                    continue;
                bool onFore = (pattern[row & 7] & (0x80 >> (i & 7))) != 0;
                const RGBColor& c = onFore ? fore : back;
                if (IsWhite(c))
                    continue;
                WriteColor(image, i, j, QuadOf(c), onFore ? foreIndex : backIndex);
            }
        }
    }
    map->EndBitModify();
    marksMap->Dispose();
}

uint8_t* GetPixMapBitsInfo(PixMapBitsInfo* out, COffscrnPixMap* map)
{
    if (out == nullptr)
        return nullptr;
    *out = {};
    PixelImage image;
    if (!MapPixelImage(map, &image))
        return nullptr;
    // This is the map's own pixel pointer, not a copy, so writing through it changes the map. left
    // and top stay 0 from the clearing, which is why right and bottom equal the width and height.
    out->bits = image.bits;
    out->rowBytes = static_cast<int16_t>(image.rowBytes);
    out->right = static_cast<int16_t>(image.width);
    out->bottom = static_cast<int16_t>(image.height);
    out->depth = static_cast<int16_t>(image.depth);
    return out->bits;
}

namespace {

// A 24-bit pixel is packed with blue lowest: stored bytes 0x10, 0x20, 0x30 give 0x302010. The top
// byte stays 0, so values compare directly with 0xFFFFFF.
uint32_t ValueAt(const uint8_t* row, int32_t x, int depth)
{
    switch (depth) {
    case 4: return Nibble(row, x);
    case 8: return row[x];
    default: return row[3 * x] | (row[3 * x + 1] << 8) | (static_cast<uint32_t>(row[3 * x + 2]) << 16);
    }
}

// The inverse of ValueAt: the bytes go back in the same order, and depths other than 4 and 8 count
// as 24.
void PutValue(uint8_t* row, int32_t x, int depth, uint32_t v)
{
    switch (depth) {
    case 4: SetNibble(row, x, static_cast<uint8_t>(v)); break;
    case 8: row[x] = static_cast<uint8_t>(v); break;
    default:
        row[3 * x] = static_cast<uint8_t>(v);
        row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(v >> 16);
        break;
    }
}

// The three rows around storage row j as they were before the pass: below
// (j - 1) and the row itself come from the buffers, above (j + 1) from the
// map, which the pass has not reached yet. Null rows lie outside the map.
struct Rows {
    const uint8_t* above;
    const uint8_t* self;
    const uint8_t* below;
};

// The pixel at column x of a row, or bg outside the map.
template <typename Read>
uint32_t Neighbour(const uint8_t* row, int32_t x, int32_t width, uint32_t bg, Read read)
{
    if (row == nullptr || x < 0 || x >= width)
        return bg;
    return read(row, x);
}

} // namespace

namespace {

// Runs rule (row, rows) over every storage row from the first stored (the
// bottom of the image) upward, the rows around each as they were before the
// pass; nothing when the two row buffers cannot be had.
template <typename Rule>
void RunTracePass(PixMapBitsInfo* info, Rule rule)
{
    int32_t height = info->bottom;
    int32_t rowBytes = info->rowBytes;
    if (rowBytes <= 0 || height <= 0)
        return;
    // Two row buffers are enough to filter in place, since only the current row and the one below
    // it have been or are being overwritten.
    uint8_t* below = static_cast<uint8_t*>(NewPtr(rowBytes));
    uint8_t* self = static_cast<uint8_t*>(NewPtr(rowBytes));
    if (below != nullptr && self != nullptr) {
        for (int32_t j = 0; j < height; ++j) {
            SpinBusyCursor();
            uint8_t* row = info->bits + static_cast<size_t>(j) * rowBytes;
            // The rule writes into row while it reads neighbours, so it must read from this saved
            // copy; otherwise new outline pixels would spread along the row.
            std::memcpy(self, row, static_cast<size_t>(rowBytes));
            rule(row, Rows{j + 1 < height ? row + rowBytes : nullptr, self, j > 0 ? below : nullptr});
            // The unfiltered copy, not the rewritten row, becomes the row below for the next step.
            std::memcpy(below, self, static_cast<size_t>(rowBytes));
        }
    }
    // Either allocation may have failed alone, so each buffer is checked and freed separately.
    if (below != nullptr)
        DisposePtr(below);
    if (self != nullptr)
        DisposePtr(self);
}

} // namespace

int16_t TracePixMapEdges(PixMapBitsInfo* info, int32_t background)
{
    if (info == nullptr || info->bits == nullptr)
        return 0;
    if (info->depth == 1)
        return TraceEdges1(info);
    int depth = info->depth;
    if (depth != 4 && depth != 8 && depth != 24)
        return 0;
    uint32_t bg = depth == 24 ? 0xFFFFFFu : static_cast<uint32_t>(background);
    int32_t width = info->right;
    auto read = [depth](const uint8_t* row, int32_t x) { return ValueAt(row, x, depth); };
    RunTracePass(info, [&](uint8_t* row, const Rows& rows) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t v = read(rows.self, x);
            // Up, left, down, right, then the diagonals.
            uint32_t n[8] = {
                Neighbour(rows.above, x, width, bg, read), Neighbour(rows.self, x - 1, width, bg, read),
                Neighbour(rows.below, x, width, bg, read), Neighbour(rows.self, x + 1, width, bg, read),
                Neighbour(rows.above, x - 1, width, bg, read), Neighbour(rows.above, x + 1, width, bg, read),
                Neighbour(rows.below, x - 1, width, bg, read), Neighbour(rows.below, x + 1, width, bg, read)};
            // A background pixel takes the first neighbour colour that is not background, in the
            // order of n, so shapes grow one pixel outward. A solid 3 x 3 square ends as a ring of
            // 16 pixels around an empty 3 x 3.
            if (v == bg) {
                for (uint32_t value : n)
                    if (value != bg) {
                        PutValue(row, x, depth, value);
                        break;
                    }
                continue;
            }
            // A coloured pixel next to background is cleared, as its outline now lies outside it.
            // Beyond the map counts as background, so shapes are cleared along the map's edge too.
            bool touchesBackground = false;
            for (uint32_t value : n)
                touchesBackground = touchesBackground || value == bg;
            // Only up, left, down and right count here. What survives is a pixel away from any
            // background with a different colour beside it, which keeps the border between two
            // touching colours.
            bool inside = n[0] == v && n[1] == v && n[2] == v && n[3] == v;
            if (touchesBackground || inside)
                PutValue(row, x, depth, bg);
        }
    });
    return 0;
}

// The 1-bit form takes clear bits as background. With a single shape value there are no inner
// colour borders to keep, so each set pixel is cleared and each clear pixel touching a set one is
// set.
int16_t TraceEdges1(PixMapBitsInfo* info)
{
    if (info == nullptr || info->bits == nullptr || info->depth != 1)
        return 0;
    int32_t width = info->right;
    auto read = [](const uint8_t* row, int32_t x) { return BitSet(row, x) ? 1u : 0u; };
    RunTracePass(info, [&](uint8_t* row, const Rows& rows) {
        for (int32_t x = 0; x < width; ++x) {
            // Stays false for a pixel that was set, which is how the shape itself gets erased.
            bool set = false;
            if (read(rows.self, x) == 0)
                for (int dx = -1; dx <= 1 && !set; ++dx)
                    set = Neighbour(rows.above, x + dx, width, 0u, read) != 0 ||
                          Neighbour(rows.below, x + dx, width, 0u, read) != 0 ||
                          (dx != 0 && Neighbour(rows.self, x + dx, width, 0u, read) != 0);
            // Only this pixel's bit changes, so padding bits beyond the width keep their values.
            uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
            row[x >> 3] = static_cast<uint8_t>(set ? row[x >> 3] | bit : row[x >> 3] & ~bit);
        }
    });
    return 0;
}
