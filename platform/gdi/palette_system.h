// Internal to winplat: the emulated system palette of an 8-bit palette screen.
// It holds 256 entries; the static colours sit at both ends (ten at 0-9 and ten
// at 246-255, or only black at 0 and white at 255 under SYSPAL_NOSTATIC), and the
// entries between them are handed to logical palettes as they are realised.
#pragma once

#include <cstdint>

// One entry as PALETTEENTRY stores it: red, green, blue, flags.
struct SystemPaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
};

enum : uint16_t {
    kSystemPaletteSize = 256,
    kStaticColourCount = 20,
};

// The entry at `index` (0-255).
SystemPaletteEntry SystemPaletteGet(uint16_t index);

// The 256 entries as an RGBQUAD table (blue, green, red, 0), for the pixel formats
// of 8-bit device surfaces. The pointer stays valid; its contents follow every
// change of the system palette.
const uint8_t* SystemPaletteQuads();

// The twenty static colours in the order of the default palette: the ten of the
// low end, then the ten of the high end.
SystemPaletteEntry StaticColour(uint16_t index);

// Whether entry `index` is static under the current use, or in use by a realised
// palette.
bool SystemPaletteIsStatic(uint16_t index);
bool SystemPaletteInUse(uint16_t index);

// Entry changes made by realisation and animation. Neither touches a static entry.
void SystemPaletteSet(uint16_t index, SystemPaletteEntry entry, bool reserved);
void SystemPaletteRelease(uint16_t index);
// Marks every non-static entry free (a palette realised in the foreground takes
// them all).
void SystemPaletteReleaseAll();
// Whether entry `index` was handed out for animation (PC_RESERVED), so that no
// other palette entry may share it.
bool SystemPaletteIsReserved(uint16_t index);

// SYSPAL_STATIC (1) or SYSPAL_NOSTATIC (2).
uint16_t SystemPaletteUse();
void SystemPaletteSetUse(uint16_t use);

// Puts the system palette back as it is at start-up (for tests and screen changes).
void SystemPaletteReset();
