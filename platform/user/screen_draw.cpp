#include "platform/user/screen_draw.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/user/screen.h"

// The colour-table index nearest `colour`, for palette screens.
static uint8_t NearestIndex(const Surface& screen, COLORREF colour)
{
    if (!screen.colourTable || screen.colourCount == 0)
        return (GetRValue(colour) + GetGValue(colour) + GetBValue(colour)) >= 384 ? 1 : 0;
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i < screen.colourCount; ++i) {
        const uint8_t* entry = screen.colourTable + i * 4;
        int db = entry[0] - GetBValue(colour);
        int dg = entry[1] - GetGValue(colour);
        int dr = entry[2] - GetRValue(colour);
        int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

static void PutPixel(Surface& screen, int x, int y, COLORREF colour, uint8_t index)
{
    uint8_t* row = screen.Row(y);
    switch (screen.bitsPerPixel) {
    case 24:
        row[x * 3 + 0] = GetBValue(colour);
        row[x * 3 + 1] = GetGValue(colour);
        row[x * 3 + 2] = GetRValue(colour);
        break;
    case 8:
        row[x] = index;
        break;
    case 4: {
        uint8_t& byte = row[x / 2];
        byte = (x & 1) ? static_cast<uint8_t>((byte & 0xF0) | (index & 0x0F))
                       : static_cast<uint8_t>((byte & 0x0F) | (index << 4));
        break;
    }
    case 1: {
        uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
        row[x / 8] = index ? (row[x / 8] | mask) : (row[x / 8] & ~mask);
        break;
    }
    default:
        break;
    }
}

static void InvertPixel(Surface& screen, int x, int y)
{
    uint8_t* row = screen.Row(y);
    switch (screen.bitsPerPixel) {
    case 24:
        for (int c = 0; c < 3; ++c)
            row[x * 3 + c] ^= 0xFF;
        break;
    case 8:
        row[x] ^= 0xFF;
        break;
    case 4:
        row[x / 2] ^= (x & 1) ? 0x0F : 0xF0;
        break;
    case 1:
        row[x / 8] ^= static_cast<uint8_t>(0x80 >> (x & 7));
        break;
    default:
        break;
    }
}

static Box ScreenBox(const Surface& screen)
{
    return Box{0, 0, screen.width, screen.height};
}

template <typename Paint>
static void ForEachPixel(const BoxSet& clip, const Box& box, Paint paint)
{
    Surface* screen = UserScreenSurface();
    if (!screen)
        return;
    Box limited = box.Intersect(ScreenBox(*screen));
    for (const Box& piece : clip.Boxes()) {
        Box part = piece.Intersect(limited);
        for (int y = part.top; y < part.bottom; ++y) {
            for (int x = part.left; x < part.right; ++x)
                paint(*screen, x, y);
        }
    }
}

// One row of a true-colour screen from `left` to `right`, three bytes a pixel.
static void FillTrueColourRow(Surface& screen, int y, int left, int right, COLORREF colour)
{
    uint8_t* at = screen.Row(y) + left * 3;
    for (int x = left; x < right; ++x, at += 3) {
        at[0] = GetBValue(colour);
        at[1] = GetGValue(colour);
        at[2] = GetRValue(colour);
    }
}

void UserScreenFill(const BoxSet& clip, const Box& box, COLORREF colour)
{
    Surface* screen = UserScreenSurface();
    if (!screen)
        return;
    // Windows, menus and the desktop are filled row by row on the usual
    // true-colour screen: painting a frame's background is most of a repaint.
    if (screen->bitsPerPixel == 24) {
        Box limited = box.Intersect(ScreenBox(*screen));
        for (const Box& piece : clip.Boxes()) {
            Box part = piece.Intersect(limited);
            for (int y = part.top; y < part.bottom; ++y)
                FillTrueColourRow(*screen, y, part.left, part.right, colour);
        }
        return;
    }
    uint8_t index = NearestIndex(*screen, colour);
    ForEachPixel(clip, box,
                 [&](Surface& s, int x, int y) { PutPixel(s, x, y, colour, index); });
}

void UserScreenFillChecker(const BoxSet& clip, const Box& box, COLORREF colour)
{
    Surface* screen = UserScreenSurface();
    if (!screen)
        return;
    uint8_t index = NearestIndex(*screen, colour);
    uint8_t white = NearestIndex(*screen, RGB(255, 255, 255));
    ForEachPixel(clip, box, [&](Surface& s, int x, int y) {
        bool on = ((x + y) & 1) == 0;
        PutPixel(s, x, y, on ? colour : RGB(255, 255, 255), on ? index : white);
    });
}

void UserScreenInvertFrame(const Box& box, int thickness)
{
    Surface* screen = UserScreenSurface();
    if (!screen || box.IsEmpty())
        return;
    BoxSet frame(box);
    Box inner{box.left + thickness, box.top + thickness, box.right - thickness,
              box.bottom - thickness};
    frame.Subtract(inner);
    BoxSet everywhere(ScreenBox(*screen));
    for (const Box& piece : frame.Boxes())
        ForEachPixel(everywhere, piece, [](Surface& s, int x, int y) { InvertPixel(s, x, y); });
}

void UserScreenDrawGlyph(const BoxSet& clip, int x, int y, const char* const* rows, int height,
                         COLORREF colour)
{
    Surface* screen = UserScreenSurface();
    if (!screen)
        return;
    uint8_t index = NearestIndex(*screen, colour);
    Box screenBox = ScreenBox(*screen);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; rows[row][column]; ++column) {
            if (rows[row][column] != '#')
                continue;
            int px = x + column;
            int py = y + row;
            if (!screenBox.Contains(px, py))
                continue;
            bool inside = false;
            for (const Box& piece : clip.Boxes())
                inside = inside || piece.Contains(px, py);
            if (inside)
                PutPixel(*screen, px, py, colour, index);
        }
    }
}

