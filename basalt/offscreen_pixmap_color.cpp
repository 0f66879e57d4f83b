// COffscrnPixMap: colour tables, nearest colours, single pixels, fills and the
// depth and size queries.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "basalt/basalt.h"
#include "basalt/display_caps.h"
#include "basalt/offscreen_pixmap.h"
#include "win/gdi.h"
#include "win/user_paint.h"
#include "win/user_window.h"

namespace {

// The offset is not a multiple of four, so the 32-bit handle kept there is copied out with memcpy
// and not read through a pointer.
constexpr size_t kDocumentColorTableOffset = 2158;
constexpr int32_t kDocumentColorCount = 256;
// Byte offset of an RGBColor in the object record. SetFillColor writes it, and SetPixelDepth in
// the depth file reads it back through its own constant of the same value, so the two must stay
// equal.
constexpr size_t kRecordBackColor = 52;
// Stands in for both sides when the bitmap cannot report its size. GDI clips the rectangle to the
// bitmap, so a side that is too large does no harm.
constexpr int kFallbackDeviceSide = 30000;

// The standard 16 colours, red, green, blue.
constexpr uint8_t kStandardColors[16][3] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
    {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
    {192, 192, 192}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

// The index wraps after 16, so entry 17 repeats entry 1, {128, 0, 0}. It must not be negative. The
// table is red first and RGBQUAD is blue first, hence the reversed order.
RGBQUAD StandardColor(int32_t i)
{
    const uint8_t* c = kStandardColors[i % 16];
    return {c[2], c[1], c[0], 0};
}

constexpr RGBColor kWhiteColor = {0xFFFF, 0xFFFF, 0xFFFF};

// A request packs a kind in bits 16 to 23 and a count in the low 16 bits: 0x00030010 is kind 3
// with count 16. The top byte is ignored.
int RequestKind(int32_t request)
{
    return (static_cast<uint32_t>(request) >> 16) & 0xFF;
}

int32_t RequestCount(int32_t request)
{
    return static_cast<uint32_t>(request) & 0xFFFF;
}

bool PaletteDisplay()
{
    return (GetDisplayCaps(RASTERCAPS) & RC_PALETTE) != 0;
}

int32_t DisplayColorCount()
{
    if (PaletteDisplay())
        return GetDisplayCaps(NUMCOLORS);
    int depth = GetDisplayDepth();
    // A shift by 31 or more would not fit a signed 32-bit value, so deep displays report the
    // largest count instead. Depth 8 gives 256, and a depth of zero or less gives 2.
    if (depth >= 31)
        return INT32_MAX;
    return depth <= 0 ? 2 : int32_t{1} << depth;
}

// Entries 0 to count - 1 from the system palette, the rest from the standard
// colours; on a display without a palette all from the standard colours.
void FillFromSystemPalette(RGBQUAD* table, int32_t count)
{
    // Stays 0 without a palette or a device context, and the last loop then starts at entry 0 and
    // fills the whole table with standard colours.
    int32_t delivered = 0;
    if (PaletteDisplay() && count > 0) {
        std::vector<PALETTEENTRY> entries(static_cast<size_t>(count));
        HWND desktop = GetDesktopWindow();
        HDC dc = GetDC(desktop);
        if (dc != 0) {
            delivered = GetSystemPaletteEntries(dc, 0, static_cast<UINT>(count), entries.data());
            ReleaseDC(desktop, dc);
        }
        if (delivered > count)
            delivered = count;
        for (int32_t i = 0; i < delivered; ++i)
            table[i] = {entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    }
    // Starts where the palette stopped: with 20 entries delivered out of 256, entries 20 to 255
    // get standard colours 4 to 15 and then 0 to 15 over and over.
    for (int32_t i = delivered; i < count; ++i)
        table[i] = StandardColor(i);
}

// Whole pixel bytes of an image row at depth 24.
void FillRows24(const PixelImage& image, RGBQUAD q)
{
    // Only the three bytes of each pixel are written, so any padding at the end of a row keeps its
    // old content.
    for (int32_t y = 0; y < image.height; ++y) {
        uint8_t* row = image.bits + static_cast<size_t>(y) * image.rowBytes;
        for (int32_t x = 0; x < image.width; ++x) {
            row[3 * x] = q.rgbBlue;
            row[3 * x + 1] = q.rgbGreen;
            row[3 * x + 2] = q.rgbRed;
        }
    }
}

} // namespace

int32_t GetColorEntryCount(int32_t request)
{
    int kind = RequestKind(request);
    int32_t count = RequestCount(request);
    if (kind == 1)
        return 2;
    // A count of zero asks for the natural size: what the display can show for kind 2, and 256 for
    // kind 3.
    if (kind == 2 && count == 0)
        return DisplayColorCount();
    if (kind == 3 && count == 0)
        return 256;
    // This is a bit test and not an equality, so kinds 5, 6 and 7 also return their count, zero
    // included.
    if ((kind & 4) != 0)
        return count;
    return 2;
}

// Fills the colour table according to the kind in the request, after resizing it if asked. A
// device bitmap is refused with -1, and depth 24 succeeds without touching anything. Kind 4 sets
// only the size and leaves the entries to the caller; a kind other than 2, 3 or 4 gets white in
// entry 0 and black in entry 1.
int16_t COffscrnPixMap::IPixMapCTable(int32_t request, signed char resize)
{
    if (bitmap != 0)
        return -1;
    PixelImage image;
    if (!Image(&image))
        return -1;
    if (image.depth == 24)
        return 0;
    int32_t cut = static_cast<int32_t>(static_cast<uint32_t>(request) & 0x00FFFFFFu);
    int kind = RequestKind(cut);
    int32_t n = GetColorEntryCount(cut);
    if (resize != 0) {
        // The count may be far above what the pixels can index, such as INT32_MAX from a deep
        // display, so it is cut to the depth: 16 at depth 4, 256 at depth 8.
        int32_t most = int32_t{1} << image.depth;
        if (n > most)
            n = most;
        if (n < 0)
            n = 0;
        int16_t error = SetCTableSize(static_cast<uint16_t>(n));
        if (error != 0)
            return error;
        // SetCTableSize may have resized the storage block, so the pointers in image are fetched
        // again before the table is written.
        if (!Image(&image))
            return -1;
    }
    // From here the real table size counts. Without resize the count in the request has no effect.
    n = image.colorCount;
    RGBQUAD* table = image.colors;
    if (kind == 2) {
        FillFromSystemPalette(table, n);
    } else if (kind == 3) {
        if (n > 2) {
            if (image.depth <= 4 || n <= 16) {
                int32_t standard = n < 16 ? n : 16;
                for (int32_t i = 0; i < standard; ++i)
                    table[i] = StandardColor(i);
            } else {
                uint8_t* state = BasaltDocumentState();
                uint32_t handle = 0;
                if (state != nullptr)
                    std::memcpy(&handle, state + kDocumentColorTableOffset, sizeof handle);
                const ServiceCaller& services = BasaltServices();
                int32_t wanted = n < kDocumentColorCount ? n : kDocumentColorCount;
                // Each document colour is a 6-byte RGBColor, so 256 entries need 1536 bytes. If
                // the handle is zero or too small, the table keeps its present entries, apart from
                // the first and last set below.
                if (handle != 0 && services.GetHandleSize(handle) >= wanted * 6) {
                    void* colors = services.HLock(handle);
                    if (colors != nullptr)
                        SetCTableEntries(colors, 0, static_cast<uint16_t>(wanted), 1);
                }
                if (!Image(&image))
                    return -1;
                table = image.colors;
            }
        }
        // Kind 3 ends with white first and black last whatever was loaded before. A table of one
        // entry holds just white.
        if (n != 0)
            table[0] = kWhiteQuad;
        if (n > 1)
            table[n - 1] = kBlackQuad;
    } else if (kind != 4) {
        if (n != 0)
            table[0] = kWhiteQuad;
        if (n > 1)
            table[1] = kBlackQuad;
    }
    return 0;
}

int16_t COffscrnPixMap::GetCTableSize()
{
    PixelImage image;
    if (!Image(&image))
        return 0;
    return static_cast<int16_t>(image.colorCount);
}

// Changes the number of table entries and slides the pixel rows so that they still follow the
// table directly. Pixel values are not remapped, so after a cut some may point past the table;
// GetPixelColor answers those with the fill colour. Added entries are not initialised here, and
// the caller has to fill them.
int16_t COffscrnPixMap::SetCTableSize(uint16_t count)
{
    if (bitmap != 0)
        return -1;
    PixelImage image;
    if (!Image(&image))
        return -1;
    int32_t old = image.colorCount;
    if (image.depth == 24 || count == old)
        return 0;
    if (count > (int32_t{1} << image.depth))
        return -1;
    int32_t rows = image.rowBytes * image.height;
    // Taken before the header changes, because the rows still lie at this offset when they are
    // moved.
    uint32_t oldOffset = image.data->bitsOffset;
    image.data->colorCount = count;
    // Growing needs the room before the rows move up; going from 16 to 256 entries shifts them by
    // 240 * 4 = 960 bytes. If there is no room, the old count goes back into the header, and
    // offset and rows are still untouched.
    if (count > old) {
        int16_t error = ResizeStorage(CalcImageSize());
        if (error != 0) {
            PaintObjectData* data = static_cast<PaintObjectData*>(DereferenceStorage());
            if (data != nullptr)
                data->colorCount = static_cast<uint16_t>(old);
            return error;
        }
    }
    // The block may have moved while growing, so its address is taken again.
    uint8_t* block = static_cast<uint8_t*>(DereferenceStorage());
    PaintObjectData* data = reinterpret_cast<PaintObjectData*>(block);
    data->bitsOffset = kPaintHeaderSize + 4u * count;
    data->info.biClrUsed = count;
    BasaltServices().BlockMove(block + oldOffset, block + data->bitsOffset, rows);
    // The block is cut only after the rows have moved down; cutting it earlier would lose the last
    // rows.
    if (count < old)
        return ResizeStorage(CalcImageSize());
    return 0;
}

void COffscrnPixMap::GetCTableEntries(void* out, uint16_t first, uint16_t count, signed char asRGBColor)
{
    PixelImage image;
    if (out == nullptr || !Image(&image) || first >= image.colorCount)
        return;
    // The run is clipped to the table: 10 entries asked for from 250 in a table of 256 give 6, and
    // the rest of the caller's buffer is not written. The buffer needs 6 bytes an entry for
    // RGBColor and 4 for RGBQUAD.
    int32_t n = count;
    if (n > image.colorCount - first)
        n = image.colorCount - first;
    uint8_t* to = static_cast<uint8_t*>(out);
    for (int32_t i = 0; i < n; ++i) {
        const RGBQUAD& entry = image.colors[first + i];
        if (asRGBColor != 0) {
            RGBColor color = ColorOf(entry);
            std::memcpy(to + 6 * i, &color, sizeof color);
        } else {
            std::memcpy(to + 4 * i, &entry, sizeof entry);
        }
    }
}

void COffscrnPixMap::SetCTableEntries(void* in, uint16_t first, uint16_t count, signed char asRGBColor)
{
    PixelImage image;
    if (in == nullptr || !Image(&image) || first >= image.colorCount)
        return;
    int32_t n = count;
    if (n > image.colorCount - first)
        n = image.colorCount - first;
    const uint8_t* from = static_cast<const uint8_t*>(in);
    for (int32_t i = 0; i < n; ++i) {
        RGBQUAD& entry = image.colors[first + i];
        if (asRGBColor != 0) {
            RGBColor color;
            std::memcpy(&color, from + 6 * i, sizeof color);
            RGBQUAD q = QuadOf(color);
            // Only the three colour bytes are replaced here, so the entry keeps its fourth byte.
            // The raw branch below overwrites all four.
            entry.rgbBlue = q.rgbBlue;
            entry.rgbGreen = q.rgbGreen;
            entry.rgbRed = q.rgbRed;
        } else {
            std::memcpy(&entry, from + 4 * i, sizeof entry);
        }
    }
}

// Compares by the sum of the red, green and blue differences in 8-bit values. For grey 100 white
// is 3 * 155 = 465 away and black 300, so black wins. An equal distance keeps the lower index, and
// an empty table gives 0, the same answer as a match at entry 0.
int32_t COffscrnPixMap::GetNearestColor(RGBColor* color)
{
    PixelImage image;
    if (color == nullptr || !Image(&image))
        return 0;
    RGBQUAD q = QuadOf(*color);
    int32_t best = 0;
    int bestDistance = INT32_MAX;
    for (int32_t i = 0; i < image.colorCount; ++i) {
        const RGBQUAD& e = image.colors[i];
        int distance = std::abs(e.rgbRed - q.rgbRed) + std::abs(e.rgbGreen - q.rgbGreen)
                     + std::abs(e.rgbBlue - q.rgbBlue);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// The meaning of the result depends on the map: a table index at depths 1, 4 and 8, and a colour
// with red in the low byte at depth 24 or for a device bitmap. -1 means no pixel.
int32_t COffscrnPixMap::GetPixelValue(int32_t x, int32_t y)
{
    if (bitmap != 0) {
        if (offDC == 0 && MakeOffDC() != 0)
            return -1;
        return static_cast<int32_t>(GetPixel(offDC, x, y));
    }
    PixelImage image;
    if (!Image(&image) || x < 0 || y < 0 || x >= image.width || y >= image.height)
        return -1;
    // Rows are stored bottom up: with height 10, y = 0 is stored row 9.
    const uint8_t* row = image.bits + static_cast<size_t>(image.height - 1 - y) * image.rowBytes;
    switch (image.depth) {
    case 1:
        // The leftmost pixel is the highest bit, so x = 10 is bit 5 of byte 1. At depth 4 the even
        // pixel is the high half of its byte.
        return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
        return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
    case 8:
        return row[x];
    default: {
        const uint8_t* p = row + 3 * x;
        // The bytes lie blue, green, red and are turned round, so pure red gives 0x0000FF, the
        // same layout GetPixel returns.
        return p[2] | (p[1] << 8) | (p[0] << 16);
    }
    }
}

void COffscrnPixMap::GetSpotPixel(LongPt, RGBColor*) {}

// A pixel outside the image, or an index with no table entry, gives the fill
// colour (the colour of pixels beyond the image); a device map's pixel is the
// colour the platform reports.
void COffscrnPixMap::GetPixelColor(POINT p, RGBColor* out)
{
    if (out == nullptr)
        return;
    int32_t v = GetPixelValue(p.x, p.y);
    // A device value is a colour already and needs no table. Multiplying by 257 spreads 8 bits
    // over 16, so 0xFF becomes 0xFFFF and 0x80 becomes 0x8080.
    if (bitmap != 0) {
        if (v == -1) {
            *out = kWhiteColor;
            return;
        }
        *out = {static_cast<uint16_t>((v & 0xFF) * 257), static_cast<uint16_t>(((v >> 8) & 0xFF) * 257),
                static_cast<uint16_t>(((v >> 16) & 0xFF) * 257)};
        return;
    }
    PixelImage image;
    if (v < 0 || !Image(&image)) {
        *out = fillColor;
        return;
    }
    if (image.depth == 24) {
        *out = {static_cast<uint16_t>((v & 0xFF) * 257), static_cast<uint16_t>(((v >> 8) & 0xFF) * 257),
                static_cast<uint16_t>(((v >> 16) & 0xFF) * 257)};
        return;
    }
    if (v >= image.colorCount) {
        *out = fillColor;
        return;
    }
    *out = ColorOf(image.colors[v]);
}

void COffscrnPixMap::FillWithPattern(unsigned char*, int16_t) {}

// Below depth 24 one byte value is repeated over all rows, padding included. That works because a
// byte holds whole pixels, each set to the same index.
void COffscrnPixMap::FillWithPixel(RGBColor* color)
{
    PixelImage image;
    if (color == nullptr || !Image(&image))
        return;
    RGBQUAD q = QuadOf(*color);
    if (image.depth == 24) {
        FillRows24(image, q);
        return;
    }
    uint8_t v = 0;
    if (image.colorCount > 0 && SameColor(image.colors[0], q)) {
        v = 0;
    } else if (image.depth == 1) {
        // A monochrome map takes its two colours from backQuad and not from the nearest table
        // entry: the back colour clears the bits, any other colour sets them.
        v = SameColor(backQuad, q) ? 0x00 : 0xFF;
    } else {
        int32_t i = GetNearestColor(color);
        // Times 17 puts the index in both halves of the byte: 5 becomes 85, which is 0x55.
        v = static_cast<uint8_t>(image.depth == 4 ? i * 17 : i);
    }
    std::memset(image.bits, v, static_cast<size_t>(image.rowBytes) * image.height);
}

int16_t COffscrnPixMap::ClearImage()
{
    if (bitmap == 0) {
        FillWithPixel(&fillColor);
        return 0;
    }
    BITMAP info;
    int width = kFallbackDeviceSide;
    int height = kFallbackDeviceSide;
    if (GetObject(bitmap, sizeof info, &info) != 0) {
        width = info.bmWidth;
        height = info.bmHeight;
    }
    if (offDC == 0) {
        int16_t error = MakeOffDC();
        if (error != 0)
            return error;
    }
    // offDC is kept between calls, so the drawing mode, pen and brush are put back afterwards. The
    // pen has to be white as well as the brush, because Rectangle draws its border with the pen.
    int oldRop = SetROP2(offDC, R2_COPYPEN);
    HGDIOBJ oldPen = SelectObject(offDC, GetStockObject(WHITE_PEN));
    HGDIOBJ oldBrush = SelectObject(offDC, GetStockObject(WHITE_BRUSH));
    Rectangle(offDC, 0, 0, width, height);
    SelectObject(offDC, oldBrush);
    SelectObject(offDC, oldPen);
    SetROP2(offDC, oldRop);
    return 0;
}

void COffscrnPixMap::GetFillColor(RGBColor* out)
{
    if (out == nullptr)
        return;
    *out = bitmap != 0 ? kWhiteColor : fillColor;
}

// A null colour means white. A device bitmap ignores the call, in line with GetFillColor and
// ClearImage, which use white for it.
void COffscrnPixMap::SetFillColor(RGBColor* color)
{
    if (bitmap != 0)
        return;
    fillColor = color != nullptr ? *color : kWhiteColor;
    // Without an object id there is no record to update, and the colour lives only in this map.
    if (objectId == 0)
        return;
    uint8_t* record = reinterpret_cast<uint8_t*>(BasaltServices().GetObjectRecord(objectId));
    if (record != nullptr)
        std::memcpy(record + kRecordBackColor, &fillColor, sizeof fillColor);
}

int16_t COffscrnPixMap::GetPixelDepth()
{
    if (bitmap != 0) {
        BITMAP info;
        if (GetObject(bitmap, sizeof info, &info) == 0)
            return 0;
        return static_cast<int16_t>(info.bmPlanes * info.bmBitsPixel);
    }
    PixelImage image;
    return Image(&image) ? static_cast<int16_t>(image.depth) : 0;
}

POINT COffscrnPixMap::GetPixelCount()
{
    if (bitmap != 0) {
        BITMAP info;
        if (GetObject(bitmap, sizeof info, &info) == 0)
            return {0, 0};
        return {info.bmWidth, info.bmHeight};
    }
    PixelImage image;
    if (!Image(&image))
        return {0, 0};
    return {static_cast<int16_t>(image.width), static_cast<int16_t>(image.height)};
}

// Returns the table index plus one, so that 0 can mean absent; of equal entries the first counts.
// At depth 1 the back colour is 1 and the fore colour 2, whatever the table holds.
int16_t COffscrnPixMap::ColorInPixMap(RGBColor* color)
{
    PixelImage image;
    if (color == nullptr || !Image(&image))
        return 0;
    RGBQUAD q = QuadOf(*color);
    if (image.depth == 1) {
        if (QuadsEqual(q, backQuad))
            return 1;
        if (QuadsEqual(q, foreQuad))
            return 2;
        return 0;
    }
    for (int32_t i = 0; i < image.colorCount; ++i)
        if (QuadsEqual(image.colors[i], q))
            return static_cast<int16_t>(i + 1);
    return 0;
}
