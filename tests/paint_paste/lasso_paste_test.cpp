// Copy of painted pixels and their paste back, into another paint object and
// into the drawing; damaged clipboard blocks; memory failures.
#include <gtest/gtest.h>

#include "document/undo_perform.h"
#include "mrsole/clipboard_copy.h"
#include "mrsole/clipboard_paste.h"
#include "tests/paint_paste/paint_paste_fixture.h"
#include "win/user_rect.h"

namespace {

using paint_paste_test::PaintPasteTest;
using paint_paste_test::ToldAlerts;

constexpr const char* kPasteFailedAlert = "Paste Into Paint Object Failed";

// A 16 x 8 source of the depth, each pixel its own colour where the depth
// allows; a lasso-shaped selection (an 8 x 6 box less its top-left 3 x 3
// corner) lifted and copied; the source then left.
class LassoCopy : public PaintPasteTest, public testing::WithParamInterface<int> {
protected:
    void CopyFromSource(int depth)
    {
        int16_t source = MakePaintObject(16, 8, depth);
        PixelImage image = ObjectImage(source);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 16; ++x) {
                uint32_t v = depth == 24 ? static_cast<uint32_t>(x * 16 << 16 | y * 32 << 8 | (x + y) * 8)
                                         : static_cast<uint32_t>((x + 3 * y) % (1 << depth));
                SetPixelOf(image, x, y, v);
            }
        }
        Edit(source);
        RECT box{2, 1, 10, 7};
        RECT corner{2, 1, 5, 4};
        ASSERT_EQ(Floating()->SelectPixels(&box, kSelectNew, 0), 0);
        ASSERT_EQ(Floating()->SelectPixels(&corner, kSelectSubtract, 0), 0);
        ASSERT_NE(Floating()->mask, nullptr);
        copied_ = Colours(SelectionImage());
        mask_ = Picture(MaskImage(), 0);
        ASSERT_EQ(mrsole::CopyPaintSelection(0), 1);
        ExitPaintMode();
    }

    std::vector<uint32_t> copied_;
    std::string mask_;
};

TEST_P(LassoCopy, PastesTheSamePixelsAndMaskCentredOnAnotherObject)
{
    const int depth = GetParam();
    CopyFromSource(depth);
    EXPECT_FALSE(Read(Lasso()).empty());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));

    for (int target : {1, 4, 8, 24}) {
        SCOPED_TRACE(target);
        int16_t object = MakePaintObject(40, 30, target, 100, 100);
        Edit(object);
        const std::vector<uint8_t> before = MapBytes();
        ASSERT_EQ(mrsole::PasteIntoPaintObject(), 1);
        EXPECT_TRUE(ToldAlerts::Texts().empty());
        RECT expected{16, 12, 24, 18};
        EXPECT_TRUE(EqualRect(&Floating()->pixelBounds, &expected));
        // The map's table took the pasted colours (or the map got deeper), so
        // every pixel keeps its colour; 24-bit pixels bring no table and
        // take the nearest colours of an indexed map.
        if (depth != 24 || target == 24) {
            EXPECT_EQ(Colours(SelectionImage()), copied_);
        }
        EXPECT_EQ(SelectionImage().depth, MapImage().depth);
        ASSERT_NE(Floating()->mask, nullptr);
        EXPECT_EQ(Picture(MaskImage(), 0), mask_);
        EXPECT_EQ(TheDocumentState().paintSelectionFlag, kSelectionShapeMasked);

        PerformUndo();
        EXPECT_TRUE(IsRectEmpty(&FloatingPaintSelection()->pixelBounds));
        EXPECT_EQ(MapBytes(), before);
        ExitPaintMode();
    }
}

