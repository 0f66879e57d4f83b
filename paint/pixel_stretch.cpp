#include "paint/pixel_stretch.h"

#include <cstring>

#include "core/fixed.h"
#include "core/memory.h"
#include "paint/error_diffusion.h"
#include "paint/inverse_color_table.h"
#include "paint/stretch_rows.h"
#include "win/global_memory.h"
#include "win/system.h"

namespace {

uint16_t monoThreshold = kDefaultMonoThreshold;

constexpr int32_t kMaxMapSide = 32767;

// dst / src as 16.16, truncated toward zero, saturated like FixRatio; sides of
// unclipped rectangles may not fit 16 bits.
Fixed SideRatio(int32_t destination, int32_t source)
{
    if (source == 0)
        return destination >= 0 ? kFixedMax : kFixedMin;
    int64_t ratio = (static_cast<int64_t>(destination) << 16) / source;
    if (ratio > kFixedMax)
        return kFixedMax;
    if (ratio < kFixedMin)
        return kFixedMin;
    return static_cast<Fixed>(ratio);
}

// The high word of the 32-bit product of a 16.16 ratio and an integer.
int32_t ScaledSide(Fixed ratio, int32_t n)
{
    uint32_t product = static_cast<uint32_t>(static_cast<int64_t>(ratio) * n);
    return static_cast<int16_t>(product >> 16);
}

int16_t Narrow(int32_t value)
{
    return static_cast<int16_t>(value);
}

// What the engine needs of one map, read from its 52-byte header and checked:
// a depth it knows, sides of 1-32,767 pixels and rows long enough for them.
struct MapShape {
    int32_t width;
    int32_t height;
    int32_t depth;
    uint32_t rowBytes;
};

bool ReadMapShape(const PaintObjectData* data, MapShape* shape)
{
    int32_t depth = data->info.biBitCount;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24)
        return false;
    int32_t width = data->info.biWidth;
    int32_t height = data->info.biHeight;
    if (width < 1 || width > kMaxMapSide || height < 1 || height > kMaxMapSide)
        return false;
    if (data->rowBytes < PaintRowBytes(width, depth))
        return false;
    *shape = {width, height, depth, data->rowBytes};
    return true;
}

// Bytes from `address` to the end of the global block that holds it, or -1
// when it lies in no block the heap knows.
int64_t BytesToBlockEnd(const void* address)
{
    DWORD found = GlobalHandle(address);
    if (!found)
        return -1;
    HGLOBAL handle = static_cast<HGLOBAL>(LOWORD(found));
    const uint8_t* base = static_cast<const uint8_t*>(GlobalLock(handle));
    DWORD size = GlobalSize(handle);
    GlobalUnlock(handle);
    if (!base)
        return -1;
    return static_cast<int64_t>(size) - (static_cast<const uint8_t*>(address) - base);
}

// A part of a map that lies in a block of the heap must fit in it.
bool FitsItsBlock(const void* address, int64_t bytes)
{
    int64_t available = BytesToBlockEnd(address);
    return available < 0 || bytes <= available;
}

// The caller's colour table as 256 entries; entries past the count are black,
// so an index beyond the count reads no foreign bytes.
int16_t CopyColorTable(const uint8_t* table, int16_t count, uint8_t out[1024])
{
    memset(out, 0, 1024);
    if (!table || count <= 0)
        return 0;
    if (count > 256)
        count = 256;
    if (!FitsItsBlock(table, 4 * count))
        return 0;
    memcpy(out, table, 4 * static_cast<size_t>(count));
    return count;
}

// A block of the heap must hold the colour table and rows its header names;
// a block elsewhere (the caller's own memory) is taken as it is.
bool PaintDataFits(const PaintObjectData* data)
{
    int64_t available = BytesToBlockEnd(data);
    if (available < 0)
        return true;
    if (available < static_cast<int64_t>(sizeof(PaintObjectData)))
        return false;
    int64_t tableEnd = kPaintColorTableOffset + 4 * static_cast<int64_t>(data->colorCount);
    int64_t bitsEnd = static_cast<int64_t>(data->bitsOffset) +
                      static_cast<int64_t>(data->rowBytes) * (data->info.biHeight > 0 ? data->info.biHeight : 0);
    return tableEnd <= available &&
           data->bitsOffset >= sizeof(PaintObjectData) && bitsEnd <= available;
}

