// Copy and Paste of drawing objects through the clipboard: the formats a copy
// offers, the native round trip, delayed rendering and the question at exit.
#include <gtest/gtest.h>

#include <cstdlib>

#include "clipboard_fixture.h"
#include "core/byte_order.h"
#include "mrsole/clipboard_copy.h"
#include "mrsole/clipboard_paste.h"
#include "mrsole/mole_tool.h"
#include "mrsole/native_data.h"
#include "mrsole/owner_display.h"
#include "mrsole/paste_importers.h"
#include "mrsole/scrap.h"
#include "win/testing/gdi.h"
#include "text/text_edit.h"
#include "text/text_layout.h"
#include "text/text_record.h"
#include "text/text_selection.h"
#include "render/document_draw.h"

using namespace clipboard_test;
using mrsole::Exchange;

namespace {

class CopyPasteTest : public ClipboardTest {
protected:
    // A rectangle and a text object, both selected.
    void MakeSelection()
    {
        rect_ = MakeShape(kKindRectangle, 10, 20, 110, 70);
        text_ = MakeShape(kKindText, 30, 40, 90, 60);
        std::vector<uint8_t> data = native_test::TextWithFont(0);
        ASSERT_EQ(SetObjectData(text_, data.data(), static_cast<int32_t>(data.size())), 1);
        AddToSelection(rect_);
        AddToSelection(text_);
        SetAppGlobalShort(43, 1);
    }

    void SetPath(const char* path)
    {
        auto* state = reinterpret_cast<DocumentState*>(mrsole::OleState().documentState);
        std::strncpy(state->filePath, path, sizeof state->filePath - 1);
    }

    static std::vector<int16_t> Selected()
    {
        std::vector<int16_t> ids;
        for (int16_t i = 0; i < GetChildObject(kSelectionObject, -1); ++i)
            ids.push_back(GetChildObject(kSelectionObject, i));
        return ids;
    }

