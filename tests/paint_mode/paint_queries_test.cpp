// Paint object queries: cropping, snapping new bounds to the pixel grid,
// the colours a shape brings into the edited map, inverting, clearing and
// the conversion of older bitmap data.
#include <gtest/gtest.h>

#include <cstring>

#include "paint/paint_mode_depth.h"
#include "paint/paint_mode_objects.h"
#include "paint/paint_object_kind.h"
#include "paint/paint_queries.h"
#include "tests/paint_mode/paint_editing_fixture.h"

namespace {

// Exercises operations on whole paint objects: cropping, resizing, merging colour tables,
// inverting, clearing and converting old bitmap data. Some work on an object's stored data
// directly and others on the map being edited, so tests of the latter call Edit first and, where
// pixels matter, leave paint mode before reading them. Results are checked in the stored rows,
// bounds and colour tables.
constexpr uint32_t kWhite24 = 0xFFFFFF;

class PaintQueries : public PaintDocument {
protected:
    static LongRect RectOf(int16_t object)
    {
        LongRect r;
        GetObjectLongRect(&r, object);
        return r;
    }
};

// CropPaintObject has three answers: 1 when the object is tight afterwards, even if nothing had to
// change, -1 when there is nothing but background, and 0 when it isn't a paint object.
TEST_F(PaintQueries, CroppingKeepsOnlyWhatIsNotBackground)
{
    int16_t paint = MakePaintObject(16, 8, 24, 10, 10);
    FillRectOf(ObjectImage(paint), 3, 2, 7, 5, 0x000000);
    EXPECT_EQ(CropPaintObject(paint), 1);
    // The black block covers columns 3 to 6 and rows 2 to 4. Added to the origin at 10 points,
    // that gives top 12, left 13, bottom 15 and right 17, or 4 x 3 pixels.
    LongRect expected = {Pts(12), Pts(13), Pts(15), Pts(17)};
    LongRect now = RectOf(paint);
    EXPECT_TRUE(EqualLongRect(&now, &expected));
    PixelImage image = ObjectImage(paint);
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 3);
    EXPECT_EQ(PixelOf(image, 0, 0), 0u);

    // Already tight: nothing changes.
    EXPECT_EQ(CropPaintObject(paint), 1);
    now = RectOf(paint);
    EXPECT_TRUE(EqualLongRect(&now, &expected));

    int16_t blank = MakePaintObject(8, 8, 24);
    LongRect before = RectOf(blank);
    // Cropping a blank object would leave no pixels at all, so it is reported and the bounds are
    // kept.
    EXPECT_EQ(CropPaintObject(blank), -1);
    now = RectOf(blank);
    EXPECT_TRUE(EqualLongRect(&now, &before));
    EXPECT_EQ(CropPaintObject(-1), 0);
    EXPECT_EQ(CropPaintObject(MakeObject(kKindRectangle)), 0);
}

TEST_F(PaintQueries, NewBoundsSnapToWholePixels)
{
    // 16 x 8 pixels over 32 x 8 points: a pixel is 2 points wide.
    COffscrnPixMap* map = NewOffscrnPixMap();
    ASSERT_NE(map, nullptr);
    LongRect area = {Pts(10), Pts(10), Pts(18), Pts(42)};
    ASSERT_EQ(map->IOffPixMap(&area, 24, 16, 8, nullptr, ColorTableRequest(3, 0)), 0);
    int16_t paint = map->ConvertToMardelObj();
    map->Dispose();

    // Edges move to the nearest pixel border, counted from the old origin. Left is an eighth of a
    // pixel in and goes back to 10; right is (47 - 10) / 2 = 18.5 pixels in and goes to 19, that
    // is 48 points; bottom is 4.33 pixels down and goes to 4.
    LongRect wanted = {Pts(10), Pts(10) + kFixedOne / 4, Pts(14) + kFixedOne / 3, Pts(47)};
    EXPECT_EQ(SetPaintBounds(paint, &wanted, 0), 1);
    LongRect snapped = {Pts(10), Pts(10), Pts(14), Pts(48)};
    LongRect now = RectOf(paint);
    EXPECT_TRUE(EqualLongRect(&now, &snapped)) << now.left << " " << now.right << " " << now.bottom;
    // Re-framed: pixels keep their size and place, new ones are added.
    EXPECT_EQ(ObjectImage(paint).width, 19);
    EXPECT_EQ(ObjectImage(paint).height, 4);

    // Stretched: the picture is scaled into the new bounds.
    FillObject(paint, kWhite24);
    // Blackens the last two of the 19 columns, so that scaling can be told from cutting off.
    FillRectOf(ObjectImage(paint), 17, 0, 19, 4, 0);
    // 20 x 8 points at 2 points by 1 per pixel give 10 x 8 pixels. New column 9 covers old columns
    // 17.1 to 19 and must be black; a mere cut at column 10 would have left it white.
    LongRect stretched = {Pts(10), Pts(10), Pts(18), Pts(30)};
    EXPECT_EQ(SetPaintBounds(paint, &stretched, 1), 1);
    now = RectOf(paint);
    EXPECT_TRUE(EqualLongRect(&now, &stretched));
    PixelImage image = ObjectImage(paint);
    EXPECT_EQ(image.width, 10);
    EXPECT_EQ(image.height, 8);
    EXPECT_EQ(PixelOf(image, 9, 7), 0u);
    EXPECT_EQ(PixelOf(image, 0, 0), kWhite24);
}

