// Cells of the pen size and pen mode palettes.
#include "shell/palettes/pen_palettes.h"

#include "core/app_globals.h"

namespace {

constexpr int32_t kAppGlobalCustomPenSizes = 120;
constexpr int16_t kWholePointCells = 10;
constexpr int16_t kFirstCustomIndex = 12;

}  // namespace

void GetCustomPenSizes(int16_t sizes[kCustomPenSizeCount])
{
    for (int i = 0; i < kCustomPenSizeCount; ++i)
        sizes[i] = 0;
    AccessAppGlobal(kAppGlobalCustomPenSizes, sizes, kAppGlobalGet);
}

Fixed PenSizeOfCell(int16_t index)
{
    if (index >= 0 && index <= kWholePointCells)
        return static_cast<Fixed>(index) << 16;
    if (index >= kFirstCustomIndex && index < kPenSizeCells) {
        int16_t sizes[kCustomPenSizeCount];
        GetCustomPenSizes(sizes);
        return static_cast<Fixed>(sizes[index - kFirstCustomIndex]) * 256;
    }
    return 0;
}

int16_t PenSizeCellOfValue(Fixed size)
{
    for (int16_t cell = 1; cell <= kPenSizeCells; ++cell) {
        if (cell != kPenSizeCustomCell && PenSizeOfCell(static_cast<int16_t>(cell - 1)) == size)
            return cell;
    }
    return 0;
}

int16_t PenModeOfDrawMode(uint8_t drawMode)
{
    int16_t mode = static_cast<int16_t>(drawMode & 0x0F);
    return mode < kPenModeFirst ? static_cast<int16_t>(mode + kPenModeFirst) : mode;
}

int16_t PenModeCellOfValue(int16_t mode)
{
    return static_cast<int16_t>(mode - (kPenModeFirst - 1));
}

int16_t PenModeOfCell(int16_t cell)
{
    return static_cast<int16_t>(cell + (kPenModeFirst - 1));
}
