/*
 * Writes stretched rows in 1, 4 or 8 bits with error diffusion. ChooseDitheredWriter picks the
 * writer for a depth; for each pixel it adds the error waiting in the current error row, stores
 * the nearest value it can show and passes the difference on through Spread. The share table in
 * the context must be filled first, and the error rows hold three values per pixel in red, green,
 * blue order. The next row's errors are built while the current row is consumed.
 */
#include "paint/error_diffusion.h"

#include "paint/pixel_cursor.h"
#include "paint/pixel_stretch.h"

namespace {

// Scanning left to right, a pixel is the first to reach the cell below right, so that share is
// assigned and wipes what the row held before; the other three are added to earlier shares.
inline void Spread(const uint8_t shares[256][4], int error, int16_t* belowRight, int16_t* belowLeft,
                   int16_t* below, int16_t* right)
{
    int magnitude = error < 0 ? -error : error;
    if (magnitude > 255)
        magnitude = 255;
    // Shares are looked up by magnitude and signed afterwards, so positive and negative errors
    // round alike, toward zero.
    const uint8_t* share = shares[magnitude];
    int sign = error < 0 ? -1 : 1;
    *belowRight = static_cast<int16_t>(sign * share[0]);
    *belowLeft = static_cast<int16_t>(*belowLeft + sign * share[1]);
    *below = static_cast<int16_t>(*below + sign * share[2]);
    *right = static_cast<int16_t>(*right + sign * share[3]);
}

inline int Clamp255(int value)
{
    return value < 0 ? 0 : value > 255 ? 255 : value;
}

// One destination row: each pixel's wanted colour is its row-buffer colour
// plus the error that reached its cell; the nearest shown value is stored and
// the difference spread to the right and into the next row.
template <int D> void WriteRowDithered(StretchContext* context)
{
    const int width = context->dstWidth;
    const int16_t flag = context->transferFlag;
    const uint32_t threshold = GetMonoThreshold();
    const uint8_t* entry = context->rowBuffer;
    int16_t* current = context->errorCurrent;
    int16_t* next = context->errorNext;
    // Takes the shares that fall off either end of the row, so Spread needs no edge tests.
    int16_t dummy[3] = {0, 0, 0};
    PixelCursor<D> destination(context->dstRow, context->dstSubByte);

    // The first cell is never anyone's below right, so it would keep stale errors if it were not
    // cleared here.
    next[0] = next[1] = next[2] = 0;
    for (int i = 0; i < width; ++i, entry += kRowBufferEntryBytes) {
        int16_t* cell = current + 3 * i;
        // Row-buffer entries store blue first while error cells store red first, hence the crossed
        // indexes. Clamping keeps the later difference within -255 to 255.
        int wanted[3] = {Clamp255(entry[2] + cell[0]), Clamp255(entry[1] + cell[1]),
                         Clamp255(entry[0] + cell[2])};
        int shown[3];
        uint32_t value;
        if constexpr (D == 1) {
            // A sum below the threshold sets the bit, which counts as black (0) when the error is
            // worked out; a clear bit counts as 255.
            bool set = static_cast<uint32_t>(wanted[0] + wanted[1] + wanted[2]) < threshold;
            value = set ? 1 : 0;
            shown[0] = shown[1] = shown[2] = set ? 0 : 255;
        } else {
            value = context->inverseTable[InverseColorCell(static_cast<uint8_t>(wanted[0]),
                                                           static_cast<uint8_t>(wanted[1]),
                                                           static_cast<uint8_t>(wanted[2]))];
            if constexpr (D == 4)
                value &= 0x0F;
            const uint8_t* color = context->dstColorTable + 4 * value;
            shown[0] = color[2];
            shown[1] = color[1];
            shown[2] = color[0];
        }

        // Judged on the source colour before any error is added. With a nonzero flag a white pixel
        // is not stored, but its error is still spread below.
        bool white = entry[0] == 255 && entry[1] == 255 && entry[2] == 255;
        if (!(flag != 0 && white)) {
            if constexpr (D == 1) {
                if (flag == 0)
                    destination.Put(value);
                else if (flag == 1) {
                    if (value)
                        destination.Put(1);
                } else {
                    destination.Put(value && !destination.Get());
                }
            } else {
                destination.Put(value);
            }
        }
        destination.Advance();

        // The last pixel has no right or below-right cell and the first has no below-left one. In
        // a row one pixel wide only the share straight below is kept.
        bool last = i + 1 == width;
        int16_t* belowRight = last ? dummy : next + 3 * (i + 1);
        int16_t* belowLeft = i == 0 ? dummy : next + 3 * (i - 1);
        int16_t* below = next + 3 * i;
        int16_t* right = last ? dummy : current + 3 * (i + 1);
        for (int channel = 0; channel < 3; ++channel)
            Spread(context->diffusionShares, wanted[channel] - shown[channel], belowRight + channel,
                   belowLeft + channel, below + channel, right + channel);
    }
}

} // namespace

// Each share is rounded down, so a little error is lost: 100 gives 6, 18, 31 and 43, together 98.
// The largest share, 111 for an error of 255, fits a byte.
void FillDiffusionShares(uint8_t shares[256][4])
{
    if (!shares)
        return;
    for (int e = 0; e < 256; ++e) {
        shares[e][0] = static_cast<uint8_t>(e >> 4);
        shares[e][1] = static_cast<uint8_t>((3 * e) >> 4);
        shares[e][2] = static_cast<uint8_t>((5 * e) >> 4);
        shares[e][3] = static_cast<uint8_t>((7 * e) >> 4);
    }
}

// Checks its pointers and drops the whole step if one is null. The row writer calls Spread
// directly, as it always has valid targets.
void SpreadDiffusionError(const uint8_t shares[256][4], int16_t error, int16_t* belowRight,
                          int16_t* belowLeft, int16_t* below, int16_t* right)
{
    if (!shares || !belowRight || !belowLeft || !below || !right)
        return;
    Spread(shares, error, belowRight, belowLeft, below, right);
}

StretchProc ChooseDitheredWriter(int16_t depth)
{
    switch (depth) {
    case 1: return WriteRowDithered<1>;
    case 4: return WriteRowDithered<4>;
    case 8: return WriteRowDithered<8>;
    default: return nullptr;
    }
}
