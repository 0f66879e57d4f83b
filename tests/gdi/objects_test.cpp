// GDI objects: handles, kinds, GetObject records, selection and deletion, and
// device-dependent bitmaps.
#include <gtest/gtest.h>

#include "tests/gdi/gdi_canvas.h"
#include "win/global_memory.h"
#include "win/testing/gdi.h"

namespace {

TEST(Objects, GetObjectFillsTheWin16Records)
{
    HPEN pen = CreatePen(PS_DASH, 3, RGB(1, 2, 3));
    LOGPEN lp{};
    EXPECT_EQ(GetObject(pen, sizeof lp, &lp), 10);
    EXPECT_EQ(lp.lopnStyle, PS_DASH);
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(COLORREF{lp.lopnColor}, RGB(1, 2, 3));

    HBRUSH brush = CreateHatchBrush(HS_CROSS, RGB(9, 8, 7));
    LOGBRUSH lb{};
    EXPECT_EQ(GetObject(brush, sizeof lb, &lb), 8);
    EXPECT_EQ(lb.lbStyle, BS_HATCHED);
    EXPECT_EQ(COLORREF{lb.lbColor}, RGB(9, 8, 7));
    EXPECT_EQ(lb.lbHatch, HS_CROSS);

    HBITMAP bitmap = CreateBitmap(13, 5, 1, 1, nullptr);
    BITMAP bm{};
    EXPECT_EQ(GetObject(bitmap, sizeof bm, &bm), 14);
    EXPECT_EQ(bm.bmWidth, 13);
    EXPECT_EQ(bm.bmHeight, 5);
    EXPECT_EQ(bm.bmWidthBytes, 2); // rows padded to 2 bytes
    EXPECT_EQ(bm.bmPlanes, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // A short buffer gets the first bytes only.
    BYTE two[2] = {};
    EXPECT_EQ(GetObject(bitmap, 2, two), 2);
    EXPECT_EQ(GetObject(0, sizeof bm, &bm), 0);

    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(bitmap);
}

TEST(Objects, KindsAreChecked)
{
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    HBRUSH brush = CreateSolidBrush(0);
    HRGN region = CreateRectRgn(0, 0, 2, 2);
    HDC dc = CreateCompatibleDC(0);
    EXPECT_EQ(IsGDIObject(pen), OBJ_PEN);
    EXPECT_EQ(IsGDIObject(brush), OBJ_BRUSH);
    EXPECT_EQ(IsGDIObject(region), OBJ_REGION);
    EXPECT_EQ(IsGDIObject(dc), OBJ_MEMDC);
    EXPECT_EQ(IsGDIObject(0), 0);
    // A handle of the wrong kind answers each call's failure value.
    RECT r{0, 0, 2, 2};
    EXPECT_EQ(FillRect(dc, &r, pen), FALSE);
    EXPECT_EQ(FillRgn(dc, brush, brush), FALSE);
    EXPECT_EQ(SelectObject(pen, brush), 0);
    EXPECT_EQ(SelectObject(dc, dc), 0);
    EXPECT_EQ(CreatePatternBrush(pen), 0);
    EXPECT_EQ(GetBitmapBits(brush, 4, &r), 0);
    EXPECT_EQ(SetROP2(pen, R2_XORPEN), 0);
    EXPECT_FALSE(DeleteDC(pen));
    EXPECT_FALSE(DeleteObject(dc)); // DCs go through DeleteDC
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(IsGDIObject(dc), 0);
    EXPECT_FALSE(DeleteDC(dc));
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(region);
    EXPECT_FALSE(DeleteObject(pen));
}

TEST(Objects, SelectionAnswersThePreviousObjectAndGuardsDeletion)
{
    HDC dc = CreateCompatibleDC(0);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));
    const UINT live = WinplatTestGdiObjectCount();
    EXPECT_TRUE(DeleteObject(pen)); // still selected: the DC keeps it until it lets it go
    EXPECT_EQ(IsGDIObject(pen), 0u) << "the handle is dead to its caller";
    EXPECT_EQ(WinplatTestGdiObjectCount(), live);
    EXPECT_EQ(SelectObject(dc, old), pen);
    EXPECT_EQ(WinplatTestGdiObjectCount(), live - 1) << "freed when deselected";
    EXPECT_FALSE(DeleteObject(pen));

