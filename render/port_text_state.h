// The port's text state and its font cache. The cache turns the port's text
// state (font number, size, face bits, scale, rotation) into platform fonts,
// making each font once per drawing session and reusing it; TextState records
// save and restore the state around nested text drawing.
//
// A FontCache is a memory Handle: an 8-byte header (count, the font selected
// before the first cached one and its DC, the generation) and 22-byte
// entries. It starts with room for 10 entries and grows by 10; a new entry
// past 40 empties it first (generation + 1).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/fixed.h"
#include "core/memory.h"
#include "win/types.h"

#pragma pack(push, 1)
struct FontCacheHeader {
    uint16_t count;
    HFONT earlierFont; // selected before the first cached font, 0 until then
    HDC earlierDC;     // the DC it was taken from
    uint16_t generation;
};

struct FontCacheEntry {
    int16_t size;
    int16_t face;       // 1 bold, 2 italic, 4 underline, 0x80 strike-out, 0x100 vertical
    int16_t font;       // document font number
    int32_t numerator;  // scale: two 16-bit parts, low horizontal, high vertical
    int32_t denominator;
    int32_t angle;      // tenths of a degree, 0..3599
    uint16_t flags;     // 1 raster, 2 double-byte, 4 vertical
    HFONT handle;
};

struct TextState {
    uint16_t generation;
    int16_t font;
    int16_t size;
    int16_t face;
    int32_t angle;
    HFONT unrotatedFont;
    Fixed spaceWidth;
    Fixed extraSpacing[3];
    int16_t numerator[2];
    int16_t denominator[2];
    uint16_t flags;
};
#pragma pack(pop)

static_assert(sizeof(FontCacheHeader) == 8 && offsetof(FontCacheHeader, generation) == 6,
              "font cache header is 8 bytes");
static_assert(sizeof(FontCacheEntry) == 22 && offsetof(FontCacheEntry, numerator) == 6
                  && offsetof(FontCacheEntry, denominator) == 10 && offsetof(FontCacheEntry, angle) == 14
                  && offsetof(FontCacheEntry, flags) == 18 && offsetof(FontCacheEntry, handle) == 20,
              "font cache entries are 22 bytes");
static_assert(sizeof(TextState) == 40 && offsetof(TextState, angle) == 8
                  && offsetof(TextState, unrotatedFont) == 12 && offsetof(TextState, spaceWidth) == 14
                  && offsetof(TextState, extraSpacing) == 18 && offsetof(TextState, numerator) == 30
                  && offsetof(TextState, denominator) == 34 && offsetof(TextState, flags) == 38,
              "TextState is 40 bytes");

constexpr int32_t kFontCacheInitialSize = 228;
constexpr int32_t kFontCacheEntryLimit = 40;

// Font flags.
constexpr uint16_t kFontRaster = 1;
constexpr uint16_t kFontDoubleByte = 2;
constexpr uint16_t kFontVertical = 4;

// Face bit asking for vertical text.
constexpr int16_t kFaceVertical = 0x100;

void NewFontCache(Handle* out);
void NewPortFontCache();
void DisposeFontCache(Handle cache);
void DisposePortFontCache();

// Selects the cached font of this description into the current port's DC,
// making it when the cache has none. Answers the unrotated twin of a rotated
// font, else 0; 0 also when the font could not be made or the cache could not
// grow (MemError then tells).
HFONT GetCachedFont(Handle cache, int16_t font, int16_t size, int16_t face, int32_t numerator,
                    int32_t denominator);

void SetTextStyleScaled(int16_t size, int16_t font, int16_t face, int32_t numerator, int32_t denominator);
void SetTextStyle(int16_t size, int16_t font, int16_t face);
// The style record is the text engine's 50-byte TextStyle: font at +6, face
// byte at +8 (bit 0 of the byte at +9 adds vertical text), scale numerator at
// +22 and denominator at +26, the three extra-spacing values at +34.
void SetTextStyleFromRecord(Handle cache, const uint8_t* style, int16_t size);

void GetTextState(TextState* out, HFONT* outFont, Handle cache);
void SetTextState(const TextState* in, HFONT font, Handle cache);