// The 8-bit paint object's table holds `count` distinct colours.
void GiveColours(const PixelImage& image, int count)
{
    // Entries are stored blue, green, red. Blue is the index itself, so entries below count can't
    // repeat; green keeps the low byte of the product, for example 199 * 7 = 1393, stored as 0x71.
    for (int i = 0; i < 256; ++i) {
        uint8_t* q = reinterpret_cast<uint8_t*>(&image.colors[i]);
        int c = i < count ? i : count - 1; // repeats count once
        q[0] = static_cast<uint8_t>(c);
        q[1] = static_cast<uint8_t>(c * 7);
        q[2] = 0x40;
        q[3] = 0;
    }
}

TEST_F(PaintQueries, AShapesColoursEnterTheEditedTableOrMakeItDeep)
{
    int16_t target = MakePaintObject(8, 8, 8);
    int16_t few = MakePaintObject(4, 4, 8, 40, 40);
    int16_t many = MakePaintObject(4, 4, 8, 60, 60);
    Edit(target);
    COffscrnPixMap* map = EditedPaintMap();
    InitPaintColorTable(map, 8);

    GiveColours(ObjectImage(few), 200);
    // The object has just 16 pixels, so 200 colours can only come from its table, whether or not a
    // pixel uses them.
    EXPECT_EQ(AddObjectColorsToPaintMap(few), 0);
    EXPECT_EQ(map->GetPixelDepth(), 8);
    for (int i : {0, 1, 99, 199}) {
        // Repeats the sums of GiveColours with the bytes moved to the high half of each channel.
        // The low half doesn't matter, as the table keeps 8 bits.
        RGBColor colour = {0x4040, static_cast<uint16_t>((i * 7 & 0xFF) << 8), static_cast<uint16_t>(i << 8)};
        EXPECT_NE(map->ColorInPixMap(&colour), 0) << i;
    }

    // The first 200 colours equal those already added and 56 are new. With white and black that
    // makes 258, more than 256 entries can hold, so the map goes to 24 bits.
    GiveColours(ObjectImage(many), 256);
    AddObjectColorsToPaintMap(many);
    EXPECT_EQ(map->GetPixelDepth(), 24);
}

TEST_F(PaintQueries, InvertingFirstMakesRoomForTheInverseColours)
{
    int16_t paint = MakePaintObject(4, 4, 1);
    Edit(paint);
    COffscrnPixMap* map = EditedPaintMap();
    // Black ink on white: the inverses are the same two colours.
    EXPECT_EQ(InvertPaintColors(map), 0);
    EXPECT_EQ(map->GetPixelDepth(), 1);

    // RGBQUAD runs blue, green, red. A 1-bit map holds just two colours, so there is no room for
    // cyan beside red and white until the depth is raised.
    map->foreQuad = RGBQUAD{0, 0, 255, 0}; // red ink: cyan needs a table
    EXPECT_EQ(InvertPaintColors(map), 0);
    EXPECT_EQ(map->GetPixelDepth(), 4);
    EXPECT_EQ(FloatingPaintSelection()->GetPixelDepth(), 4);
    RGBColor cyan = {0, 0xFF00, 0xFF00};
    EXPECT_NE(map->ColorInPixMap(&cyan), 0);
    // Map and selection have to agree on the index, or the same stored value would show different
    // colours in the two.
    EXPECT_EQ(FloatingPaintSelection()->ColorInPixMap(&cyan), map->ColorInPixMap(&cyan));

    int16_t deep = MakePaintObject(4, 4, 24, 40, 40);
    // A map built from another object, not the one being edited, to show that the call works on
    // the map it is given.
    COffscrnPixMap* other = NewOffscrnPixMap();
    ASSERT_EQ(other->IFromMardelObj(deep), 0);
    EXPECT_EQ(InvertPaintColors(other), 0); // 24 bits need nothing
    EXPECT_EQ(other->GetPixelDepth(), 24);
    other->Dispose();
}

