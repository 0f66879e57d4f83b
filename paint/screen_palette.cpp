#include "paint/screen_palette.h"

#include <cstring>
#include <vector>

#include "core/active_document.h"
#include "core/memory.h"
#include "document/document_state.h"
#include "win/gdi.h"

namespace {

HPALETTE gAppPalette = 0;

} // namespace

bool CreateAppPalette()
{
    if (gAppPalette != 0)
        return true;
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + (kAppPaletteEntries - 1) * sizeof(PALETTEENTRY), 0);
    LOGPALETTE* logPalette = reinterpret_cast<LOGPALETTE*>(block.data());
    logPalette->palVersion = 0x300;
    logPalette->palNumEntries = kAppPaletteEntries;
    gAppPalette = CreatePalette(logPalette);
    return gAppPalette != 0;
}

void DeleteAppPalette()
{
    if (gAppPalette == 0)
        return;
    DeleteObject(gAppPalette);
    gAppPalette = 0;
}

HPALETTE AppPalette()
{
    return gAppPalette;
}

int16_t RealizeAppPalette(HDC dc)
{
    if (dc == 0 || gAppPalette == 0)
        return 0;
    SelectPalette(dc, gAppPalette, FALSE);
    return static_cast<int16_t>(RealizePalette(dc));
}

uint16_t Color2Index(RGBColor* color)
{
    if (color == nullptr || gAppPalette == 0)
        return 0;
    return static_cast<uint16_t>(GetNearestPaletteIndex(
        gAppPalette, RGB(color->red >> 8, color->green >> 8, color->blue >> 8)));
}

void* Index2Color(int16_t index, RGBColor* out)
{
    if (index < 0 || index >= kColorTableEntries || out == nullptr)
        return nullptr;
    const DocumentState* state = reinterpret_cast<const DocumentState*>(ActiveDocumentState());
    if (state == nullptr || state->colorTable == 0 || GetHandleSize(state->colorTable) < kColorTableBytes)
        return nullptr;
    uint8_t* table = static_cast<uint8_t*>(HLock(state->colorTable));
    if (table == nullptr)
        return nullptr;
    uint8_t* entry = table + 6 * index;
    std::memcpy(out, entry, sizeof(RGBColor));
    return entry;
}
