// The mask cursor and the Lasso menu's mask operations.
#include "paint/selection_mask.h"


#include "core/cursors.h"
#include "core/memory.h"
#include "paint/float_selection.h"
#include "paint/mask_combine.h"

namespace {

// Read for a mask pixel that lies outside the source map: equal to no
// colour, so nothing grows into it; it counts as background.
constexpr uint32_t kOutsideValue = 0xFFFFFFFFu;

struct MaskCursor {
    uint8_t* maskBits;
    int32_t maskWidth;
    int32_t maskHeight;
    int32_t maskRowBytes;
    uint8_t* maskRow;
    int32_t column;
    int32_t row;
    int16_t sourceDepth;
    uint8_t* sourceBits;
    int32_t sourceWidth;
    int32_t sourceHeight;
    int32_t sourceRowBytes;
    int32_t selectionLeft;
    int32_t selectionTop;
    int32_t sourceBitOffset;
    uint8_t* sourceRow; // null when the row lies outside the source
    uint32_t background;
    uint32_t currentValue;
};

MaskCursor gCursor = {};

void ReadCurrent()
{
    MaskCursor& c = gCursor;
    int32_t x = c.selectionLeft + c.column;
    if (c.sourceRow == nullptr || x < 0 || x >= c.sourceWidth) {
        c.currentValue = kOutsideValue;
        return;
    }
    c.currentValue = ReadPixelValue(c.sourceRow, c.sourceBitOffset, c.sourceDepth);
}

// The background as ReadPixelValue reads it.
uint32_t BackgroundOf(FloatingSelection* selection, int depth)
{
    if (depth != 24)
        return selection->SourceFillValue();
    RGBColor fill = {};
    selection->source->GetFillColor(&fill);
    return static_cast<uint32_t>(fill.red >> 8) | (fill.green & 0xFF00u)
         | (static_cast<uint32_t>(fill.blue >> 8) << 16);
}

// Rows still to visit, one byte each (0: visit), in the program's memory.
class RowTable {
public:
    explicit RowTable(int32_t rows) : rows_(rows), pending_(static_cast<uint8_t*>(NewPtrClear(rows))) {}
    ~RowTable()
    {
        if (pending_ != nullptr)
            DisposePtr(pending_);
    }
    RowTable(const RowTable&) = delete;
    RowTable& operator=(const RowTable&) = delete;

    bool Made() const { return pending_ != nullptr; }
    bool Pending(int32_t row) const { return pending_[row] == 0; }
    void Visited(int32_t row) { pending_[row] = 1; }
    void Revisit(int32_t row)
    {
        if (row >= 0 && row < rows_)
            pending_[row] = 0;
    }

private:
    int32_t rows_;
    uint8_t* pending_;
};

bool CurrentIsBackground()
{
    return gCursor.currentValue == gCursor.background || gCursor.currentValue == kOutsideValue;
}

// Clears the current pixel and the set background pixels next to it on the
// left and then the right, up to an unset bit, another value or the edge; the
// cursor returns to the pixel.
void TrimBackgroundRun()
{
    int32_t start = gCursor.column;
    ClearMaskBit();
    while (MaskStepLeft() && MaskBitSet() && CurrentIsBackground())
        ClearMaskBit();
    MaskGoToColumn(start);
    while (MaskStepRight() && MaskBitSet() && CurrentIsBackground())
        ClearMaskBit();
    MaskGoToColumn(start);
}

// True when all four neighbours exist and are selected.
bool InsideMask()
{
    MaskCursor& c = gCursor;
    int32_t x = c.column;
    int32_t y = c.row;
    if (x == 0 || y == 0 || x == c.maskWidth - 1 || y == c.maskHeight - 1)
        return false;
    auto bitAt = [&](int32_t bx, int32_t by) {
        const uint8_t* r = c.maskBits + static_cast<size_t>(c.maskHeight - 1 - by) * c.maskRowBytes;
        return (r[bx >> 3] >> (7 - (bx & 7))) & 1;
    };
    return bitAt(x - 1, y) && bitAt(x + 1, y) && bitAt(x, y - 1) && bitAt(x, y + 1);
}

// Selects the current pixel when unselected and of `value`; true when it did.
bool SelectIfSame(uint32_t value)
{
    if (MaskBitSet() || gCursor.currentValue != value)
        return false;
    SetMaskBit();
    return true;
}

// Grows the seed under the cursor over unselected pixels of its value: along
// its row both ways, then one pixel down and up from the leftmost reached.
// The cursor ends on that leftmost pixel. True when anything was selected.
bool GrowFromPixel()
{
    uint32_t reference = gCursor.currentValue;
    if (reference == kOutsideValue)
        return false;
    bool grew = false;
    int32_t start = gCursor.column;
    while (MaskStepRight() && SelectIfSame(reference))
        grew = true;
    MaskGoToColumn(start);
    int32_t leftmost = start;
    while (MaskStepLeft() && SelectIfSame(reference)) {
        grew = true;
        leftmost = gCursor.column;
    }
    MaskGoToColumn(leftmost);
    int32_t row = gCursor.row;
    if (MaskStepDown()) {
        grew = SelectIfSame(reference) || grew;
        MaskGoToRow(row);
    }
    if (MaskStepUp()) {
        grew = SelectIfSame(reference) || grew;
        MaskGoToRow(row);
    }
    MaskGoToColumn(leftmost);
    return grew;
}

} // namespace

uint32_t ReadPixelValue(const uint8_t* row, int32_t bitOffset, int16_t depth)
{
    if (row == nullptr || bitOffset < 0)
        return 0;
    const uint8_t* p = row + bitOffset / 8;
    switch (depth) {
    case 1: return (*p >> (7 - bitOffset % 8)) & 1;
    case 4: return (*p >> (4 - bitOffset % 8)) & 0x0F;
    case 8: return *p;
    case 24: return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    default: return 0;
    }
}

