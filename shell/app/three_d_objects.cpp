#include "shell/app/three_d_objects.h"

#include "shell/app/interface_drawing.h"
#include "shell/controls/palette_background.h"
#include "win/gdi.h"
#include "win/gdi_palette.h"
#include "win/user.h"

namespace {

struct ThreeDObjects {
    HBRUSH scrollBar = 0;
    HBITMAP scrollBarPattern = 0;
    HBRUSH light = 0;
    HPEN lightPen = 0;
    HBRUSH dark = 0;
    HPEN darkPen = 0;
};

ThreeDObjects gObjects;

constexpr COLORREF kPatternScrollBarColor = RGB(224, 224, 224);

COLORREF NearestScreenColor(COLORREF color)
{
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDC(desktop);
    if (dc == 0)
        return color;
    COLORREF nearest = GetNearestColor(dc, color);
    ReleaseDC(desktop, dc);
    return nearest;
}

void MakeScrollBarBrush()
{
    COLORREF color = GetSysColor(COLOR_SCROLLBAR);
    if (color == kPatternScrollBarColor) {
        gObjects.scrollBarPattern = LoadBitmap(ProgramResourceInstance(), MAKEINTRESOURCE(kScrollBarPatternBitmap));
        if (gObjects.scrollBarPattern != 0) {
            gObjects.scrollBar = CreatePatternBrush(gObjects.scrollBarPattern);
            return;
        }
    }
    gObjects.scrollBar = CreateSolidBrush(color);
}

template <typename T>
void Delete(T& handle)
{
    if (handle != 0)
        DeleteObject(handle);
    handle = 0;
}

} // namespace

BOOL CreateThreeDObjects(BOOL scrollBarBrushOnly)
{
    MakeScrollBarBrush();
    // The scroll-bar brush is also the 3-D background of palettes, rulers
    // and bars.
    SetPaletteBackgroundBrush(gObjects.scrollBar);
    if (scrollBarBrushOnly)
        return TRUE;
    COLORREF light = NearestScreenColor(RGB(192, 192, 192));
    COLORREF dark = NearestScreenColor(RGB(128, 128, 128));
    gObjects.light = CreateSolidBrush(light);
    gObjects.lightPen = CreatePen(PS_SOLID, 1, light);
    gObjects.dark = CreateSolidBrush(dark);
    gObjects.darkPen = CreatePen(PS_SOLID, 1, dark);
    return TRUE;
}

void DeleteThreeDObjects(BOOL all)
{
    // The brush goes before the bitmap it was made over.
    SetPaletteBackgroundBrush(0);
    Delete(gObjects.scrollBar);
    Delete(gObjects.scrollBarPattern);
    if (!all)
        return;
    Delete(gObjects.light);
    Delete(gObjects.lightPen);
    Delete(gObjects.dark);
    Delete(gObjects.darkPen);
}

HBRUSH ScrollBarBrush()
{
    return gObjects.scrollBar;
}

HBITMAP ScrollBarPatternBitmap()
{
    return gObjects.scrollBarPattern;
}

HBRUSH LightBrush()
{
    return gObjects.light;
}

HPEN LightPen()
{
    return gObjects.lightPen;
}

HBRUSH DarkBrush()
{
    return gObjects.dark;
}

HPEN DarkPen()
{
    return gObjects.darkPen;
}