TEST_F(PaintQueries, ClearingPaintsTheBackColourOverTheMapOrOnlyTheSelection)
{
    int16_t paint = MakePaintObject(8, 4, 24);
    FillObject(paint, 0x000000);
    Edit(paint);
    SetColours(Colour(0, 0, 0), Colour(255, 0, 0));
    RECT corner = {0, 0, 2, 2};
    ASSERT_EQ(FloatingPaintSelection()->SelectPixels(&corner, 0, 0), 0);
    // With a selection floating, the back colour goes to the selected 2 x 2 pixels alone, so (1,
    // 1) turns red and (5, 3) stays black. The result is in the object once paint mode is left.
    ClearPaintImage(0);
    ExitPaintMode();
    PixelImage image = ObjectImage(paint);
    EXPECT_EQ(PixelOf(image, 0, 0), 0xFF0000u);
    EXPECT_EQ(PixelOf(image, 1, 1), 0xFF0000u);
    EXPECT_EQ(PixelOf(image, 5, 3), 0x000000u);

    // Opened afresh with no pixels selected, so the clearing covers the whole map this time.
    Edit(paint);
    SetColours(Colour(0, 0, 0), Colour(0, 0, 255));
    ClearPaintImage(paint);
    ExitPaintMode();
    image = ObjectImage(paint);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(PixelOf(image, x, y), 0x0000FFu) << x << "," << y;

    // Not the edited object: its image is cleared as it is.
    int16_t other = MakePaintObject(4, 4, 24, 40, 40);
    FillObject(other, 0x123456);
    ClearPaintImage(other);
    // Read straight from the object without entering or leaving paint mode. The test asks just
    // that the old value is gone, not for a particular colour.
    EXPECT_NE(PixelOf(ObjectImage(other), 2, 2), 0x123456u);
}

TEST_F(PaintQueries, OneBitDataTakesTwoColoursAndGoesBackToBlackOnWhite)
{
    int16_t mono = MakePaintObject(8, 8, 1);
    auto* data = static_cast<PaintObjectData*>(GetObjectDataPtr(mono));
    RGBColor ink = {0x1200, 0x3400, 0x5600};
    RGBColor paper = {0xAB00, 0xCD00, 0xEF00};
    SetMonoBitmapColors(data, &ink, &paper);
    const uint8_t* table = PaintColorTable(data);
    // Entry 0 is the paper and entry 1, four bytes on, the ink, both as blue, green, red taken
    // from the high bytes. The fourth byte of an entry is not compared.
    EXPECT_EQ(std::memcmp(table, "\xEF\xCD\xAB", 3), 0);
    EXPECT_EQ(std::memcmp(table + 4, "\x56\x34\x12", 3), 0);
    ResetMonoBitmapColors(data);
    EXPECT_EQ(std::memcmp(table, "\xFF\xFF\xFF", 3), 0);
    EXPECT_EQ(std::memcmp(table + 4, "\x00\x00\x00", 3), 0);

    int16_t colour = MakePaintObject(8, 8, 8);
    auto* deep = static_cast<PaintObjectData*>(GetObjectDataPtr(colour));
    uint8_t before[8];
    std::memcpy(before, PaintColorTable(deep), 8);
    // Data deeper than 1 bit must be left alone, because its first two entries are ordinary
    // colours that pixels may refer to.
    SetMonoBitmapColors(deep, &ink, &paper);
    EXPECT_EQ(std::memcmp(PaintColorTable(deep), before, 8), 0);
}

// Builds records in the older layout for ConvertLegacyPaintData, which answers 0 after converting
// and 1 when it leaves the record as it is.
class LegacyData : public PaintDocument {
protected:
    // A kind-`kind` record over width x height points holding `rows`.
    int16_t Legacy(uint8_t kind, int16_t depthWord, int width, int height, const std::vector<uint8_t>& rows)
    {
        // The data is exactly as long as the rows given, whatever the width and height say, so a
        // test can also build a record whose rows are incomplete.
        int16_t id = MakeObject(kind, static_cast<int32_t>(rows.size()));
        std::memcpy(GetObjectDataPtr(id), rows.data(), rows.size());
        ObjectRecord* r = GetObjectRecord(id);
        r->bounds[0] = 0;
        r->bounds[1] = 0;
        r->bounds[2] = static_cast<int16_t>(width);
        r->bounds[3] = static_cast<int16_t>(height);
        // The old depth word: 0 goes with 1-bit rows here and 32 with four bytes a pixel.
        r->param1 = depthWord;
        r->param3 = 1;
        return id;
    }
};

