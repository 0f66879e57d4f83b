#include "paint/screen_palette.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "basalt/offscreen_pixmap.h"
#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/typed_resource.h"
#include "core/memory.h"
#include "document/document_state.h"
#include "paint/inverse_color_table.h"
#include "render/interface_services_system.h"
#include "shell/app/startup.h"
#include "win/gdi.h"
#include "win/global_memory.h"
#include "win/resource.h"
#include "win/user_paint.h"

namespace {

HPALETTE gAppPalette = 0;
constexpr uint16_t kWindows310 = 0x030A;
constexpr int kIndexHeaderSize = 40;
uint8_t* gScreenInverseTable = nullptr;

// The colours a 16-colour display without palette shows (red, green, blue).
constexpr uint8_t kStandardColors[16][3] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

// Exchanges bytes 0 and 2 of each 4-byte entry: PALETTEENTRY to RGBQUAD order and back.
void SwapRedBlue(uint8_t* entries, int count)
{
    for (int i = 0; i < count; ++i)
        std::swap(entries[4 * i], entries[4 * i + 2]);
}

// The document's table as palette entries (high bytes, flags 0); false when
// the document has no full table.
bool ColorTableToEntries(PALETTEENTRY* entries)
{
    const DocumentState* state = reinterpret_cast<const DocumentState*>(ActiveDocumentState());
    if (state == nullptr || state->colorTable == 0 || GetHandleSize(state->colorTable) < kColorTableBytes)
        return false;
    const uint8_t* table = static_cast<const uint8_t*>(HLock(state->colorTable));
    if (table == nullptr)
        return false;
    for (int i = 0; i < kColorTableEntries; ++i) {
        const uint8_t* entry = table + 6 * i;
        entries[i] = {entry[1], entry[3], entry[5], 0};
    }
    return true;
}

// The first 256 table entries of an 8-bit map converted from a device map,
// in PALETTEENTRY order; false, entries untouched, when the map fails.
bool GetTrueColorDefaultEntries(PALETTEENTRY* entries)
{
    COffscrnPixMap* map = MakeOffscrnPixMap();
    if (map == nullptr)
        return false;
    LongRect bounds = {0, 0, 37 << 16, 37 << 16};
    bool done = false;
    if (map->IOffPixMap(&bounds, 8, 50, 50, nullptr, static_cast<int32_t>(kPixMapDeviceFlag)) == 0) {
        map->BeginBitModify();
        map->ConvertDevToDib();
        map->EndBitModify();
        PixelImage image = {};
        if (map->bitmap == 0 && map->storage != 0
            && PixelImageOf(map->DereferenceStorage(), map->GetStorageSize(), &image)
            && image.colorCount >= kAppPaletteEntries) {
            std::memcpy(entries, image.colors, 4 * kAppPaletteEntries);
            SwapRedBlue(reinterpret_cast<uint8_t*>(entries), kAppPaletteEntries);
            done = true;
        }
    }
    map->Dispose();
    return done;
}

// Steps shared by both applications: the entries the screen now shows, in
// RGBQUAD order, and how many are valid. `nearest` says whether the bitmap
// port reaches them through nearest palette indexes (false: plain positions).
int ScreenEntries(PALETTEENTRY* entries, bool* nearest)
{
    *nearest = true;
    if (!ColorTableToEntries(entries))
        return -1;
    if (gAppPalette != 0)
        SetPaletteEntries(gAppPalette, 0, kAppPaletteEntries, entries);
    HDC screen = GetDC(0);
    if (screen == 0)
        return -1;
    RealizeAppPalette(screen);
    int count = static_cast<int>(GetSystemPaletteEntries(screen, 0, kAppPaletteEntries, entries));
    if ((GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) == 0) {
        int bits = GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL);
        if (bits >= 8) {
            count = kAppPaletteEntries;
            GetTrueColorDefaultEntries(entries);
        } else {
            count = 16;
            *nearest = false;
            for (int i = 0; i < 16; ++i)
                entries[i] = {kStandardColors[i][0], kStandardColors[i][1], kStandardColors[i][2], 0};
            if (gAppPalette != 0)
                SetPaletteEntries(gAppPalette, 0, kAppPaletteEntries, entries);
        }
    }
    SwapRedBlue(reinterpret_cast<uint8_t*>(entries), kAppPaletteEntries);
    ReleaseDC(0, screen);
    return count;
}

