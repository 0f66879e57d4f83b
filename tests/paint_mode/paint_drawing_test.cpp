// The edited paint map: its scale cache and the drawing bracket around it.
#include "paint/paint_drawing.h"

#include <gtest/gtest.h>

#include "basalt/basalt.h"
#include "basalt/offscreen_pixmap.h"
#include "core/app_globals.h"
#include "core/basalt_services.h"
#include "core/services.h"
#include "document/document_state.h"
#include "render/draw_port.h"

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