    // Stock objects survive DeleteObject.
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    EXPECT_TRUE(DeleteObject(white));
    EXPECT_EQ(IsGDIObject(white), OBJ_BRUSH);
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), white);
    EXPECT_EQ(GetStockObject(99), 0);
    EXPECT_NE(GetStockObject(DEFAULT_PALETTE), 0);

    // A bitmap goes into one memory DC at a time.
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 1, nullptr);
    HDC other = CreateCompatibleDC(0);
    HGDIOBJ firstOld = SelectObject(dc, bitmap);
    EXPECT_NE(firstOld, 0);
    EXPECT_EQ(SelectObject(other, bitmap), 0);
    SelectObject(dc, firstOld);
    EXPECT_NE(SelectObject(other, bitmap), 0);
    EXPECT_TRUE(DeleteDC(other)); // releases the bitmap
    EXPECT_TRUE(DeleteObject(bitmap));
    DeleteDC(dc);
}

TEST(Objects, BrushIndirectMakesEveryStyle)
{
    // A DIB pattern: an 8x8 24-bit DIB, red in its top row (the last in memory).
    PackedDib dib(8, 8, 24, {});
    uint8_t* top = dib.bytes.data() + dib.bytes.size() - 24;
    for (int x = 0; x < 8; ++x)
        top[x * 3 + 2] = 255;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(dib.bytes.size()));
    std::memcpy(GlobalLock(block), dib.bytes.data(), dib.bytes.size());
    GlobalUnlock(block);
    const LOGBRUSH records[] = {
        {BS_SOLID, RGB(0, 0, 255), 0},
        {BS_HATCHED, RGB(0, 0, 255), HS_VERTICAL},
        {BS_DIBPATTERN, DIB_RGB_COLORS, static_cast<int16_t>(block)},
    };
    for (const LOGBRUSH& record : records) {
        SCOPED_TRACE(record.lbStyle);
        HBRUSH brush = CreateBrushIndirect(&record);
        ASSERT_NE(brush, 0);
        Canvas c(8, 8);
        HGDIOBJ old = SelectObject(c.dc(), brush);
        SelectObject(c.dc(), GetStockObject(NULL_PEN));
        Rectangle(c.dc(), 0, 0, 9, 9);
        if (record.lbStyle == BS_DIBPATTERN) {
            EXPECT_EQ(c.At(3, 0), RGB(255, 0, 0));
            EXPECT_EQ(c.At(3, 1), RGB(0, 0, 0));
        } else {
            EXPECT_EQ(c.At(4, 5), RGB(0, 0, 255));
        }
        SelectObject(c.dc(), old);
        DeleteObject(brush);
    }
    const LOGBRUSH hollow{BS_NULL, 0, 0};
    HBRUSH none = CreateBrushIndirect(&hollow);
    LOGBRUSH back{};
    GetObject(none, sizeof back, &back);
    EXPECT_EQ(back.lbStyle, BS_NULL);
    DeleteObject(none);
    const LOGBRUSH bad{77, 0, 0};
    EXPECT_EQ(CreateBrushIndirect(&bad), 0);
    EXPECT_EQ(CreateBrushIndirect(nullptr), 0);
    EXPECT_EQ(CreateHatchBrush(9, 0), 0);
    EXPECT_EQ(CreatePen(9, 1, 0), 0);
    GlobalFree(block);
}

