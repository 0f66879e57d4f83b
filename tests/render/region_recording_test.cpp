// Collecting shapes into a region, and erasing a region on the port.
#include <gtest/gtest.h>

#include "port_fixture.h"
#include "render/region_recording.h"

namespace {

struct Region {
    HRGN handle;
    explicit Region(HRGN h) : handle(h) {}
    ~Region() { DeleteObject(handle); }
};

TEST(RegionRecording, TheFirstShapeReplacesAndLaterOnesUnite)
{
    Region recorded(CreateRectRgn(50, 50, 60, 60));
    OpenRgnRecording(recorded.handle);
    RECT a{0, 0, 10, 10};
    RECT b{5, 5, 20, 12};
    RecordRectInRgn(&a);
    RecordRectInRgn(&b);
    POINT triangle[3] = {{30, 0}, {40, 0}, {30, 10}};
    RecordPolygonInRgn(triangle, 3);
    CloseRgnRecording();

    EXPECT_FALSE(PtInRegion(recorded.handle, 55, 55)); // replaced by the first shape
    EXPECT_TRUE(PtInRegion(recorded.handle, 2, 2));
    EXPECT_TRUE(PtInRegion(recorded.handle, 18, 11));
    EXPECT_FALSE(PtInRegion(recorded.handle, 2, 11));
    EXPECT_TRUE(PtInRegion(recorded.handle, 31, 1));
    EXPECT_FALSE(PtInRegion(recorded.handle, 39, 9));

    Region expected(CreateRectRgn(0, 0, 10, 10));
    Region second(CreateRectRgn(5, 5, 20, 12));
    Region third(CreatePolygonRgn(triangle, 3, WINDING));
    CombineRgn(expected.handle, expected.handle, second.handle, RGN_OR);
    CombineRgn(expected.handle, expected.handle, third.handle, RGN_OR);
    EXPECT_TRUE(EqualRgn(expected.handle, recorded.handle));

    // Not recording: shapes leave the region alone but clear the last result.
    SetLastRgnEmpty(1);
    RECT c{100, 100, 110, 110};
    RecordRectInRgn(&c);
    EXPECT_EQ(LastRgnEmpty(), 0);
    EXPECT_FALSE(PtInRegion(recorded.handle, 105, 105));
}

TEST(RegionRecording, RecordingNothingLeavesTheRegion)
{
    Region recorded(CreateRectRgn(1, 2, 3, 4));
    OpenRgnRecording(recorded.handle);
    CloseRgnRecording();
    Region same(CreateRectRgn(1, 2, 3, 4));
    EXPECT_TRUE(EqualRgn(same.handle, recorded.handle));
    RECT r{7, 7, 9, 9};
    SetRgnToRect(recorded.handle, &r);
    RECT box{};
    GetRgnBox(recorded.handle, &box);
    EXPECT_EQ(box.left, 7);
    EXPECT_EQ(box.bottom, 9);
}

TEST_F(PortTest, EraseRgnPaintsWhiteAndKeepsTheDCObjects)
{
    RECT all{0, 0, kWidth, kHeight};
    FillRect(surface_.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(surface_.dc, pen);
    Region area(CreateRectRgn(2, 3, 12, 8));
    EraseRgn(area.handle);
    EXPECT_EQ(surface_.Count(RGB(255, 255, 255), 0, 0, kWidth, kHeight), 50);
    EXPECT_EQ(surface_.Count(RGB(255, 255, 255), 2, 3, 12, 8), 50);
    EXPECT_EQ(SelectObject(surface_.dc, oldPen), pen);
    DeleteObject(pen);
}

} // namespace
