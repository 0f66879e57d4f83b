// Selections shaped by a drawing object (the lasso's path): the object is
// drawn into the mask, and added or taken away from a selection.
#include <cstdlib>
#include <string>

#include "paint/float_selection.h"
#include "paint/marching_ants.h"
#include "paint/paint_drawing.h"
#include "tests/paint_float/float_fixture.h"
#include "tests/render_objects/render_fixture.h"

namespace {

class Lasso : public RenderDocument {
protected:
    int Width() const override { return 40; }
    int Height() const override { return 30; }

    void SetUp() override
    {
        RenderDocument::SetUp();
        ASSERT_NE(MakeServiceThunk(), nullptr);
        savedMode_ = TheDocumentState().mode;
        TheDocumentState().mode = 30;
        map_ = NewOffscrnPixMap();
        ASSERT_NE(map_, nullptr);
        LongRect area = LRect(0, 0, 40, 30);
        ASSERT_EQ(map_->IOffPixMap(&area, 8, 40, 30, nullptr, ColorTableRequest(3, 0)), 0);
        SetEditedPaintMap(map_);
        selection_ = NewFloatingSelection();
        ASSERT_NE(selection_, nullptr);
        ASSERT_EQ(selection_->InitFromSource(map_), 0);
        SetFloatingPaintSelection(selection_);
        Scribble(map_, selection_->SourceFillValue());
        original_ = Pixels(map_);
    }
    void TearDown() override
    {
        SetFloatingPaintSelection(nullptr);
        SetEditedPaintMap(nullptr);
        selection_->Dispose();
        map_->Dispose();
        TheDocumentState().mode = savedMode_;
        RenderDocument::TearDown();
    }
    bool Selected(int x, int y)
    {
        return selection_->HitTestSelection(POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)}) != 0;
    }
    // The selected pixels are lifted and the rest of the map is untouched.
    void ExpectLiftedWhereSelected()
    {
        const uint32_t fill = selection_->SourceFillValue();
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(Peek(map_, x, y), Selected(x, y) ? fill : original_[static_cast<size_t>(y) * 40 + x])
                    << x << "," << y;
    }

    COffscrnPixMap* map_ = nullptr;
    FloatingSelection* selection_ = nullptr;
    std::vector<uint32_t> original_;
    int16_t savedMode_ = 29;
};

TEST_F(Lasso, AnObjectsShapeIsSelectedAddedAndTakenAway)
{
    int16_t oval = Make(kKindOval, 4, 4, 24, 20);
    ASSERT_EQ(selection_->SelectPixels(nullptr, kSelectNew, oval), 0);
    EXPECT_EQ(TheDocumentState().paintSelectionFlag, kSelectionShapeMasked);
    EXPECT_TRUE(Selected(14, 12)); // the middle
    EXPECT_FALSE(Selected(4, 4));  // a corner of its rectangle
    EXPECT_FALSE(Selected(30, 12));
    ExpectLiftedWhereSelected();

    // A rectangle object beside it joins the selection.
    int16_t box = Make(kKindRectangle, 26, 6, 34, 14);
    ASSERT_EQ(selection_->SelectPixels(nullptr, kSelectAdd, box), 0);
    EXPECT_TRUE(Selected(14, 12));
    EXPECT_TRUE(Selected(30, 10));
    EXPECT_FALSE(Selected(25, 3));
    ExpectLiftedWhereSelected();

    // The ants run around both shapes, on their own pixels.
    canvas().Clear(kRed);
    std::vector<uint16_t> words = Words(selection_->outline);
    DrawOutlineRuns(canvas().dc(), words.data(), static_cast<int32_t>(words.size()), 0, 0, kFixedOne,
                    kFixedOne, 0, nullptr);
    const char* artifacts = std::getenv("MARDEL_ARTIFACT_DIR");
    if (artifacts != nullptr)
        WinplatSaveDCPng(canvas().dc(), nullptr, (std::string(artifacts) + "/lasso_ants.png").c_str());
    int drawn = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (canvas().At(x, y) != kRed) {
                ++drawn;
                EXPECT_TRUE(Selected(x, y)) << x << "," << y;
            }
    EXPECT_GT(drawn, 40);
    EXPECT_NE(canvas().At(26, 10), kRed); // the box's left side
    int bottom = 29;
    while (bottom > 0 && !Selected(14, bottom))
        --bottom;
    EXPECT_NE(canvas().At(14, bottom), kRed); // the oval's bottom

    // Taken away, it gives its pixels back to the map.
    ASSERT_EQ(selection_->SelectPixels(nullptr, kSelectSubtract, box), 0);
    EXPECT_FALSE(Selected(30, 10));
    EXPECT_TRUE(Selected(14, 12));
    ExpectLiftedWhereSelected();
    EXPECT_LE(selection_->pixelBounds.right, 26);

    ASSERT_EQ(selection_->DropSelection(), 0);
    EXPECT_EQ(Pixels(map_), original_);
}

} // namespace
