// Pictures and text pasted into a paint object: drawn into a new floating
// selection, opaque for pictures and masked by their silhouette otherwise.
#include <gtest/gtest.h>

#include "document/undo_perform.h"
#include "mrsole/paint_colors.h"
#include "tests/paint_paste/paint_paste_fixture.h"
#include "win/gdi.h"
#include "win/user_rect.h"

namespace {

using paint_paste_test::PaintPasteTest;
using paint_paste_test::ToldAlerts;

// Puts a bitmap, text or nothing on the system clipboard, pastes it into an 8-bit object under
// edit, and checks the floating selection, its mask and the map's bytes. Undo, a refused paste and
// an empty clipboard must each leave the bytes as they were. The last test needs no document: it
// feeds the shared colour collector directly.
class ObjectPaste : public PaintPasteTest {
protected:
    void SetUp() override
    {
        PaintPasteTest::SetUp();
        object_ = MakePaintObject(40, 30, 8);
        FillObject(object_, 0);
        Edit(object_);
    }

    // A device bitmap, red on the left half and blue on the right.
    static void PutTwoColourBitmap()
    {
        HDC screen = GetDC(0);
        // Made from the screen's DC, since a new memory DC holds a monochrome bitmap and a bitmap
        // compatible with it would lose the red and blue.
        HBITMAP colour = CreateCompatibleBitmap(screen, 20, 10);
        HDC dc = CreateCompatibleDC(screen);
        ReleaseDC(0, screen);
        HGDIOBJ old = SelectObject(dc, colour);
        RECT left{0, 0, 10, 10};
        RECT right{10, 0, 20, 10};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &left, red);
        FillRect(dc, &right, blue);
        // The bitmap must leave the DC before it goes to the clipboard. SetClipboardData then
        // hands it to the system, which is why only the brushes and the DC are deleted here.
        SelectObject(dc, old);
        DeleteObject(red);
        DeleteObject(blue);
        DeleteDC(dc);
        ASSERT_TRUE(OpenClipboard(0));
        EmptyClipboard();
        SetClipboardData(CF_BITMAP, colour);
        CloseClipboard();
    }

    int16_t object_ = -1;
};

TEST_F(ObjectPaste, ABitmapBecomesAnOpaqueSelectionAndA24BitOneDeepensTheMap)
{
    PutTwoColourBitmap();
    const std::vector<uint8_t> before = MapBytes();
    ASSERT_EQ(mrsole::PasteIntoPaintObject(), 1);
    EXPECT_TRUE(ToldAlerts::Texts().empty());
    // One pixel a point: the picture, grown by the new object's one-point
    // pen, and one pixel more each way.
    RECT bounds = Floating()->pixelBounds;
    EXPECT_EQ(bounds.right - bounds.left, 22);
    EXPECT_EQ(bounds.bottom - bounds.top, 12);
    // The map's middle is 40 / 2 = 20. The left edge lies half the 20-pixel picture before it, not
    // half the 22-pixel box, so the box runs from 10 to 32.
    EXPECT_EQ(bounds.left, 20 - 10);
    EXPECT_EQ(Floating()->mask, nullptr);
    EXPECT_EQ(MapImage().depth, 24);
    PixelImage image = SelectionImage();
    EXPECT_EQ(ColourAt(image, 3, 5), 0xFF0000u);
    EXPECT_EQ(ColourAt(image, 15, 5), 0x0000FFu);
    // The temporary object is gone; the selection tool is current.
    EXPECT_EQ(TheDocumentState().toolNumber, 11);

    // Undo has to bring back the 8-bit depth as well as the pixels, because the paste turned the
    // map into a 24-bit one.
    PerformUndo();
    EXPECT_TRUE(IsRectEmpty(&FloatingPaintSelection()->pixelBounds));
    EXPECT_EQ(MapBytes(), before);
}

TEST_F(ObjectPaste, TextIsMaskedByItsSilhouette)
{
    PaintPasteTest::Put(CF_TEXT, {'H', 'H', 'H', 0});
    ASSERT_EQ(mrsole::PasteIntoPaintObject(), 1);
    ASSERT_FALSE(IsRectEmpty(&Floating()->pixelBounds));
    ASSERT_NE(Floating()->mask, nullptr);
    PixelImage mask = MaskImage();
    int set = 0;
    // Both bounds are strict: a count of zero would mean an empty mask, and a count equal to the
    // area an opaque box.
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            set += PixelOf(mask, x, y) != 0 ? 1 : 0;
    // Some pixels are the letters' and the rest of the box is left out.
    EXPECT_GT(set, 0);
    EXPECT_LT(set, mask.width * mask.height);
    EXPECT_EQ(TheDocumentState().paintSelectionFlag, kSelectionShapeMasked);
}

TEST_F(ObjectPaste, ABitmapTooLargeToPlaceIsRefusedAndTheImageStays)
{
    // CreateBitmap reads rows padded to 16 bits: 17000 pixels take 1063 words, or 2126 bytes, so
    // the two rows need at least 4252 bytes.
    std::vector<uint8_t> rows(static_cast<size_t>(RowBytesFor(17000, 1) / 2 * 2) * 2, 0xAA);
    HBITMAP wide = CreateBitmap(17000, 2, 1, 1, rows.data());
    ASSERT_NE(wide, 0);
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    SetClipboardData(CF_BITMAP, wide);
    CloseClipboard();
    const std::vector<uint8_t> before = MapBytes();
    EXPECT_EQ(mrsole::PasteIntoPaintObject(), 0);
    ASSERT_EQ(ToldAlerts::Texts().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks the alert's
    // opening words and ignores the rest.
    EXPECT_EQ(ToldAlerts::Texts()[0].rfind("Paste Into Paint Object Failed", 0), 0u);
    EXPECT_EQ(MapBytes(), before);
    EXPECT_TRUE(IsRectEmpty(&Floating()->pixelBounds));
}

TEST_F(ObjectPaste, AnEmptyClipboardPastesNothing)
{
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    CloseClipboard();
    const std::vector<uint8_t> before = MapBytes();
    EXPECT_EQ(mrsole::PasteIntoPaintObject(), 0);
    EXPECT_EQ(MapBytes(), before);
    EXPECT_TRUE(IsRectEmpty(&Floating()->pixelBounds));
}

TEST(CollectedColours, AreListedOnceWithoutTheFreeMarkAndStopAt256)
{
    // The collection is shared state that outlives a test, so it is emptied first.
    mrsole::Collected().count = 0;
    ColorStruct c{};
    // Each 16-bit channel keeps its high byte, so this packs to 0x123456. Of the four calls below
    // only the first adds an entry: the second repeats it, and black is left out just like the
    // free-entry mark.
    c.rgb = {0x1200, 0x3400, 0x5600};
    mrsole::MySetForeColor(&c);
    mrsole::MySetForeColor(&c);
    c.rgb = {0, 0, 0};
    mrsole::MySetForeColor(&c);
    c.rgb = {0, 0, 0x0100};
    mrsole::MySetForeColor(&c); // the free-entry mark
    ASSERT_EQ(mrsole::Collected().count, 1);
    EXPECT_EQ(mrsole::Collected().colors[0], 0x123456u);

    PaintObjectData header{};
    // The 24-bit header has no colour table or pixels behind it; the depth alone takes the count
    // from 1 to the limit of 256.
    header.info.biBitCount = 24;
    mrsole::MyDrawImage(0, nullptr, &header);
    EXPECT_EQ(mrsole::Collected().count, 256);
}

} // namespace
