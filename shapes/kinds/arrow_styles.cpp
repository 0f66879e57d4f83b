#include "shapes/kinds/arrow_styles.h"

#include <cstring>

#include "core/app_globals.h"

namespace {

constexpr int32_t kAppGlobalTextStyle = 8;
constexpr int32_t kAppGlobalCurrentArrowStyle = 95;

ArrowRecord gWorkingStyles[kBuiltInArrowStyleCount];
} // namespace

// Program variable 173 names these bytes: tool modules read the six records in
// place. An unsigned char array holds records of a trivially copyable type.
alignas(8) uint8_t gArrowStyleTableBytes[kArrowStyleTableCount * sizeof(ArrowRecord)];

void InitArrowStyles()
{
    std::memcpy(gWorkingStyles, kBuiltInArrowStyles, sizeof gWorkingStyles);
    int16_t font = 0;
    if (const uint8_t* style = AppGlobalAddress(kAppGlobalTextStyle))
        std::memcpy(&font, style, sizeof font);
    // The dot (the fifth style) draws no label of its own and keeps font 0.
    for (int i = 0; i < 4; ++i)
        gWorkingStyles[i].labelFont = font;
}

void InitDocumentArrowTable()
{
    ArrowRecord* table = GetArrowStyleTable();
    table[0] = gWorkingStyles[0];
    table[1] = gWorkingStyles[1];
    table[2] = gWorkingStyles[2];
    table[3] = gWorkingStyles[3];
    table[4] = gWorkingStyles[0];
    table[4].style |= kArrowTick;
    table[5] = gWorkingStyles[1];
    table[5].style |= kArrowTick;
}

ArrowRecord* GetArrowStyleTable()
{
    return reinterpret_cast<ArrowRecord*>(gArrowStyleTableBytes);
}

const ArrowRecord* WorkingArrowStyles()
{
    return gWorkingStyles;
}

ArrowRecord CurrentArrowStyle()
{
    int16_t index = GetAppGlobalShort(kAppGlobalCurrentArrowStyle);
    if (index < 0 || index >= kArrowStyleTableCount)
        index = 0;
    return GetArrowStyleTable()[index];
}
