// The DIB functions through device bitmaps and DCs.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "win/gdi.h"
#include "win/global_memory.h"

namespace {

// A packed DIB in memory: header, table, bits.
struct PackedDib {
    std::vector<uint8_t> bytes;
    BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(bytes.data()); }
    BITMAPINFOHEADER& Header() { return Info()->bmiHeader; }
    uint8_t* Table() { return bytes.data() + 40; }
    size_t tableBytes = 0;
    uint8_t* Bits() { return bytes.data() + 40 + tableBytes; }
    uint32_t stride = 0;

    PackedDib(int width, int height, int bits, int entryBytes = 4)
    {
        int colours = bits <= 8 ? 1 << bits : 0;
        tableBytes = static_cast<size_t>(colours) * entryBytes;
        stride = static_cast<uint32_t>((width * bits + 31) / 32 * 4);
        bytes.assign(40 + tableBytes + stride * height, 0);
        BITMAPINFOHEADER& h = Header();
        h.biSize = 40;
        h.biWidth = width;
        h.biHeight = height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(bits);
    }
    void SetQuad(int i, uint8_t r, uint8_t g, uint8_t b)
    {
        Table()[4 * i] = b;
        Table()[4 * i + 1] = g;
        Table()[4 * i + 2] = r;
    }
    // Pixel (x, y) of the picture, y from the top.
    uint8_t* Row(int y) { return Bits() + static_cast<size_t>(Header().biHeight - 1 - y) * stride; }
};

