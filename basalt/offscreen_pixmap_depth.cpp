// COffscrnPixMap: changing the pixel depth with the colours carried over, the
// resolution, and adding colours to the table.
#include <cstring>

#include "basalt/basalt.h"
#include "basalt/offscreen_pixmap.h"
#include "core/app_globals.h"

namespace {

constexpr size_t kRecordBackColor = 52;
// Identifies the application global that SetPixelDepth reads. kDitherPreference is tested against
// the first byte of its value.
constexpr int32_t kPaintPreferences = 293;
constexpr uint8_t kDitherPreference = 0x20;
// The conversion engine's mode bit for error-diffusion dithering.
constexpr int16_t kStretchDither = 0x40;
// 72 as a 16.16 fixed-point number, the format of all the resolution arithmetic below.
constexpr Fixed kPointsPerInch = 72 << 16;

Fixed WholeFixed(int32_t n)
{
    // The shift is done unsigned because shifting a negative signed value is not portable. The
    // number must fit 16 bits: 300 becomes 0x012C0000.
    return static_cast<Fixed>(static_cast<uint32_t>(n) << 16);
}

bool IsBlack(const RGBQUAD& q)
{
    return q.rgbBlue == 0 && q.rgbGreen == 0 && q.rgbRed == 0;
}

bool IsWhite(const RGBQUAD& q)
{
    return q.rgbBlue == 255 && q.rgbGreen == 255 && q.rgbRed == 255;
}

// The index map (old index to new) and the new table of a raise to a depth
// with a table: black leaves for the last entry, white goes to entry 0, the
// added entries are free except the last, which is black.
void BuildRaiseTables(RGBQUAD* table, int32_t oldCount, int32_t newCount, uint8_t* map)
{
    // Holds the index of the first white plus one, so that 0 can mean none was found.
    int32_t firstWhite = 0;
    for (int32_t i = 0; i < oldCount; ++i) {
        if (IsBlack(table[i])) {
            // The old black entry becomes free, and its pixels go to the new last entry. A map
            // from 2 to 16 entries with white and black sends 0 to 0 and 1 to 15.
            table[i] = kFreeEntryMark;
            map[i] = static_cast<uint8_t>(newCount - 1);
        } else if (IsWhite(table[i])) {
            map[i] = 0;
            if (firstWhite == 0)
                firstWhite = i + 1;
        } else {
            map[i] = static_cast<uint8_t>(i);
        }
    }
    for (int32_t i = oldCount; i < newCount; ++i) {
        table[i] = i == newCount - 1 ? kBlackQuad : kFreeEntryMark;
        // Old values past the end of a shortened table also become black.
        map[i] = static_cast<uint8_t>(newCount - 1);
        // The exchange with entry 0 is done once, at the first added entry, and is not needed when
        // white is there already.
        if (i != oldCount || firstWhite == 1)
            continue;
        // The colour in entry 0 makes way for white and takes white's old place, or the first
        // added entry if there was no white. With white at 5, entry 0 moves to 5, map[0] becomes 5
        // and map[5] is 0.
        int32_t t = firstWhite > 0 ? firstWhite - 1 : oldCount;
        table[t] = table[0];
        table[0] = kWhiteQuad;
        // If entry 0 was black, its pixels already go to the last entry and must not follow the
        // free mark that moved.
        if (map[0] != newCount - 1)
            map[0] = static_cast<uint8_t>(t);
    }
}

// Reads a packed pixel as GetPixelValue does, but from a row already chosen and without a range
// check. It handles only depths with a table, which is enough because a raise never starts at 24.
int OldValue(const uint8_t* row, int32_t x, int depth)
{
    if (depth == 1)
        return (row[x / 8] >> (7 - x % 8)) & 1;
    if (depth == 4)
        return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
    return row[x];
}

// Converts the rows in place from the last byte back, so that no source byte
// is overwritten before it is read (the target rows start at or after the
// source rows and are at least as long).
void RaiseRows(uint8_t* block, uint32_t oldOffset, int32_t oldRowBytes, int oldDepth,
               uint32_t newOffset, int32_t newRowBytes, int newDepth, int32_t width,
               int32_t height, const uint8_t* map, const RGBQUAD* table)
{
    for (int32_t m = height - 1; m >= 0; --m) {
        const uint8_t* from = block + oldOffset + static_cast<size_t>(m) * oldRowBytes;
        uint8_t* to = block + newOffset + static_cast<size_t>(m) * newRowBytes;
        // Also runs from right to left: from depth 4 to 8, pixel 9 is read from byte 4 and written
        // to byte 9, so the bytes still to be read lie before those written.
        for (int32_t x = width - 1; x >= 0; --x) {
            int v = OldValue(from, x, oldDepth);
            if (newDepth == 24) {
                // The old index looks up the colour directly. The map is not used at depth 24,
                // because the table is not rearranged for it.
                const RGBQUAD& q = table[v];
                to[3 * x + 2] = q.rgbRed;
                to[3 * x + 1] = q.rgbGreen;
                to[3 * x] = q.rgbBlue;
            } else if (newDepth == 8) {
                to[x] = map[v];
            } else if (x % 2 == 1) {
                // Going left, the odd pixel of a pair comes first and sets the whole byte, which
                // clears the stale upper half; the even pixel is then merged in. With an odd width
                // the last pixel has no partner and sets the byte itself.
                to[x / 2] = map[v];
            } else if (x == width - 1) {
                to[x / 2] = static_cast<uint8_t>(map[v] << 4);
            } else {
                to[x / 2] = static_cast<uint8_t>(to[x / 2] | map[v] << 4);
            }
        }
    }
}

} // namespace

