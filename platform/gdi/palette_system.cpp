// The emulated system palette: 256 entries with the static colours at both ends.
#include "platform/gdi/palette_system.h"

namespace {

// The static colours, red, green, blue: entries 0-9 then 246-255.
const uint8_t kStatic[kStaticColourCount][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

struct SystemPalette {
    SystemPaletteEntry entries[kSystemPaletteSize];
    bool inUse[kSystemPaletteSize];
    bool reserved[kSystemPaletteSize];
    uint8_t quads[kSystemPaletteSize * 4];
    uint16_t use = 1;
    bool ready = false;
};

SystemPalette& Palette();

uint16_t StaticSlot(uint16_t staticIndex)
{
    return staticIndex < 10 ? staticIndex : static_cast<uint16_t>(236 + staticIndex);
}

void StoreQuad(SystemPalette& palette, uint16_t index)
{
    uint8_t* quad = palette.quads + index * 4;
    quad[0] = palette.entries[index].blue;
    quad[1] = palette.entries[index].green;
    quad[2] = palette.entries[index].red;
    quad[3] = 0;
}

void Reset(SystemPalette& palette)
{
    for (uint16_t i = 0; i < kSystemPaletteSize; ++i) {
        palette.entries[i] = SystemPaletteEntry{};
        palette.inUse[i] = false;
        palette.reserved[i] = false;
    }
    for (uint16_t s = 0; s < kStaticColourCount; ++s) {
        uint16_t slot = StaticSlot(s);
        palette.entries[slot] = StaticColour(s);
    }
    palette.use = 1;
    for (uint16_t i = 0; i < kSystemPaletteSize; ++i)
        StoreQuad(palette, i);
    palette.ready = true;
}

SystemPalette& Palette()
{
    static SystemPalette palette;
    if (!palette.ready)
        Reset(palette);
    return palette;
}

} // namespace

SystemPaletteEntry StaticColour(uint16_t index)
{
    if (index >= kStaticColourCount)
        return SystemPaletteEntry{};
    return SystemPaletteEntry{kStatic[index][0], kStatic[index][1], kStatic[index][2], 0};
}

SystemPaletteEntry SystemPaletteGet(uint16_t index)
{
    if (index >= kSystemPaletteSize)
        return SystemPaletteEntry{};
    return Palette().entries[index];
}

const uint8_t* SystemPaletteQuads()
{
    return Palette().quads;
}

bool SystemPaletteIsStatic(uint16_t index)
{
    if (index >= kSystemPaletteSize)
        return false;
    if (Palette().use == 2)
        return index == 0 || index == 255;
    return index < 10 || index >= 246;
}

bool SystemPaletteInUse(uint16_t index)
{
    return index < kSystemPaletteSize && (SystemPaletteIsStatic(index) || Palette().inUse[index]);
}

bool SystemPaletteIsReserved(uint16_t index)
{
    return index < kSystemPaletteSize && Palette().reserved[index];
}

void SystemPaletteSet(uint16_t index, SystemPaletteEntry entry, bool reserved)
{
    if (index >= kSystemPaletteSize || SystemPaletteIsStatic(index))
        return;
    SystemPalette& palette = Palette();
    entry.flags = 0;
    palette.entries[index] = entry;
    palette.inUse[index] = true;
    palette.reserved[index] = reserved;
    StoreQuad(palette, index);
}

void SystemPaletteRelease(uint16_t index)
{
    if (index >= kSystemPaletteSize || SystemPaletteIsStatic(index))
        return;
    Palette().inUse[index] = false;
    Palette().reserved[index] = false;
}

void SystemPaletteReleaseAll()
{
    for (uint16_t i = 0; i < kSystemPaletteSize; ++i)
        SystemPaletteRelease(i);
}

uint16_t SystemPaletteUse()
{
    return Palette().use;
}

void SystemPaletteSetUse(uint16_t use)
{
    SystemPalette& palette = Palette();
    if (use == palette.use || (use != 1 && use != 2))
        return;
    palette.use = use;
    // Under SYSPAL_NOSTATIC the eighteen inner static entries become free for
    // palettes; going back puts the static colours back in place.
    for (uint16_t s = 1; s + 1 < kStaticColourCount; ++s) {
        uint16_t slot = StaticSlot(s);
        palette.inUse[slot] = false;
        palette.reserved[slot] = false;
        if (use == 1) {
            palette.entries[slot] = StaticColour(s);
            StoreQuad(palette, slot);
        }
    }
}

void SystemPaletteReset()
{
    Reset(Palette());
}
