// The system bitmaps LoadBitmap(0, OBM_...) makes: their sizes from the
// system metrics, and what tells the variants apart.
#include <gtest/gtest.h>

#include <vector>

#include "win/gdi.h"
#include "win/testing/gdi.h"
#include "win/user.h"

namespace {

struct Loaded {
    HBITMAP bitmap = 0;
    HDC dc = 0;
    HGDIOBJ old = 0;
    explicit Loaded(WORD id) : bitmap(LoadBitmap(0, MAKEINTRESOURCE(id)))
    {
        dc = CreateCompatibleDC(0);
        if (bitmap)
            old = SelectObject(dc, bitmap);
    }
    ~Loaded()
    {
        if (old)
            SelectObject(dc, old);
        DeleteDC(dc);
        if (bitmap)
            DeleteObject(bitmap);
    }
    BITMAP Info() const
    {
        BITMAP info{};
        GetObject(bitmap, sizeof info, &info);
        return info;
    }
    std::vector<COLORREF> Pixels() const
    {
        BITMAP info = Info();
        std::vector<COLORREF> pixels;
        for (int y = 0; y < info.bmHeight; y++)
            for (int x = 0; x < info.bmWidth; x++)
                pixels.push_back(GetPixel(dc, x, y));
        return pixels;
    }
    // Pixels of the window-frame colour on row y between x0 and x1.
    int FrameRun(int y, int x0, int x1) const
    {
        int count = 0;
        for (int x = x0; x < x1; x++)
            count += GetPixel(dc, x, y) == GetSysColor(COLOR_WINDOWFRAME) ? 1 : 0;
        return count;
    }
};

TEST(SystemBitmapTest, SizesFollowTheSystemMetrics)
{
    int box = GetSystemMetrics(SM_CXSIZE), boxHeight = GetSystemMetrics(SM_CYSIZE);
    struct Case {
        WORD id;
        int width, height;
    } cases[] = {
        {OBM_CLOSE, 2 * box, boxHeight},
        {OBM_RESTORE, box, boxHeight},
        {OBM_REDUCED, box, boxHeight},
        {OBM_UPARROWD, GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYVSCROLL)},
        {OBM_LFARROWI, GetSystemMetrics(SM_CXHSCROLL), GetSystemMetrics(SM_CYHSCROLL)},
    };
    for (const Case& c : cases) {
        Loaded loaded(c.id);
        ASSERT_NE(loaded.bitmap, 0) << c.id;
        EXPECT_EQ(loaded.Info().bmWidth, c.width) << c.id;
        EXPECT_EQ(loaded.Info().bmHeight, c.height) << c.id;
    }
    EXPECT_EQ(Loaded(32700).bitmap, 0);
    EXPECT_EQ(box, 18);  // the frame's menu-bar click measures OBM_CLOSE's half as this box
}

TEST(SystemBitmapTest, VariantsDiffer)
{
    // Pressed and greyed arrows and pressed buttons each look different from
    // the normal one; two loads of one bitmap are alike and distinct handles.
    WORD pairs[][2] = {{OBM_UPARROW, OBM_UPARROWD}, {OBM_UPARROW, OBM_UPARROWI}, {OBM_RGARROW, OBM_RGARROWD},
                       {OBM_ZOOM, OBM_ZOOMD},       {OBM_REDUCE, OBM_ZOOM},      {OBM_RESTORE, OBM_RESTORED}};
    for (auto& pair : pairs) {
        Loaded a(pair[0]), b(pair[1]);
        EXPECT_NE(a.Pixels(), b.Pixels()) << pair[0] << " " << pair[1];
    }
    Loaded first(OBM_CLOSE), second(OBM_CLOSE);
    EXPECT_NE(first.bitmap, second.bitmap);
    EXPECT_EQ(first.Pixels(), second.Pixels());
}

TEST(SystemBitmapTest, CloseHoldsTheWindowBoxThenTheDocumentBox)
{
    Loaded close(OBM_CLOSE);
    int half = close.Info().bmWidth / 2;
    int middle = close.Info().bmHeight / 2 - 1;  // the bar's top edge row
    int windowBar = close.FrameRun(middle, 0, half - 1);
    int documentBar = close.FrameRun(middle, half, 2 * half - 1);
    EXPECT_GT(windowBar, documentBar);
    EXPECT_GT(documentBar, 0);
    // Each half ends in a black line at its right.
    EXPECT_EQ(close.FrameRun(0, half - 1, half), 1);
    EXPECT_EQ(close.FrameRun(0, 2 * half - 1, 2 * half), 1);

    // A strip of all of them to look at.
    WORD all[] = {OBM_CLOSE,    OBM_REDUCE,  OBM_REDUCED,  OBM_ZOOM,     OBM_ZOOMD,    OBM_RESTORE,
                  OBM_RESTORED, OBM_UPARROW, OBM_UPARROWD, OBM_UPARROWI, OBM_DNARROW,  OBM_LFARROW,
                  OBM_RGARROW,  OBM_RGARROWD};
    HDC screen = GetDC(0);
    HDC strip = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, 16 * 40, 24);
    ReleaseDC(0, screen);
    HGDIOBJ previous = SelectObject(strip, canvas);
    PatBlt(strip, 0, 0, 16 * 40, 24, WHITENESS);
    int x = 2;
    for (WORD id : all) {
        Loaded one(id);
        BITMAP info = one.Info();
        BitBlt(strip, x, 2, info.bmWidth, info.bmHeight, one.dc, 0, 0, SRCCOPY);
        x += info.bmWidth + 4;
    }
    EXPECT_TRUE(WinplatSaveDCPng(strip, nullptr, "/tmp/platform_system_bitmaps.png"));
    SelectObject(strip, previous);
    DeleteObject(canvas);
    DeleteDC(strip);
}

}  // namespace