uint32_t RowOffset(int32_t left, int32_t depth)
{
    switch (depth) {
    case 1: return static_cast<uint32_t>(left >> 3);
    case 4: return static_cast<uint32_t>(left >> 1);
    case 8: return static_cast<uint32_t>(left);
    default: return static_cast<uint32_t>(3 * left);
    }
}

uint16_t SubBytePosition(int32_t left, int32_t depth)
{
    if (depth == 1)
        return static_cast<uint16_t>(0x80 >> (left & 7));
    if (depth == 4)
        return (left & 1) ? 0 : 4;
    return 0;
}

void BuildIndexMap(StretchContext* context)
{
    for (int i = 0; i < 256; ++i) {
        const uint8_t* entry = context->srcColorTable + 4 * i;
        context->indexMap[i] = context->inverseTable[InverseColorCell(entry[2], entry[1], entry[0])];
    }
}

void SwapErrorRows(StretchContext* context)
{
    int16_t* row = context->errorCurrent;
    context->errorCurrent = context->errorNext;
    context->errorNext = row;
}

void ClearNextErrorRow(StretchContext* context)
{
    if (context->errorNext)
        memset(context->errorNext, 0, kErrorCellBytes * static_cast<size_t>(context->dstWidth));
}

// The rows the row loops write: one per call of the writer, or a copy of the
// row just written. A transparent transfer writes every row itself, since a
// copy would carry the pixels the row below kept.
void RepeatRow(StretchContext* context, const uint8_t* written)
{
    if (context->transferFlag != 0)
        context->writer(context);
    else
        CopyStretchRowSpan(context, written, context->dstRow);
}

void RowLoopSame(StretchContext* context)
{
    ClearNextErrorRow(context);
    for (int row = 0; row < context->dstHeight; ++row) {
        if (context->errorNext)
            SwapErrorRows(context);
        context->reader(context);
        context->writer(context);
        context->srcRow += context->srcRowBytes;
        context->dstRow += context->dstRowBytes;
    }
}

// Destination row 0 takes source row 0; after each destination row the source
// advances while the accumulator stays below one, never past its last row.
void ShrinkRows(StretchContext* context)
{
    ClearNextErrorRow(context);
    Fixed ratio = context->vRatio;
    Fixed acc = ratio;
    int remaining = context->srcHeight - 1;
    for (int row = 0; row < context->dstHeight; ++row) {
        if (context->errorNext)
            SwapErrorRows(context);
        context->reader(context);
        context->writer(context);
        do {
            if (remaining == 0)
                break;
            context->srcRow += context->srcRowBytes;
            --remaining;
            acc += ratio;
        } while (acc < kFixedOne && remaining != 0);
        acc -= kFixedOne;
        context->dstRow += context->dstRowBytes;
    }
}

void RowLoopShrink(StretchContext* context) { ShrinkRows(context); }
void DitherRowLoopShrink(StretchContext* context) { ShrinkRows(context); }

// Each source row is dithered afresh into every destination row it gives
// (whole units: with r = 1.5 the counts run 1, 2, 1, 2, ...); when the source
// rows are used up the last one fills the rows left.
void DitherRowLoopGrow(StretchContext* context)
{
    ClearNextErrorRow(context);
    Fixed ratio = context->vRatio;
    Fixed acc = ratio;
    int left = context->dstHeight;
    for (int row = 0; row < context->srcHeight && left > 0; ++row) {
        context->reader(context);
        bool lastSource = row + 1 == context->srcHeight;
        do {
            SwapErrorRows(context);
            context->writer(context);
            acc -= kFixedOne;
            context->dstRow += context->dstRowBytes;
            --left;
        } while ((acc >= kFixedOne || lastSource) && left != 0);
        acc += ratio;
        context->srcRow += context->srcRowBytes;
    }
}

// Enlargement with the threshold at one half (r = 1.5: 2, 1, 2, 1, ...); the
// last source row fills the rows left.
void RowLoopGrow(StretchContext* context)
{
    Fixed ratio = context->vRatio;
    Fixed acc = ratio;
    int left = context->dstHeight;
    for (int row = 0; row < context->srcHeight && left > 0; ++row) {
        bool lastSource = row + 1 == context->srcHeight;
        context->reader(context);
        context->srcRow += context->srcRowBytes;
        context->writer(context);
        uint8_t* written = context->dstRow;
        acc -= kFixedOne;
        context->dstRow += context->dstRowBytes;
        --left;
        while ((acc >= kFixedOne / 2 || lastSource) && left != 0) {
            RepeatRow(context, written);
            acc -= kFixedOne;
            context->dstRow += context->dstRowBytes;
            --left;
        }
        acc += ratio;
    }
}

