// The metafile player: pictures mapped into a rectangle, colours inverted on
// ports that ask for it, the remembered colours of pattern brushes, the mode
// in which tools place the picture, clean-up of the DC, and damaged metafiles.
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "document/object_data.h"
#include "render/document_draw.h"
#include "tests/render_caches/metafile_fixture.h"
#include "tests/render_objects/render_fixture.h"
#include "win/testing/memory.h"

namespace {

class MetafilePlayerTest : public RenderDocument {
protected:
    int Width() const override { return 80; }
    int Height() const override { return 60; }

    uint8_t Play(const std::vector<uint8_t>& bytes, RECT dest)
    {
        return PlayMetafileBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), &dest, PlayOneMetafileRecord,
                                 0);
    }
    void Draw(const std::vector<uint8_t>& bytes, RECT dest)
    {
        DrawMetafileBytesInRect(bytes.data(), static_cast<uint32_t>(bytes.size()), &dest);
    }
};

TEST_F(MetafilePlayerTest, PicturePlaysIntoTheRectangleWithOrWithoutPlaceableHeader)
{
    std::vector<uint8_t> plain = SquareMetafile();
    Draw(plain, RECT{10, 10, 50, 50});
    std::vector<uint8_t> first = canvas().Bits();
    // The left half of the 100-unit picture is red: 20 pixels of the 40.
    EXPECT_EQ(canvas().At(12, 12), kRed);
    EXPECT_EQ(canvas().At(28, 48), kRed);
    EXPECT_EQ(canvas().At(33, 30), kWhite);
    EXPECT_EQ(canvas().At(8, 30), kWhite);
    EXPECT_EQ(canvas().At(20, 52), kWhite);
    WinplatSaveDCPng(canvas().dc(), nullptr, "metafile_square.png");

    canvas().Clear(kWhite);
    std::vector<uint8_t> placeable = WithPlaceableHeader(plain, 100, 100);
    RECT dest{10, 10, 50, 50};
    DrawMetafileInRect(placeable.data(), &dest);
    EXPECT_EQ(canvas().Bits(), first);
}

TEST_F(MetafilePlayerTest, InvertingPortsInvertPensAndBrushesOnly)
{
    std::vector<uint8_t> bytes = RecordMetafile([](HDC dc) {
        SetWindowExt(dc, 40, 40);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
        HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
        SelectObject(dc, pen);
        SelectObject(dc, brush);
        Rectangle(dc, 0, 0, 40, 40);
        SetPixel(dc, 20, 20, RGB(0, 255, 0));
        SelectObject(dc, GetStockObject(BLACK_PEN));
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(pen);
        DeleteObject(brush);
    });
    port_.portType = 2;
    Draw(bytes, RECT{0, 0, 40, 40});
    EXPECT_EQ(canvas().At(0, 10), RGB(255, 255, 0)) << "blue pen inverted";
    EXPECT_EQ(canvas().At(10, 10), RGB(0, 255, 255)) << "red brush inverted";
    EXPECT_EQ(canvas().At(20, 20), RGB(0, 255, 0)) << "other records unchanged";

    port_.portType = 1;
    canvas().Clear(kWhite);
    Draw(bytes, RECT{0, 0, 40, 40});
    EXPECT_EQ(canvas().At(0, 10), kBlue);
    EXPECT_EQ(canvas().At(10, 10), kRed);
}