TEST_F(LegacyData, OneBitRowsGrowToFourByteRowsPaddedWithOnes)
{
    // 33 pixels: 6-byte stored rows, 8-byte converted rows.
    std::vector<uint8_t> rows = {0x80, 0, 0, 0, 0x80, 0x00,  // row 0: pixels 0 and 32
                                 0x00, 0, 0, 0, 0x00, 0x00}; // row 1: nothing
    int16_t id = Legacy(4, 0, 33, 2, rows);
    GetObjectRecord(id)->foreColor[0] = 0xFF00; // red ink
    EXPECT_EQ(ConvertLegacyPaintData(id), 0);
    EXPECT_EQ(GetObjectRecord(id)->kind, kKindPaint);
    EXPECT_EQ(IsMonoPaintObject(id), 1);
    PixelImage image = ObjectImage(id);
    EXPECT_EQ(image.width, 33);
    EXPECT_EQ(image.rowBytes, 8);
    EXPECT_EQ(PixelOf(image, 0, 0), 1u);
    EXPECT_EQ(PixelOf(image, 32, 0), 1u);
    EXPECT_EQ(PixelOf(image, 1, 0), 0u);
    EXPECT_EQ(PixelOf(image, 0, 1), 0u);
    const uint8_t* top = image.bits + image.rowBytes; // bottom-up: row 0 is last
    // Bytes 6 and 7 have no counterpart in the stored row and are filled with ones.
    EXPECT_EQ(top[6], 0xFF);
    EXPECT_EQ(top[7], 0xFF);
    // The record's fore colour ends up as entry 1 of the new table, the colour of set bits.
    EXPECT_TRUE(SameColor(image.colors[1], RGBQUAD{0, 0, 0xFF, 0}));

    // 17 pixels: 4-byte rows both before and after.
    int16_t narrow = Legacy(4, 0, 17, 1, {0xFF, 0xFF, 0x80, 0x00});
    EXPECT_EQ(ConvertLegacyPaintData(narrow), 0);
    EXPECT_EQ(ObjectImage(narrow).rowBytes, 4);
    // Pixel 16 is the top bit of the third byte, 0x80, so the row came over without a shift.
    EXPECT_EQ(PixelOf(ObjectImage(narrow), 16, 0), 1u);
}

TEST_F(LegacyData, TrueColourPixelsArePackedIntoThreeBytes)
{
    std::vector<uint8_t> rows;
    for (int x = 0; x < 5; ++x) { // pad, red, green, blue
        rows.push_back(0);
        rows.push_back(static_cast<uint8_t>(10 + x));
        rows.push_back(static_cast<uint8_t>(20 + x));
        rows.push_back(static_cast<uint8_t>(30 + x));
    }
    // Five pixels shrink from 20 bytes to 15, and the row is padded to 16, the next multiple of
    // four. Byte 15 is that padding and is filled with ones.
    int16_t id = Legacy(kKindPaint, 32, 5, 1, rows);
    EXPECT_EQ(ConvertLegacyPaintData(id), 0);
    PixelImage image = ObjectImage(id);
    EXPECT_EQ(image.depth, 24);
    EXPECT_EQ(image.rowBytes, 16);
    // The channel order turns round as well: red 10, green 20, blue 30 are stored with blue in the
    // lowest byte.
    EXPECT_EQ(PixelOf(image, 0, 0), 30u | 20u << 8 | 10u << 16);
    EXPECT_EQ(PixelOf(image, 4, 0), 34u | 24u << 8 | 14u << 16);
    EXPECT_EQ(image.bits[15], 0xFF);
}

TEST_F(LegacyData, RowsThatAreNotAllThereAreLeftAlone)
{
    // Four rows of 6 bytes would need 24, but there are 6. The sizes have to be compared before
    // anything is converted, and the record must keep its kind and its data.
    int16_t id = Legacy(4, 0, 33, 4, {0x80, 0, 0, 0, 0x80, 0x00}); // one row of four
    EXPECT_EQ(ConvertLegacyPaintData(id), 1);
    EXPECT_EQ(GetObjectRecord(id)->kind, 4);
    uint32_t size = GetObjectRecord(id)->dataSize;
    EXPECT_EQ(size, 6u);
    int16_t odd = Legacy(kKindPaint, 3, 4, 1, {0, 0}); // no such depth
    EXPECT_EQ(ConvertLegacyPaintData(odd), 1);
}

} // namespace
