#include "shapes/kinds/arrow_styles.h"

#include <cstring>

#include "core/app_globals.h"

namespace {

constexpr int32_t kAppGlobalTextStyle = 8;

ArrowRecord gWorkingStyles[kBuiltInArrowStyleCount];
ArrowRecord gStyleTable[kArrowStyleTableCount];

} // namespace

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
    gStyleTable[0] = gWorkingStyles[0];
    gStyleTable[1] = gWorkingStyles[1];
    gStyleTable[2] = gWorkingStyles[2];
    gStyleTable[3] = gWorkingStyles[3];
    gStyleTable[4] = gWorkingStyles[0];
    gStyleTable[4].style |= kArrowTick;
    gStyleTable[5] = gWorkingStyles[1];
    gStyleTable[5].style |= kArrowTick;
}

ArrowRecord* GetArrowStyleTable()
{
    return gStyleTable;
}

const ArrowRecord* WorkingArrowStyles()
{
    return gWorkingStyles;
}