TEST_F(MetafilePlayerTest, MonochromeDibPatternBrushTakesTheLastTextAndBackgroundColours)
{
    // A checkerboard of 0 and 1 bits; its own table says black and white.
    PackedDib dib(8, 8, 1, {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}});
    uint8_t* bits = dib.bytes.data() + 40 + 8;
    for (int row = 0; row < 8; ++row)
        bits[row * 4] = row % 2 ? 0xAA : 0x55;
    // GDI records a 1-bit DIB brush as a colour picture, so the record is
    // written by hand: style 5, RGB colours, the packed DIB.
    std::vector<uint8_t> bytes = MetafileBuilder()
                                     .Add(META_SETWINDOWEXT, {16, 16})
                                     .Add(META_SETTEXTCOLOR, {0x00FF, 0x0000})
                                     .Add(META_SETBKCOLOR, {0x0000, 0x00FF})
                                     .Add(META_DIBCREATEPATTERNBRUSH, {BS_DIBPATTERN, DIB_RGB_COLORS}, dib.bytes)
                                     .Add(META_SELECTOBJECT, {0})
                                     .Add(META_RECTANGLE, {17, 17, 0, 0})
                                     .Bytes(1);
    Draw(bytes, RECT{0, 0, 16, 16});
    EXPECT_EQ(RememberedMetafileTextColor(), kRed);
    EXPECT_EQ(RememberedMetafileBkColor(), kBlue);
    int red = Count(kRed, 1, 1, 15, 15), blue = Count(kBlue, 1, 1, 15, 15);
    EXPECT_EQ(red, 14 * 14 / 2);
    EXPECT_EQ(red + blue, 14 * 14);
}

TEST_F(MetafilePlayerTest, ToolOutputModeIgnoresTheWindowRecordsAndMovesTheOrigin)
{
    std::vector<uint8_t> bytes = RecordMetafile([](HDC dc) {
        SetWindowOrg(dc, 50, 50);
        SetWindowExt(dc, 2, 2);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        SelectObject(dc, red);
        SelectObject(dc, GetStockObject(NULL_PEN));
        Rectangle(dc, 0, 0, 11, 11);
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(red);
    });
    SetAppGlobalShort(315, 1);
    Draw(bytes, RECT{20, 5, 60, 45});
    // Unscaled, at dest's top-left: a 10-pixel square.
    EXPECT_EQ(canvas().At(20, 5), kRed);
    EXPECT_EQ(canvas().At(29, 14), kRed);
    EXPECT_EQ(canvas().At(31, 16), kWhite);
    EXPECT_EQ(canvas().At(19, 5), kWhite);
    EXPECT_EQ(GetWindowOrg(canvas().dc()), 0u) << "window origin back";
}

// Keeps every handle the metafile put in the table.
std::vector<HGDIOBJ> gSeen;
int16_t PlayAndNoteHandles(METARECORD* record, HANDLETABLE* table, int16_t* counter, int16_t objects, int32_t data)
{
    PlayOneMetafileRecord(record, table, counter, objects, data);
    for (int i = 0; i < objects; ++i)
        if (table->objectHandle[i])
            gSeen.push_back(table->objectHandle[i]);
    return 0;
}

TEST_F(MetafilePlayerTest, PlayingLeavesNoObjectAndTheDcAsItWas)
{
    // The metafile never deletes its objects.
    std::vector<uint8_t> bytes = RecordMetafile([](HDC dc) {
        SetWindowExt(dc, 10, 10);
        SelectObject(dc, CreatePen(PS_SOLID, 2, RGB(0, 0, 255)));
        SelectObject(dc, CreateSolidBrush(RGB(255, 0, 0)));
        LOGFONT font = {};
        font.lfHeight = 12;
        std::strcpy(font.lfFaceName, "Arial");
        SelectObject(dc, CreateFontIndirect(&font));
        Ellipse(dc, 0, 0, 10, 10);
    });
    HDC dc = canvas().dc();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ brush = SelectObject(dc, GetStockObject(GRAY_BRUSH));
    SelectObject(dc, brush);
    HGDIOBJ font = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    SelectObject(dc, font);
    SetMapMode(dc, MM_TEXT);
    SetViewportOrg(dc, 3, 4);
    DWORD viewportExt = GetViewportExt(dc);

    gSeen.clear();
    RECT dest{0, 0, 30, 30};
    DrawMetafileBytesInRect(bytes.data(), static_cast<uint32_t>(bytes.size()), &dest);
    EXPECT_EQ(SelectObject(dc, pen), pen) << "the pen is back after DrawMetafileInRect";
    uint8_t answer = PlayMetafileBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), &dest, PlayAndNoteHandles, 0);
    EXPECT_EQ(answer, kMetafilePlayed);
    ASSERT_EQ(gSeen.size() >= 3, true);
    for (HGDIOBJ h : gSeen)
        EXPECT_EQ(IsGDIObject(h), 0u) << "object " << h << " was left behind";

    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    EXPECT_EQ(GetViewportOrg(dc), MAKELONG(3, 4));
    EXPECT_EQ(GetViewportExt(dc), viewportExt);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SetViewportOrg(dc, 0, 0);
}