TEST(Bitmaps, BitsRoundTripInTheDeviceLayout)
{
    // 24-bit, 3 pixels wide: 9 bytes padded to 10 per row.
    uint8_t bits[10 * 2];
    for (int i = 0; i < 20; ++i)
        bits[i] = static_cast<uint8_t>(i * 7);
    HBITMAP bitmap = CreateBitmap(3, 2, 1, 24, bits);
    BITMAP bm;
    GetObject(bitmap, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidthBytes, 10);
    uint8_t out[20] = {};
    EXPECT_EQ(GetBitmapBits(bitmap, sizeof out, out), 20);
    EXPECT_EQ(0, memcmp(bits, out, 20));
    // Top-down, blue first: pixel (1, 0) is bytes 3..5.
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(bits[5], bits[4], bits[3]));
    SelectObject(dc, old);
    uint8_t fresh[20] = {};
    EXPECT_EQ(SetBitmapBits(bitmap, 5, fresh), 5);
    EXPECT_EQ(GetBitmapBits(bitmap, 100, out), 20); // never more than the bitmap holds
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(out[5], bits[5]);
    EXPECT_EQ(SetBitmapDimension(bitmap, 30, 20), 0u);
    EXPECT_EQ(GetBitmapDimension(bitmap), static_cast<DWORD>(MAKELONG(30, 20)));

    // The indirect form makes the same layout; bits follow with SetBitmapBits.
    HBITMAP twin = CreateBitmapIndirect(&bm);
    BITMAP bm2;
    GetObject(twin, sizeof bm2, &bm2);
    EXPECT_EQ(0, memcmp(&bm, &bm2, sizeof bm));
    DeleteObject(twin);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST(Bitmaps, CompatibleBitmapsFollowTheDevice)
{
    HDC memory = CreateCompatibleDC(0);
    BITMAP bm;
    // A fresh memory DC holds a 1x1 monochrome bitmap, so its compatible bitmaps are monochrome.
    HBITMAP mono = CreateCompatibleBitmap(memory, 10, 10);
    GetObject(mono, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    HBITMAP colour = CreateBitmap(10, 10, 1, 24, nullptr);
    HGDIOBJ old = SelectObject(memory, colour);
    HBITMAP more = CreateCompatibleBitmap(memory, 10, 10);
    GetObject(more, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    // A memory DC of a 24-bit device refuses an 8-bit bitmap.
    HBITMAP eight = CreateBitmap(4, 4, 1, 8, nullptr);
    EXPECT_EQ(SelectObject(memory, eight), 0);
    // Bad sizes and formats.
    EXPECT_EQ(CreateBitmap(-1, 4, 1, 1, nullptr), 0);
    EXPECT_EQ(CreateBitmap(4, 4, 1, 3, nullptr), 0);
    EXPECT_EQ(CreateBitmap(4, 4, 2, 1, nullptr), 0);
    EXPECT_EQ(CreateBitmap(40000, 4, 1, 1, nullptr), 0);
    EXPECT_EQ(CreateCompatibleBitmap(0x7777, 4, 4), 0);
    HBITMAP empty = CreateBitmap(0, 0, 1, 24, nullptr);
    GetObject(empty, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    SelectObject(memory, old);
    for (HBITMAP b : {mono, colour, more, eight, empty})
        EXPECT_TRUE(DeleteObject(b));
    DeleteDC(memory);
}

TEST(Bitmaps, MonochromeTargetsMatchByBrightness)
{
    HDC dc = CreateCompatibleDC(0); // its stock bitmap is 1x1 monochrome
    HBITMAP bitmap = CreateBitmap(8, 1, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(255, 255, 255)), RGB(255, 255, 255));
    EXPECT_EQ(SetPixel(dc, 1, 0, RGB(200, 200, 200)), RGB(255, 255, 255));
    EXPECT_EQ(SetPixel(dc, 2, 0, RGB(60, 60, 60)), RGB(0, 0, 0));
    EXPECT_EQ(SetPixel(dc, 3, 0, RGB(255, 0, 0)), RGB(0, 0, 0));
    EXPECT_EQ(SetPixel(dc, 4, 0, RGB(0, 255, 0)), RGB(255, 255, 255));
    uint8_t bits[2];
    GetBitmapBits(bitmap, 2, bits);
    EXPECT_EQ(bits[0], 0xC8);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

} // namespace
