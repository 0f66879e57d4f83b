// The paste importers: text, metafile pictures, DIBs, guides and rulers from
// the clipboard, the order in which formats are chosen, and damaged data
// refused without harm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "clipboard_fixture.h"
#include "core/byte_order.h"
#include "mrsole/clipboard_copy.h"
#include "mrsole/clipboard_paste.h"
#include "mrsole/paste_importers.h"
#include "mrsole/scrap.h"
#include "mrsole/text_gathering.h"
#include "print/page_grid.h"
#include "text/text_object_data.h"
#include "win/gdi_metafile.h"
#include "render/document_draw.h"
#include "render/drawing_session.h"
#include "win/testing/gdi.h"

using namespace clipboard_test;

namespace {

class ImportersTest : public ClipboardTest {
protected:
    // A metafile picture of one rectangle, with the given mapping and extents;
    // window origin and extent records are written when `window` is set.
    static HGLOBAL MakePicture(int16_t mm, int16_t xExt, int16_t yExt, bool window = false)
    {
        HDC dc = CreateMetaFile(nullptr);
        if (window) {
            SetWindowOrg(dc, 10, 20);
            SetWindowExt(dc, 300, 150);
        }
        Rectangle(dc, 0, 0, 50, 50);
        HMETAFILE metafile = CloseMetaFile(dc);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(METAFILEPICT));
        auto* picture = static_cast<METAFILEPICT*>(GlobalLock(block));
        picture->mm = mm;
        picture->xExt = xExt;
        picture->yExt = yExt;
        picture->hMF = metafile;
        GlobalUnlock(block);
        return block;
    }

    static void PutHandle(UINT format, HANDLE data, bool empty = true)
    {
        ASSERT_TRUE(OpenClipboard(0));
        if (empty)
            EmptyClipboard();
        SetClipboardData(format, data);
        CloseClipboard();
    }

    // A packed DIB of `bits` per pixel, with resolution in pixels per metre.
    static std::vector<uint8_t> MakeDIB(int32_t width, int32_t height, uint16_t bits, int32_t perMetre = 0)
    {
        BITMAPINFOHEADER header{};
        header.biSize = sizeof header;
        header.biWidth = width;
        header.biHeight = height;
        header.biPlanes = 1;
        header.biBitCount = bits;
        header.biXPelsPerMeter = perMetre;
        header.biYPelsPerMeter = perMetre;
        uint32_t colours = bits <= 8 ? 1u << bits : 0;
        uint32_t row = ((static_cast<uint32_t>(width) * bits + 31) / 32) * 4;
        std::vector<uint8_t> dib(sizeof header + colours * 4 + row * height, 0);
        std::memcpy(dib.data(), &header, sizeof header);
        return dib;
    }

    static int16_t Selected(int16_t i) { return GetChildObject(kSelectionObject, i); }
    static int16_t SelectedCount() { return GetChildObject(kSelectionObject, -1); }

    static long double Points(Fixed f) { return f / 65536.0L; }

    std::string TextOf(int16_t object)
    {
        const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(object));
        uint32_t length = ReadLE32(data + 18);
        return std::string(reinterpret_cast<const char*>(data + 38), length);
    }
};

TEST_F(ImportersTest, PastedTextBecomesATextObjectAtTheOriginWithCrLineEnds)
{
    Put(CF_TEXT, {'a', '\r', '\n', 'b', 0});
    ASSERT_EQ(mrsole::_PasteClipboard(0, mrsole::kVariantInPosition), 1);
    ASSERT_EQ(SelectedCount(), 1);
    int16_t text = Selected(0);
    EXPECT_EQ(GetObjectRecord(text)->kind, kKindText);
    EXPECT_EQ(TextOf(text), "a\rb");
    LongRect r = BoundsOf(text);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_GT(r.right, 0);
    // Narrow text keeps the no-wrap width it got.
    EXPECT_EQ(GetObjectRecord(text)->param2, 1);
}