// A record of `words` words with function `function` and zero parameters.
void PutRecord(std::vector<uint8_t>* bytes, uint32_t words, uint16_t function)
{
    uint8_t head[6] = {static_cast<uint8_t>(words), static_cast<uint8_t>(words >> 8),
                       static_cast<uint8_t>(words >> 16), static_cast<uint8_t>(words >> 24),
                       static_cast<uint8_t>(function), static_cast<uint8_t>(function >> 8)};
    bytes->insert(bytes->end(), head, head + 6);
    for (uint32_t i = 3; i < words && i < 64; ++i) {
        bytes->push_back(0);
        bytes->push_back(0);
    }
}

// A header for the records that follow (sizes filled in by Finish).
std::vector<uint8_t> Header()
{
    std::vector<uint8_t> bytes(18, 0);
    bytes[0] = 1;
    bytes[2] = 9;
    bytes[5] = 3;
    return bytes;
}

void Finish(std::vector<uint8_t>* bytes, uint16_t objects, uint32_t maxRecord)
{
    uint32_t words = static_cast<uint32_t>(bytes->size() / 2);
    std::memcpy(bytes->data() + 6, &words, 4);
    std::memcpy(bytes->data() + 10, &objects, 2);
    std::memcpy(bytes->data() + 12, &maxRecord, 4);
}

int16_t gCalls = 0;
int16_t CountCalls(METARECORD* record, HANDLETABLE* table, int16_t* counter, int16_t objects, int32_t stopAt)
{
    PlayOneMetafileRecord(record, table, counter, objects, 0);
    ++gCalls;
    return gCalls == stopAt ? 7 : 0;
}