    int16_t rect_ = 0;
    int16_t text_ = 0;
};

TEST_F(CopyPasteTest, CopyOffersTheNativeFormatAtOnceAndTheRestDelayed)
{
    MakeSelection();
    SetPath("C:\\DRAW\\PLAN.MRD");
    ASSERT_EQ(mrsole::_CopyMRSNative(0, 0), 1);
    std::vector<UINT> expected = {CF_OWNERDISPLAY, Format(mrsole::kFormatMardel), Format(mrsole::kFormatNative),
                                  Format(mrsole::kFormatObjectLink), Format(mrsole::kFormatOwnerLink),
                                  CF_METAFILEPICT, CF_BITMAP, CF_DIB, Format(mrsole::kFormatRulers)};
    EXPECT_EQ(Formats(), expected);
    EXPECT_NE(Exchange().native, 0u);
    EXPECT_EQ(Exchange().rendered[mrsole::kRenderedNative], 0);
    std::vector<uint8_t> rulers = Read(Format(mrsole::kFormatRulers));
    ASSERT_GE(rulers.size(), 44u);
    EXPECT_EQ(std::memcmp(rulers.data(), AppGlobalAddress(76), 44), 0);
    // Copy leaves the drawing as it was.
    EXPECT_EQ(Selected(), (std::vector<int16_t>{rect_, text_}));
}

TEST_F(CopyPasteTest, CutAndUntitledCopyPutNoObjectLinkAndCutClearsTheSelection)
{
    MakeSelection();
    ASSERT_EQ(mrsole::_CopyMRSNative(0, 0), 1);
    std::vector<UINT> formats = Formats();
    EXPECT_EQ(std::count(formats.begin(), formats.end(), Format(mrsole::kFormatObjectLink)), 0);

    SetPath("C:\\DRAW\\PLAN.MRD");
    ASSERT_EQ(mrsole::_CopyMRSNative(1, 0), 1);
    formats = Formats();
    EXPECT_EQ(std::count(formats.begin(), formats.end(), Format(mrsole::kFormatObjectLink)), 0);
    EXPECT_EQ(std::count(formats.begin(), formats.end(), Format(mrsole::kFormatOwnerLink)), 1);
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(LayerIds(0).empty());
}

TEST_F(CopyPasteTest, LinkDataNamesClassDocumentAndSelectionBounds)
{
    SetPath("C:\\DRAW\\PLAN.MRD");
    Handle empty = mrsole::MakeLinkData();
    ASSERT_NE(empty, 0u);
    std::string bytes(static_cast<const char*>(HLock(empty)), 25);
    EXPECT_EQ(bytes, std::string("Mardel\0C:\\DRAW\\PLAN.MRD\0\0", 25));
    DisposeHandle(empty);

    MakeSelection();
    Handle link = mrsole::MakeLinkData();
    ASSERT_NE(link, 0u);
    const char* p = static_cast<const char*>(HLock(link));
    RECT bounds{};
    GetObjectDrawBounds(kSelectionObject, &bounds);
    char item[64];
    std::snprintf(item, sizeof item, "%d %d %d %d", bounds.left, bounds.top, bounds.right, bounds.bottom);
    EXPECT_STREQ(p + 24, item);
    EXPECT_EQ(p[24 + std::strlen(item) + 1], '\0');
    DisposeHandle(link);
}

TEST_F(CopyPasteTest, PasteOfCopiedObjectsGivesEqualObjectsSelectedAndRecordedForUndo)
{
    MakeSelection();
    ASSERT_EQ(mrsole::_CopyMRSNative(0, 0), 1);
    DeselectAll();
    ASSERT_EQ(mrsole::_PasteClipboard(0, 0), 1);

    std::vector<int16_t> pasted = Selected();
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(LayerIds(0).size(), 4u);
    const int16_t originals[] = {rect_, text_};
    for (size_t i = 0; i < 2; ++i) {
        int16_t copy = pasted[i];
        EXPECT_NE(copy, originals[i]);
        EXPECT_EQ(GetObjectRecord(copy)->kind, GetObjectRecord(originals[i])->kind);
        ASSERT_EQ(GetObjectDataSize(copy), GetObjectDataSize(originals[i]));
        EXPECT_EQ(std::memcmp(GetObjectDataPtr(copy), GetObjectDataPtr(originals[i]), GetObjectDataSize(copy)), 0);
        // The pair keeps its size and its relative place.
        LongRect a = BoundsOf(copy);
        LongRect b = BoundsOf(originals[i]);
        EXPECT_EQ(a.right - a.left, b.right - b.left);
        EXPECT_EQ(a.bottom - a.top, b.bottom - b.top);
    }
    EXPECT_EQ(BoundsOf(pasted[1]).left - BoundsOf(pasted[0]).left, BoundsOf(text_).left - BoundsOf(rect_).left);
    // The undo record lists the pasted ids.
    int16_t undoObject = GetAppGlobalShort(75);
    ASSERT_GT(undoObject, 1);
    ASSERT_EQ(GetObjectDataSize(undoObject), GetObjectDataSize(kSelectionObject));
    EXPECT_EQ(std::memcmp(GetObjectDataPtr(undoObject), GetObjectDataPtr(kSelectionObject),
                          GetObjectDataSize(undoObject)),
              0);
}

TEST_F(CopyPasteTest, PasteInPositionKeepsThePlaceOfTheCopiedObjects)
{
    MakeSelection();
    ASSERT_EQ(mrsole::_CopyMRSNative(0, 0), 1);
    ASSERT_EQ(mrsole::_PasteClipboard(0, mrsole::kVariantInPosition), 1);
    std::vector<int16_t> pasted = Selected();
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(BoundsOf(pasted[0]).left, BoundsOf(rect_).left);
    EXPECT_EQ(BoundsOf(pasted[0]).top, BoundsOf(rect_).top);
}

TEST_F(CopyPasteTest, PasteInBackPutsThePastedObjectsBelowTheAnchor)
{
    MakeSelection();
    ASSERT_EQ(mrsole::_CopyMRSNative(0, 0), 1);
    DeselectAll();
    AddToSelection(text_);
    ASSERT_EQ(mrsole::_PasteClipboard(mrsole::kPasteInBack, 0), 1);
    std::vector<int16_t> pasted = Selected();
    ASSERT_EQ(pasted.size(), 2u);
    std::vector<int16_t> layer = LayerIds(0);
    EXPECT_EQ(layer, (std::vector<int16_t>{rect_, pasted[0], pasted[1], text_}));
}

TEST_F(CopyPasteTest, NativeIsRenderedOnceOnRequestAndTheLibraryKeepsItsBlock)
{
    MakeSelection();
    ASSERT_EQ(mrsole::_CopyMRSNative(0, 0), 1);
    Handle native = Exchange().native;
    std::vector<uint8_t> held(static_cast<const uint8_t*>(HLock(native)),
                              static_cast<const uint8_t*>(HLock(native)) + GetHandleSize(native));
    std::vector<uint8_t> rendered = Read(Format(mrsole::kFormatNative));
    ASSERT_GE(rendered.size(), held.size());
    EXPECT_TRUE(std::equal(held.begin(), held.end(), rendered.begin()));
    EXPECT_EQ(Exchange().rendered[mrsole::kRenderedNative], 1);
    // A second request answers at once.
    EXPECT_EQ(mrsole::_RenderClipboardFormat(static_cast<int16_t>(Format(mrsole::kFormatNative))), 1);
    EXPECT_EQ(Exchange().native, native);
}

TEST_F(CopyPasteTest, SavingTheClipboardAtExitRendersItAndNoEmptiesIt)
{
    MakeSelection();
    ASSERT_EQ(mrsole::_CopyMRSNative(0, 0), 1);
    WinplatTestPressInNextDialog(IDYES);
    mrsole::_RenderAllFormats();
    EXPECT_EQ(LastMessage(), "Save Clipboard Contents?");
    EXPECT_EQ(Exchange().native, 0u);
    EXPECT_GT(Read(Format(mrsole::kFormatNative)).size(), 8u);

    ASSERT_EQ(mrsole::_CopyMRSNative(0, 0), 1);
    WinplatTestPressInNextDialog(IDNO);
    mrsole::_RenderAllFormats();
    EXPECT_EQ(Exchange().native, 0u);
    EXPECT_TRUE(Formats().empty());
    EXPECT_EQ(GetOpenClipboardWindow(), 0);
}

TEST_F(CopyPasteTest, DamagedNativeDataIsRefusedAndTheDrawingStaysAsItWas)
{
    MakeSelection();
    std::vector<int16_t> before = LayerIds(0);
    const std::vector<std::vector<uint8_t>> damaged = {
        {},                                   // nothing
        {1, 2, 3},                            // shorter than the framing
        {0xFF, 0xFF, 0, 0, 0, 0, 0, 0},       // a records part past the end
        {86, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3},   // a records part longer than what follows
    };
    for (const std::vector<uint8_t>& bytes : damaged) {
        Put(Format(mrsole::kFormatMardel), {0});
        Put(Format(mrsole::kFormatNative), bytes, false);
        WinplatTestPressInNextDialog(IDOK);
        EXPECT_EQ(mrsole::_PasteClipboard(0, 0), 0) << bytes.size();
        EXPECT_EQ(LastMessage(), "Unable To Paste Contents of Clipboard");
        EXPECT_EQ(LayerIds(0), before);
    }
}

TEST_F(CopyPasteTest, ToolInitialisationForgetsTheExchangeWithoutFreeing)
{
    MakeSelection();
    ASSERT_EQ(mrsole::_CopyMRSNative(0, 0), 1);
    Handle native = Exchange().native;
    ToolParamBlock block{};
    block.service = GetServiceEntry();
    block.instance = 5;
    int32_t result = -1;
    mrsole::_toolmain(kToolMsgInit, &block, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(block.instance, 0);
    EXPECT_EQ(Exchange().native, 0u);
    // Still a live block: the next Copy's owner was not told to free it.
    EXPECT_GT(GetHandleSize(native), 8);
    DisposeHandle(native);
}

TEST_F(CopyPasteTest, ClipboardDataExistsFollowsTheClipboard)
{
    EXPECT_EQ(mrsole::_ClipboardDataExists(), 0);
    Put(CF_TEXT, {'a', 0});
    EXPECT_EQ(mrsole::_ClipboardDataExists(), 1);
    ASSERT_TRUE(OpenClipboard(0));
    EXPECT_EQ(mrsole::_ClipboardDataExists(), 0);  // held open elsewhere
    CloseClipboard();
}

} // namespace

namespace {

class OwnerDisplayTest : public ClipboardTest {
protected:
    // Paints the owner display into a white canvas as a viewer would ask.
    void Paint(Canvas& canvas)
    {
        PAINTSTRUCT paint{};
        paint.hdc = canvas.dc();
        paint.rcPaint = RECT{0, 0, 160, 100};
        HGLOBAL block = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, sizeof paint);
        std::memcpy(GlobalLock(block), &paint, sizeof paint);
        GlobalUnlock(block);
        mrsole::_PaintClipboard(block);
        GlobalFree(block);
        if (const char* folder = std::getenv("MARDEL_KEEP_PICTURES")) {
            std::string path = std::string(folder) + "/owner_display_" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
            WinplatSaveDCPng(canvas.dc(), nullptr, path.c_str());
        }
    }

