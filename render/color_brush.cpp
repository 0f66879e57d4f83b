// PaletteColorRef and CreateColorBrush.
#include "render/color_brush.h"

#include "core/app_globals.h"
#include "paint/dithered_brush.h"
#include "win/gdi.h"
#include "win/user_paint.h"

namespace {

bool IsPaletteDisplay()
{
    HDC screen = GetDC(0);
    if (!screen)
        return false;
    bool palette = (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0;
    ReleaseDC(0, screen);
    return palette;
}

} // namespace

COLORREF PaletteColorRef(uint8_t red, uint8_t green, uint8_t blue)
{
    bool black = red == 0 && green == 0 && blue == 0;
    bool white = red == 255 && green == 255 && blue == 255;
    if (!black && !white && IsPaletteDisplay())
        return PALETTERGB(red, green, blue);
    return RGB(red, green, blue);
}

HBRUSH CreateColorBrush(RGBColor color)
{
    HBRUSH dithered = CreateDitheredBrush(color);
    if (dithered != 0)
        return dithered;
    COLORREF reference = PaletteColorRef(static_cast<uint8_t>(color.red >> 8),
                                         static_cast<uint8_t>(color.green >> 8),
                                         static_cast<uint8_t>(color.blue >> 8));
    // A metafile keeps plain colours: the palette it plays into is not ours.
    if (GetAppGlobalShort(kMetafileRenderingDC) != 0)
        reference &= 0x00FFFFFF;
    return CreateSolidBrush(reference);
}
