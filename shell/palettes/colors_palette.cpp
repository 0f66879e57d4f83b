// Colour references, colour swatches and the Colors palette's grid cache.
#include "shell/palettes/colors_palette.h"

#include <cstring>

#include "basalt/display_caps.h"
#include "core/memory.h"
#include "paint/screen_palette.h"
#include "render/color_brush.h"
#include "shell/app/interface_drawing.h"
#include "win/gdi.h"
#include "win/gdi_font.h"
#include "win/gdi_palette.h"

namespace {

constexpr int kLibraryKeyLength = 5;
constexpr int kDarkBelow = 129;

int16_t gDisplayDepth = 0;
bool gPaletteDisplay = false;
SavedBitsRecord gPaletteCache{};
bool gFlushRegistered = false;

uint8_t Red(COLORREF c)
{
    return static_cast<uint8_t>(c & 0xFF);
}
uint8_t Green(COLORREF c)
{
    return static_cast<uint8_t>((c >> 8) & 0xFF);
}
uint8_t Blue(COLORREF c)
{
    return static_cast<uint8_t>((c >> 16) & 0xFF);
}

void DrawNameAt(HDC dc, const RECT* rect, int dx, int dy, const char* name, int16_t length, COLORREF colour)
{
    RECT moved{static_cast<int16_t>(rect->left + dx), static_cast<int16_t>(rect->top + dy),
               static_cast<int16_t>(rect->right + dx), static_cast<int16_t>(rect->bottom + dy)};
    SetTextColor(dc, colour);
    DrawTextCentered(dc, &moved, name, length);
}

}  // namespace

void InitDisplayDepth()
{
    gDisplayDepth = GetDisplayDepth();
    gPaletteDisplay = gDisplayDepth == 8;
}

int16_t DisplayDepth()
{
    return gDisplayDepth;
}

bool IsPaletteDisplayKept()
{
    return gPaletteDisplay;
}

COLORREF RGBColorToColorRef(const RGBColor* color)
{
    if (color == nullptr)
        return 0;
    return PaletteColorRef(static_cast<uint8_t>(color->red >> 8), static_cast<uint8_t>(color->green >> 8),
                           static_cast<uint8_t>(color->blue >> 8));
}

void ColorRefToRGBColor(uint16_t low, uint16_t high, RGBColor* out)
{
    if (out == nullptr)
        return;
    out->red = static_cast<uint16_t>((low & 0xFF) * 257);
    out->green = static_cast<uint16_t>(((low >> 8) & 0xFF) * 257);
    out->blue = static_cast<uint16_t>((high & 0xFF) * 257);
}

COLORREF GetNearestColorRef(HDC dc, COLORREF color)
{
    HPALETTE palette = AppPalette();
    if (gPaletteDisplay && palette != 0) {
        UINT index = GetNearestPaletteIndex(palette, color & 0x00FFFFFF);
        PALETTEENTRY entry{};
        if (GetPaletteEntries(palette, index, 1, &entry) == 1)
            return PALETTERGB(entry.peRed, entry.peGreen, entry.peBlue);
    }
    return GetNearestColor(dc, color);
}

void PickContrastTextColors(HDC dc, const ColorStruct* color, COLORREF* text, COLORREF* outline,
                            COLORREF* nearest)
{
    if (color == nullptr)
        return;
    COLORREF near = GetNearestColor(dc, RGBColorToColorRef(&color->rgb));
    int brightness = (Red(near) + Green(near) + Blue(near)) / 3;
    bool dark = brightness < kDarkBelow;
    if (text)
        *text = dark ? RGB(255, 255, 255) : RGB(0, 0, 0);
    if (outline)
        *outline = dark ? RGB(0, 0, 0) : RGB(255, 255, 255);
    if (nearest)
        *nearest = near;
}

void DrawColorSwatch(HDC dc, const RECT* rect, const ColorStruct* color)
{
    if (dc == 0 || rect == nullptr || color == nullptr)
        return;
    if (rect->right < rect->left || rect->bottom < rect->top)
        return;
    HBRUSH brush = CreateColorBrush(color->rgb);
    if (brush != 0) {
        FillRect(dc, rect, brush);
        DeleteObject(brush);
    }
    int16_t length = color->name[0];
    if (length > kColorNameMaxLength)
        length = kColorNameMaxLength;
    // A colour-library colour keeps its library key in the last five bytes.
    if (color->flags == kColorFromLibrary)
        length = static_cast<int16_t>(length > kLibraryKeyLength ? length - kLibraryKeyLength : 0);
    if (length <= 0)
        return;
    char name[kColorNameSize] = {0};
    memcpy(name, color->name + 1, static_cast<size_t>(length));
    COLORREF text = 0;
    COLORREF outline = 0;
    COLORREF nearest = 0;
    PickContrastTextColors(dc, color, &text, &outline, &nearest);
    HGDIOBJ oldFont = SelectObject(dc, GetPaletteFont());
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldText = SetTextColor(dc, text);
    DrawNameAt(dc, rect, -1, 1, name, length, nearest);
    DrawNameAt(dc, rect, -1, -1, name, length, nearest);
    DrawNameAt(dc, rect, 1, -1, name, length, nearest);
    DrawNameAt(dc, rect, 1, 1, name, length, outline);
    DrawNameAt(dc, rect, 0, 0, name, length, text);
    SetTextColor(dc, oldText);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

SavedBitsRecord* PaletteDrawCache()
{
    if (!gFlushRegistered)
        gFlushRegistered = RegisterMemoryFlushProc(FreePaletteDrawCache) != 0;
    return &gPaletteCache;
}

void FreePaletteDrawCache()
{
    DeleteSavedBitsBitmap(&gPaletteCache);
}