// Returns 0 also when nothing is done, for an unsupported depth, the present depth or rows that
// would be too long, so a caller who needs to know must ask GetPixelDepth afterwards. -1 means a
// device bitmap, and 1 no image or a failed conversion. Once BeginBitModify has run, every way out
// calls EndBitModify.
int16_t COffscrnPixMap::SetPixelDepth(int16_t depth)
{
    const ServiceCaller& services = BasaltServices();
    if (bitmap != 0)
        return -1;
    uint8_t preferences[4] = {};
    services.AccessAppGlobal(kPaintPreferences, preferences, kAppGlobalGet);
    int16_t dither = (preferences[0] & kDitherPreference) != 0 ? kStretchDither : 0;
    BeginBitModify();
    PixelImage image;
    if (!Image(&image)) {
        EndBitModify();
        return 1;
    }
    int oldDepth = image.depth;
    // The header stores the row length in 16 bits, so a longer row is refused before anything
    // changes.
    if (!IsPixelDepth(depth) || depth == oldDepth || RowBytesFor(image.width, depth) > 0xFFFF) {
        EndBitModify();
        return 0;
    }
    int16_t previousThreshold = 0;
    // The black and white threshold follows the average intensity of this image. It is measured
    // while the old pixels are still there, and the previous setting is put back after the
    // conversion.
    if (depth == 1) {
        int32_t threshold = services.AveragePixMapIntensity(image.data, nullptr);
        previousThreshold = services.SetMonoThreshold(static_cast<int16_t>(threshold));
    }
    // A map that belongs to an object gets white as its fill colour, except at depth 1, where the
    // colour SetFillColor stored in the record is taken if there is a record.
    if (objectId != 0) {
        fillColor = {0xFFFF, 0xFFFF, 0xFFFF};
        uint8_t* record = reinterpret_cast<uint8_t*>(services.GetObjectRecord(objectId));
        if (depth == 1 && record != nullptr)
            std::memcpy(&fillColor, record + kRecordBackColor, sizeof fillColor);
    }
    int16_t result = depth > oldDepth ? RaiseDepth(depth, image) : LowerDepth(depth, image, dither);
    if (depth == 1)
        services.SetMonoThreshold(previousThreshold);
    EndBitModify();
    return result;
}

// Only the header changes here. Table and rows stay where they were, so the caller must move them
// to the new offset or undo the change with PutHeaderBack.
void COffscrnPixMap::WriteDepthHeader(PaintObjectData* header, int depth)
{
    int32_t colors = ColorCountForDepth(depth);
    header->colorCount = static_cast<uint16_t>(colors);
    header->rowBytes = static_cast<uint16_t>(RowBytesFor(header->info.biWidth, depth));
    // Zero in a bitmap header means the full table for the depth.
    header->info.biClrUsed = 0;
    header->bitsOffset = kPaintHeaderSize + 4u * static_cast<uint32_t>(colors);
    header->info.biBitCount = static_cast<WORD>(depth);
}