TEST_F(ImportersTest, PastedTextWiderThan400PointsWrapsAt400)
{
    std::vector<uint8_t> line(300, 'w');
    line.push_back(0);
    Put(CF_TEXT, line);
    int16_t text = mrsole::PasteTextObject(1);
    ASSERT_GT(text, 1);
    LongRect r = BoundsOf(text);
    EXPECT_EQ(r.right - r.left, Pts(400));
    EXPECT_GT(r.bottom - r.top, Pts(20));  // more than one line
    EXPECT_EQ(GetObjectRecord(text)->param2, 0);
    EXPECT_EQ(TextOf(text).size(), 300u);
}

TEST_F(ImportersTest, PictureSizeComesFromItsExtentsOrItsWindowRecords)
{
    // 2540 hundredths of a millimetre are one inch: 72 points.
    PutHandle(CF_METAFILEPICT, MakePicture(MM_ANISOTROPIC, 2540, 1270));
    int16_t picture = mrsole::PasteMetafileObject(1);
    ASSERT_GT(picture, 1);
    EXPECT_EQ(GetObjectRecord(picture)->kind, kKindMetafile);
    LongRect r = BoundsOf(picture);
    EXPECT_EQ(r.right - r.left, Pts(72));
    EXPECT_EQ(r.bottom - r.top, Pts(36));
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(picture));
    EXPECT_EQ(ReadLE32(data), 0x9AC6CDD7u);
    EXPECT_EQ(ReadLE16(data + 10), 2540);
    EXPECT_EQ(ReadLE16(data + 12), 1270);
    EXPECT_EQ(ReadLE16(data + 14), 1000);
    EXPECT_EQ(ReadLE16(data + 22 + 2), 9);  // the metafile header follows

    PutHandle(CF_METAFILEPICT, MakePicture(MM_ANISOTROPIC, 0, 0, true));
    picture = mrsole::PasteMetafileObject(1);
    ASSERT_GT(picture, 1);
    r = BoundsOf(picture);
    EXPECT_EQ(r.left, Pts(10));
    EXPECT_EQ(r.top, Pts(20));
    EXPECT_EQ(r.right, Pts(310));
    EXPECT_EQ(r.bottom, Pts(170));
    EXPECT_EQ(SelectedCount(), 1);
    EXPECT_EQ(Selected(0), picture);
}

TEST_F(ImportersTest, PictureLargerThanTheDocumentShrinksUniformlyToFit)
{
    LongRect document{};
    GetDocumentRect(&document);
    long double width = Points(document.right - document.left);
    // Twice the document's width, as tall as it is wide.
    auto himetric = static_cast<int16_t>(width * 2 * 2540 / 72);
    PutHandle(CF_METAFILEPICT, MakePicture(MM_ISOTROPIC, himetric, himetric));
    int16_t picture = mrsole::PasteMetafileObject(1);
    ASSERT_GT(picture, 1);
    LongRect r = BoundsOf(picture);
    EXPECT_NEAR(Points(r.right - r.left), width, 0.5);
    EXPECT_NEAR(Points(r.bottom - r.top), width, 0.5);
}

TEST_F(ImportersTest, DIBWithoutResolutionTakesTheDocumentsAndKeepsItsPixels)
{
    std::vector<uint8_t> dib = MakeDIB(30, 20, 8);
    dib[40 + 4 * 7 + 2] = 0xFF;  // colour 7 is red
    Put(CF_DIB, dib);
    int16_t paint = mrsole::PasteDIB(1);
    ASSERT_GT(paint, 1);
    EXPECT_EQ(GetObjectRecord(paint)->kind, kKindPaint);
    LongRect r = BoundsOf(paint);
    EXPECT_EQ(r.right - r.left, Pts(30));
    EXPECT_EQ(r.bottom - r.top, Pts(20));
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(paint));
    EXPECT_EQ(ReadLE32(data), 52u + 256 * 4);
    EXPECT_EQ(ReadLE16(data + 4), 32);
    EXPECT_EQ(ReadLE16(data + 8), 256);
    EXPECT_EQ(std::memcmp(data + 12, dib.data(), dib.size()), 0);

    // 144 pixels per inch: half the size in points.
    Put(CF_DIB, MakeDIB(30, 20, 24, 5669));
    paint = mrsole::PasteDIB(1);
    ASSERT_GT(paint, 1);
    r = BoundsOf(paint);
    EXPECT_EQ(r.right - r.left, Pts(15));
    EXPECT_EQ(r.bottom - r.top, Pts(10));
}

