// Pictures of copied objects for other programs: the metafile picture, the
// device-independent bitmap and the device bitmap a Copy offers, the scale
// they are drawn at, and what a failed rendering leaves behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "clipboard_fixture.h"
#include "mrsole/clipboard_copy.h"
#include "mrsole/presentation.h"
#include "core/four_char_code.h"
#include "print/ps_metafile.h"
#include "print/ps_port.h"
#include "win/gdi_metafile.h"
#include "win/testing/gdi.h"
#include "win/testing/memory.h"

using namespace clipboard_test;
using mrsole::Exchange;

namespace {

class PresentationTest : public ClipboardTest {
protected:
    // A 60 x 30 point rectangle with a 3-point pen, selected.
    int16_t SelectRectangle()
    {
        int16_t rect = MakeShape(kKindRectangle, 50, 60, 110, 90);
        ObjectRecord* record = GetObjectRecord(rect);
        record->penWidth = 3;
        record->penHeight = 3;
        record->fillPattern = 0;
        record->penPattern = 1; // solid black in the pattern table
        AddToSelection(rect);
        SetAppGlobalShort(43, 1);
        return rect;
    }

    static void Keep(HDC dc, const char* name)
    {
        if (const char* folder = std::getenv("MARDEL_KEEP_PICTURES")) {
            std::string path = std::string(folder) + "/presentation_" + name + ".png";
            WinplatSaveDCPng(dc, nullptr, path.c_str());
        }
    }

    static int Inked(HDC dc, int left, int top, int right, int bottom)
    {
        int inked = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                inked += GetPixel(dc, x, y) != RGB(255, 255, 255) ? 1 : 0;
        return inked;
    }

