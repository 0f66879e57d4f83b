// Text drawn through an off-screen bitmap.
#include "render/interface_services_text.h"

#include "shell/app/interface_drawing.h"
#include "win/gdi.h"

namespace {

// The bitmap's device size in dc's logical units.
POINT LogicalSize(HDC dc, int width, int height)
{
    // Both corners are converted and subtracted, so a shifted origin in dc cancels out: with a
    // window origin of 50 in pixel units, 0 and 80 become 50 and 130, still 80 wide. An axis that
    // runs upwards gives a negative height.
    POINT corners[2] = {{0, 0}, {static_cast<int16_t>(width), static_cast<int16_t>(height)}};
    DPtoLP(dc, corners, 2);
    return POINT{static_cast<int16_t>(corners[1].x - corners[0].x), static_cast<int16_t>(corners[1].y - corners[0].y)};
}

// (x, y) moved as dc's text alignment places a block of that size.
POINT PlaceByAlignment(HDC dc, int16_t x, int16_t y, POINT size)
{
    UINT align = GetTextAlign(dc);
    if (align & TA_UPDATECP) {
        DWORD p = GetCurrentPosition(dc);
        x = static_cast<int16_t>(LOWORD(p));
        y = static_cast<int16_t>(HIWORD(p));
    }
    // These metrics come from the font selected in dc, not from the one the text block was drawn
    // with.
    TEXTMETRIC metrics = {};
    GetTextMetrics(dc, &metrics);
    // TA_BASELINE contains the TA_BOTTOM bit and TA_CENTER the TA_RIGHT bit, so the full masks are
    // compared first; otherwise baseline text would be placed as bottom text.
    if ((align & TA_BASELINE) == TA_BASELINE)
        y = static_cast<int16_t>(y - metrics.tmAscent);
    else if (align & TA_BOTTOM)
        y = static_cast<int16_t>(y - metrics.tmHeight);
    if ((align & TA_CENTER) == TA_CENTER)
        x = static_cast<int16_t>(x - size.x / 2);
    else if (align & TA_RIGHT)
        x = static_cast<int16_t>(x - size.x);
    return POINT{x, y};
}

} // namespace

void BlitTextOut(HDC dc, int16_t x, int16_t y, const char* text, int16_t count, DWORD rop, HFONT font)
{
    if (!dc || !text || count <= 0)
        return;
    HDC mem = CreateCompatibleDC(dc);
    if (!mem)
        return;
    // The font goes in before measuring, because the extent sets the bitmap's size.
    HGDIOBJ oldFont = font ? SelectObject(mem, font) : 0;
    DWORD extent = GetTextExtent(mem, text, count);
    int width = LOWORD(extent), height = HIWORD(extent);
    // Made compatible with dc, not mem: a new memory DC holds a monochrome bitmap, and the text
    // would lose its colours.
    HBITMAP bitmap = width > 0 && height > 0 ? CreateCompatibleBitmap(dc, width, height) : 0;
    if (!bitmap) {
        if (oldFont)
            SelectObject(mem, oldFont);
        DeleteDC(mem);
        return;
    }
    HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
    SetMapMode(mem, MM_TEXT);
    // White pen and brush together cover the whole block including its border, as a new bitmap's
    // contents are undefined.
    HGDIOBJ oldPen = SelectObject(mem, GetStockObject(WHITE_PEN));
    HGDIOBJ oldBrush = SelectObject(mem, GetStockObject(WHITE_BRUSH));
    Rectangle(mem, 0, 0, width, height);
    SelectObject(mem, oldBrush);
    SelectObject(mem, oldPen);
    SetTextColor(mem, GetTextColor(dc));
    SetBkMode(mem, GetBkMode(dc));
    SetROP2(mem, R2_COPYPEN);
    SetTextAlign(mem, TA_UPDATECP);
    // With TA_UPDATECP, TextOut starts at the current position and ignores its own coordinates, so
    // this move places the text.
    MoveTo(mem, 0, 0);
    TextOut(mem, 0, 0, text, count);
    if (oldFont)
        SelectObject(mem, oldFont);

    POINT size = LogicalSize(dc, width, height);
    POINT origin = {0, 0};
    DPtoLP(mem, &origin, 1);
    POINT at = PlaceByAlignment(dc, x, y, size);
    BitBlt(dc, at.x, at.y, size.x, size.y, mem, origin.x, origin.y, rop);

    // The bitmap must be out of the DC before it can be deleted.
    SelectObject(mem, oldBitmap);
    DeleteDC(mem);
    DeleteObject(bitmap);
}

void BlitTextOutPaletteFont(HDC dc, int16_t x, int16_t y, const char* text, int16_t count, DWORD rop)
{
    if (!dc)
        return;
    HFONT palette = GetPaletteFont();
    HGDIOBJ previous = SelectObject(dc, palette);
    BlitTextOut(dc, x, y, text, count, rop, palette);
    if (previous)
        SelectObject(dc, previous);
}
