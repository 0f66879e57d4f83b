// Row readers, plain row writers and the fused routines of the stretch engine.
// The fused routines are one template per family instantiated for the sixteen
// depth pairs; a member differs from its siblings only in how it fetches a
// source value, converts it and stores it.
#include "paint/stretch_rows.h"

#include <cstring>

#include "paint/pixel_cursor.h"
#include "paint/pixel_stretch.h"

namespace {

// Scales one rectangle of pixels onto another, by one of two paths between 1, 4, 8 and 24 bits per
// pixel. On the plain path a reader stretches one source row into the context's row buffer as
// 4-byte colour entries and a writer stores that buffer in the destination depth; neither moves
// the row pointers in the context, so the caller steps the rows. On the fused path one routine
// does the whole rectangle, converting straight from source to destination with its own row
// pointers. Both paths sample by repeating or dropping pixels, never by blending, and steer with
// an accumulator to which each source step adds the ratio and each destination step takes one. The
// Choose functions at the end pick the routine from depth, ratio and family, and answer null for a
// depth they don't handle.
constexpr Fixed kHalf = kFixedOne / 2;

// The packed colour of a source value.
template <int S> inline uint32_t SourceColor(const StretchContext* context, uint32_t value)
{
    if constexpr (S == 24)
        return value;
    else
        return PackedEntry(context->srcColorTable, value);
}

// ---- Row readers ----------------------------------------------------------

template <int S> inline void PutBufferEntry(const StretchContext* context, uint8_t* entry, uint32_t value)
{
    // Both branches give the same layout in bytes 0 to 2, so a writer needn't know the source
    // depth. Byte 3 is zeroed here but left as it was in the table branch; the row writers read
    // only the first three.
    if constexpr (S == 24) {
        entry[0] = static_cast<uint8_t>(value);
        entry[1] = static_cast<uint8_t>(value >> 8);
        entry[2] = static_cast<uint8_t>(value >> 16);
        entry[3] = 0;
    } else {
        memcpy(entry, context->srcColorTable + 4 * value, 3);
    }
}

// Reads dstWidth pixels without looking at srcWidth, so the source row must hold at least that
// many from its starting pixel.
template <int S> void ReadRowCopy(StretchContext* context)
{
    PixelCursor<S> source(context->srcRow, context->srcSubByte);
    uint8_t* entry = context->rowBuffer;
    for (int i = 0; i < context->dstWidth; ++i, entry += kRowBufferEntryBytes) {
        PutBufferEntry<S>(context, entry, source.Get());
        source.Advance();
    }
}

template <int S> void ReadRowShrink(StretchContext* context)
{
    PixelCursor<S> source(context->srcRow, context->srcSubByte);
    uint8_t* entry = context->rowBuffer;
    Fixed acc = 0;
    // Counts the source pixels after the current one, which keeps the cursor from leaving the row.
    // It relies on srcWidth being at least 1: from 0 it would start at -1 and the tests against
    // zero would not stop the cursor.
    int remaining = context->srcWidth - 1;
    for (int i = 0; i < context->dstWidth; ++i, entry += kRowBufferEntryBytes) {
        PutBufferEntry<S>(context, entry, source.Get());
        // Steps the source until a whole destination pixel has been gathered. With a ratio of 0.5
        // the accumulator goes 0, 0.5, 1.0, so two pixels are passed each time and 8 source pixels
        // give pixels 0, 2, 4 and 6. When the source runs out, its last pixel is repeated.
        while (acc < kFixedOne && remaining != 0) {
            source.Advance();
            --remaining;
            acc += context->hRatio;
        }
        // Carries the surplus over instead of resetting to zero, so that uneven ratios don't drift
        // along the row.
        acc -= kFixedOne;
    }
}

template <int S> void ReadRowGrow(StretchContext* context)
{
    PixelCursor<S> source(context->srcRow, context->srcSubByte);
    uint8_t* entry = context->rowBuffer;
    Fixed acc = context->hRatio;
    int remaining = context->srcWidth - 1;
    for (int i = 0; i < context->dstWidth; ++i, entry += kRowBufferEntryBytes) {
        PutBufferEntry<S>(context, entry, source.Get());
        acc -= kFixedOne;
        // One step is enough because a growing ratio adds more than one destination pixel each
        // time. With a ratio of 1.5 the accumulator runs 1.5, 0.5, then 2.0 after the step, 1.0,
        // 0, so the output is source pixel 0 once, pixel 1 twice, pixel 2 once, pixel 3 twice.
        if (acc < kFixedOne && remaining != 0) {
            source.Advance();
            --remaining;
            acc += context->hRatio;
        }
    }
}

// ---- Plain row writers ----------------------------------------------------

inline bool IsWhiteEntry(const uint8_t* entry)
{
    return entry[0] == 255 && entry[1] == 255 && entry[2] == 255;
}

// Stores a 1-bit result under the transfer flag: 0 replaces the bit, 1 only
// sets, 2 sets a clear bit and clears a set one.
inline void PutMonoBit(PixelCursor<1>& destination, bool set, int16_t flag)
{
    if (flag == 0)
        destination.Put(set);
    else if (flag == 1) {
        if (set)
            destination.Put(1);
    } else {
        // Any flag other than 0 and 1 lands here. The stored bit is 1 only when the result is set
        // and the destination bit was 0, so a clear result stores 0 too.
        destination.Put(set && !destination.Get());
    }
}

// With NonWhite every colour but pure white sets the bit, however light it is; otherwise the sum
// of the three bytes, 0 to 765, must lie below the threshold, so dark colours set it. The transfer
// flag is passed on unchanged, unlike in the fused routines, which narrow it through FamilyFlag.
template <bool NonWhite> void WriteRowMono(StretchContext* context)
{
    PixelCursor<1> destination(context->dstRow, context->dstSubByte);
    const uint8_t* entry = context->rowBuffer;
    uint32_t threshold = GetMonoThreshold();
    for (int i = 0; i < context->dstWidth; ++i, entry += kRowBufferEntryBytes) {
        bool set;
        if constexpr (NonWhite)
            set = !IsWhiteEntry(entry);
        else
            set = static_cast<uint32_t>(entry[0] + entry[1] + entry[2]) < threshold;
        PutMonoBit(destination, set, context->transferFlag);
        destination.Advance();
    }
}

template <int D> void WriteRowColor(StretchContext* context)
{
    PixelCursor<D> destination(context->dstRow, context->dstSubByte);
    const uint8_t* entry = context->rowBuffer;
    // Flags 1 and 2 act alike at these depths: pure white leaves the destination pixel as it was.
    // The match is exact, so an entry of 255, 255, 254 is still stored.
    bool transparent = context->transferFlag != 0;
    for (int i = 0; i < context->dstWidth; ++i, entry += kRowBufferEntryBytes) {
        if (!(transparent && IsWhiteEntry(entry))) {
            if constexpr (D == 24)
                destination.Put(entry[0] | (entry[1] << 8) | (entry[2] << 16));
            else
                destination.Put(context->inverseTable[InverseColorCell(entry[2], entry[1], entry[0])]);
        }
        // Skipped pixels must advance as well, or the rest of the row would shift left.
        destination.Advance();
    }
}

// ---- Fused routines -------------------------------------------------------

// A source value converted once for the destination, stored possibly several
// times.
struct Converted {
    // Holds what the destination cursor stores: a bit at depth 1, a table index at 4 and 8, the
    // packed colour at 24.
    uint32_t value;
    bool skip; // white source under a transparent transfer: leave the pixel
};

// BitItself: a 1-bit source keeps its bit in a 1-bit destination (copy and
// shrink families); otherwise its colour goes through the threshold.
template <int S, int D, bool BitItself>
inline Converted Convert(const StretchContext* context, uint32_t value, bool transparent,
                         uint32_t threshold)
{
    // A 1-bit destination never sets skip, since PutMonoBit applies the transfer flag itself. With
    // BitItself the source bit passes through without the colour table, so bit 1 stays 1 even if
    // its table entry is white.
    if constexpr (D == 1) {
        if constexpr (S == 1 && BitItself)
            return {value, false};
        else
            return {PackedSum(SourceColor<S>(context, value)) < threshold ? 1u : 0u, false};
    } else {
        // White is judged by colour, not by index, so every index whose table entry is white
        // counts as transparent. That is why the colour table is needed here even when indexMap
        // supplies the stored value.
        bool skip = transparent && SourceColor<S>(context, value) == kPackedWhite;
        if constexpr (D == 24)
            return {SourceColor<S>(context, value), skip};
        else if constexpr (S == 24)
            return {context->inverseTable[PackedCell(value)], skip};
        else
            return {context->indexMap[value], skip};
    }
}

template <int D> inline void Store(PixelCursor<D>& destination, const Converted& pixel, int16_t flag)
{
    // Only the 1-bit case still needs the flag; for deeper destinations Convert has already turned
    // it into skip.
    if constexpr (D == 1)
        PutMonoBit(destination, pixel.value != 0, flag);
    else if (!pixel.skip)
        destination.Put(pixel.value);
}

template <int S, int D, bool BitItself>
void ConvertRowCopy(const StretchContext* context, uint8_t* sourceRow, uint8_t* destinationRow,
                    int16_t flag, uint32_t threshold)
{
    PixelCursor<S> source(sourceRow, context->srcSubByte);
    PixelCursor<D> destination(destinationRow, context->dstSubByte);
    for (int i = 0; i < context->dstWidth; ++i) {
        Store<D>(destination, Convert<S, D, BitItself>(context, source.Get(), flag != 0, threshold), flag);
        source.Advance();
        destination.Advance();
    }
}

// Per destination pixel: store the current source pixel, advance one, keep
// advancing while acc + xr < 1; never past the last source pixel.
template <int S, int D>
void ConvertRowShrink(const StretchContext* context, uint8_t* sourceRow, uint8_t* destinationRow,
                      int16_t flag, uint32_t threshold)
{
    PixelCursor<S> source(sourceRow, context->srcSubByte);
    PixelCursor<D> destination(destinationRow, context->dstSubByte);
    Fixed ratio = context->hRatio;
    // Starts at one ratio because the first source pixel is already counted, which makes the
    // sampling differ from ReadRowShrink. At 0.5, 8 source pixels give pixels 0, 1, 3 and 5.
    Fixed acc = ratio;
    int remaining = context->srcWidth - 1;
    for (int i = 0; i < context->dstWidth; ++i) {
        Store<D>(destination, Convert<S, D, true>(context, source.Get(), flag != 0, threshold), flag);
        destination.Advance();
        // The first step after a stored pixel is unconditional except at the end of the source,
        // where the cursor stays on the last pixel and repeats it.
        if (remaining != 0) {
            source.Advance();
            --remaining;
        }
        while (acc + ratio < kFixedOne && remaining != 0) {
            acc += ratio;
            source.Advance();
            --remaining;
        }
        acc = acc + ratio - kFixedOne;
    }
}

// Per source pixel: store it, then again into the next pixels while the
// accumulator stays at one half or more. When the source runs out before the
// row is full, its last pixel fills the rest.
template <int S, int D>
void ConvertRowGrow(const StretchContext* context, uint8_t* sourceRow, uint8_t* destinationRow,
                    int16_t flag, uint32_t threshold)
{
    PixelCursor<S> source(sourceRow, context->srcSubByte);
    PixelCursor<D> destination(destinationRow, context->dstSubByte);
    Fixed ratio = context->hRatio;
    Fixed acc = ratio;
    int remaining = context->srcWidth - 1;
    int left = context->dstWidth;
    while (left > 0) {
        // Converted once before the repeats, so a pixel that fills several places costs one table
        // lookup.
        Converted pixel = Convert<S, D, false>(context, source.Get(), flag != 0, threshold);
        Store<D>(destination, pixel, flag);
        destination.Advance();
        --left;
        acc -= kFixedOne;
        // Repeats while at least half a destination pixel is still owed, which rounds to the
        // nearest count. With a ratio of 1.5 the first pixel leaves 0.5 and is stored twice,
        // giving -0.5; adding 1.5 makes 1.0, so the second is stored once, and the pattern of two
        // and one goes on. The test on left keeps the repeats inside the row.
        while ((acc >= kHalf || remaining == 0) && left > 0) {
            Store<D>(destination, pixel, flag);
            destination.Advance();
            --left;
            acc -= kFixedOne;
        }
        acc += ratio;
        if (remaining != 0) {
            source.Advance();
            --remaining;
        }
    }
}

// The 1-bit-to-1-bit copy alone honours the subtract rule; every other routine
// treats a mask-subtract transfer as white-transparent.
template <int S, int D> int16_t FamilyFlag(int16_t flag, bool subtractAllowed)
{
    // The change matters for 1-bit destinations, where flag 1 makes PutMonoBit only set bits;
    // Convert treats 1 and 2 alike for deeper ones.
    if (flag == 2 && !(subtractAllowed && S == 1 && D == 1))
        return 1;
    return flag;
}

template <int S, int D> void FusedCopy(StretchContext* context)
{
    int16_t flag = FamilyFlag<S, D>(context->transferFlag, true);
    uint32_t threshold = GetMonoThreshold();
    uint8_t* sourceRow = context->srcRow;
    uint8_t* destinationRow = context->dstRow;
    for (int row = 0; row < context->dstHeight; ++row) {
        // Rows can be moved whole only when both depths are 24 and nothing is transparent, because
        // a transparent transfer has to test each pixel for white. Within a row, memmove allows
        // source and destination to overlap.
        if (S == 24 && D == 24 && flag == 0)
            memmove(destinationRow, sourceRow, 3 * static_cast<size_t>(context->dstWidth));
        else
            ConvertRowCopy<S, D, true>(context, sourceRow, destinationRow, flag, threshold);
        sourceRow += context->srcRowBytes;
        destinationRow += context->dstRowBytes;
    }
}

template <int S, int D> void FusedShrink(StretchContext* context)
{
    int16_t flag = FamilyFlag<S, D>(context->transferFlag, false);
    uint32_t threshold = GetMonoThreshold();
    uint8_t* sourceRow = context->srcRow;
    uint8_t* destinationRow = context->dstRow;
    Fixed ratio = context->vRatio;
    Fixed acc = ratio;
    int remaining = context->srcHeight - 1;
    for (int row = 0; row < context->dstHeight; ++row) {
        ConvertRowShrink<S, D>(context, sourceRow, destinationRow, flag, threshold);
        destinationRow += context->dstRowBytes;
        if (remaining != 0) {
            sourceRow += context->srcRowBytes;
            --remaining;
        }
        // Chooses rows just as ConvertRowShrink chooses pixels: at a ratio of 0.5 rows 0, 1, 3 and
        // 5 are used and the others dropped. When the source rows run out, the last one serves the
        // remaining destination rows.
        while (acc + ratio < kFixedOne && remaining != 0) {
            acc += ratio;
            sourceRow += context->srcRowBytes;
            --remaining;
        }
        acc = acc + ratio - kFixedOne;
    }
}

// Masked: a repeated row is converted and stored again (its transparent pixels
// must show what that row held), otherwise the finished row is copied.
template <int S, int D, bool Masked> void FusedGrowRows(StretchContext* context)
{
    // The unmasked form passes 0 and ignores the context's transfer flag, so it always replaces
    // the destination; a transparent transfer has to use the masked family.
    int16_t flag = Masked ? FamilyFlag<S, D>(context->transferFlag, false) : 0;
    uint32_t threshold = GetMonoThreshold();
    uint8_t* sourceRow = context->srcRow;
    uint8_t* destinationRow = context->dstRow;
    Fixed ratio = context->vRatio;
    Fixed acc = ratio;
    int remaining = context->srcHeight - 1;
    int left = context->dstHeight;
    while (left > 0) {
        ConvertRowGrow<S, D>(context, sourceRow, destinationRow, flag, threshold);
        // Kept because destinationRow moves on before the repeats, which all copy from this first
        // finished row.
        uint8_t* written = destinationRow;
        destinationRow += context->dstRowBytes;
        --left;
        acc -= kFixedOne;
        // The same half rule as in ConvertRowGrow, applied to rows: a vertical ratio of 1.5 writes
        // the source rows two times, once, two times, once.
        while ((acc >= kHalf || remaining == 0) && left > 0) {
            if (Masked)
                ConvertRowGrow<S, D>(context, sourceRow, destinationRow, flag, threshold);
            else
                CopyStretchRowSpan(context, written, destinationRow);
            destinationRow += context->dstRowBytes;
            --left;
            acc -= kFixedOne;
        }
        acc += ratio;
        if (remaining != 0) {
            sourceRow += context->srcRowBytes;
            --remaining;
        }
    }
}

template <int S, int D> void FusedGrow(StretchContext* context) { FusedGrowRows<S, D, false>(context); }
template <int S, int D> void FusedMaskedGrow(StretchContext* context) { FusedGrowRows<S, D, true>(context); }

// The slot numbers are the column order of the tables in SourceRow and the row order of the reader
// table, so a change here must be made in all of them.
int DepthSlot(int16_t depth)
{
    switch (depth) {
    case 1: return 0;
    case 4: return 1;
    case 8: return 2;
    case 24: return 3;
    default: return -1;
    }
}

// Naming the routines in these tables is what instantiates them: four families for each of four
// destination depths, per source depth.
template <int S> struct SourceRow {
    static constexpr StretchProc copy[4] = {FusedCopy<S, 1>, FusedCopy<S, 4>, FusedCopy<S, 8>, FusedCopy<S, 24>};
    static constexpr StretchProc shrink[4] = {FusedShrink<S, 1>, FusedShrink<S, 4>, FusedShrink<S, 8>,
                                              FusedShrink<S, 24>};
    static constexpr StretchProc grow[4] = {FusedGrow<S, 1>, FusedGrow<S, 4>, FusedGrow<S, 8>, FusedGrow<S, 24>};
    static constexpr StretchProc masked[4] = {FusedMaskedGrow<S, 1>, FusedMaskedGrow<S, 4>,
                                              FusedMaskedGrow<S, 8>, FusedMaskedGrow<S, 24>};
};

// Indexes the tables without a range check, so destination must be a slot from 0 to 3;
// ChooseFusedStretch turns away -1 first.
template <int S> StretchProc FusedOf(StretchFamily family, int destination)
{
    switch (family) {
    case StretchFamily::Copy: return SourceRow<S>::copy[destination];
    case StretchFamily::Shrink: return SourceRow<S>::shrink[destination];
    case StretchFamily::Grow: return SourceRow<S>::grow[destination];
    case StretchFamily::MaskedGrow: return SourceRow<S>::masked[destination];
    }
    return nullptr;
}

// Copies pixel by pixel because a span of 1-bit or 4-bit pixels can start or end inside a byte.
// Ten 1-bit pixels starting 3 bits into a byte touch two bytes, and copying those whole would
// overwrite six bits outside the span. Both cursors use dstSubByte since both rows belong to the
// destination.
template <int D> void CopySpan(const StretchContext* context, const uint8_t* from, uint8_t* to)
{
    PixelCursor<D> source(const_cast<uint8_t*>(from), context->dstSubByte);
    PixelCursor<D> destination(to, context->dstSubByte);
    for (int i = 0; i < context->dstWidth; ++i) {
        destination.Put(source.Get());
        source.Advance();
        destination.Advance();
    }
}

} // namespace