    // What a picture export must put back.
    void ExpectDrawingStateRestored(ObjectDrawProc textEntry, int16_t textMode)
    {
        EXPECT_EQ(ObjectDrawSlot(LiveObjectDrawProcs(), kDrawSlotText), textEntry);
        EXPECT_EQ(GetAppGlobalShort(227), textMode);
        Fixed h = 0, v = 0;
        LivePortProcs()->getScale(&h, &v);
        EXPECT_EQ(h, kFixedOne);
        EXPECT_EQ(v, kFixedOne);
    }
};

TEST_F(PresentationTest, CopyOffersThePicturesDelayedAndEachRendersOnce)
{
    SelectRectangle();
    ASSERT_EQ(mrsole::_CopyMRSNative(0, 0), 1);
    std::vector<UINT> expected = {CF_OWNERDISPLAY, Format(mrsole::kFormatMardel), Format(mrsole::kFormatNative),
                                  Format(mrsole::kFormatOwnerLink), CF_METAFILEPICT, CF_BITMAP, CF_DIB,
                                  Format(mrsole::kFormatRulers)};
    EXPECT_EQ(Formats(), expected);
    size_t objects = LayerIds(0).size();

    ASSERT_TRUE(OpenClipboard(0));
    HANDLE first = GetClipboardData(CF_DIB);
    EXPECT_NE(first, 0);
    EXPECT_EQ(GetClipboardData(CF_DIB), first);
    CloseClipboard();
    EXPECT_EQ(Exchange().rendered[mrsole::kRenderedDIB], 1);
    EXPECT_EQ(mrsole::_RenderClipboardFormat(CF_DIB), 1);
    // The temporary container and its children are gone again.
    EXPECT_EQ(LayerIds(0).size(), objects);
    ExpectDrawingStateRestored(ObjectDrawSlot(LiveObjectDrawProcs(), kDrawSlotText), GetAppGlobalShort(227));
}

TEST_F(PresentationTest, MetafilePictureIsDrawnAtFourTimesAndPlaysBackTheFrame)
{
    SelectRectangle();
    ASSERT_EQ(mrsole::_CopyMRSNative(0, 0), 1);
    ASSERT_TRUE(OpenClipboard(0));
    HANDLE data = GetClipboardData(CF_METAFILEPICT);
    ASSERT_NE(data, 0);
    ASSERT_GE(GlobalSize(data), sizeof(METAFILEPICT));
    METAFILEPICT picture = *static_cast<const METAFILEPICT*>(GlobalLock(data));
    GlobalUnlock(data);
    // The stroke reaches past the 60 x 30 points by half the pen.
    EXPECT_EQ(picture.mm, MM_ANISOTROPIC);
    EXPECT_NEAR(picture.xExt, 63 * 2540 / 72, 2540 / 72 * 2);
    EXPECT_NEAR(picture.yExt, 33 * 2540 / 72, 2540 / 72 * 2);

    Canvas canvas(300, 160);
    ASSERT_TRUE(PlayMetaFile(canvas.dc(), picture.hMF));
    CloseClipboard();
    Keep(canvas.dc(), "metafile");
    // Played in window units the frame is four times its size, from the corner:
    // 240 x 120 pixels with a 12-pixel stroke, nothing inside or beyond.
    EXPECT_GT(Inked(canvas.dc(), 0, 20, 8, 100), 80 * 8 / 3);
    EXPECT_GT(Inked(canvas.dc(), 20, 0, 220, 8), 200 * 8 / 3);
    EXPECT_GT(Inked(canvas.dc(), 242, 20, 250, 100), 80 * 8 / 3);
    EXPECT_EQ(Inked(canvas.dc(), 20, 20, 225, 105), 0);
    EXPECT_EQ(Inked(canvas.dc(), 260, 0, 300, 160), 0);
    EXPECT_EQ(GetAppGlobalShort(279), 0);
    EXPECT_EQ(mrsole::Presentation().presentationRequest, 0);
    EXPECT_EQ(GetAppGlobalShort(315), 0);
}

TEST_F(PresentationTest, MetafileOfARectangleWithThePresentationRequestUsesItsExtents)
{
    MakeShape(kKindRectangle, 10, 10, 50, 50);
    struct Case {
        int16_t request;
        int16_t outputScale;
        Fixed scale;
    } cases[] = {
        {1, 0, 4 * kFixedOne},
        {0, 0, kFixedOne},
        {0, 2, 2 * kFixedOne},
        {0, 3, kFixedOne}, // an unknown factor keeps the port's scale
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outputScale + 10 * c.request);
        SetAppGlobalShort(279, c.outputScale);
        mrsole::Presentation().presentationRequest = c.request;
        HGLOBAL block = mrsole::_GetMF(RECT{20, 10, 92, 46}, 0, nullptr);
        ASSERT_NE(block, 0);
        const auto* picture = static_cast<const METAFILEPICT*>(GlobalLock(block));
        EXPECT_EQ(picture->mm, MM_ANISOTROPIC);
        // 72 x 36 window units at 72 per inch, or four times them at 288.
        EXPECT_EQ(picture->xExt, 2540);
        EXPECT_EQ(picture->yExt, 1270);
        EXPECT_EQ(GetAppGlobalLong(320), c.scale);
        EXPECT_EQ(GetAppGlobalLong(321), c.scale);
        DeleteMetaFile(picture->hMF);
        GlobalUnlock(block);
        GlobalFree(block);
        EXPECT_EQ(GetAppGlobalShort(279), c.outputScale);
        EXPECT_EQ(mrsole::Presentation().presentationRequest, 0);
    }
}

TEST_F(PresentationTest, DIBHoldsTheHeaderAndTheRowsBottomFirst)
{
    int16_t rect = SelectRectangle();
    ObjectDrawProc textEntry = ObjectDrawSlot(LiveObjectDrawProcs(), kDrawSlotText);
    SetAppGlobalShort(227, 0);
    HGLOBAL dib = mrsole::_GetDIB(rect, 0);
    ASSERT_NE(dib, 0);
    ExpectDrawingStateRestored(textEntry, 0);
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(dib));
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes, sizeof header);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 60);
    EXPECT_EQ(header.biHeight, 30);
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, 24); // the screen's depth: no colour table
    EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
    EXPECT_EQ(header.biXPelsPerMeter, 2834); // 72 dots per inch
    EXPECT_EQ(header.biYPelsPerMeter, 2834);
    const size_t rowBytes = 180;
    ASSERT_GE(GlobalSize(dib), 40 + rowBytes * 30);
    const uint8_t* rows = bytes + 40;
    auto darkInRow = [&](int rowFromBottom, int from, int to) {
        int dark = 0;
        for (int x = from; x < to; ++x) {
            const uint8_t* p = rows + rowFromBottom * rowBytes + 3 * x;
            dark += p[0] + p[1] + p[2] < 384 ? 1 : 0;
        }
        return dark;
    };
    // The bottom edge of the frame comes first; the middle row is inked only
    // at the two sides.
    EXPECT_GT(darkInRow(0, 0, 60), 20);
    EXPECT_EQ(darkInRow(15, 4, 56), 0);
    EXPECT_GT(darkInRow(15, 0, 2), 0);
    GlobalUnlock(dib);
    GlobalFree(dib);
}

