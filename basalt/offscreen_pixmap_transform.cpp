// COffscrnPixMap: whole-image changes (flip, rotation, inversion, outline),
// the picture's extent, and copies of parts of images.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "basalt/basalt.h"
#include "basalt/offscreen_pixmap.h"
#include "basalt/pixmap_record.h"
#include "win/global_memory.h"
#include "core/app_globals.h"
#include "win/system.h"

namespace {

constexpr int32_t kBusyCursorStepTime = 31;
// In 16.16 form pi / 180 is 0.0174533 * 65536 = 1143.8, rounded up to 1144. Ninety degrees becomes
// 102960 where a true right angle is about 102944, so an angle made with it lands slightly past
// the exact one.
constexpr Fixed kRadiansPerDegree = 1144;   // pi / 180
constexpr Fixed kQuarterTurn = 90 << 16;
constexpr Fixed kOneFixed = 0x10000;

// Swaps the two nibbles, then the bit pairs in each nibble, then the bits in each pair, which
// mirrors the byte: 0x12 goes to 0x21, 0x84 and last 0x48.
uint8_t ReverseBits(uint8_t b)
{
    b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

uint8_t SwapNibbles(uint8_t b)
{
    return static_cast<uint8_t>(b >> 4 | b << 4);
}

// The busy cursor turns every fourth row of a long pass.
class BusyRows {
public:
    // Stores a tick count 20 ms ahead under the step-time key. One object serves a whole
    // operation, so a flip in both directions sets the time once.
    BusyRows()
    {
        uint32_t due = GetTickCount() + 20;
        BasaltServices().AccessAppGlobal(kBusyCursorStepTime, &due, kAppGlobalSet);
    }
    void BeforeRow(int32_t i) const
    {
        if (i % 4 == 0)
            BasaltServices().SpinBusyCursor();
    }
};

// Swaps rows in pairs from the middle outwards. With height 5, h2 is 2: rows 1 and 3 change
// places, then rows 0 and 4, and middle row 2 stays. Whole rows move, padding included, so the
// depth does not matter.
void FlipRowsTopToBottom(const PixelImage& image, const BusyRows& busy)
{
    int32_t h2 = image.height / 2;
    for (int32_t i = 0; i < h2; ++i) {
        busy.BeforeRow(i);
        uint8_t* a = image.bits + static_cast<size_t>(h2 - 1 - i) * image.rowBytes;
        uint8_t* b = image.bits + static_cast<size_t>(image.height - h2 + i) * image.rowBytes;
        for (int32_t k = 0; k < image.rowBytes; ++k) {
            uint8_t held = a[k];
            a[k] = b[k];
            b[k] = held;
        }
    }
}

// Moves the n bytes of row s bits towards the start; the last s bits become 0.
void ShiftRowLeft(uint8_t* row, int32_t n, int s)
{
    for (int32_t k = 0; k < n; ++k) {
        // The pass must run forwards: row[k + 1] still has its old value when its top bits are
        // taken. With s = 4 the bytes 0x12 0x30 become 0x23 0x00.
        uint8_t next = k + 1 < n ? row[k + 1] : 0;
        row[k] = static_cast<uint8_t>(row[k] << s | next >> (8 - s));
    }
}

// At 24 bits whole three-byte pixels change places. At the other depths the used bytes are
// reversed, with the pixels inside each byte reversed too; that brings the unused bits of the last
// byte to the front, and a final shift by s drops them. A 1-bit row of width 10 uses n = 2 bytes
// with 6 spare bits, so s = 6.
void FlipRowLeftToRight(uint8_t* row, const PixelImage& image)
{
    int32_t w = image.width;
    if (image.depth == 24) {
        for (int32_t i = 0, j = w - 1; i < j; ++i, --j)
            for (int c = 0; c < 3; ++c) {
                uint8_t held = row[3 * i + c];
                row[3 * i + c] = row[3 * j + c];
                row[3 * j + c] = held;
            }
        return;
    }
    int32_t n = w;
    int s = 0;
    if (image.depth == 1) {
        n = w / 8 + (w % 8 != 0 ? 1 : 0);
        s = w % 8 != 0 ? 8 - w % 8 : 0;
    } else if (image.depth == 4) {
        n = w / 2 + w % 2;
        s = w % 2 != 0 ? 4 : 0;
    }
    // Reverses the pixels within one byte; at depth 8 a byte is a single pixel and stays as it is.
    auto turn = [&](uint8_t b) {
        if (image.depth == 1)
            return ReverseBits(b);
        if (image.depth == 4)
            return SwapNibbles(b);
        return b;
    };
    int32_t i = 0;
    int32_t j = n - 1;
    for (; i < j; ++i, --j) {
        uint8_t held = turn(row[i]);
        row[i] = turn(row[j]);
        row[j] = held;
    }
    // An odd byte count leaves one middle byte that has no partner, but its own pixels must still
    // be reversed.
    if (i == j)
        row[i] = turn(row[i]);
    if (s != 0)
        ShiftRowLeft(row, n, s);
}

// The valid bits of byte k of a 1-bit row of width pixels.
uint8_t RowByteMask(int32_t k, int32_t width)
{
    int32_t first = k * 8;
    if (first + 8 <= width)
        return 0xFF;
    if (first >= width)
        return 0x00;
    return static_cast<uint8_t>(0xFF << (8 - (width - first)));
}

// Row m of the 1-bit outline: a set pixel stays set when one of its eight
// neighbours is clear (beyond the ends counts as clear).
void OutlineRow(const uint8_t* above, const uint8_t* row, const uint8_t* below, uint8_t* out,
                int32_t bytes, int32_t width)
{
    // Reads byte k with its padding bits masked off, and gives 0 outside the row. Stray padding
    // therefore never counts as a set neighbour of the last pixel.
    auto at = [&](const uint8_t* r, int32_t k) -> uint8_t {
        if (k < 0 || k >= bytes)
            return 0;
        return r[k] & RowByteMask(k, width);
    };
    for (int32_t k = 0; k < bytes; ++k) {
        uint8_t c = at(row, k);
        // Bytes without a set pixel are not written, so the caller must clear out beforehand.
        if (c == 0)
            continue;
        // Bit by bit, all stays 1 only where every neighbour is set. For three equal rows of 0xE0,
        // left is 0x70 and right is 0xC0, so all ends as 0x40 and the output is 0xA0: the middle
        // pixel of the block goes and its surround stays.
        uint8_t all = 0xFF;
        for (const uint8_t* r : {above, row, below}) {
            uint8_t mid = at(r, k);
            // Shifting right puts each pixel's left-hand neighbour in its own bit position; the
            // lowest bit of the previous byte fills the gap at the top. The next line does the
            // same from the other side.
            uint8_t left = static_cast<uint8_t>(mid >> 1 | at(r, k - 1) << 7);
            uint8_t right = static_cast<uint8_t>(mid << 1 | at(r, k + 1) >> 7);
            all &= left & right;
            if (r != row)
                all &= mid;
        }
        out[k] = static_cast<uint8_t>(c & ~all);
    }
}

// Pixel x of a row at depth 1, 4 or 8.
int PixelAt(const uint8_t* row, int32_t x, int depth)
{
    // The leftmost pixel sits in the highest bits of a byte. At depth 1, x = 10 is bit 5 of byte
    // 1; at depth 4, an even x is the high nibble.
    if (depth == 1)
        return (row[x / 8] >> (7 - x % 8)) & 1;
    if (depth == 4)
        return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
    return row[x];
}

bool IsBackground24(const uint8_t* row, int32_t x)
{
    return row[3 * x] == 255 && row[3 * x + 1] == 255 && row[3 * x + 2] == 255;
}

// Zeroes, in the image itself, what follows the last pixel up to the row's end. For a 1-bit row of
// width 10 in 4 bytes, byte 1 is masked with 0xC0 and bytes 2 and 3 become 0.
void ClearRowPadding(uint8_t* row, const PixelImage& image)
{
    int32_t usedBits = image.width * image.depth;
    int32_t k = usedBits / 8;
    if (usedBits % 8 != 0) {
        row[k] &= static_cast<uint8_t>(0xFF << (8 - usedBits % 8));
        ++k;
    }
    for (; k < image.rowBytes; ++k)
        row[k] = 0;
}

// The record borrows the image's rows and owns nothing, so it must not be used after the image's
// block moves or goes. Fields not set here are zero.
PixMapRecord RecordOfImage(const PixelImage& image)
{
    PixMapRecord record = {};
    record.rows = image.bits;
    record.rowBytes = static_cast<uint16_t>(image.rowBytes);
    record.bounds = {0, 0, static_cast<int16_t>(image.width), static_cast<int16_t>(image.height)};
    record.bitsPerPixel = static_cast<int16_t>(image.depth);
    return record;
}

} // namespace

// Direction 0 mirrors left to right, 1 top to bottom, and 2 does both, which is a half turn. Other
// values return 0 before anything is touched.
int16_t COffscrnPixMap::FlipPixMap(int16_t direction)
{
    if (direction < 0 || direction > 2)
        return 0;
    BeginBitModify();
    if (bitmap != 0)
        ConvertDevToDib();
    PixelImage image;
    // The bitmap is tested again because it may still be set after the conversion. The flip is
    // then skipped, but EndBitModify must still run to match BeginBitModify, and MakeOffDC follows
    // it.
    if (bitmap == 0 && Image(&image)) {
        BusyRows busy;
        if (direction != 0)
            FlipRowsTopToBottom(image, busy);
        if (direction != 1)
            for (int32_t y = 0; y < image.height; ++y) {
                busy.BeforeRow(y);
                FlipRowLeftToRight(image.bits + static_cast<size_t>(y) * image.rowBytes, image);
            }
    }
    int16_t result = EndBitModify();
    if (bitmap != 0)
        return MakeOffDC();
    return result;
}

// Draws the turned picture into a scratch map, then takes over that map's storage and gives this
// one the enlarged or reduced bounds. Returns 0, or -1 on failure. Every path out passes through
// EndBitModify, and this map's data is replaced only after the turned copy is complete.
int16_t COffscrnPixMap::RotatePixMap(Fixed degrees)
{
    const ServiceCaller& services = BasaltServices();
    BeginBitModify();
    if (bitmap != 0 && ConvertDevToDib() != 0) {
        EndBitModify();
        if (bitmap != 0)
            MakeOffDC();
        return -1;
    }
    PixelImage image;
    if (!Image(&image)) {
        EndBitModify();
        return -1;
    }
    Fixed radians = services.FixMul(degrees, kRadiansPerDegree);
    // A Fract has 30 fraction bits and a Fixed 16, so a shift by 14 converts between them: 1.0
    // goes from 0x40000000 to 0x10000.
    Fixed sine = services.FracSin(radians) >> 14;
    Fixed cosine = services.FracCos(radians) >> 14;
    // The table sine of a right angle falls short of one, which would sample
    // past the source's edge and lose the end pixels of a row.
    if (degrees == kQuarterTurn || degrees == -kQuarterTurn) {
        cosine = 0;
        sine = degrees > 0 ? kOneFixed : -kOneFixed;
    }
    Fixed w = bounds.right - bounds.left;
    Fixed h = bounds.bottom - bounds.top;
    Fixed absSin = std::abs(sine);
    Fixed absCos = std::abs(cosine);
    // The extent of the box around the turned rectangle is w|cos| + h|sin| across and w|sin| +
    // h|cos| down. A 200 by 100 rectangle at a quarter turn gives 100 by 200. Absolute values make
    // the result the same in all quadrants.
    Fixed w2 = services.FixMul(w, absCos) + services.FixMul(h, absSin);
    Fixed h2 = services.FixMul(w, absSin) + services.FixMul(h, absCos);
    int32_t width2;
    int32_t height2;
    // A quarter turn exchanges the pixel sides exactly, with no rounding. Other angles scale the
    // pixel counts by the growth of the extent, which keeps the resolution: 400 pixels with w2 / w
    // = 1.5 become 600.
    if (degrees == kQuarterTurn || degrees == -kQuarterTurn) {
        width2 = image.height;
        height2 = image.width;
    } else {
        width2 = services.FixMul(image.width, services.FixDiv(w2, w));
        height2 = services.FixMul(image.height, services.FixDiv(h2, h));
    }
    // Half of the change goes to each side, so the middle stays put. Bounds of 0 to 200 across and
    // 0 to 100 down become 50 to 150 and -50 to 150 at a quarter turn, still centred on (100, 50).
    LongRect turned = {bounds.top - (h2 - h) / 2, bounds.left - (w2 - w) / 2,
                       bounds.bottom + (h2 - h) / 2, bounds.right + (w2 - w) / 2};

    COffscrnPixMap* scratch = services.NewOffscrnPixMap();
    // Starts as a failure, so a missing scratch map or a side outside 1 to 32767 takes the same
    // way out as a failed IOffPixMap. The sides must fit the int16_t parameters.
    int16_t made = -1;
    if (scratch != nullptr && width2 >= 1 && height2 >= 1 && width2 <= INT16_MAX
        && height2 <= INT16_MAX)
        made = scratch->IOffPixMap(&turned, static_cast<int16_t>(image.depth),
                                   static_cast<int16_t>(width2), static_cast<int16_t>(height2),
                                   &fillColor,
                                   static_cast<int32_t>(kPixMapNoClearFlag
                                       | static_cast<uint32_t>(ColorTableRequest(4, image.colorCount))));
    if (made != 0) {
        if (scratch != nullptr)
            scratch->Dispose();
        EndBitModify();
        return -1;
    }
    if (image.colorCount > 0)
        scratch->SetCTableEntries(image.colors, 0, static_cast<uint16_t>(image.colorCount), 0);
    // The map was requested with kPixMapNoClearFlag, so its rows are cleared here, after the
    // copied colours are in its table and before the turned pixels are drawn.
    scratch->ClearImage();
    services.RotatePixMapBits(static_cast<PaintObjectData*>(DereferenceStorage()),
                              static_cast<PaintObjectData*>(scratch->DereferenceStorage()), cosine,
                              sine);
    // The storage has to leave the scratch map before Dispose, since this map or the object store
    // takes it over below.
    Handle turnedData = static_cast<Handle>(scratch->RemoveStorage());
    scratch->Dispose();

    int16_t result = 0;
    if (objectId != 0) {
        // This variable goes in holding the new data and comes back holding the old. Unlike
        // IOffPixMap, SwapObjectDataHandle reports success with a nonzero value; the old data is
        // then freed, and the bounds follow in both this map and the object.
        Handle exchanged = turnedData;
        int32_t size = services.GetHandleSize(turnedData);
        if (services.SwapObjectDataHandle(objectId, &exchanged, size) != 0) {
            services.DisposeHandle(exchanged);
            bounds = turned;
            services.SetObjectLongRect(&bounds, objectId);
        } else {
            // The store keeps the old image, so the map keeps the old bounds.
            services.DisposeHandle(turnedData);
            result = -1;
        }
    } else {
        Handle old = static_cast<Handle>(SwapStorage(static_cast<int32_t>(turnedData)));
        if (old != 0)
            services.DisposeHandle(old);
        bounds = turned;
    }
    EndBitModify();
    return result;
}

int16_t COffscrnPixMap::RotateFromObj(int16_t, int32_t)
{
    return 0;
}

// RotatePixMap turns the picture about its own middle. To turn about centre, the corners of the
// bounds are first rotated about that point, and afterwards the picture is moved to where they
// landed. Without a centre the plain rotation is enough.
int16_t COffscrnPixMap::RotateByDegreeAroundPt(RECT* scratch, int16_t degrees, LongPt* centre, int16_t)
{
    const ServiceCaller& services = BasaltServices();
    // The sign is reversed for RotatePixMap, and the shift is done unsigned because the value may
    // be negative. For 90 degrees this gives 0xFFA60000, which is -90.0 and meets the exact
    // quarter-turn case there.
    Fixed turn = static_cast<Fixed>(static_cast<uint32_t>(-degrees) << 16);
    if (centre == nullptr)
        return RotatePixMap(turn);
    RECT local = {};
    if (scratch == nullptr)
        scratch = &local;
    // The corners must be worked out before RotatePixMap, which replaces the bounds they come
    // from.
    GetFactoredBounds(scratch);
    LongRect corners = {};
    services.LongRectFromRect2(scratch, &corners);
    Handle points = services.RectToPointBlock(&corners);
    if (points == 0)
        return -1;
    Fract cosine = 0;
    Fract sine = 0;
    services.DegreesToFracCosSin(&cosine, &sine, degrees);
    services.RotatePointHandle(&corners, points, cosine, -sine, centre);
    services.DisposeHandle(points);
    int16_t error = RotatePixMap(turn);
    if (error != 0)
        return error;
    RECT rotated = {};
    services.RectFromLongRectRecord(&corners, &rotated);
    // Reads the bounds again, now as the rotation left them. If their left is 50 and the rotated
    // corners start at 80, the picture moves by 30.
    GetFactoredBounds(scratch);
    OffsetFactoredBounds(static_cast<int16_t>(rotated.left - scratch->left),
                         static_cast<int16_t>(rotated.top - scratch->top));
    return 0;
}

int16_t COffscrnPixMap::Invert()
{
    if (bitmap != 0)
        return -1;
    PixelImage image;
    if (!Image(&image))
        return -1;
    BeginBitModify();
    // The first view only proves that there is an image. It is filled again after BeginBitModify
    // so that the addresses used below date from inside the bracket.
    Image(&image);
    size_t area = static_cast<size_t>(image.rowBytes) * image.height;
    if (image.depth == 1 || image.depth == 24) {
        // A paint object's data need not be word-aligned: complement bytes.
        for (size_t i = 0; i < area; ++i)
            image.bits[i] = static_cast<uint8_t>(~image.bits[i]);
    } else {
        // For indexed depths the colour table stays and the pixels change: each index maps to the
        // entry nearest to its inverse colour. Free entries and indexes past the table map to
        // themselves.
        uint8_t index[256];
        for (int v = 0; v < 256; ++v) {
            index[v] = static_cast<uint8_t>(v);
            if (v >= image.colorCount || QuadsEqual(image.colors[v], kFreeEntryMark))
                continue;
            const RGBQUAD& e = image.colors[v];
            RGBColor inverse = {static_cast<uint16_t>((255 - e.rgbRed) << 8),
                                static_cast<uint16_t>((255 - e.rgbGreen) << 8),
                                static_cast<uint16_t>((255 - e.rgbBlue) << 8)};
            index[v] = static_cast<uint8_t>(GetNearestColor(&inverse));
        }
        // Lets the loop work a byte at a time at both depths. A 4-bit byte holds two pixels, so
        // both nibbles are mapped: if index[1] is 14 and index[15] is 0, then 0x1F becomes 0xE0.
        uint8_t table[256];
        for (int v = 0; v < 256; ++v) {
            int high = index[v >> 4] & 0x0F;
            int low = index[v & 0x0F] & 0x0F;
            table[v] = image.depth == 8 ? index[v] : static_cast<uint8_t>(high << 4 | low);
        }
        for (size_t i = 0; i < area; ++i)
            image.bits[i] = table[image.bits[i]];
    }
    EndBitModify();
    return 0;
}

void COffscrnPixMap::OutlineMap()
{
    const ServiceCaller& services = BasaltServices();
    PixelImage image;
    if (bitmap != 0 || !Image(&image))
        return;
    // The scratch block is had before the depth changes, so that a refusal
    // leaves the image as it was.
    int32_t rowBytes = RowBytesFor(image.width, 1);
    int32_t area = rowBytes * image.height;
    Handle scratch = services.NewHandle(area, GMEM_MOVEABLE);
    if (scratch == 0)
        return;
    SetPixelDepth(1);
    // SetPixelDepth is judged by the depth it leaves, and the view is taken anew because the rows
    // now have another layout.
    if (GetPixelDepth() != 1 || !Image(&image)) {
        services.DisposeHandle(scratch);
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(services.HLock(scratch));
    std::memset(out, 0, static_cast<size_t>(area));
    int32_t h = image.height;
    // The first and last rows lack a neighbour row, which counts as clear, so all their set pixels
    // stay and a plain copy does. With h = 1 this single copy is the whole result.
    std::memcpy(out, image.bits, static_cast<size_t>(rowBytes));
    if (h > 1)
        std::memcpy(out + static_cast<size_t>(h - 1) * rowBytes,
                    image.bits + static_cast<size_t>(h - 1) * rowBytes, static_cast<size_t>(rowBytes));
    // Results go to the scratch block because each row needs the one above it in its original
    // state.
    for (int32_t m = 1; m < h - 1; ++m) {
        const uint8_t* row = image.bits + static_cast<size_t>(m) * rowBytes;
        OutlineRow(row - rowBytes, row, row + rowBytes, out + static_cast<size_t>(m) * rowBytes,
                   rowBytes, image.width);
    }
    services.BlockMove(out, image.bits, area);
    services.DisposeHandle(scratch);
}

int16_t COffscrnPixMap::MinPixRectangle(RECT* out)
{
    RECT none = {0, 0, 0, 0};
    PixelImage image;
    if (!Image(&image)) {
        if (out != nullptr)
            *out = none;
        return 0;
    }
    // The background is the first white entry of the table, or index 0 when there is none. At 24
    // bits IsBackground24 tests for white instead.
    int background = 0;
    if (image.depth != 24)
        for (int32_t i = 0; i < image.colorCount; ++i)
            if (SameColor(image.colors[i], kWhiteQuad)) {
                background = static_cast<int>(i);
                break;
            }
    int32_t left = image.width;
    int32_t right = -1;
    // These count rows as stored, bottom row first, while the result counts from the top. With
    // height 100, lowRow 10 and highRow 29 give top 100 - 30 = 70 and bottom 100 - 10 = 90. Right
    // and bottom lie one past the last pixel.
    int32_t lowRow = -1;
    int32_t highRow = -1;
    for (int32_t m = 0; m < image.height; ++m) {
        uint8_t* row = image.bits + static_cast<size_t>(m) * image.rowBytes;
        int32_t first = -1;
        int32_t last = -1;
        if (image.depth == 24) {
            for (int32_t x = 0; x < image.width; ++x)
                if (!IsBackground24(row, x)) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        } else {
            ClearRowPadding(row, image);
            for (int32_t x = 0; x < image.width; ++x)
                if (PixelAt(row, x, image.depth) != background) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        }
        if (first < 0)
            continue;
        if (lowRow < 0)
            lowRow = m;
        highRow = m;
        if (first < left)
            left = first;
        if (last > right)
            right = last;
    }
    // Without an out rectangle the answer is just whether some pixel differs from the background.
    if (out == nullptr)
        return lowRow < 0 ? 0 : 1;
    if (lowRow < 0) {
        *out = none;
        return 0;
    }
    *out = {static_cast<int16_t>(left), static_cast<int16_t>(image.height - (highRow + 1)),
            static_cast<int16_t>(right + 1), static_cast<int16_t>(image.height - lowRow)};
    return 1;
}

// Makes a new map with r as its bounds, at this map's depth and with its colours, and the pixel
// size that r covers here. The caller owns the result; null means that no map was made.
COffscrnPixMap* COffscrnPixMap::CreatePartialPix(LongRect* r)
{
    PixelImage image;
    if (r == nullptr || !Image(&image))
        return nullptr;
    COffscrnPixMap* part = MakeOffscrnPixMap();
    if (part == nullptr)
        return nullptr;
    RECT pixels = {};
    if (RectFromMardelSpace(&pixels, r) != 0
        || part->IOffPixMap(r, static_cast<int16_t>(image.depth),
                            static_cast<int16_t>(pixels.right - pixels.left),
                            static_cast<int16_t>(pixels.bottom - pixels.top), nullptr,
                            ColorTableRequest(4, 0)) != 0) {
        part->Dispose();
        return nullptr;
    }
    // The view is taken again because the new map has been set up since the first one.
    if (Image(&image) && image.colorCount > 0)
        part->SetCTableEntries(image.colors, 0, static_cast<uint16_t>(image.colorCount), 0);
    CopyTo(part, r, r, 0);
    return part;
}

// Each map converts its own rectangle to pixels, so maps of different resolution can be copied
// between, with StretchPixMap doing the scaling. Returns -1 if an argument is null or a conversion
// or view fails.
int32_t COffscrnPixMap::CopyTo(COffscrnPixMap* target, LongRect* from, LongRect* to, int16_t mode)
{
    if (target == nullptr || from == nullptr || to == nullptr)
        return -1;
    RECT a = {};
    RECT b = {};
    if (RectFromMardelSpace(&a, from) != 0 || target->RectFromMardelSpace(&b, to) != 0)
        return -1;
    PixelImage source;
    PixelImage destination;
    if (!Image(&source) || !target->Image(&destination))
        return -1;
    return BasaltServices().StretchPixMap(source.data, destination.data, &a, &b, mode, nullptr);
}

int16_t COffscrnPixMap::CopyMaskExtra(COffscrnPixMap* source, COffscrnPixMap* mask, RECT* sourceRect,
                                      int16_t mode)
{
    const ServiceCaller& services = BasaltServices();
    PixelImage self;
    PixelImage from;
    PixelImage selector;
    if (source == nullptr || mask == nullptr || !Image(&self) || !source->Image(&from)
        || !mask->Image(&selector))
        return -1;
    // The merge below pairs bytes at equal offsets, so source and target must agree in depth and
    // size, and the mask must be 1-bit and of that size.
    if (from.depth != self.depth || selector.depth != 1 || from.width != self.width
        || from.height != self.height || selector.width != self.width
        || selector.height != self.height)
        return -1;
    PixMapRecord target = RecordOfImage(self);
    PixMapRecord sourceRecord = RecordOfImage(from);
    RECT whole = target.bounds;
    RECT wanted = sourceRect != nullptr ? *sourceRect : sourceRecord.bounds;
    bool inPlace = wanted.left == whole.left && wanted.top == whole.top
                && wanted.right == whole.right && wanted.bottom == whole.bottom;

    uint8_t* rowBuffer = nullptr;
    uint8_t* maskBuffer = nullptr;
    if (!inPlace) {
        rowBuffer = static_cast<uint8_t*>(services.NewPtr(self.rowBytes));
        if (rowBuffer == nullptr)
            return -1;
    }
    // The merge works on whole bytes. A 1-bit mask already fits a 1-bit target, but other depths
    // need it widened so that each selected pixel covers all of its bits.
    if (self.depth != 1) {
        maskBuffer = static_cast<uint8_t*>(services.NewPtr(self.rowBytes));
        if (maskBuffer == nullptr) {
            if (rowBuffer != nullptr)
                services.DisposePtr(rowBuffer);
            return -1;
        }
    }
    bool invert = (mode & 1) != 0;
    // If both bits are given, setting wins, because the merge tests setAll first.
    bool setAll = (mode & 2) != 0;
    bool clearAll = (mode & 4) != 0;
    for (int32_t m = 0; m < self.height; ++m) {
        uint8_t* d = self.bits + static_cast<size_t>(m) * self.rowBytes;
        const uint8_t* s = from.bits + static_cast<size_t>(m) * from.rowBytes;
        const uint8_t* maskRow = selector.bits + static_cast<size_t>(m) * selector.rowBytes;
        if (!inPlace) {
            // Rows are stored bottom first, so stored row 0 of a 100-row image is y = 99.
            int16_t y = static_cast<int16_t>(self.height - 1 - m);
            PixMapRecord oneRow = target;
            oneRow.rows = rowBuffer;
            oneRow.bounds = {0, y, static_cast<int16_t>(self.width), static_cast<int16_t>(y + 1)};
            RECT rows = oneRow.bounds;
            RECT rowsToo = rows;
            services.StretchPixMapRect(&sourceRecord, &oneRow, &rows, &rowsToo, 0, 0, 0);
            s = rowBuffer;
        }
        const uint8_t* bits = maskRow;
        if (maskBuffer != nullptr) {
            // Only selected pixels are written below, so the previous row's mask must be wiped. At
            // depth 4 a selected x = 3 sets the low nibble of byte 1; at 24 bits it sets bytes 9
            // to 11.
            std::memset(maskBuffer, 0, static_cast<size_t>(self.rowBytes));
            for (int32_t x = 0; x < self.width; ++x) {
                if (((maskRow[x / 8] >> (7 - x % 8)) & 1) == 0)
                    continue;
                if (self.depth == 8)
                    maskBuffer[x] = 0xFF;
                else if (self.depth == 4)
                    maskBuffer[x / 2] |= x % 2 == 0 ? 0xF0 : 0x0F;
                else
                    std::memset(maskBuffer + 3 * x, 0xFF, 3);
            }
            bits = maskBuffer;
        }
        for (int32_t k = 0; k < self.rowBytes; ++k) {
            uint8_t mb = bits[k];
            if (!invert) {
                if (mb == 0)
                    continue;
                // Selected bits are cleared, then filled with ones, left at zero or taken from the
                // source. With d = 0xAA, s = 0x35 and mb = 0xF0 the copy gives 0x0A | 0x30 = 0x3A;
                // the inverted branch gives 0xA0 | 0x05 = 0xA5.
                d[k] &= static_cast<uint8_t>(~mb);
                if (setAll)
                    d[k] |= mb;
                else if (!clearAll)
                    d[k] |= s[k] & mb;
            } else {
                if (mb == 0xFF)
                    continue;
                d[k] &= mb;
                if (setAll)
                    d[k] |= static_cast<uint8_t>(~mb);
                else if (!clearAll)
                    d[k] |= s[k] & static_cast<uint8_t>(~mb);
            }
        }
    }
    if (rowBuffer != nullptr)
        services.DisposePtr(rowBuffer);
    if (maskBuffer != nullptr)
        services.DisposePtr(maskBuffer);
    return 0;
}
