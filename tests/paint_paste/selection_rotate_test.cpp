// Rotate Left and Rotate Right on the floating paint selection: the lifted
// pixels turn about their centre and the turn is one paint undo step.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/input_state.h"
#include "document/undo_perform.h"
#include "shell/frame/effects_menu.h"
#include "tests/paint_mode/paint_editing_fixture.h"
#include "win/user_rect.h"

namespace {

class SelectionRotate : public PaintDocument {
protected:
    void SetUp() override
    {
        PaintDocument::SetUp();
        paint_ = MakePaintObject(24, 24, 8);
        FillObject(paint_, 0);
        // An 8 x 4 block at (8, 10): its left column red, the rest blue.
        PixelImage image = ObjectImage(paint_);
        image.colors[0] = kWhiteQuad;
        image.colors[5] = RGBQUAD{0, 0, 255, 0};
        image.colors[7] = RGBQUAD{255, 0, 0, 0};
        FillRectOf(image, 8, 10, 16, 14, 7);
        FillRectOf(image, 8, 10, 9, 14, 5);
        ink_ = ColourOf(image, 8, 10);
        rest_ = ColourOf(image, 9, 10);
        ASSERT_NE(ink_, rest_);
        Edit(paint_);
        RECT block{8, 10, 16, 14};
        ASSERT_EQ(FloatingPaintSelection()->SelectPixels(&block, kSelectNew, 0), 0);
    }

    static PixelImage SelectionImage()
    {
        FloatingSelection* s = FloatingPaintSelection();
        return ImageOf(s->DereferenceStorage(), s->GetStorageSize());
    }

    static uint32_t ColourOf(const PixelImage& image, int x, int y)
    {
        const RGBQUAD& q = image.colors[PixelOf(image, x, y)];
        return static_cast<uint32_t>(q.rgbRed) << 16 | static_cast<uint32_t>(q.rgbGreen) << 8 | q.rgbBlue;
    }

    int16_t paint_ = -1;
    uint32_t ink_ = 0;
    uint32_t rest_ = 0;
};

TEST_F(SelectionRotate, RotateLeftBy90TurnsTheLiftedPixelsAboutTheirCentre)
{
    EventRecord state{};
    DoRotateCommand(1, 1, &state); // Rotate Left > 90
    FloatingSelection* selection = FloatingPaintSelection();
    RECT r = selection->pixelBounds;
    ASSERT_FALSE(IsRectEmpty(&r));
    EXPECT_EQ(r.right - r.left, 4);
    EXPECT_EQ(r.bottom - r.top, 8);
    EXPECT_NEAR((r.left + r.right) / 2.0, 12.0, 1.0);
    EXPECT_NEAR((r.top + r.bottom) / 2.0, 12.0, 1.0);
    // Anticlockwise: the left column becomes the bottom row, end pixels
    // included, and every other pixel is the rest of the block.
    PixelImage image = SelectionImage();
    ASSERT_EQ(image.width, 4);
    ASSERT_EQ(image.height, 8);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            EXPECT_EQ(ColourOf(image, x, y), y == image.height - 1 ? ink_ : rest_) << x << "," << y;
        }
    }
    EXPECT_EQ(TheDocumentState().var333, 0) << "the effect object is left behind";

    PerformUndo();
    RECT back = FloatingPaintSelection()->pixelBounds;
    RECT lifted{8, 10, 16, 14};
    EXPECT_TRUE(EqualRect(&back, &lifted));
}

} // namespace