TEST_F(PresentationTest, OutputScaleMultipliesTheBitmapAndUnknownFactorsKeepTheScale)
{
    int16_t rect = SelectRectangle();
    struct Case {
        int16_t outputScale;
        int width;
    } cases[] = {{0, 60}, {2, 120}, {4, 240}, {8, 480}, {3, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outputScale);
        SetAppGlobalShort(279, c.outputScale);
        HBITMAP bitmap = mrsole::_GetBitmap(rect, 0);
        ASSERT_NE(bitmap, 0);
        BITMAP bm{};
        ASSERT_NE(GetObject(bitmap, sizeof bm, &bm), 0);
        EXPECT_EQ(bm.bmWidth, c.width);
        EXPECT_EQ(bm.bmHeight, c.width / 2);
        // The device bitmap is free of any DC: it can be drawn from.
        HDC dc = CreateCompatibleDC(0);
        EXPECT_NE(SelectObject(dc, bitmap), 0);
        Keep(dc, ("bitmap" + std::to_string(c.outputScale)).c_str());
        EXPECT_EQ(GetPixel(dc, c.width / 2, 0), RGB(0, 0, 0));
        EXPECT_EQ(GetPixel(dc, c.width / 2, c.width / 4), RGB(255, 255, 255));
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    SetAppGlobalShort(279, 0);
    EXPECT_EQ(mrsole::_GetBitmap(0, 0), 0);
}

TEST_F(PresentationTest, AContainersBoundsGrowByHalfItsWidestPen)
{
    int16_t rect = SelectRectangle();
    // Grouped: 1.5 points more on the left and top, 2.5 on the right and bottom.
    HGLOBAL dib = mrsole::_GetDIB(1, 24);
    ASSERT_NE(dib, 0);
    BITMAPINFOHEADER header;
    std::memcpy(&header, GlobalLock(dib), sizeof header);
    GlobalUnlock(dib);
    GlobalFree(dib);
    EXPECT_EQ(header.biWidth, 64);
    EXPECT_EQ(header.biHeight, 34);
    EXPECT_EQ(header.biBitCount, 24);

    mrsole::Presentation().largestPenWidth = 0;
    mrsole::Presentation().largestPenHeight = 0;
    GetObjectRecord(rect)->penWidthFrac = 0x80;
    mrsole::MaxPenSizeOfTree(1);
    EXPECT_EQ(mrsole::Presentation().largestPenWidth, 3 * kFixedOne + kFixedOne / 2);
    EXPECT_EQ(mrsole::Presentation().largestPenHeight, 3 * kFixedOne);
}

TEST_F(PresentationTest, AllObjectsBoundsCoverHiddenLayersAndAnEmptyDrawingGivesNoPicture)
{
    RECT bounds{1, 2, 3, 4};
    mrsole::AllObjectsDrawBounds(&bounds);
    EXPECT_TRUE(IsRectEmpty(&bounds));
    ObjectDrawProc textEntry = ObjectDrawSlot(LiveObjectDrawProcs(), kDrawSlotText);
    EXPECT_EQ(mrsole::_GetDIB(0, 0), 0);
    ExpectDrawingStateRestored(textEntry, GetAppGlobalShort(227));

    MakeShape(kKindRectangle, 10, 10, 50, 50);
    AddLayer(false, [&] { MakeShape(kKindOval, 100, 20, 120, 80); });
    mrsole::AllObjectsDrawBounds(&bounds);
    EXPECT_LE(bounds.left, 10);
    EXPECT_LE(bounds.top, 10);
    EXPECT_GE(bounds.right, 120);
    EXPECT_GE(bounds.bottom, 80);
    // Nothing selected, no rectangle: the metafile covers every object.
    HGLOBAL block = mrsole::_GetMF(RECT{}, 0, nullptr);
    ASSERT_NE(block, 0);
    const auto* picture = static_cast<const METAFILEPICT*>(GlobalLock(block));
    EXPECT_EQ(picture->xExt, ((bounds.right - bounds.left) * 2540 + 36) / 72);
    EXPECT_EQ(picture->yExt, ((bounds.bottom - bounds.top) * 2540 + 36) / 72);
    DeleteMetaFile(picture->hMF);
    GlobalUnlock(block);
    GlobalFree(block);
}

TEST_F(PresentationTest, ThumbnailFitsTheDrawingIn110PixelsAt4BitsAndSkipsTinyObjects)
{
    // With its 10-pixel margins the drawing is 220 x 110.
    MakeShape(kKindRectangle, 10, 10, 210, 100);
    int16_t tiny = MakeShape(kKindRectangle, 100, 50, 104, 54);
    ObjectDrawProc textEntry = ObjectDrawSlot(LiveObjectDrawProcs(), kDrawSlotText);
    HookAcceptObjectProc filter = LiveDrawHooks()->acceptObject;
    HGLOBAL dib = mrsole::_GetThumbnail();
    ASSERT_NE(dib, 0);
    ExpectDrawingStateRestored(textEntry, GetAppGlobalShort(227));
    EXPECT_EQ(LiveDrawHooks()->acceptObject, filter);
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(dib));
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes, sizeof header);
    EXPECT_EQ(header.biWidth, 110);
    EXPECT_EQ(header.biHeight, 55);
    EXPECT_EQ(header.biBitCount, 4); // the screen has 24 bits
    EXPECT_EQ(header.biXPelsPerMeter, 2834);
    const size_t rowBytes = 56;
    ASSERT_GE(GlobalSize(dib), 40 + 16 * 4 + rowBytes * 55);
    // The 16-entry table holds black and white.
    const uint8_t* table = bytes + 40;
    bool black = false, white = false;
    for (int i = 0; i < 16; ++i) {
        black |= table[4 * i] == 0 && table[4 * i + 1] == 0 && table[4 * i + 2] == 0;
        white |= table[4 * i] == 255 && table[4 * i + 1] == 255 && table[4 * i + 2] == 255;
    }
    EXPECT_TRUE(black && white);
    GlobalUnlock(dib);
    GlobalFree(dib);

    // At half size the 4-point square is 2 x 2 pixels: skipped.
    EXPECT_EQ(mrsole::myCanDrawObject(tiny), 1);
    LivePortProcs()->setScale(kFixedOne / 2, kFixedOne / 2);
    EXPECT_EQ(mrsole::myCanDrawObject(tiny), 0);
    LivePortProcs()->setScale(kFixedOne, kFixedOne);
}