TEST_F(ImportersTest, DamagedPicturesAreRefusedAndNothingIsAdded)
{
    std::vector<uint8_t> truncated = MakeDIB(30, 20, 8);
    truncated.erase(truncated.end() - 64, truncated.end());
    std::vector<uint8_t> tooManyColours = MakeDIB(4, 4, 8);
    WriteLE32(tooManyColours.data() + 32, 5000);
    std::vector<uint8_t> compressed = MakeDIB(4, 4, 8);
    WriteLE32(compressed.data() + 16, 1);
    std::vector<uint8_t> oddBits = MakeDIB(4, 4, 8);
    WriteLE16(oddBits.data() + 14, 7);
    // Pixels of 16 and 32 bits are not Windows 3.1 DIBs: no paint object draws them.
    const std::vector<uint8_t> cases[] = {{1, 2, 3}, truncated, tooManyColours, compressed, oddBits,
                                          MakeDIB(4, 4, 16), MakeDIB(4, 4, 32)};
    size_t before = LayerIds(0).size();
    for (const std::vector<uint8_t>& dib : cases) {
        Put(CF_DIB, dib);
        WinplatTestPressInNextDialog(IDOK);  // the importer's message
        WinplatTestPressInNextDialog(IDOK);  // the paste's
        EXPECT_EQ(mrsole::_PasteClipboard(0, 0), 0);
        EXPECT_EQ(LastMessage(), "Unable To Paste Contents of Clipboard");
        EXPECT_EQ(LayerIds(0).size(), before);
    }

    // A METAFILEPICT block too small to hold the structure.
    Put(CF_METAFILEPICT, {8, 0});
    WinplatTestPressInNextDialog(IDOK);
    EXPECT_EQ(mrsole::_PasteClipboard(0, mrsole::kVariantAsPicture), 0);
    EXPECT_EQ(LayerIds(0).size(), before);
}

TEST_F(ImportersTest, MetafileWindowRecordsAreReadOnlyInsideTheMetafile)
{
    // Header (9 words), SetWindowOrg (5 words), then a record claiming more
    // words than are left.
    std::vector<uint8_t> bits(18 + 10 + 6, 0);
    WriteLE16(bits.data() + 2, 9);
    WriteLE32(bits.data() + 6, static_cast<uint32_t>(bits.size() / 2));
    WriteLE32(bits.data() + 18, 5);
    WriteLE16(bits.data() + 22, META_SETWINDOWORG);
    WriteLE16(bits.data() + 24, 7);   // y
    WriteLE16(bits.data() + 26, 3);   // x
    WriteLE32(bits.data() + 28, 1000);
    RECT r{};
    EXPECT_FALSE(mrsole::MetafileWindowRect(bits.data(), static_cast<uint32_t>(bits.size()), &r));
    // Ended properly after the origin: the extent stays 0.
    WriteLE32(bits.data() + 28, 3);
    WriteLE16(bits.data() + 32, 0);
    ASSERT_TRUE(mrsole::MetafileWindowRect(bits.data(), static_cast<uint32_t>(bits.size()), &r));
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.top, 7);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.bottom, 7);
    // A header claiming more words than the block holds.
    WriteLE32(bits.data() + 6, 1000);
    EXPECT_FALSE(mrsole::MetafileWindowRect(bits.data(), static_cast<uint32_t>(bits.size()), &r));
}

