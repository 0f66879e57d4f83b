// The edited paint map: its scale cache and the drawing bracket around it.
#include "paint/paint_drawing.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "basalt/basalt.h"
#include "basalt/offscreen_pixmap.h"
#include "core/app_globals.h"
#include "core/basalt_services.h"
#include "core/services.h"
#include "document/document_state.h"
#include "render/draw_port.h"
#include "tests/gdi/gdi_canvas.h"
#include "win/testing/memory.h"

namespace {

constexpr Fixed Pts(int n)
{
    return static_cast<Fixed>(n) * kFixedOne;
}

// A 16 × 8 pixel, 8-bit map over 32 × 4 points from (10, 20), made the
// edited map of the active document in paint editing.
class EditedMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(MakeServiceThunk(), nullptr);
        map_ = NewOffscrnPixMap();
        ASSERT_NE(map_, nullptr);
        LongRect area = {Pts(20), Pts(10), Pts(24), Pts(42)};
        ASSERT_EQ(map_->IOffPixMap(&area, 8, 16, 8, nullptr, ColorTableRequest(1, 0)), 0);
        savedMode_ = TheDocumentState().mode;
        TheDocumentState().mode = 30;
        SetEditedPaintMap(map_);
    }
    void TearDown() override
    {
        SetEditedPaintMap(nullptr);
        TheDocumentState().mode = savedMode_;
        if (map_ != nullptr)
            map_->Dispose();
    }

    COffscrnPixMap* map_ = nullptr;
    int16_t savedMode_ = 29;
};

} // namespace

TEST_F(EditedMap, TheScaleCacheFollowsTheMapsBoundsAndPixels)
{
    CachePaintScale(map_);
    const PaintScale& scale = CachedPaintScale();
    EXPECT_EQ(scale.stepH, 2 * kFixedOne);
    EXPECT_EQ(scale.stepV, kFixedOne / 2);
    EXPECT_EQ(scale.left, Pts(10));
    EXPECT_EQ(scale.top, Pts(20));

    CachePaintScale(nullptr); // nothing to read: the cache stays
    EXPECT_EQ(CachedPaintScale().stepH, 2 * kFixedOne);
}

TEST_F(EditedMap, DrawingIsBracketedOnlyInPaintEditing)
{
    DrawPort* before = CurrentPort();
    SetAppGlobalByte(103, 0);
    BeginPaintDrawing();
    EXPECT_EQ(GetAppGlobalByte(103), 1);
    EXPECT_NE(CurrentPort(), before); // the map's own port draws now
    EndPaintDrawing();
    EXPECT_EQ(GetAppGlobalByte(103), 0);
    EXPECT_EQ(CurrentPort(), before);

    TheDocumentState().mode = 29;
    BeginPaintDrawing();
    EXPECT_EQ(GetAppGlobalByte(103), 0);
    EXPECT_EQ(CurrentPort(), before);

    TheDocumentState().mode = 30;
    SetEditedPaintMap(nullptr);
    BeginPaintDrawing();
    EXPECT_EQ(GetAppGlobalByte(103), 0);
    EXPECT_EQ(DrawEditedPaintMap(), 0);
}

namespace {

// The edited map over a port of scale 1 at origin 0: one window pixel is one
// document point. The map is 16 × 8 pixels over 16 × 8 points from (10, 20).
class GrowingMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(MakeServiceThunk(), nullptr);
        previousPort_ = CurrentPort();
        canvas_ = std::make_unique<Canvas>(60, 50);
        OpenDrawPort(&port_, canvas_->dc());
        SetCurrentPort(&port_);
        map_ = NewOffscrnPixMap();
        ASSERT_NE(map_, nullptr);
        LongRect area = {Pts(20), Pts(10), Pts(28), Pts(26)};
        ASSERT_EQ(map_->IOffPixMap(&area, 8, 16, 8, nullptr, ColorTableRequest(1, 0)), 0);
        savedMode_ = TheDocumentState().mode;
        TheDocumentState().mode = 30;
        SetEditedPaintMap(map_);
        CachePaintScale(map_);
        savedAutoGrow_ = GetAppGlobalShort(223);
        SetAppGlobalShort(223, 1);
        SetAppGlobalShort(9, 1); // the handles were refreshed already
        SetGrowOnce(false);
        ClearGrowthFailed();
    }
    void TearDown() override
    {
        SetAppGlobalShort(223, savedAutoGrow_);
        SetAppGlobalShort(9, 0);
        SetGrowOnce(false);
        ClearGrowthFailed();
        SetEditedPaintMap(nullptr);
        TheDocumentState().mode = savedMode_;
        if (map_ != nullptr)
            map_->Dispose();
        CloseDrawPort(&port_);
        SetCurrentPort(previousPort_);
    }

    // The map's pixel size and left and top edges, whole points.
    std::array<int32_t, 4> Frame()
    {
        POINT size = map_->GetPixelCount();
        LongRect bounds;
        map_->GetBound(&bounds);
        return {size.x, size.y, bounds.left >> 16, bounds.top >> 16};
    }

    DrawPort port_ = {};
    DrawPort* previousPort_ = nullptr;
    std::unique_ptr<Canvas> canvas_;
    COffscrnPixMap* map_ = nullptr;
    int16_t savedMode_ = 29;
    int16_t savedAutoGrow_ = 1;
};

} // namespace