TEST_F(PresentationTest, ARenderingWithoutMemoryIsReportedAndCanBeAskedAgain)
{
    SelectRectangle();
    ASSERT_EQ(mrsole::_CopyMRSNative(0, 0), 1);
    ObjectDrawProc textEntry = ObjectDrawSlot(LiveObjectDrawProcs(), kDrawSlotText);
    int16_t textMode = GetAppGlobalShort(227);
    size_t objects = LayerIds(0).size();
    const UINT formats[] = {CF_DIB, CF_METAFILEPICT, CF_BITMAP};
    for (UINT format : formats) {
        SCOPED_TRACE(format);
        ASSERT_TRUE(OpenClipboard(main_));
        WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
        WinplatTestPressInNextDialog(IDOK);
        EXPECT_EQ(mrsole::_RenderClipboardFormat(static_cast<int16_t>(format)), 0);
        WinplatResetMemoryTesting();
        CloseClipboard();
        EXPECT_EQ(LastMessage(), "Clipboard Formats Could Not Be Rendered");
        ExpectDrawingStateRestored(textEntry, textMode);
        EXPECT_EQ(LayerIds(0).size(), objects);
        EXPECT_EQ(GetAppGlobalShort(279), 0);
        EXPECT_EQ(mrsole::Presentation().presentationRequest, 0);
    }
    // The clipboard still offers every format, and each renders now.
    EXPECT_NE(Exchange().native, 0u);
    for (UINT format : formats) {
        ASSERT_TRUE(OpenClipboard(0));
        EXPECT_NE(GetClipboardData(format), 0);
        CloseClipboard();
    }
}

