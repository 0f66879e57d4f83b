// Greyed bitmaps.
#include "shell/app/grayed_bitmap.h"

#include "shell/app/interface_drawing.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// Where the pattern is set the destination stays; elsewhere the source goes.
constexpr DWORD kKeepWherePatternSet = 0x00AC0744;

// A zero instance stands for the program's own resources.
HINSTANCE Owner(HINSTANCE instance)
{
    return instance != 0 ? instance : ProgramResourceInstance();
}

HBRUSH CheckerboardBrush()
{
    // Rows of a monochrome bitmap are padded to 16 bits, hence the word array with the pattern in
    // the low byte. 0x55 is 01010101 and 0xAA is 10101010, so set bits alternate along and between
    // rows.
    const uint16_t rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
    if (bits == 0)
        return 0;
    HBRUSH brush = CreatePatternBrush(bits);
    // The brush keeps its own copy of the pattern.
    DeleteObject(bits);
    return brush;
}

void BlitThroughCheckerboard(HDC dc, POINT point, HBITMAP bitmap)
{
    HBRUSH brush = CheckerboardBrush();
    HDC memory = CreateCompatibleDC(dc);
    if (brush == 0 || memory == 0) {
        if (brush != 0)
            DeleteObject(brush);
        if (memory != 0)
            DeleteDC(memory);
        return;
    }
    BITMAP info{};
    GetObject(bitmap, sizeof info, &info);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    // Half the pixels are copied: a 16 by 16 bitmap changes 128 and leaves the background showing
    // in the other 128.
    BitBlt(dc, point.x, point.y, info.bmWidth, info.bmHeight, memory, 0, 0, kKeepWherePatternSet);
    // Both old objects go back first, because a GDI object must not be deleted while selected.
    SelectObject(dc, oldBrush);
    SelectObject(memory, oldBitmap);
    DeleteDC(memory);
    DeleteObject(brush);
}

}  // namespace

void DrawGrayedBitmap(HDC dc, POINT point, HINSTANCE instance, int16_t id, BOOL greyed)
{
    if (dc == 0)
        return;
    HBITMAP bitmap = LoadBitmap(Owner(instance), MAKEINTRESOURCE(id));
    if (bitmap == 0)
        return;
    // The grey-text colour greys only a monochrome bitmap, whose black is
    // drawn in the text colour; a coloured one keeps every other pixel.
    BITMAP info{};
    GetObject(bitmap, sizeof info, &info);
    // One plane of 4 bits gives 4, so that bitmap counts as coloured.
    const bool monochrome = info.bmPlanes * info.bmBitsPixel == 1;
    COLORREF grey = greyed ? GetSysColor(COLOR_GRAYTEXT) : 0;
    // A grey of 0 is black and would look like ordinary drawing, so the checkerboard is used then
    // too.
    if (greyed && (grey == 0 || !monochrome)) {
        BlitThroughCheckerboard(dc, point, bitmap);
    } else {
        COLORREF oldText = greyed ? SetTextColor(dc, grey) : 0;
        BlitBitmapAt(dc, point.x, point.y, bitmap, SRCCOPY);
        if (greyed)
            SetTextColor(dc, oldText);
    }
    DeleteObject(bitmap);
}

POINT ResourceBitmapSize(HINSTANCE instance, int16_t id)
{
    HBITMAP bitmap = LoadBitmap(Owner(instance), MAKEINTRESOURCE(id));
    if (bitmap == 0)
        return POINT{0, 0};
    BITMAP info{};
    GetObject(bitmap, sizeof info, &info);
    DeleteObject(bitmap);
    // A bitmap that can't be loaded measures 0 by 0.
    return POINT{static_cast<int16_t>(info.bmWidth), static_cast<int16_t>(info.bmHeight)};
}
