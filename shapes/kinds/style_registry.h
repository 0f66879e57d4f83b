// The style registries of the active document: named colours, colour pairs and
// dash patterns. Each is a DCluster searched by content, numbered from 1, so
// that registering a value already present answers its index; entries never
// move, because objects keep their indexes.
//
// A registration that cannot grow its registry answers 0 (no entry), never the
// index of the last entry; MemError then tells why.
#pragma once

#include <cstdint>

#include "shapes/kinds/style_records.h"

// Element sizes as the registries store them in documents and on the clipboard.
constexpr int16_t kNamedColorElementSize = kColorStructSize;
constexpr int16_t kColorPairElementSize = sizeof(ColorPair);
constexpr int16_t kDashElementSize = sizeof(DashRegistryEntry);

// Creates the active document's named-colour and colour-pair registries; 0,
// or 1 when either could not be made (neither is kept then).
int16_t NewColorRegistries();
// Creates the active document's dash registry; 0, or 1 when it could not be made.
int16_t NewDashRegistry();

// Named colours: 46-byte colour records compared by their key (flags, RGB, CMYK
// and the counted name).
int32_t FindNamedColor(const uint8_t* color);
int32_t AddNamedColor(const uint8_t* color);
int32_t FindOrAddNamedColor(const uint8_t* color);
// 1 when entry `index` was copied to out (46 bytes), else 0.
int16_t GetNamedColorEntry(int32_t index, uint8_t* out);

// Colour pairs: two named-colour indexes, equal when both are.
int32_t FindColorPair(const ColorPair* pair);
int32_t AddColorPair(const ColorPair* pair);
int32_t FindOrAddColorPair(const ColorPair* pair);
int16_t GetColorPairEntry(int32_t index, ColorPair* out);

// The colour argument that keeps the side of the current pair (the all-ones
// pointer value).
inline const uint8_t* KeepCurrentColor()
{
    return reinterpret_cast<const uint8_t*>(static_cast<intptr_t>(-1));
}

// The pair index for a foreground and a background, each a colour, null (none)
// or KeepCurrentColor() (the side of the pair at the current colour-pair
// index, program variable 160). 0 when both sides are none, or when a
// registration failed.
int32_t RegisterColorPair(const uint8_t* fore, const uint8_t* back);

// Clears a colour record's flags word and name length; 0, or -1 for null.
int16_t ClearColorSpec(uint8_t* color);

// Dash patterns: 60-byte elements holding a dash record and two zero bytes.
int32_t FindDashPattern(const DashRecord* dash);
int32_t AddDashPattern(const DashRecord* dash);
int32_t FindOrAddDashPattern(const DashRecord* dash);
// 1 when entry `index` exists and holds a real dash (2 to 14 lengths); the
// record is copied to out. A single length (the solid line) answers 0.
int16_t GetDashPatternEntry(int32_t index, DashRecord* out);
int32_t CountDashPatterns();