    static int Inked(Canvas& canvas, int left, int top, int right, int bottom)
    {
        int inked = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                inked += GetPixel(canvas.dc(), x, y) != RGB(255, 255, 255) ? 1 : 0;
        return inked;
    }
};

TEST_F(OwnerDisplayTest, CopiedObjectsAreDrawnFromTheViewersCorner)
{
    SetAppGlobalShort(28, 1);
    int16_t rect = MakeShape(kKindRectangle, 50, 60, 110, 90);
    AddToSelection(rect);
    SetAppGlobalShort(43, 1);
    ASSERT_EQ(mrsole::_CopyMRSNative(0, 0), 1);
    size_t before = LayerIds(0).size();
    Canvas canvas(160, 100);
    Paint(canvas);
    // The 60 x 30 frame moved to the corner: ink on its edges only.
    EXPECT_GT(Inked(canvas, 0, 0, 3, 30), 10);
    EXPECT_GT(Inked(canvas, 0, 0, 60, 3), 30);
    EXPECT_EQ(Inked(canvas, 70, 40, 160, 100), 0);
    // The temporary objects are gone again; the clipboard is not held.
    EXPECT_EQ(LayerIds(0).size(), before);
    EXPECT_EQ(mrsole::Scrap().clipboardHeld, 0);
}

TEST_F(OwnerDisplayTest, WithoutADocumentOnlyTheMessageIsShown)
{
    SetAppGlobalShort(28, 0);
    int16_t rect = MakeShape(kKindRectangle, 50, 60, 110, 90);
    AddToSelection(rect);
    SetAppGlobalShort(43, 1);
    ASSERT_EQ(mrsole::_CopyMRSNative(0, 0), 1);
    Canvas canvas(160, 100);
    Paint(canvas);
    // One line of text along the top.
    EXPECT_GT(Inked(canvas, 0, 0, 160, 20), 20);
    EXPECT_EQ(Inked(canvas, 0, 30, 160, 100), 0);
}

} // namespace

