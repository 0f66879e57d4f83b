// The system font list: the display's typefaces as the font enumeration gives
// them, one entry a name, in enumeration order. Only TrueType and vector faces
// are listed. The queries compare counted names over the length byte and the
// characters, folding ASCII letters to capitals.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct SystemFontEntry {
    uint8_t name[32];        // counted face name
    uint8_t charSet;
    uint8_t pitchAndFamily;  // 0x02 vector, 0x04 TrueType, 0x08 device
    int16_t fontType;        // 1 raster, 2 device, 4 TrueType, combined
};
#pragma pack(pop)
static_assert(sizeof(SystemFontEntry) == 36, "SystemFontEntry is 36 bytes");

// Empties the list and fills it again from the screen's fonts; the queries
// build it on first use.
void BuildSystemFontList();

// 1 when the counted name is in the list, else 0.
int16_t IsFontInstalled(const uint8_t* countedName);
// The entry's character set; 0 when the name is not listed.
int16_t GetFontCharSetByName(const uint8_t* countedName);
// The entry's font type; 0 when the name is not listed.
int16_t GetFontTypeByName(char* countedName);

// Counted names equal: same length, ASCII letters without regard to case.
bool SameCountedName(const uint8_t* a, const uint8_t* b);