// The shared offscreen map takes the screen's colours, and the bitmap port's
// palette-index table the application palette index of each of them.
void UpdateScreenColorMaps(PALETTEENTRY* quads, int count, bool nearest)
{
    COffscrnPixMap* map = SharedOffscreenMap();
    if (map == nullptr || count <= 0)
        return;
    map->SetCTableEntries(quads, 0, static_cast<uint16_t>(count), 0);
    auto* header = static_cast<uint8_t*>(SharedOffscreenIndexBuffer());
    if (header == nullptr)
        return;
    if (!nearest && KeptWindowsVersion() < kWindows310) {
        // Older systems draw plain positions wrongly: the port uses RGB colours.
        DisposeSharedOffscreenIndexBuffer();
        return;
    }
    // The table holds one index for each entry of the map's own table.
    int slots = std::min(count, static_cast<int>(map->GetCTableSize()));
    for (int i = 0; i < slots; ++i) {
        uint16_t index = static_cast<uint16_t>(i);
        if (nearest && gAppPalette != 0)
            index = static_cast<uint16_t>(GetNearestPaletteIndex(
                gAppPalette, RGB(quads[i].peBlue, quads[i].peGreen, quads[i].peRed)));
        std::memcpy(header + kIndexHeaderSize + 2 * i, &index, sizeof index);
    }
}

void ApplyPalette(bool rebuildInverse)
{
    PALETTEENTRY* entries = static_cast<PALETTEENTRY*>(NewPtrClear(4 * kAppPaletteEntries));
    if (entries == nullptr)
        return;
    bool nearest = true;
    int count = ScreenEntries(entries, &nearest);
    if (count >= 0)
        UpdateScreenColorMaps(entries, count, nearest);
    if (count >= 0 && rebuildInverse) {
        DisposeScreenInverseTable();
        gScreenInverseTable = MakeInverseColorTable(reinterpret_cast<uint8_t*>(entries), static_cast<int16_t>(count));
    }
    DisposePtr(entries);
}

} // namespace

// Variable 273 names the module holding the program's resources.
constexpr int16_t kResourceInstanceVariable = 273;

void LoadDefaultColorTable()
{
    DocumentState* state = reinterpret_cast<DocumentState*>(ActiveDocumentState());
    if (state == nullptr || state->colorTable == 0)
        return;
    HINSTANCE instance = static_cast<HINSTANCE>(GetAppGlobalShort(kResourceInstanceVariable));
    HGLOBAL resource = GetIndResource(FourCharCodeOf("CLUT"), 1, instance);
    if (resource == 0)
        return;
    const void* bytes = LockResource(resource);
    Handle table = state->colorTable;
    int32_t size = GetHandleSize(table);
    int32_t available = static_cast<int32_t>(GlobalSize(resource));
    void* target = HLock(table);
    if (bytes != nullptr && target != nullptr && size > 0 && available > 0)
        std::memcpy(target, bytes, static_cast<size_t>(size < available ? size : available));
    UnlockResource(resource);
    FreeResource(resource);
}

void ApplyColorTablePalette()
{
    ApplyPalette(true);
}

void ReapplyColorTablePalette()
{
    ApplyPalette(false);
}

uint8_t* ScreenInverseTable()
{
    return gScreenInverseTable;
}

void DisposeScreenInverseTable()
{
    if (gScreenInverseTable == nullptr)
        return;
    DisposePtr(gScreenInverseTable);
    gScreenInverseTable = nullptr;
}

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