void COffscrnPixMap::PutHeaderBack(const PaintObjectData& saved)
{
    // The address is taken afresh because a resize may have moved the block.
    PaintObjectData* data = static_cast<PaintObjectData*>(DereferenceStorage());
    if (data != nullptr)
        *data = saved;
}

// Raises the depth inside the one storage block: grow it, copy the table out, convert the rows
// from the end back, write the new table, and cut what is left over. Until the rows are converted
// a failure can be undone, since only the header and the block size have changed.
int16_t COffscrnPixMap::RaiseDepth(int depth, const PixelImage& image)
{
    const ServiceCaller& services = BasaltServices();
    // A copy by value, because the header is rewritten in place and image.data may no longer be
    // valid after a resize.
    const PaintObjectData saved = *image.data;
    int oldDepth = image.depth;
    int32_t oldCount = image.colorCount;
    int32_t newCount = ColorCountForDepth(depth);
    int32_t oldRowBytes = image.rowBytes;
    int32_t newRowBytes = RowBytesFor(image.width, depth);
    int32_t width = image.width;
    int32_t height = image.height;
    int32_t oldTotal = PaintDataSize(oldCount, oldRowBytes, height);
    int32_t newTotal = PaintDataSize(newCount, newRowBytes, height);
    WriteDepthHeader(image.data, depth);
    if (newTotal > oldTotal && ResizeStorage(newTotal) != 0) {
        PutHeaderBack(saved);
        return 1;
    }
    // Indexes of a table shrunk below its depth still find an entry.
    constexpr int32_t kWorkingEntries = 256;
    RGBQUAD* table = static_cast<RGBQUAD*>(services.NewPtr(4 * kWorkingEntries));
    if (table == nullptr) {
        PutHeaderBack(saved);
        if (newTotal > oldTotal)
            ResizeStorage(oldTotal);
        return 1;
    }
    // Entries past the old table are zero, so at depth 24 a pixel value without an entry turns
    // black.
    std::memset(table, 0, 4 * kWorkingEntries);
    uint8_t* block = static_cast<uint8_t*>(DereferenceStorage());
    uint32_t newOffset = kPaintHeaderSize + 4u * static_cast<uint32_t>(newCount);
    RGBQUAD* oldTable = reinterpret_cast<RGBQUAD*>(block + kPaintHeaderSize);
    // A monochrome map is shown in backQuad and foreQuad, so these are the colours carried over,
    // not the stored ones.
    if (oldDepth == 1 && oldCount >= 2) {
        oldTable[0] = backQuad;
        oldTable[1] = foreQuad;
    }
    std::memcpy(table, oldTable, static_cast<size_t>(4 * oldCount));
    uint32_t oldOffset = saved.bitsOffset;
    // The rows are first moved down over the old table, which is already copied. The target then
    // starts no earlier than the source, as RaiseRows requires.
    if (depth == 24) {
        services.BlockMove(block + oldOffset, block + kPaintHeaderSize, oldRowBytes * height);
        oldOffset = kPaintHeaderSize;
    }
    uint8_t map[256] = {};
    if (depth <= 8)
        BuildRaiseTables(table, oldCount, newCount, map);
    RaiseRows(block, oldOffset, oldRowBytes, oldDepth, newOffset, newRowBytes, depth, width,
              height, map, table);
    // The table must be written after the rows: from 16 to 256 entries it takes 1024 bytes behind
    // the header, while the old rows start only 64 bytes behind it.
    std::memcpy(block + kPaintHeaderSize, table, static_cast<size_t>(4 * newCount));
    if (newTotal < oldTotal)
        ResizeStorage(newTotal);
    services.DisposePtr(table);
    return 0;
}

