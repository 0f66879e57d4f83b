// Stock objects, made on first use and never deleted.
#include <array>

#include "platform/gdi/brush.h"
#include "platform/gdi/palette_internal.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/font_object.h"
#include "win/gdi.h"

const PALETTEENTRY kStaticColours[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

namespace {

HGDIOBJ AddStock(std::unique_ptr<GdiObject> object)
{
    object->stock = true;
    return GdiAddObject(std::move(object));
}

HGDIOBJ MakeStockBrush(UINT style, COLORREF colour)
{
    auto brush = std::make_unique<BrushObject>();
    brush->style = style;
    brush->colour = colour;
    return AddStock(std::move(brush));
}

HGDIOBJ MakeStockPen(UINT style, COLORREF colour)
{
    auto pen = std::make_unique<PenObject>();
    pen->style = style;
    pen->width = 1;
    pen->colour = colour;
    return AddStock(std::move(pen));
}

HGDIOBJ MakeStock(int object)
{
    switch (object) {
    case WHITE_BRUSH: return MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
    case LTGRAY_BRUSH: return MakeStockBrush(BS_SOLID, RGB(192, 192, 192));
    case GRAY_BRUSH: return MakeStockBrush(BS_SOLID, RGB(128, 128, 128));
    case DKGRAY_BRUSH: return MakeStockBrush(BS_SOLID, RGB(64, 64, 64));
    case BLACK_BRUSH: return MakeStockBrush(BS_SOLID, RGB(0, 0, 0));
    case NULL_BRUSH: return MakeStockBrush(BS_NULL, 0);
    case WHITE_PEN: return MakeStockPen(PS_SOLID, RGB(255, 255, 255));
    case BLACK_PEN: return MakeStockPen(PS_SOLID, RGB(0, 0, 0));
    case NULL_PEN: return MakeStockPen(PS_NULL, 0);
    case DEFAULT_PALETTE: {
        auto palette = std::make_unique<PaletteObject>();
        palette->entries.assign(std::begin(kStaticColours), std::end(kStaticColours));
        return AddStock(std::move(palette));
    }
    default: return StockFont(object); // the font layer makes the stock fonts
    }
}

} // namespace

HGDIOBJ GetStockObject(int object)
{
    static std::array<HGDIOBJ, SYSTEM_FIXED_FONT + 1> stock{};
    if (object < 0 || object > SYSTEM_FIXED_FONT)
        return 0;
    if (!stock[object])
        stock[object] = MakeStock(object);
    return stock[object];
}

HPALETTE DefaultPalette()
{
    return GetStockObject(DEFAULT_PALETTE);
}