TEST_F(ImportersTest, PlainPasteTakesNativeObjectsAndAsPictureTakesThePicture)
{
    int16_t rect = MakeShape(kKindRectangle, 0, 0, 40, 40);
    AddToSelection(rect);
    SetAppGlobalShort(43, 1);
    ASSERT_EQ(mrsole::_CopyMRSNative(0, 0), 1);
    PutHandle(CF_METAFILEPICT, MakePicture(MM_ANISOTROPIC, 2540, 2540), false);

    ASSERT_EQ(mrsole::_PasteClipboard(0, 0), 1);
    ASSERT_EQ(SelectedCount(), 1);
    EXPECT_EQ(GetObjectRecord(Selected(0))->kind, kKindRectangle);
    ASSERT_EQ(mrsole::_PasteClipboard(0, mrsole::kVariantAsPicture), 1);
    ASSERT_EQ(SelectedCount(), 1);
    EXPECT_EQ(GetObjectRecord(Selected(0))->kind, kKindMetafile);
}

TEST_F(ImportersTest, PastingGuidesPacksTheDocumentsAndFillsFromTheEnd)
{
    auto* across = reinterpret_cast<Fixed*>(GetAppGlobalLong(283));
    auto* down = reinterpret_cast<Fixed*>(GetAppGlobalLong(284));
    // 30 guides across with a hole, two down.
    for (int i = 0; i < 32; ++i)
        across[i] = i < 31 && i != 4 ? Pts(i + 1) : 0;
    down[3] = Pts(7);
    down[9] = Pts(8);
    std::vector<uint8_t> block(256, 0);
    for (int i = 0; i < 5; ++i)
        WriteLE32(block.data() + i * 8, static_cast<uint32_t>(Pts(100 + i)));
    WriteLE32(block.data() + 128, static_cast<uint32_t>(Pts(50)));
    Put(Format(mrsole::kFormatGuides), block);
    ASSERT_EQ(mrsole::_PasteClipboard(0, 0), 1);

    // Packed: 1-4, 6-31 in slots 0-29; the five new ones from slot 31 down
    // overwrite the last three packed guides.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(across[i], Pts(i + 1));
    for (int i = 4; i < 27; ++i)
        EXPECT_EQ(across[i], Pts(i + 2)) << i;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(across[31 - i], Pts(100 + i)) << i;
    EXPECT_EQ(down[0], Pts(7));
    EXPECT_EQ(down[1], Pts(8));
    EXPECT_EQ(down[31], Pts(50));
    for (int i = 2; i < 31; ++i)
        EXPECT_EQ(down[i], 0) << i;
}

TEST_F(ImportersTest, CopyGuidesJoinsAnObjectCopyAndOtherwiseReplacesTheClipboard)
{
    reinterpret_cast<Fixed*>(GetAppGlobalLong(283))[0] = Pts(12);
    Put(CF_TEXT, {'x', 0});
    mrsole::_CopyGuides();
    EXPECT_EQ(Formats(), std::vector<UINT>{Format(mrsole::kFormatGuides)});
    std::vector<uint8_t> block = Read(Format(mrsole::kFormatGuides));
    ASSERT_GE(block.size(), 256u);
    EXPECT_EQ(ReadLE32(block.data()), static_cast<uint32_t>(Pts(12)));

    int16_t rect = MakeShape(kKindRectangle, 0, 0, 40, 40);
    AddToSelection(rect);
    SetAppGlobalShort(43, 1);
    ASSERT_EQ(mrsole::_CopyMRSNative(0, 0), 1);
    mrsole::_CopyGuides();
    std::vector<UINT> formats = Formats();
    EXPECT_EQ(std::count(formats.begin(), formats.end(), Format(mrsole::kFormatMardel)), 1);
    EXPECT_EQ(formats.back(), Format(mrsole::kFormatGuides));

    // Copy Colors adds to the clipboard and lists each selected object's pair.
    mrsole::_CopyColors();
    EXPECT_EQ(Formats().size(), formats.size() + 1);
    EXPECT_GE(Read(Format(mrsole::kFormatColors)).size(), 92u);
}

