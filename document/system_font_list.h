// The system font list: the display's typefaces as the font enumeration gives
// them, one entry a name, in enumeration order; entry 0 is never used. The queries compare counted names over the length
// byte and the characters, folding ASCII letters to capitals.
#pragma once

#include <cstdint>

#include "win/gdi_font.h"
#include "win/types.h"

#pragma pack(push, 1)
struct SystemFontEntry {
    uint8_t name[32];        // counted face name
    uint8_t charSet;
    uint8_t pitchAndFamily;  // 0x02 vector, 0x04 TrueType, 0x08 device
    int16_t fontType;        // 1 raster, 2 device, 4 TrueType, combined
};
#pragma pack(pop)
static_assert(sizeof(SystemFontEntry) == 36, "SystemFontEntry is 36 bytes");

// Empties the list and fills it again from the screen's fonts without
// touching the Font menu; the queries build it on first use.
void BuildSystemFontList();
// Starts an empty list (count 1). True: the list lives outside the program's
// memory blocks and cannot fail for want of one.
bool ResetSystemFontList();

// Enters one enumerated font: nothing for a name already listed; otherwise
// its Font menu item (1792 + count) is queued on menu (when nonzero) and the
// entry written.
void AddSystemFont(HMENU menu, const LOGFONT* logFont, int16_t fontType, const TEXTMETRIC* metrics);

// 1 when the counted name is in the list, else 0.
int16_t IsFontInstalled(const uint8_t* countedName);
// The entry's character set; 0 when the name is not listed.
int16_t GetFontCharSetByName(const uint8_t* countedName);
// The entry's font type; 0 when the name is not listed. Service 910.
int16_t GetFontTypeByName(char* countedName);

typedef int16_t (*SystemFontProc)(SystemFontEntry* entry, int16_t a, int16_t b);
// Calls proc for every entry in list order until one answers nonzero; that
// answer, else 0. Service 897.
int16_t ForEachSystemFont(void* proc, int16_t a, int16_t b);

// The number of entries including the unused entry 0.
int16_t SystemFontCount();

// Counted names equal: same length, ASCII letters without regard to case.
bool SameCountedName(const uint8_t* a, const uint8_t* b);