TEST_F(PresentationTest, SavingTheClipboardAtExitRendersEveryPicture)
{
    SelectRectangle();
    ASSERT_EQ(mrsole::_CopyMRSNative(0, 0), 1);
    WinplatTestPressInNextDialog(IDYES);
    mrsole::_RenderAllFormats();
    EXPECT_EQ(Exchange().native, 0u);
    EXPECT_GE(Read(CF_METAFILEPICT).size(), sizeof(METAFILEPICT));
    EXPECT_GT(Read(CF_DIB).size(), 40u);
    ASSERT_TRUE(OpenClipboard(0));
    EXPECT_NE(GetClipboardData(CF_BITMAP), 0);
    CloseClipboard();
}

} // namespace

namespace {

std::string& Written()
{
    static std::string text;
    return text;
}

void Collect(const void* bytes, int32_t count)
{
    if (bytes != nullptr && count > 0)
        Written().append(static_cast<const char*>(bytes), static_cast<size_t>(count));
}

TEST_F(PresentationTest, PostScriptOutputPlaysAnOleObjectFromItsMetafileAndOtherExternalsByTheirTool)
{
    int16_t ole = MakeShape(kKindExternal, 10, 10, 82, 46);
    GetObjectRecord(ole)->toolCode = FourCharCodeOf("MOLE");
    int16_t other = MakeShape(kKindExternal, 10, 10, 82, 46);
    GetObjectRecord(other)->toolCode = FourCharCodeOf("ABCD");
    LiveDrawHooks()->writeBytes = Collect;
    ASSERT_EQ(InstallPostScriptProcs(1), 0);
    ObjectDrawTable postScript = *LiveObjectDrawProcs();
    Written().clear();
    PSDrawExternalObject(3, ole);
    std::string text = Written();
    // The tables were the screen's while the metafile was drawn, and are the
    // PostScript ones again.
    EXPECT_EQ(std::memcmp(LiveObjectDrawProcs(), &postScript, sizeof postScript), 0);
    Written().clear();
    PSDrawExternalObject(3, other);
    std::string otherText = Written();
    RemovePostScriptProcs();

    RECT bounds{};
    GetObjectDrawBounds(ole, &bounds);
    char comment[64];
    std::snprintf(comment, sizeof comment, "%%%%X,Y Ext:%d %d \r\n", ((bounds.right - bounds.left) * 2540 + 36) / 72,
                  ((bounds.bottom - bounds.top) * 2540 + 36) / 72);
    size_t at = text.find(comment);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NE(text.find("1 id\r\n1 fd\r\n", at), std::string::npos) << text;
    EXPECT_EQ(otherText.find("X,Y Ext:"), std::string::npos) << otherText;
}

} // namespace

namespace {

TEST_F(PresentationTest, CopyOfAnEmptySelectionHasNoBitmapToRenderAndSaysSo)
{
    SetAppGlobalShort(43, 0);
    ASSERT_EQ(mrsole::_CopyMRSNative(0, 0), 1);
    ASSERT_TRUE(OpenClipboard(0));
    WinplatTestPressInNextDialog(IDOK);
    EXPECT_EQ(GetClipboardData(CF_DIB), 0);
    CloseClipboard();
    EXPECT_EQ(LastMessage(), "Clipboard Formats Could Not Be Rendered");
    EXPECT_EQ(Exchange().rendered[mrsole::kRenderedDIB], 0);
}

} // namespace
