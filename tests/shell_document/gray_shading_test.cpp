// Grey shading: every other pixel of the area takes the background colour.
#include <gtest/gtest.h>

#include "shell/controls/gray_shading.h"
#include "win/gdi.h"
#include "win/gdi_transfer.h"
#include "win/user.h"

namespace {

TEST(GrayShading, LeavesACheckerOfTheAreaAndTheBackground)
{
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(12, 12, 1, 24, nullptr);
    ASSERT_NE(dc, 0);
    ASSERT_NE(bitmap, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 12, 12};
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    FillRect(dc, &all, black);

    RECT area{2, 2, 10, 10};
    ShadeRectGray(dc, &area);
    for (int y = 2; y < 10; ++y) {
        for (int x = 2; x < 9; ++x) {
            COLORREF a = GetPixel(dc, x, y);
            COLORREF b = GetPixel(dc, x + 1, y);
            EXPECT_NE(a, b) << x << "," << y;
            EXPECT_TRUE(a == RGB(0, 0, 0) || a == RGB(255, 255, 255));
        }
    }
    // Outside the area nothing changes.
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 10, 5), RGB(0, 0, 0));
    // An empty or missing area does nothing.
    RECT empty{5, 5, 5, 9};
    ShadeRectGray(dc, &empty);
    ShadeRectGray(dc, nullptr);
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 0));

    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

} // namespace