// A ruler record of `code` with `drawing` units of the system standing for
// `real` units named `name`.
std::vector<uint8_t> Ruler(int16_t code, int drawing, int real, const std::string& name)
{
    std::vector<uint8_t> record(44, 0);
    WriteLE16(record.data(), static_cast<uint16_t>(code));
    WriteLE32(record.data() + 16, static_cast<uint32_t>(Pts(drawing)));
    WriteLE32(record.data() + 20, static_cast<uint32_t>(Pts(real)));
    record[24] = static_cast<uint8_t>(name.size());
    std::memcpy(record.data() + 25, name.data(), name.size());
    return record;
}

TEST_F(ImportersTest, RulerScaleFactorFollowsTheUnitTables)
{
    struct Case {
        std::vector<uint8_t> record;
        long double factor;
    };
    const Case cases[] = {
        {Ruler(1, 1, 10, "ft"), 1.0L / 120},
        {Ruler(1, 1, 1, "'"), 1.0L / 12},
        {Ruler(2, 1, 1, "cm"), 0.39370079L / 0.3937007874L},
        {Ruler(1, 1, 1, "mile"), 1.0L / 63357.9725449L},
        {Ruler(3, 72, 1, "in"), 72 * 0.01388889L},
        {Ruler(1, 1, 1, "furlong"), 1.0L},
        {Ruler(1, 1, 0, "in"), 0.0L},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(static_cast<double>(mrsole::RulerScaleFactor(c.record.data())), static_cast<double>(c.factor),
                    1e-9);
}

TEST_F(ImportersTest, PasteScaledGrowsTheSelectionByTheRatioOfTheScalesOrRefuses)
{
    int16_t rect = MakeShape(kKindRectangle, 10, 10, 30, 20);
    std::vector<uint8_t> target = Ruler(1, 1, 1, "ft");
    std::memcpy(AppGlobalAddress(76), target.data(), 44);
    AddToSelection(rect);
    SetAppGlobalShort(43, 1);
    ASSERT_EQ(mrsole::_CopyMRSNative(0, 0), 1);
    // The copy came from a 1 in = 10 ft document.
    std::vector<uint8_t> source = Ruler(1, 1, 10, "ft");
    Put(Format(mrsole::kFormatRulers), source, false);
    ASSERT_EQ(mrsole::_PasteClipboard(mrsole::kPasteScaled, 0), 1);
    ASSERT_EQ(GetChildObject(kSelectionObject, -1), 1);
    LongRect r = BoundsOf(GetChildObject(kSelectionObject, 0));
    EXPECT_EQ(r.right - r.left, Pts(2));
    EXPECT_EQ(r.bottom - r.top, Pts(1));

    // From 1 in = 1 mile: far beyond the drawing's limits.
    source = Ruler(1, 1, 1, "in");
    target = Ruler(1, 1, 1, "mile");
    std::memcpy(AppGlobalAddress(76), target.data(), 44);
    Put(Format(mrsole::kFormatRulers), source, false);
    WinplatTestPressInNextDialog(IDOK);
    ASSERT_EQ(mrsole::_PasteClipboard(mrsole::kPasteScaled, 0), 1);
    EXPECT_EQ(LastMessage(),
              "The difference in scale of the source and target documents makes it impossible to paste scaled.");
    r = BoundsOf(GetChildObject(kSelectionObject, 0));
    EXPECT_EQ(r.right - r.left, Pts(20));
}

TEST_F(ImportersTest, PastedRulersBecomeTheDocumentsActiveUnit)
{
    std::vector<uint8_t> record = Ruler(1, 1, 4, "ft");
    WriteLE32(record.data() + 12, static_cast<uint32_t>(Pts(72)));
    Put(Format(mrsole::kFormatRulers), record);
    int16_t changes = GetAppGlobalShort(58);
    SetAppGlobalShort(107, 2);
    ASSERT_EQ(mrsole::_PasteClipboard(0, 0), 1);
    EXPECT_EQ(std::memcmp(AppGlobalAddress(76), record.data(), 44), 0);
    EXPECT_EQ(std::memcmp(AppGlobalAddress(275) + 2 * 44, record.data(), 44), 0);
    EXPECT_EQ(std::memcmp(AppGlobalAddress(105), "\x02" "ft", 3), 0);
    EXPECT_GE(GetAppGlobalShort(58), changes + 2);

    // A unit name longer than its field is refused.
    record[24] = 30;
    Put(Format(mrsole::kFormatRulers), record);
    WinplatTestPressInNextDialog(IDOK);
    WinplatTestPressInNextDialog(IDOK);
    EXPECT_EQ(mrsole::_PasteClipboard(0, 0), 0);
    EXPECT_EQ(std::memcmp(AppGlobalAddress(105), "\x02" "ft", 3), 0);
}

TEST_F(ImportersTest, SelectedTextIsGatheredFromGroupsAndAttachedTexts)
{
    auto text = [this](const std::string& chars) {
        int16_t id = MakeShape(kKindText, 0, 0, 50, 20);
        std::vector<uint8_t> data(38, 0);
        WriteLE32(data.data() + 18, static_cast<uint32_t>(chars.size()));
        data.insert(data.end(), chars.begin(), chars.end());
        EXPECT_EQ(SetObjectData(id, data.data(), static_cast<int32_t>(data.size())), 1);
        return id;
    };
    int16_t one = text("one");
    int16_t two = text("two");
    int16_t box = MakeShape(kKindRectangle, 0, 0, 50, 50);
    int16_t label = text("three");
    GetObjectRecord(box)->linked = label;
    int16_t group = MakeObject(kKindContainer);
    for (int16_t id : {one, two, box})
        AddObjectToContainer(group, id);
    AddToSelection(group);
    SetAppGlobalShort(43, 1);

    ASSERT_EQ(mrsole::_CopyMRSNative(0, 1), 1);
    EXPECT_EQ(Formats(), std::vector<UINT>{CF_TEXT});
    std::vector<uint8_t> got = Read(CF_TEXT);
    EXPECT_STREQ(reinterpret_cast<const char*>(got.data()), "one\r\ntwo\r\nthree\r\n");

    // A text object whose length runs past its data contributes nothing.
    WriteLE32(static_cast<uint8_t*>(GetObjectDataPtr(two)) + 18, 500);
    mrsole::GatheringHandle() = NewHandle(0, GMEM_MOVEABLE);
    EXPECT_EQ(mrsole::GatherSelectionText(kSelectionObject), 2);
    EXPECT_EQ(GetHandleSize(mrsole::GatheringHandle()), 10);
    DisposeHandle(mrsole::GatheringHandle());
    mrsole::GatheringHandle() = 0;
}

TEST_F(ImportersTest, NothingUsableOnTheClipboardFailsThePaste)
{
    Put(RegisterClipboardFormat("Somebody Else's Format"), {1, 2, 3});
    WinplatTestPressInNextDialog(IDOK);
    EXPECT_EQ(mrsole::_PasteClipboard(0, 0), 0);
    EXPECT_EQ(LastMessage(), "Unable To Paste Contents of Clipboard");
    EXPECT_EQ(GetChildObject(kSelectionObject, -1), 0);
}

} // namespace