namespace {

class TextCopyTest : public ClipboardTest {
protected:
    // A text object as Paste makes it from another program's text.
    int16_t PastedText(const std::string& chars)
    {
        std::vector<uint8_t> bytes(chars.begin(), chars.end());
        bytes.push_back(0);
        Put(CF_TEXT, bytes);
        int16_t text = mrsole::PasteTextObject(0);
        EXPECT_GT(text, 1);
        Put(CF_TEXT, {'x', 0});
        return text;
    }
};

TEST_F(TextCopyTest, CopyOfOneTextObjectAlsoPutsItsWholeTextAndStyles)
{
    int16_t text = PastedText("hi");
    AddToSelection(text);
    SetAppGlobalShort(43, 1);
    ASSERT_EQ(mrsole::_CopyMRSNative(0, 0), 1);
    std::vector<UINT> formats = Formats();
    for (UINT format : {static_cast<UINT>(CF_TEXT), Format(mrsole::kFormatStyle), Format(mrsole::kFormatMardel)})
        EXPECT_EQ(std::count(formats.begin(), formats.end(), format), 1) << format;
    std::vector<uint8_t> chars = Read(CF_TEXT);
    ASSERT_GE(chars.size(), 3u);
    EXPECT_STREQ(reinterpret_cast<const char*>(chars.data()), "hi");
    // The edit opened for the copy is closed again.
    EXPECT_EQ(GetAppGlobalShort(46), -1);
}

TEST_F(TextCopyTest, WhileTextIsEditedCopyLeavesTheObjectsOutAndPasteGoesIntoTheText)
{
    int16_t text = PastedText("hi");
    ASSERT_NE(BeginTextEdit(text), -1);
    ASSERT_EQ(GetAppGlobalShort(46), text);
    Handle record = TEGlobalRecord();
    TESetSelection(0, 2, &record);
    ASSERT_EQ(mrsole::_CopyMRSNative(0, 0), 1);
    std::vector<UINT> formats = Formats();
    EXPECT_EQ(std::count(formats.begin(), formats.end(), Format(mrsole::kFormatMardel)), 0);
    EXPECT_EQ(std::count(formats.begin(), formats.end(), Format(mrsole::kFormatRulers)), 1);
    EXPECT_EQ(std::count(formats.begin(), formats.end(), static_cast<UINT>(CF_TEXT)), 1);
    EXPECT_EQ(mrsole::Exchange().native, 0u);

    // Paste with text on the clipboard goes into the edited text.
    size_t before = LayerIds(0).size();
    TESetSelection(2, 2, &record);
    ASSERT_EQ(mrsole::_PasteClipboard(0, 0), 1);
    EXPECT_EQ(LayerIds(0).size(), before);
    EXPECT_EQ(GetAppGlobalShort(46), text);
    TextEditRecord* r = TERecordPtr(TEGlobalRecord());
    EXPECT_EQ(std::string(static_cast<const char*>(HLock(r->text)), static_cast<size_t>(r->textLength)), "hihi");
    EndTextEdit();
}

} // namespace