// Builds the new table first, then lets StretchPixBits convert the pixels in place and moves the
// rows to their new offset. White is entry 0 and black the last one; entries in between that get
// no colour stay marked free, which lets AddColorToPix use them later.
int16_t COffscrnPixMap::LowerDepth(int depth, const PixelImage& image, int16_t dither)
{
    const ServiceCaller& services = BasaltServices();
    const PaintObjectData saved = *image.data;
    int32_t oldCount = image.colorCount;
    int32_t newCount = ColorCountForDepth(depth);
    int32_t height = image.height;
    int32_t oldTotal = PaintDataSize(oldCount, image.rowBytes, height);
    int32_t newRowBytes = RowBytesFor(image.width, depth);
    int32_t newTotal = PaintDataSize(newCount, newRowBytes, height);

    RGBQUAD* table = static_cast<RGBQUAD*>(services.NewPtr(4 * newCount));
    if (table == nullptr)
        return 1;
    for (int32_t i = 0; i < newCount; ++i)
        table[i] = kFreeEntryMark;
    table[0] = kWhiteQuad;
    table[newCount - 1] = kBlackQuad;
    int16_t mode = dither;
    // With 16 entries or more the colours are picked from the image and dithering is switched off,
    // so the dither preference matters only for smaller tables. If the memory for the choice is
    // missing, the conversion goes on with white and black alone.
    if (newCount >= 16) {
        mode = 0;
        uint8_t* chosen = static_cast<uint8_t*>(services.NewPtr(4 * newCount));
        if (chosen != nullptr) {
            // The colours are chosen from the image as it is (old header in place).
            int16_t n = services.MedianCutColors(image.data, static_cast<int16_t>(newCount), chosen);
            if (n > newCount)
                n = static_cast<int16_t>(newCount);
            int32_t next = 1;
            // White and black have their entries already, so 16 entries leave room for 14 chosen
            // colours, in 1 to 14. The chosen list is red first with 4 bytes a colour.
            for (int16_t i = 0; i < n && next < newCount - 1; ++i) {
                RGBQUAD q = {chosen[4 * i + 2], chosen[4 * i + 1], chosen[4 * i], 0};
                if (SameColor(q, kBlackQuad) || SameColor(q, kWhiteQuad))
                    continue;
                table[next++] = q;
            }
            services.DisposePtr(chosen);
        }
    }
    RGBQUAD* oldTable = nullptr;
    if (oldCount > 0) {
        // The conversion still needs the old colours after the block has been overwritten, so they
        // are copied out.
        oldTable = static_cast<RGBQUAD*>(services.NewPtr(4 * oldCount));
        if (oldTable == nullptr) {
            services.DisposePtr(table);
            return 1;
        }
        std::memcpy(oldTable, image.colors, static_cast<size_t>(4 * oldCount));
    }
    auto release = [&]() {
        services.DisposePtr(table);
        if (oldTable != nullptr)
            services.DisposePtr(oldTable);
    };
    // A lower depth can need more room: a 4 by 4 image at depth 24 has 48 bytes of pixels, while a
    // table of 256 entries alone takes 1024.
    if (newTotal > oldTotal && ResizeStorage(newTotal) != 0) {
        PutHeaderBack(saved);
        release();
        return 1;
    }
    uint8_t* block = static_cast<uint8_t*>(DereferenceStorage());
    PaintObjectData* header = reinterpret_cast<PaintObjectData*>(block);
    // StretchPixBits needs both headers at once, and the one in the block is about to describe the
    // new depth.
    PaintObjectData old = saved;
    WriteDepthHeader(header, depth);
    uint8_t* rows = block + saved.bitsOffset;
    RECT whole = {0, 0, static_cast<int16_t>(image.width), static_cast<int16_t>(height)};
    RECT target = whole;
    services.StretchPixBits(&old, rows, reinterpret_cast<uint8_t*>(oldTable),
                            static_cast<int16_t>(oldCount), header, rows,
                            reinterpret_cast<uint8_t*>(table), static_cast<int16_t>(newCount),
                            &whole, &target, mode, nullptr);
    // The converted rows still lie at the old offset. They move before the table is written,
    // because a larger table would cover their start.
    services.BlockMove(rows, block + header->bitsOffset, newRowBytes * height);
    SetCTableEntries(table, 0, static_cast<uint16_t>(newCount), 0);
    release();
    if (newTotal < oldTotal && ResizeStorage(newTotal) != 0)
        return 1;
    return 0;
}

// Pixels per point times 72, from the width alone; 300 pixels over 72 points give 300. The
// quotient is not exact in fixed point, so the product is rounded. An empty width gives 0.
int16_t COffscrnPixMap::GetDpi()
{
    const ServiceCaller& services = BasaltServices();
    Fixed across = bounds.right - bounds.left;
    if (across == 0)
        return 0;
    Fixed perPoint = services.FixDiv(WholeFixed(GetPixelCount().x), across);
    return static_cast<int16_t>(services.FixRound(services.FixMul(perPoint, kPointsPerInch)));
}