StretchProc ChooseStretchReader(int16_t depth, Fixed hRatio)
{
    static constexpr StretchProc readers[4][3] = {
        {ReadRowCopy<1>, ReadRowShrink<1>, ReadRowGrow<1>},
        {ReadRowCopy<4>, ReadRowShrink<4>, ReadRowGrow<4>},
        {ReadRowCopy<8>, ReadRowShrink<8>, ReadRowGrow<8>},
        {ReadRowCopy<24>, ReadRowShrink<24>, ReadRowGrow<24>},
    };
    int slot = DepthSlot(depth);
    if (slot < 0)
        return nullptr;
    // The columns are copy, shrink and grow. Only a ratio of exactly one takes the copy reader;
    // the slightest difference goes to a stepping one.
    int direction = hRatio == kFixedOne ? 0 : hRatio < kFixedOne ? 1 : 2;
    return readers[slot][direction];
}

// The nonWhite choice affects only 1-bit destinations; the colour writers have no such rule.
StretchProc ChooseStretchWriter(int16_t depth, bool nonWhite)
{
    switch (depth) {
    case 1: return nonWhite ? WriteRowMono<true> : WriteRowMono<false>;
    case 4: return WriteRowColor<4>;
    case 8: return WriteRowColor<8>;
    case 24: return WriteRowColor<24>;
    default: return nullptr;
    }
}

StretchProc ChooseFusedStretch(StretchFamily family, int16_t srcDepth, int16_t dstDepth)
{
    int destination = DepthSlot(dstDepth);
    if (destination < 0)
        return nullptr;
    switch (srcDepth) {
    case 1: return FusedOf<1>(family, destination);
    case 4: return FusedOf<4>(family, destination);
    case 8: return FusedOf<8>(family, destination);
    case 24: return FusedOf<24>(family, destination);
    default: return nullptr;
    }
}

void CopyStretchRowSpan(const StretchContext* context, const uint8_t* from, uint8_t* to)
{
    if (!context || !from || !to)
        return;
    switch (context->dstDepth) {
    case 1: CopySpan<1>(context, from, to); break;
    case 4: CopySpan<4>(context, from, to); break;
    // At 8 and 24 bits a pixel fills whole bytes, so the span can be copied at once. The two rows
    // must not overlap, as memcpy requires.
    case 8: memcpy(to, from, static_cast<size_t>(context->dstWidth)); break;
    case 24: memcpy(to, from, 3 * static_cast<size_t>(context->dstWidth)); break;
    default: break;
    }
}