struct MemoryDC {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ previous = 0;
    MemoryDC(int width, int height, UINT bits)
    {
        dc = CreateCompatibleDC(0);
        bitmap = CreateBitmap(width, height, 1, bits, nullptr);
        previous = SelectObject(dc, bitmap);
    }
    ~MemoryDC()
    {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

COLORREF QuadColour(const uint8_t* quad)
{
    return RGB(quad[2], quad[1], quad[0]);
}

// A DIB of each depth into a 24-bit bitmap and back out at the same depth shows
// the same colours; GetDIBits fills the table and counts the lines.
TEST(DibApi, RoundTripThroughADeviceBitmapAtEveryDepth)
{
    std::mt19937 random(3);
    for (int bits : {1, 4, 8, 24}) {
        PackedDib in(11, 5, bits);
        for (size_t i = 0; i < in.tableBytes / 4; ++i)
            in.SetQuad(static_cast<int>(i), static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                       static_cast<uint8_t>(random()));
        for (size_t i = 0; i < in.stride * 5; ++i)
            in.Bits()[i] = static_cast<uint8_t>(random());
        MemoryDC memory(11, 5, 24);
        ASSERT_EQ(SetDIBits(memory.dc, memory.bitmap, 0, 5, in.Bits(), in.Info(), DIB_RGB_COLORS), 5) << bits;

        PackedDib out(11, 5, 24);
        SelectObject(memory.dc, memory.previous);   // GetDIBits wants the bitmap free
        ASSERT_EQ(GetDIBits(memory.dc, memory.bitmap, 0, 5, out.Bits(), out.Info(), DIB_RGB_COLORS), 5);
        memory.previous = SelectObject(memory.dc, memory.bitmap);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 11; ++x) {
                COLORREF expected;
                const uint8_t* row = in.Row(y);
                if (bits == 24) {
                    expected = QuadColour(row + 3 * x);
                } else {
                    int v = bits == 8 ? row[x] : bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15
                                                          : (row[x / 8] >> (7 - x % 8)) & 1;
                    expected = QuadColour(in.Table() + 4 * v);
                }
                ASSERT_EQ(QuadColour(out.Row(y) + 3 * x), expected) << bits << " at " << x << "," << y;
            }
    }
}

TEST(DibApi, GetDIBitsFillsOnlyTheEntriesTheHeaderHas)
{
    MemoryDC memory(4, 2, 24);
    PatBlt(memory.dc, 0, 0, 4, 2, WHITENESS);
    SelectObject(memory.dc, memory.previous);
    PackedDib out(4, 2, 4);
    out.Header().biClrUsed = 3;
    std::memset(out.Table(), 0xAB, out.tableBytes);
    // Bits follow three entries; the rest of the table's bytes stay the caller's.
    uint8_t* bits = out.Table() + 12;
    EXPECT_EQ(GetDIBits(memory.dc, memory.bitmap, 0, 2, bits, out.Info(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(QuadColour(out.Table()), RGB(0, 0, 0));
    EXPECT_EQ(QuadColour(out.Table() + 4), RGB(128, 0, 0));
    // White is not among three entries: the nearest of them, dark red, is used.
    EXPECT_EQ(bits[0], 0x11);
    memory.previous = SelectObject(memory.dc, memory.bitmap);
}

TEST(DibApi, StretchDIBitsCountsTheSourceFromTheBottom)
{
    PackedDib dib(4, 4, 8);
    for (int i = 0; i < 4; ++i)
        dib.SetQuad(i, static_cast<uint8_t>(60 * i), 0, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            dib.Row(y)[x] = static_cast<uint8_t>(y);   // row y has colour y
    MemoryDC target(2, 2, 24);
    ASSERT_EQ(StretchDIBits(target.dc, 0, 0, 2, 2, 0, 0, 2, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), 2);
    // Source rows 0-1 from the bottom are picture rows 2 and 3.
    EXPECT_EQ(GetPixel(target.dc, 0, 0), RGB(120, 0, 0));
    EXPECT_EQ(GetPixel(target.dc, 1, 1), RGB(180, 0, 0));
    // Shrinking 4 rows to 2 and a bad header.
    EXPECT_EQ(StretchDIBits(target.dc, 0, 0, 2, 2, 0, 0, 4, 4, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), 4);
    dib.Header().biPlanes = 2;
    EXPECT_EQ(StretchDIBits(target.dc, 0, 0, 2, 2, 0, 0, 2, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST(DibApi, MergePaintWhitensWhereTheImageIsNotWhite)
{
    PackedDib dib(4, 1, 1);
    dib.SetQuad(0, 255, 255, 255);
    dib.SetQuad(1, 0, 0, 0);
    dib.Row(0)[0] = 0x50;   // pixels 1 and 3 black
    MemoryDC target(4, 1, 24);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT all{0, 0, 4, 1};
    FillRect(target.dc, &all, blue);
    ASSERT_NE(StretchDIBits(target.dc, 0, 0, 4, 1, 0, 0, 4, 1, dib.Bits(), dib.Info(), DIB_RGB_COLORS, MERGEPAINT), 0);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(GetPixel(target.dc, x, 0), x % 2 ? RGB(255, 255, 255) : RGB(0, 0, 255)) << x;
    DeleteObject(blue);
}

TEST(DibApi, PaletteIndexTablesResolveThroughTheSelectedPalette)
{
    struct {
        WORD version, count;
        PALETTEENTRY entries[2];
    } log = {0x300, 2, {{10, 20, 30, 0}, {200, 150, 100, 0}}};
    HPALETTE palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&log));
    ASSERT_NE(palette, 0);
    MemoryDC target(2, 1, 24);
    SelectPalette(target.dc, palette, FALSE);
    PackedDib dib(2, 1, 1, 2);
    uint16_t indexes[2] = {1, 0};
    std::memcpy(dib.Table(), indexes, 4);
    dib.Row(0)[0] = 0x40;   // pixel 0 index 0, pixel 1 index 1
    EXPECT_EQ(SetDIBitsToDevice(target.dc, 0, 0, 2, 1, 0, 0, 0, 1, dib.Bits(), dib.Info(), DIB_PAL_COLORS), 1);
    EXPECT_EQ(GetPixel(target.dc, 0, 0), RGB(200, 150, 100));
    EXPECT_EQ(GetPixel(target.dc, 1, 0), RGB(10, 20, 30));
    SelectPalette(target.dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteObject(palette);
}

TEST(DibApi, SetDIBitsToDeviceDrawsOnlyTheScansItIsGiven)
{
    PackedDib dib(1, 4, 24);
    MemoryDC target(1, 4, 24);
    PatBlt(target.dc, 0, 0, 1, 4, BLACKNESS);
    // Scans 1 and 2 (picture rows 2 and 1) in a band of their own.
    uint8_t band[8] = {0, 0, 255, 0, 0, 255, 0, 0};   // red, then green
    EXPECT_EQ(SetDIBitsToDevice(target.dc, 0, 0, 1, 4, 0, 0, 1, 2, band, dib.Info(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(GetPixel(target.dc, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(target.dc, 0, 1), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(target.dc, 0, 2), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(target.dc, 0, 3), RGB(0, 0, 0));
}

TEST(DibApi, CreateDIBitmapInitialisesFromTheBits)
{
    PackedDib dib(2, 2, 4);
    dib.SetQuad(5, 1, 2, 3);
    dib.Row(0)[0] = 0x55;
    HDC screen = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateDIBitmap(screen, &dib.Header(), CBM_INIT, dib.Bits(), dib.Info(), DIB_RGB_COLORS);
    ASSERT_NE(bitmap, 0);
    HGDIOBJ old = SelectObject(screen, bitmap);
    // The bitmap has the screen's format (24 bits by default).
    BITMAP info;
    ASSERT_EQ(GetObject(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 2);
    ASSERT_EQ(info.bmBitsPixel, 24);
    EXPECT_EQ(GetPixel(screen, 1, 0), RGB(1, 2, 3));
    SelectObject(screen, old);
    DeleteObject(bitmap);
    dib.Header().biBitCount = 3;
    EXPECT_EQ(CreateDIBitmap(screen, &dib.Header(), CBM_INIT, dib.Bits(), dib.Info(), DIB_RGB_COLORS), 0);
    DeleteDC(screen);
}

TEST(DibApi, DibPatternBrushFromGlobalMemory)
{
    PackedDib dib(8, 8, 24);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            dib.Row(y)[3 * x + 2] = static_cast<uint8_t>(10 * x + y);   // red = 10x + y
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(dib.bytes.size()));
    ASSERT_NE(block, 0);
    std::memcpy(GlobalLock(block), dib.bytes.data(), dib.bytes.size());
    GlobalUnlock(block);
    HBRUSH brush = CreateDIBPatternBrush(block, DIB_RGB_COLORS);
    ASSERT_NE(brush, 0);
    MemoryDC target(16, 16, 24);
    HGDIOBJ old = SelectObject(target.dc, brush);
    ASSERT_TRUE(PatBlt(target.dc, 0, 0, 16, 16, PATCOPY));
    EXPECT_EQ(GetPixel(target.dc, 3, 2), RGB(32, 0, 0));
    EXPECT_EQ(GetPixel(target.dc, 11, 10), RGB(32, 0, 0));
    SelectObject(target.dc, old);
    DeleteObject(brush);

    // A block too small for its bits makes no brush.
    HGLOBAL shortBlock = GlobalAlloc(GMEM_MOVEABLE, 40 + 8 * 24 - 64);
    std::memcpy(GlobalLock(shortBlock), dib.bytes.data(), 40);
    GlobalUnlock(shortBlock);
    EXPECT_EQ(CreateDIBPatternBrush(shortBlock, DIB_RGB_COLORS), 0);
    EXPECT_EQ(CreateDIBPatternBrush(0, DIB_RGB_COLORS), 0);
    GlobalFree(shortBlock);
    GlobalFree(block);
}

TEST(DibApi, WrongHandlesAndMissingArgumentsFail)
{
    PackedDib dib(2, 2, 8);
    MemoryDC memory(2, 2, 24);
    HBRUSH brush = CreateSolidBrush(0);
    EXPECT_EQ(SetDIBits(memory.dc, static_cast<HBITMAP>(brush), 0, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(SetDIBits(memory.dc, memory.bitmap, 0, 2, nullptr, dib.Info(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(SetDIBits(memory.dc, memory.bitmap, 2, 1, dib.Bits(), dib.Info(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(GetDIBits(0, memory.bitmap, 0, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(GetDIBits(memory.dc, memory.bitmap, 0, 2, dib.Bits(), dib.Info(), 7), 0);
    EXPECT_EQ(StretchDIBits(0, 0, 0, 2, 2, 0, 0, 2, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(StretchDIBits(memory.dc, 0, 0, 2, 2, 0, 0, 2, 2, nullptr, dib.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(SetDIBitsToDevice(memory.dc, 0, 0, 2, 2, 0, 0, 0, 2, dib.Bits(), nullptr, DIB_RGB_COLORS), 0);
    EXPECT_EQ(SetDIBitsToDevice(static_cast<HDC>(brush), 0, 0, 2, 2, 0, 0, 0, 2, dib.Bits(), dib.Info(),
                                DIB_RGB_COLORS), 0);
    EXPECT_EQ(CreateDIBitmap(0, &dib.Header(), 0, nullptr, nullptr, DIB_RGB_COLORS), 0);
    DeleteObject(brush);
}

} // namespace