// Without resample the pixels stay and the bounds change; with it the bounds stay and the image is
// redrawn with a new number of pixels.
int16_t COffscrnPixMap::SetDpi(int16_t dpi, int16_t resample)
{
    const ServiceCaller& services = BasaltServices();
    if (dpi <= 0)
        return -1;
    if (resample == 0) {
        // At 144 dpi a pixel is half a point, so 300 pixels become 150 points. The top left corner
        // stays in place.
        Fixed pointsPerPixel = services.FixDiv(kPointsPerInch, WholeFixed(dpi));
        POINT size = GetPixelCount();
        LongRect next = bounds;
        next.right = bounds.left + services.FixMul(WholeFixed(size.x), pointsPerPixel);
        next.bottom = bounds.top + services.FixMul(WholeFixed(size.y), pointsPerPixel);
        SetBound(&next);
        return 0;
    }
    Fixed pixelsPerPoint = services.FixDiv(WholeFixed(dpi), kPointsPerInch);
    int32_t width = services.FixRound(services.FixMul(pixelsPerPoint, bounds.right - bounds.left));
    int32_t height = services.FixRound(services.FixMul(pixelsPerPoint, bounds.bottom - bounds.top));
    // ResizePixMap takes 16-bit sides, so a size outside 1 to 32767 is refused before the image is
    // touched.
    if (width < 1 || height < 1 || width > INT16_MAX || height > INT16_MAX)
        return -1;
    // The clone keeps the old picture while this map is resized and cleared, and is then drawn
    // back into it. It has to be disposed of on each way out.
    COffscrnPixMap* clone = Clone();
    if (clone == nullptr)
        return -1;
    LongRect kept = bounds;
    if (ResizePixMap(static_cast<int16_t>(width), static_cast<int16_t>(height), &kept) != 0) {
        clone->Dispose();
        return -1;
    }
    ClearImage();
    if (BeginOffscreen() != 0) {
        // The image is not lost: the clone's bytes are the map's again.
        CStorageObject* left = StealDataAndDispose(clone);
        if (left != nullptr)
            left->Dispose();
        return -1;
    }
    clone->copyMode = 0;
    clone->DrawAll(1);
    EndOffscreen();
    clone->Dispose();
    return 0;
}

// Zero for depth or dpi means leave it as it is. The resolution is changed first, and if the depth
// then cannot be reached the old resolution is set again.
int16_t COffscrnPixMap::SetDepthAndDpi(int16_t depth, int16_t dpi, signed char resample)
{
    int16_t oldDpi = 0;
    bool changed = false;
    if (dpi != 0 && dpi != GetDpi()) {
        oldDpi = GetDpi();
        int16_t error = SetDpi(dpi, resample);
        if (error != 0)
            return error;
        changed = true;
    }
    if (depth == 0 || depth == GetPixelDepth())
        return 0;
    SetPixelDepth(depth);
    // The depth is checked instead of the return value, because SetPixelDepth also returns 0 when
    // it declines.
    if (GetPixelDepth() != depth) {
        if (changed)
            SetDpi(oldDpi, resample);
        return 1;
    }
    return 0;
}

// Looks for the colour itself, then for a free entry, and only then, if deepen allows, raises the
// depth one step to gain free entries. Existing pixels keep their look, since only an entry marked
// free is overwritten.
int16_t COffscrnPixMap::AddColorToPix(RGBColor* color, int16_t deepen)
{
    if (color == nullptr)
        return 0;
    int16_t present = ColorInPixMap(color);
    if (present != 0)
        return present;
    auto findFree = [this]() -> int32_t {
        PixelImage image;
        if (!Image(&image))
            return -1;
        for (int32_t i = 0; i < image.colorCount; ++i)
            if (QuadsEqual(image.colors[i], kFreeEntryMark))
                return i;
        return -1;
    };
    int32_t slot = findFree();
    if (slot < 0) {
        if (deepen == 0)
            return 0;
        int depth = GetPixelDepth();
        int deeper = depth == 1 ? 4 : depth == 4 ? 8 : depth == 8 ? 24 : depth;
        if (SetPixelDepth(static_cast<int16_t>(deeper)) != 0)
            return 0;
        // The raise built a new table, so the search starts again; the image is fetched anew below
        // for the same reason.
        slot = findFree();
    }
    PixelImage image;
    if (slot < 0 || !Image(&image))
        return 0;
    image.colors[slot] = QuadOf(*color);
    return static_cast<int16_t>(slot);
}