TEST_F(GrowingMap, WindowPointsBecomeMapPixelsRoundedDown)
{
    // Two points a pixel horizontally, half a point vertically.
    LongRect area = {Pts(20), Pts(10), Pts(24), Pts(42)};
    map_->SetBound(&area);
    CachePaintScale(map_);
    const struct {
        int16_t window;
        int32_t h, v;
    } cases[] = {{10, 0, -20}, {13, 1, -14}, {9, -1, -22}, {7, -2, -26}, {20, 5, 0}, {23, 6, 6}};
    for (const auto& c : cases) {
        EXPECT_EQ(WindowToPixelH(c.window), c.h) << c.window;
        EXPECT_EQ(WindowToPixelV(c.window), c.v) << c.window;
    }
    RECT r = {9, 20, 13, 23};
    WindowToPixelRect(&r);
    EXPECT_EQ(r.left, -1);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1);
    EXPECT_EQ(r.bottom, 6);
}

TEST_F(GrowingMap, TheMapGrowsToTakeInARectangleOnlyWhenAllowed)
{
    // Inside the map: nothing to do.
    LongRect inside = {Pts(21), Pts(11), Pts(27), Pts(25)};
    EXPECT_EQ(GrowPaintMapToRect(&inside, 1), 0);
    EXPECT_EQ(Frame(), (std::array<int32_t, 4>{16, 8, 10, 20}));

    // Past the left edge: the map widens to the left, with no margin there.
    LongRect left = {Pts(22), Pts(7), Pts(23), Pts(12)};
    EXPECT_EQ(GrowPaintMapToRect(&left, 1), 1);
    EXPECT_EQ(Frame(), (std::array<int32_t, 4>{19, 8, 7, 20}));
    EXPECT_EQ(CachedPaintScale().left, Pts(7));

    // Past the right and bottom edges with a margin: 10 more pixels each.
    LongRect corner = {Pts(26), Pts(20), Pts(30), Pts(28)};
    EXPECT_EQ(GrowPaintMapToRect(&corner, 1), 1);
    EXPECT_EQ(Frame(), (std::array<int32_t, 4>{31, 20, 7, 20}));

    // Growth turned off: refused, unless this drag may grow once.
    SetAppGlobalShort(223, 0);
    LongRect above = {Pts(15), Pts(10), Pts(16), Pts(11)};
    EXPECT_EQ(GrowPaintMapToRect(&above, 0), 0);
    EXPECT_EQ(Frame(), (std::array<int32_t, 4>{31, 20, 7, 20}));
    SetGrowOnce(true);
    EXPECT_EQ(GrowPaintMapToRect(&above, 0), 1);
    EXPECT_EQ(Frame(), (std::array<int32_t, 4>{31, 25, 7, 15}));
    EXPECT_EQ(GrowthFailed(), 0);

    // In map pixels: one pixel past the right edge.
    RECT pixels = {30, 0, 32, 1};
    GrowPaintMapToPixelRect(&pixels, 0);
    EXPECT_EQ(Frame(), (std::array<int32_t, 4>{32, 25, 7, 15}));

    SetEditedPaintMap(nullptr);
    EXPECT_EQ(GrowPaintMapToRect(&above, 0), 0);
}

TEST_F(GrowingMap, AFailedGrowthIsReportedAndTheMapStays)
{
    LongRect below = {Pts(30), Pts(12), Pts(31), Pts(13)};
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    int16_t grew = GrowPaintMapToRect(&below, 0);
    WinplatResetMemoryTesting();
    EXPECT_EQ(grew, 0);
    EXPECT_EQ(GrowthFailed(), 1);
    EXPECT_EQ(Frame(), (std::array<int32_t, 4>{16, 8, 10, 20}));

    // The pen-frame form answers the flag so that the caller stops.
    ClearGrowthFailed();
    SetAppGlobalShort(9, 0);
    LongRect point = {Pts(24), Pts(30), Pts(24), Pts(30)};
    EXPECT_EQ(GrowPaintMapForPenRect(-1, &point), 0);
    EXPECT_EQ(GetAppGlobalShort(9), 1); // it grew
    EXPECT_EQ(Frame(), (std::array<int32_t, 4>{20, 8, 10, 20}));
}