BoxSet UserScreenScroll(const BoxSet& area, int dx, int dy)
{
    Surface* screen = UserScreenSurface();
    BoxSet limited = area;
    if (screen)
        limited.IntersectWith(ScreenBox(*screen));
    BoxSet moved = limited;
    moved.Offset(dx, dy);
    moved.IntersectWith(limited);  // destinations whose source lies in the area
    BoxSet uncovered = limited;
    uncovered.Subtract(moved);
    if (!screen || moved.IsEmpty())
        return uncovered;
    // Copy through a buffer of the whole source so that overlaps do not matter.
    Box source = moved.Bounds().Offset(-dx, -dy);
    int bytesPerPixel = std::max(1, screen->bitsPerPixel / 8);
    bool wholeBytes = screen->bitsPerPixel >= 8;
    std::vector<uint8_t> saved;
    std::vector<DWORD> savedPixels;
    if (wholeBytes) {
        saved.resize(static_cast<size_t>(source.Width()) * source.Height() * bytesPerPixel);
        for (int y = source.top; y < source.bottom; ++y)
            memcpy(&saved[static_cast<size_t>(y - source.top) * source.Width() * bytesPerPixel],
                   screen->Row(y) + source.left * bytesPerPixel,
                   static_cast<size_t>(source.Width()) * bytesPerPixel);
    }
    for (const Box& piece : moved.Boxes()) {
        for (int y = piece.top; y < piece.bottom; ++y) {
            int sy = y - dy - source.top;
            int sx = piece.left - dx - source.left;
            if (wholeBytes) {
                memcpy(screen->Row(y) + piece.left * bytesPerPixel,
                       &saved[(static_cast<size_t>(sy) * source.Width() + sx) * bytesPerPixel],
                       static_cast<size_t>(piece.Width()) * bytesPerPixel);
                continue;
            }
            // Packed pixels: move them one at a time from a copy of the row.
            std::vector<uint8_t> row(screen->Row(y - dy), screen->Row(y - dy) + screen->stride);
            for (int x = piece.left; x < piece.right; ++x) {
                int from = x - dx;
                int value = screen->bitsPerPixel == 4
                                ? ((from & 1) ? (row[from / 2] & 0x0F) : (row[from / 2] >> 4))
                                : ((row[from / 8] >> (7 - (from & 7))) & 1);
                PutPixel(*screen, x, y, 0, static_cast<uint8_t>(value));
            }
        }
    }
    return uncovered;
}
