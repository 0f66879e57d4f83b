#include "shell/controls/palette_background.h"

#include "win/gdi.h"
#include "win/gdi_transfer.h"
#include "win/user.h"

namespace {

HBRUSH gBackgroundBrush = 0;

} // namespace

void SetPaletteBackgroundBrush(HBRUSH brush)
{
    gBackgroundBrush = brush;
}

HBRUSH PaletteBackgroundBrush()
{
    return gBackgroundBrush;
}

void FillPaletteBackground(HWND window, HDC dc, const RECT* rect)
{
    if (!gBackgroundBrush || (!dc && !window))
        return;
    RECT area{0, 0, 0, 0};
    if (rect)
        area = *rect;
    else if (window)
        GetClientRect(window, &area);
    HDC target = dc ? dc : GetDC(window);
    if (!target)
        return;
    UnrealizeObject(gBackgroundBrush);
    HGDIOBJ old = SelectObject(target, gBackgroundBrush);
    PatBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, PATCOPY);
    SelectObject(target, old);
    if (!dc)
        ReleaseDC(window, target);
}