TEST_P(LassoCopy, PastesIntoTheDrawingAsAPaintObjectOfThePixels)
{
    CopyFromSource(GetParam());
    ASSERT_EQ(mrsole::_PasteClipboard(0, 0), 1);
    ASSERT_EQ(GetChildObject(kSelectionObject, -1), 1);
    int16_t pasted = GetChildObject(kSelectionObject, 0);
    ASSERT_EQ(GetObjectRecord(pasted)->kind, kKindPaint);
    PixelImage image = ObjectImage(pasted);
    ASSERT_EQ(image.width, 8);
    ASSERT_EQ(image.height, 6);
    // The bitmap shows the selected pixels; the corner left out of the lasso
    // is not among them, so only the rest is compared.
    std::vector<uint32_t> colours = Colours(image);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            if (x >= 3 || y >= 3) {
                EXPECT_EQ(colours[y * 8 + x], copied_[y * 8 + x]) << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, LassoCopy, testing::Values(1, 4, 8, 24));

class LassoPaste : public PaintPasteTest {
protected:
    void SetUp() override
    {
        PaintPasteTest::SetUp();
        object_ = MakePaintObject(20, 10, 8);
        FillObject(object_, 3);
        // Room in the table for the pasted colours.
        PixelImage image = ObjectImage(object_);
        for (int i = 16; i < 255; ++i)
            image.colors[i] = kFreeEntryMark;
        Edit(object_);
    }

    // A sound block: a 4 x 2, 4-bit image with a 16-colour table and a mask.
    static std::vector<uint8_t> SoundBlock()
    {
        const int32_t imageSize = PaintDataSize(16, RowBytesFor(4, 4), 2);
        const int32_t maskSize = PaintDataSize(2, RowBytesFor(4, 1), 2);
        std::vector<uint8_t> block(8 + imageSize + maskSize, 0);
        for (int i = 0; i < 4; ++i) {
            block[i] = static_cast<uint8_t>(imageSize >> (8 * i));
            block[4 + i] = static_cast<uint8_t>(maskSize >> (8 * i));
        }
        auto* image = reinterpret_cast<PaintObjectData*>(block.data() + 8);
        WritePaintHeader(image, 4, 2, 4, 16, 0, 0);
        auto* colours = reinterpret_cast<RGBQUAD*>(PaintColorTable(image));
        for (int i = 0; i < 16; ++i)
            colours[i] = RGBQUAD{static_cast<BYTE>(i * 16), static_cast<BYTE>(255 - i * 16), 7, 0};
        // The last entry is free: it never joins the map's table.
        colours[15] = kFreeEntryMark;
        // Rows bottom-up: the top row holds 0 1 2 3, the bottom row 4 5 6 7.
        uint8_t* bits = PaintBits(image);
        bits[4] = 0x01;
        bits[5] = 0x23;
        bits[0] = 0x45;
        bits[1] = 0x67;
        auto* mask = reinterpret_cast<PaintObjectData*>(block.data() + 8 + imageSize);
        WritePaintHeader(mask, 4, 2, 1, 2, 0, 0);
        auto* maskColours = reinterpret_cast<RGBQUAD*>(PaintColorTable(mask));
        maskColours[0] = kWhiteQuad;
        maskColours[1] = kBlackQuad;
        PaintBits(mask)[4] = 0xF0;
        PaintBits(mask)[0] = 0x60;
        return block;
    }

    // A sound 1-bit block of one row, `width` pixels wide, without mask.
    static std::vector<uint8_t> WideBlock(int32_t width)
    {
        const int32_t imageSize = PaintDataSize(2, RowBytesFor(width, 1), 1);
        std::vector<uint8_t> block(8 + imageSize, 0);
        for (int i = 0; i < 4; ++i)
            block[i] = static_cast<uint8_t>(imageSize >> (8 * i));
        auto* image = reinterpret_cast<PaintObjectData*>(block.data() + 8);
        WritePaintHeader(image, width, 1, 1, 2, 0, 0);
        auto* colours = reinterpret_cast<RGBQUAD*>(PaintColorTable(image));
        colours[0] = kWhiteQuad;
        colours[1] = kBlackQuad;
        return block;
    }

    void ExpectRefused()
    {
        const std::vector<uint8_t> before = MapBytes();
        EXPECT_EQ(mrsole::PasteIntoPaintObject(), 0);
        ASSERT_EQ(ToldAlerts::Texts().size(), 1u);
        EXPECT_EQ(ToldAlerts::Texts()[0].rfind(kPasteFailedAlert, 0), 0u) << ToldAlerts::Texts()[0];
        EXPECT_EQ(MapBytes(), before);
        EXPECT_TRUE(IsRectEmpty(&Floating()->pixelBounds));
        ToldAlerts::Texts().clear();
    }

    int16_t object_ = -1;
};

TEST_F(LassoPaste, AFourBitBlockIsMatchedToTheMapsColours)
{
    Put(Lasso(), SoundBlock());
    ASSERT_EQ(mrsole::PasteIntoPaintObject(), 1);
    PixelImage image = SelectionImage();
    ASSERT_EQ(image.depth, 8);
    ASSERT_EQ(image.width, 4);
    auto colour = [](int i) { return static_cast<uint32_t>(7 << 16 | (255 - i * 16) << 8 | i * 16); };
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(ColourAt(image, x, 0), colour(x)) << x;
        EXPECT_EQ(ColourAt(image, x, 1), colour(x + 4)) << x;
    }
    EXPECT_EQ(Picture(MaskImage(), 0), "####\n.##.\n");
    // Fifteen colours joined the table; the free entry of the block did not.
    PixelImage map = MapImage();
    int free = 0;
    for (int i = 0; i < map.colorCount; ++i)
        free += QuadsEqual(map.colors[i], kFreeEntryMark) ? 1 : 0;
    EXPECT_EQ(free, 239 - 15);
}