TEST_F(MetafilePlayerTest, DamagedMetafilesEndWithAnErrorAfterTheGoodRecords)
{
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
        uint8_t answer;
        int16_t calls;
        int32_t stopAt = 0;
    };
    std::vector<Case> cases;
    {
        auto b = Header();
        PutRecord(&b, 4, META_SETBKMODE);
        PutRecord(&b, 0, META_SETBKMODE);
        PutRecord(&b, 4, META_SETBKMODE);
        Finish(&b, 0, 4);
        cases.push_back({"zero-size record", b, kMetafileDamaged, 1});
    }
    {
        auto b = Header();
        PutRecord(&b, 4, META_SETBKMODE);
        PutRecord(&b, 2, META_SETBKMODE);
        Finish(&b, 0, 4);
        cases.push_back({"record shorter than its header", b, kMetafileDamaged, 1});
    }
    {
        auto b = Header();
        PutRecord(&b, 4, META_SETBKMODE);
        PutRecord(&b, 5, META_SETROP2);
        Finish(&b, 0, 5);
        b.resize(b.size() - 2); // the bytes end inside the record
        cases.push_back({"record past the end", b, kMetafileDamaged, 1});
    }
    {
        auto b = Header();
        PutRecord(&b, 4, META_SETBKMODE);
        PutRecord(&b, 40, META_SETROP2);
        Finish(&b, 0, 4);
        cases.push_back({"record above the largest", b, kMetafileDamaged, 1});
    }
    {
        auto b = Header();
        PutRecord(&b, 4, META_SETBKMODE);
        PutRecord(&b, 3, META_EOF);
        PutRecord(&b, 4, META_SETBKMODE);
        Finish(&b, 0, 4);
        cases.push_back({"end of file record", b, kMetafilePlayed, 1});
    }
    {
        auto b = Header();
        PutRecord(&b, 4, META_SETBKMODE);
        PutRecord(&b, 4, META_SETBKMODE);
        PutRecord(&b, 4, META_SETBKMODE);
        Finish(&b, 0, 4);
        cases.push_back({"callback stops", b, 7, 2, 2});
    }
    {
        std::vector<uint8_t> b(10, 0);
        cases.push_back({"shorter than a header", b, kMetafileDamaged, 0});
    }
    {
        auto b = WithPlaceableHeader({}, 10, 10);
        b.resize(15);
        cases.push_back({"cut placeable header", b, kMetafileDamaged, 0});
    }
    {
        // Two pens alive with one slot declared: the second is not kept.
        auto b = RecordMetafile([](HDC dc) {
            SelectObject(dc, CreatePen(PS_SOLID, 1, RGB(1, 2, 3)));
            SelectObject(dc, CreatePen(PS_SOLID, 1, RGB(4, 5, 6)));
            LineTo(dc, 5, 5);
        });
        uint16_t one = 1;
        std::memcpy(b.data() + 10, &one, 2);
        cases.push_back({"more objects than declared", b, kMetafilePlayed, -1});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gCalls = 0;
        RECT dest{0, 0, 10, 10};
        uint8_t answer = PlayMetafileBytes(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), &dest, CountCalls,
                                           c.stopAt);
        EXPECT_EQ(answer, c.answer);
        if (c.calls >= 0) {
            EXPECT_EQ(gCalls, c.calls);
        }
    }
}

TEST_F(MetafilePlayerTest, WithoutARecordBufferNothingPlaysAndTheDcIsRestored)
{
    std::vector<uint8_t> bytes = SquareMetafile();
    SetMapMode(canvas().dc(), MM_TEXT);
    RECT dest{0, 0, 40, 40};
    gCalls = 0;
    WinplatFailAllocation(2, WINPLAT_FAIL_ALWAYS); // the table, then the buffer
    uint8_t answer = PlayMetafileBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), &dest, CountCalls, 0);
    WinplatResetMemoryTesting();
    EXPECT_EQ(answer, kMetafileNoRecordBuffer);
    EXPECT_EQ(gCalls, 0);
    EXPECT_EQ(GetMapMode(canvas().dc()), MM_TEXT);
    EXPECT_EQ(canvas().NotWhite().size(), 0u);
}

TEST_F(MetafilePlayerTest, MetafileObjectsDrawTheirPictureIntoTheirBounds)
{
    std::vector<uint8_t> picture = WithPlaceableHeader(SquareMetafile(), 100, 100);
    int16_t id = Make(kKindMetafile, 20, 10, 60, 50, static_cast<int32_t>(picture.size()));
    ASSERT_GT(id, 1);
    std::memcpy(GetObjectDataPtr(id), picture.data(), picture.size());
    GetObjectRecord(id)->penPattern = 0; // no frame
    DrawObject(id);
    WinplatSaveDCPng(canvas().dc(), nullptr, "metafile_object.png");
    EXPECT_EQ(canvas().At(22, 12), kRed);
    EXPECT_EQ(canvas().At(38, 48), kRed);
    EXPECT_EQ(canvas().At(44, 30), kWhite);
    EXPECT_EQ(canvas().At(18, 30), kWhite);

    // A damaged picture draws what it can and nothing crashes.
    uint8_t* data = static_cast<uint8_t*>(GetObjectDataPtr(id));
    std::memset(data + 22 + 18, 0, 4);
    canvas().Clear(kWhite);
    DrawObject(id);
    EXPECT_EQ(canvas().At(30, 30), kWhite);
}

} // namespace