StretchProc ChooseRowLoop(const StretchContext* context, bool dithering)
{
    Fixed h = context->hRatio;
    Fixed v = context->vRatio;
    int16_t s = context->srcDepth;
    int16_t d = context->dstDepth;
    if (dithering) {
        if (v == kFixedOne)
            return RowLoopSame;
        return v < kFixedOne ? DitherRowLoopShrink : DitherRowLoopGrow;
    }
    if (v == kFixedOne)
        return h == kFixedOne ? ChooseFusedStretch(StretchFamily::Copy, s, d) : RowLoopSame;
    if (v < kFixedOne)
        return h < kFixedOne ? ChooseFusedStretch(StretchFamily::Shrink, s, d) : RowLoopShrink;
    if (h > kFixedOne)
        return ChooseFusedStretch(context->transferFlag ? StretchFamily::MaskedGrow : StretchFamily::Grow, s, d);
    return RowLoopGrow;
}

int16_t TransferFlag(int16_t mode)
{
    if (mode == 0x100 || mode == 0x140)
        return 2;
    return (mode & 7) == 1 ? 1 : 0;
}

bool Dithers(int16_t mode)
{
    return (mode & kStretchDither) != 0 && mode != 0x140;
}

} // namespace

uint16_t GetMonoThreshold()
{
    return monoThreshold;
}

int16_t SetMonoThreshold(int16_t value)
{
    uint16_t previous = monoThreshold;
    monoThreshold = static_cast<uint16_t>(value);
    return static_cast<int16_t>(previous);
}

void ClipStretchRects(RECT* a, RECT* b, const RECT* bounds)
{
    if (!a || !b || !bounds)
        return;
    int32_t widthA = a->right - a->left, widthB = b->right - b->left;
    int32_t heightA = a->bottom - a->top, heightB = b->bottom - b->top;
    Fixed rx = widthA == widthB ? kFixedOne : SideRatio(widthB, widthA);
    Fixed ry = heightA == heightB ? kFixedOne : SideRatio(heightB, heightA);
    if (a->top < 0) {
        b->top = Narrow(b->bottom - ScaledSide(ry, a->bottom));
        a->top = 0;
    }
    if (a->left < 0) {
        b->left = Narrow(b->right - ScaledSide(rx, a->right));
        a->left = 0;
    }
    if (a->bottom > bounds->bottom) {
        b->bottom = Narrow(b->top + ScaledSide(ry, bounds->bottom - a->top));
        a->bottom = bounds->bottom;
    }
    if (a->right > bounds->right) {
        b->right = Narrow(b->left + ScaledSide(rx, bounds->right - a->left));
        a->right = bounds->right;
    }
}