TEST_F(LassoPaste, DamagedOrOversizedBlocksAreRefusedAndTheImageStays)
{
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
    };
    const Case cases[] = {
        {"shorter than its two sizes", [](std::vector<uint8_t>& b) { b.resize(6); }},
        {"image size past the end", [](std::vector<uint8_t>& b) { b[2] = 0x10; }},
        {"mask size past the end", [](std::vector<uint8_t>& b) { b[7] = 0x01; }},
        {"no image", [](std::vector<uint8_t>& b) { b[0] = b[1] = b[2] = b[3] = 0; }},
        {"unknown depth", [](std::vector<uint8_t>& b) { b[8 + 12 + 14] = 5; }},
        {"rows past the image", [](std::vector<uint8_t>& b) { b[8 + 12 + 8] = 200; }},
        {"bits offset past the image", [](std::vector<uint8_t>& b) { b[8 + 1] = 0x40; }},
        {"a mask of another size", [](std::vector<uint8_t>& b) { b[b.size() - 68 + 12 + 4] = 9; }},
        {"too wide to place", [](std::vector<uint8_t>& b) { b = WideBlock(17000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> block = SoundBlock();
        c.damage(block);
        Put(Lasso(), block);
        ExpectRefused();
    }
}

TEST_F(LassoPaste, EveryMemoryFailureLeavesTheImageAndTheSelectionAsTheyWere)
{
    Put(Lasso(), SoundBlock());
    ClearUndo();
    const std::vector<uint32_t> before = Colours(MapImage());
    memory_walk::WalkAllocationFailures(
        400,
        [&] {
            ToldAlerts::Texts().clear();
            mrsole::PasteIntoPaintObject();
            if (!IsRectEmpty(&Floating()->pixelBounds) && Floating()->mask != nullptr)
                return true;
            // The undo copy of a paste that failed is all it leaves.
            ClearUndo();
            return false;
        },
        [&](DWORD) {
            // The table may have room for more colours now; what the image
            // shows is what it showed.
            EXPECT_EQ(Colours(MapImage()), before);
            EXPECT_TRUE(IsRectEmpty(&Floating()->pixelBounds));
        });
}

TEST_F(LassoPaste, CopyWithoutAFloatingSelectionLeavesTheRequestToTheDrawing)
{
    EXPECT_EQ(mrsole::CopyPaintSelection(0), 0);
    ExitPaintMode();
    EXPECT_EQ(mrsole::CopyPaintSelection(0), 0);
}

TEST_F(LassoPaste, CutTakesThePixelsAwayAndUndoBringsThemBack)
{
    RECT box{2, 2, 8, 6};
    ASSERT_EQ(Floating()->SelectPixels(&box, kSelectNew, 0), 0);
    ASSERT_EQ(mrsole::_CopyMRSNative(1, 0), 1);
    EXPECT_FALSE(Read(Lasso()).empty());
    EXPECT_TRUE(IsRectEmpty(&Floating()->pixelBounds));
    PerformUndo();
    RECT back = FloatingPaintSelection()->pixelBounds;
    EXPECT_TRUE(EqualRect(&back, &box));
}

} // namespace