bool BeginMaskScan(FloatingSelection* selection)
{
    PixelImage mask;
    PixelImage source;
    if (selection == nullptr || selection->mask == nullptr || selection->source == nullptr
        || !StorageImage(selection->mask, &mask) || mask.depth != 1
        || !StorageImage(selection->source, &source))
        return false;
    MaskCursor& c = gCursor;
    c = {};
    c.maskBits = mask.bits;
    c.maskWidth = mask.width;
    c.maskHeight = mask.height;
    c.maskRowBytes = mask.rowBytes;
    c.sourceDepth = static_cast<int16_t>(source.depth);
    c.sourceBits = source.bits;
    c.sourceWidth = source.width;
    c.sourceHeight = source.height;
    c.sourceRowBytes = source.rowBytes;
    c.selectionLeft = selection->pixelBounds.left;
    c.selectionTop = selection->pixelBounds.top;
    c.background = BackgroundOf(selection, source.depth);
    c.row = -1;
    RestartBusyCursorClock();
    MaskGoToRow(0);
    MaskGoToColumn(0);
    return c.maskWidth > 0 && c.maskHeight > 0;
}

int16_t MaskGoToRow(int32_t row)
{
    MaskCursor& c = gCursor;
    if (row < 0 || row >= c.maskHeight)
        return 0;
    c.row = row;
    c.maskRow = c.maskBits + static_cast<size_t>(c.maskHeight - 1 - row) * c.maskRowBytes;
    int32_t sourceY = c.selectionTop + row;
    c.sourceRow = sourceY >= 0 && sourceY < c.sourceHeight
                    ? c.sourceBits + static_cast<size_t>(c.sourceHeight - 1 - sourceY) * c.sourceRowBytes
                    : nullptr;
    ReadCurrent();
    return 1;
}

int16_t MaskGoToColumn(int32_t column)
{
    MaskCursor& c = gCursor;
    if (column < 0 || column >= c.maskWidth)
        return 0;
    c.column = column;
    c.sourceBitOffset = c.sourceDepth * (c.selectionLeft + column);
    ReadCurrent();
    return 1;
}

int16_t MaskGoToRowStart()
{
    return MaskGoToColumn(0);
}

int16_t MaskStepRight()
{
    return MaskGoToColumn(gCursor.column + 1);
}

int16_t MaskStepLeft()
{
    return MaskGoToColumn(gCursor.column - 1);
}

int16_t MaskStepDown()
{
    return MaskGoToRow(gCursor.row + 1);
}

int16_t MaskStepUp()
{
    return MaskGoToRow(gCursor.row - 1);
}

int16_t MaskBitSet()
{
    const MaskCursor& c = gCursor;
    if (c.maskRow == nullptr)
        return 0;
    return (c.maskRow[c.column >> 3] >> (7 - (c.column & 7))) & 1;
}

void SetMaskBit()
{
    MaskCursor& c = gCursor;
    if (c.maskRow != nullptr)
        c.maskRow[c.column >> 3] = static_cast<uint8_t>(c.maskRow[c.column >> 3] | 0x80 >> (c.column & 7));
}

void ClearMaskBit()
{
    MaskCursor& c = gCursor;
    if (c.maskRow != nullptr)
        c.maskRow[c.column >> 3] = static_cast<uint8_t>(c.maskRow[c.column >> 3] & ~(0x80 >> (c.column & 7)));
}

uint32_t MaskCurrentValue()
{
    return gCursor.currentValue;
}

uint32_t MaskBackgroundValue()
{
    return gCursor.background;
}

namespace {

// Walks the rows still to visit, pass after pass, until a pass changes
// nothing. `step` works on the pixel under the cursor and answers true when
// it changed the mask: the rows above and below are then visited again.
// 0, or -1 when the row table cannot be had.
template <class Step> int16_t RunMaskPasses(FloatingSelection* selection, Step step)
{
    if (!BeginMaskScan(selection))
        return 0;
    RowTable rows(gCursor.maskHeight);
    if (!rows.Made())
        return -1;
    bool changed = true;
    while (changed) {
        changed = false;
        for (int32_t y = 0; y < gCursor.maskHeight; ++y) {
            if (!rows.Pending(y))
                continue;
            MaskGoToRow(y);
            MaskGoToRowStart();
            do {
                SpinBusyCursor();
                if (!step())
                    continue;
                rows.Revisit(y - 1);
                rows.Revisit(y + 1);
                changed = true;
            } while (MaskStepRight());
            rows.Visited(y);
        }
    }
    return 0;
}

} // namespace

int16_t ShrinkMaskToImage(FloatingSelection* selection)
{
    return RunMaskPasses(selection, [] {
        if (!MaskBitSet() || !CurrentIsBackground() || InsideMask())
            return false;
        TrimBackgroundRun();
        return true;
    });
}

int16_t GrowMaskToSameColor(FloatingSelection* selection)
{
    return RunMaskPasses(selection, [] { return MaskBitSet() && GrowFromPixel(); });
}

int16_t RemoveBackgroundFromMask(FloatingSelection* selection)
{
    if (!BeginMaskScan(selection))
        return 0;
    for (int32_t y = 0; y < gCursor.maskHeight; ++y) {
        MaskGoToRow(y);
        MaskGoToRowStart();
        do {
            SpinBusyCursor();
            if (MaskBitSet() && CurrentIsBackground())
                ClearMaskBit();
        } while (MaskStepRight());
    }
    return 0;
}