namespace {

class BitmapPasteTest : public ImportersTest {
protected:
    // The object drawn at the port's origin into a white canvas.
    COLORREF DrawnPixel(int16_t object, int x, int y)
    {
        Canvas canvas(80, 40);
        SetDrawingDC(canvas.dc(), 1, 1);
        LongRect place{0, 0, Pts(10), Pts(20)};
        GetObjectLongRect(&place, object);
        LongPt origin{place.top, place.left};
        LivePortProcs()->setOrigin(&origin);
        DrawObject(object);
        FinishDrawing(1);
        if (const char* folder = std::getenv("MARDEL_KEEP_PICTURES")) {
            std::string path = std::string(folder) + "/bitmap_paste_" + std::to_string(object) + ".png";
            WinplatSaveDCPng(canvas.dc(), nullptr, path.c_str());
        }
        return GetPixel(canvas.dc(), x, y);
    }
};

TEST_F(BitmapPasteTest, DeviceBitmapsBecomePaintObjectsWithTheirColours)
{
    // A colour bitmap, red on the left and blue on the right.
    HDC screen = GetDC(0);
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
    SelectObject(dc, old);
    DeleteObject(red);
    DeleteObject(blue);
    DeleteDC(dc);
    PutHandle(CF_BITMAP, colour);

    ASSERT_EQ(mrsole::_PasteClipboard(0, mrsole::kVariantInPosition), 1);
    ASSERT_EQ(SelectedCount(), 1);
    int16_t paint = Selected(0);
    EXPECT_EQ(GetObjectRecord(paint)->kind, kKindPaint);
    LongRect r = BoundsOf(paint);
    EXPECT_EQ(r.right - r.left, Pts(20));
    EXPECT_EQ(r.bottom - r.top, Pts(10));
    EXPECT_EQ(DrawnPixel(paint, 3, 5), RGB(255, 0, 0));
    EXPECT_EQ(DrawnPixel(paint, 15, 5), RGB(0, 0, 255));
}

// The 33 x 17 picture that once pasted inverted: a 1-bit DIB whose table is
// black, white. Rows 0 to 14 from the top are white in columns 0 to 14 and 30
// to 32, black in 15 to 29; rows 15 and 16 the other way round.
std::vector<uint8_t> OddMonochromeDIB()
{
    std::ifstream in(std::string(MARDEL_FIXTURE_SOURCE_DIR) + "/images/m1_odd.bmp", std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t fileHeader = 14;
    return file.size() > fileHeader ? std::vector<uint8_t>(file.begin() + fileHeader, file.end())
                                    : std::vector<uint8_t>{};
}

TEST_F(BitmapPasteTest, OneBitDIBsShowTheColoursOfTheirTable)
{
    const RGBQUAD black{0, 0, 0, 0}, white{255, 255, 255, 0}, red{0, 0, 255, 0}, blue{255, 0, 0, 0};
    struct Case {
        const char* name;
        RGBQUAD zero, one;   // the table the DIB is given
        int16_t depth;       // of the paint object made
    };
    const Case cases[] = {
        {"black, white", black, white, 1},
        {"white, black", white, black, 1},
        {"red, blue", red, blue, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> dib = OddMonochromeDIB();
        ASSERT_EQ(dib.size(), 184u);
        std::memcpy(dib.data() + 40, &c.zero, 4);
        std::memcpy(dib.data() + 44, &c.one, 4);
        Put(CF_DIB, dib);
        int16_t paint = mrsole::PasteDIB(1);
        ASSERT_GT(paint, 1);
        const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(paint));
        EXPECT_EQ(ReadLE16(data + 12 + 14), c.depth);
        LongRect r = BoundsOf(paint);
        EXPECT_EQ(r.right - r.left, Pts(33));
        EXPECT_EQ(r.bottom - r.top, Pts(17));
        const COLORREF zero = RGB(c.zero.rgbRed, c.zero.rgbGreen, c.zero.rgbBlue);
        const COLORREF one = RGB(c.one.rgbRed, c.one.rgbGreen, c.one.rgbBlue);
        EXPECT_EQ(DrawnPixel(paint, 3, 2), one);
        EXPECT_EQ(DrawnPixel(paint, 20, 2), zero);
        EXPECT_EQ(DrawnPixel(paint, 32, 10), one) << "the odd last column";
        EXPECT_EQ(DrawnPixel(paint, 3, 16), zero);
        EXPECT_EQ(DrawnPixel(paint, 20, 16), one);
    }
}

TEST_F(BitmapPasteTest, MonochromeBitmapsKeepBlackAndWhite)
{
    // 16 x 8, the left byte of every row black (0 bits), the right white.
    uint8_t rows[16];
    for (int i = 0; i < 16; ++i)
        rows[i] = i % 2 == 0 ? 0x00 : 0xFF;
    PutHandle(CF_BITMAP, CreateBitmap(16, 8, 1, 1, rows));
    int16_t paint = mrsole::PasteBitmap(1);
    ASSERT_GT(paint, 1);
    EXPECT_EQ(DrawnPixel(paint, 3, 4), RGB(0, 0, 0));
    EXPECT_EQ(DrawnPixel(paint, 12, 4), RGB(255, 255, 255));
}

} // namespace
