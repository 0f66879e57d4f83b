// Paint data of documents in the older (Macintosh-order) layout: the reader
// turns rows-only bitmaps and paint objects into current paint objects.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/native_macintosh.h"
#include "paint/paint_object_kind.h"
#include "tests/paint_mode/paint_editing_fixture.h"

namespace {

class LegacyRead : public PaintDocument {};

TEST_F(LegacyRead, RowsOnlyBitmapsBecomePaintObjectsAndBareRectanglesStay)
{
    // A 1-bit bitmap record of 16 x 2 points: 2-byte rows.
    const std::vector<uint8_t> rows = {0x80, 0x01, 0x00, 0x00};
    int16_t bitmap = MakeObject(kKindRectangle, static_cast<int32_t>(rows.size()));
    std::memcpy(GetObjectDataPtr(bitmap), rows.data(), rows.size());
    ObjectRecord* r = GetObjectRecord(bitmap);
    r->bounds[0] = 0;
    r->bounds[1] = 0;
    r->bounds[2] = 16;
    r->bounds[3] = 2;
    r->param1 = 0;
    r->param3 = 1;
    int16_t rectangle = MakeObject(kKindRectangle);

    ASSERT_EQ(ConvertMacObjectData(), 0);
    EXPECT_EQ(GetObjectRecord(bitmap)->kind, kKindPaint);
    EXPECT_EQ(IsMonoPaintObject(bitmap), 1);
    PixelImage image = ObjectImage(bitmap);
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(PixelOf(image, 0, 0), 1u);
    EXPECT_EQ(PixelOf(image, 15, 0), 1u);
    EXPECT_EQ(PixelOf(image, 1, 0), 0u);
    EXPECT_EQ(PixelOf(image, 0, 1), 0u);
    EXPECT_EQ(GetObjectRecord(rectangle)->kind, kKindRectangle);
    EXPECT_EQ(GetObjectRecord(rectangle)->dataSize, 0u);
}

} // namespace