void StretchPixBits(PaintObjectData* srcData, uint8_t* srcBits, uint8_t* srcColorTable,
                    int16_t srcColorCount, PaintObjectData* dstData, uint8_t* dstBits,
                    uint8_t* dstColorTable, int16_t dstColorCount, RECT* srcRect,
                    RECT* dstRect, int16_t mode, uint8_t* inverseTable)
{
    if (!srcData || !dstData || !srcBits || !dstBits || !srcRect || !dstRect)
        return;
    MapShape source, destination;
    if (!ReadMapShape(srcData, &source) || !ReadMapShape(dstData, &destination))
        return;
    if (!FitsItsBlock(srcBits, static_cast<int64_t>(source.rowBytes) * source.height) ||
        !FitsItsBlock(dstBits, static_cast<int64_t>(destination.rowBytes) * destination.height))
        return;

    RECT from = *srcRect, to = *dstRect;
    RECT sourceBounds = {0, 0, Narrow(source.width), Narrow(source.height)};
    RECT destinationBounds = {0, 0, Narrow(destination.width), Narrow(destination.height)};
    ClipStretchRects(&from, &to, &sourceBounds);
    ClipStretchRects(&to, &from, &destinationBounds);
    // A ratio product that wrapped may have moved an edge back out; nothing
    // outside either map is ever read or written.
    if (from.left < 0 || from.top < 0 || from.right > source.width || from.bottom > source.height ||
        to.left < 0 || to.top < 0 || to.right > destination.width || to.bottom > destination.height)
        return;
    int32_t srcWidth = from.right - from.left, srcHeight = from.bottom - from.top;
    int32_t dstWidth = to.right - to.left, dstHeight = to.bottom - to.top;
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0)
        return;

    StretchContext context;
    uint8_t sourceTable[1024], destinationTable[1024];
    context.srcWidth = Narrow(srcWidth);
    context.srcHeight = Narrow(srcHeight);
    context.srcRowBytes = source.rowBytes;
    context.srcRow = srcBits + static_cast<size_t>(source.height - from.bottom) * source.rowBytes +
                     RowOffset(from.left, source.depth);
    context.srcSubByte = SubBytePosition(from.left, source.depth);
    context.srcColorCount = CopyColorTable(srcColorTable, srcColorCount, sourceTable);
    context.srcColorTable = sourceTable;
    context.srcDepth = Narrow(source.depth);
    context.dstWidth = Narrow(dstWidth);
    context.dstHeight = Narrow(dstHeight);
    context.dstRowBytes = destination.rowBytes;
    context.dstRow = dstBits + static_cast<size_t>(destination.height - to.bottom) * destination.rowBytes +
                     RowOffset(to.left, destination.depth);
    context.dstSubByte = SubBytePosition(to.left, destination.depth);
    context.dstColorCount = CopyColorTable(dstColorTable, dstColorCount, destinationTable);
    context.dstColorTable = destinationTable;
    context.dstDepth = Narrow(destination.depth);
    context.hRatio = srcWidth == dstWidth ? kFixedOne : FixRatio(Narrow(dstWidth), Narrow(srcWidth));
    context.vRatio = srcHeight == dstHeight ? kFixedOne : FixRatio(Narrow(dstHeight), Narrow(srcHeight));

    uint8_t* ownTable = nullptr;
    if (!inverseTable || !FitsItsBlock(inverseTable, kInverseTableBytes)) {
        ownTable = MakeInverseColorTable(destinationTable, context.dstColorCount);
        if (!ownTable)
            return;
    }
    context.inverseTable = ownTable ? ownTable : inverseTable;
    if (source.depth <= 8 && destination.depth <= 8)
        BuildIndexMap(&context);
    context.transferFlag = TransferFlag(mode);
    bool dithering = Dithers(mode);

    context.rowBuffer = static_cast<uint8_t*>(NewPtr(kRowBufferEntryBytes * dstWidth));
    context.errorCurrent = nullptr;
    context.errorNext = nullptr;
    if (dithering) {
        context.errorCurrent = static_cast<int16_t*>(NewPtr(kErrorCellBytes * dstWidth));
        context.errorNext = static_cast<int16_t*>(NewPtr(kErrorCellBytes * dstWidth));
        FillDiffusionShares(context.diffusionShares);
    }
    bool ready = context.rowBuffer && (!dithering || (context.errorCurrent && context.errorNext));

    if (ready) {
        context.reader = ChooseStretchReader(context.srcDepth, context.hRatio);
        context.writer = dithering ? ChooseDitheredWriter(context.dstDepth) : nullptr;
        if (!context.writer)
            context.writer = ChooseStretchWriter(context.dstDepth, (mode & kStretchNonWhiteMono) != 0);
        context.rowLoop = ChooseRowLoop(&context, dithering);
        if (context.reader && context.writer && context.rowLoop)
            context.rowLoop(&context);
    }

    if (ownTable)
        DisposePtr(ownTable);
    if (context.rowBuffer)
        DisposePtr(context.rowBuffer);
    if (context.errorCurrent)
        DisposePtr(context.errorCurrent);
    if (context.errorNext)
        DisposePtr(context.errorNext);
}

int32_t StretchPixMap(PaintObjectData* srcData, PaintObjectData* dstData, RECT* srcRect,
                      RECT* dstRect, int16_t mode, uint8_t* inverseTable)
{
    DWORD before = GetTickCount();
    if (srcData && dstData && PaintDataFits(srcData) && PaintDataFits(dstData)) {
        StretchPixBits(srcData, PaintBits(srcData), PaintColorTable(srcData), static_cast<int16_t>(srcData->colorCount),
                       dstData, PaintBits(dstData), PaintColorTable(dstData),
                       static_cast<int16_t>(dstData->colorCount), srcRect, dstRect, mode, inverseTable);
    }
    return static_cast<int32_t>((GetTickCount() - before) & 0xFFFF);
}
