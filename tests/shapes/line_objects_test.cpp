#include <gtest/gtest.h>

#include <cstring>

#include "core/byte_order.h"
#include "shapes/kinds/arc_geometry.h"
#include "shapes/kinds/line_objects.h"
#include "shapes/kinds/style_records.h"
#include "tests/shapes/blocks.h"

namespace {

LineData Line(LongPt first, LongPt second)
{
    LineData d = {};
    SetLineDataPoints(&d, &first, &second);
    d.arrows = kBuiltInArrowStyles[0];
    return d;
}

TEST(LineData, StoredFormRoundTripsWithSplitEnds)
{
    LineData d = Line(P(10.5, -3.25), P(200, 7));
    uint8_t bytes[46];
    WriteLineData(&d, bytes);
    EXPECT_EQ(ReadLE16(bytes), 10);
    EXPECT_EQ(ReadLE16(bytes + 8), 0x8000);             // fraction of h1
    EXPECT_EQ(static_cast<int16_t>(ReadLE16(bytes + 2)), -4);  // -3.25 = -4 + 0.75
    EXPECT_EQ(ReadLE16(bytes + 10), 0xC000);
    EXPECT_EQ(ReadLE16(bytes + 16), kArrowWedge);
    LineData back;
    ASSERT_EQ(ReadLineData(bytes, 46, &back), 1);
    LongPt a, b;
    LineDataPoints(&back, &a, &b);
    EXPECT_TRUE(Same(a, P(10.5, -3.25)));
    EXPECT_TRUE(Same(b, P(200, 7)));
    EXPECT_EQ(ReadLineData(bytes, 45, &back), 0);
}

TEST(LineData, EndsAndOrientationCodes)
{
    struct Case {
        LongPt first, second;
        int16_t code;
    } cases[] = {
        {P(0, 0), P(10, 10), 0},
        {P(10, 0), P(0, 10), 1},   // top-right to bottom-left
        {P(0, 10), P(10, 0), 2},
        {P(10, 10), P(0, 0), 3},   // bottom-right to top-left
    };
    for (const Case& c : cases) {
        LineData d = Line(c.first, c.second);
        LongRect r;
        EXPECT_EQ(LineDataEnds(&d, &r), c.code);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.right, F(10));
        EXPECT_EQ(r.bottom, F(10));
    }
    LineData d = Line(P(1, 2), P(3, 4));
    OffsetLineEnds(&d, F(-1.5), F(0.25));
    LongPt a, b;
    LineDataPoints(&d, &a, &b);
    EXPECT_TRUE(Same(a, P(-0.5, 2.25)));
    EXPECT_TRUE(Same(b, P(1.5, 4.25)));
}

TEST(LineData, DashesAreBoundedByCountAndSize)
{
    uint8_t data[48 + 4 * 14] = {};
    WriteLE16(data + 46, 3);
    for (int i = 0; i < 3; ++i)
        WriteLE32(data + 48 + 4 * i, static_cast<uint32_t>(F(2 + i)));
    DashRecord dash;
    EXPECT_EQ(LineDataSize(3), 60);  // a dash of three lengths makes 60 bytes
    ASSERT_EQ(ReadLineDash(data, LineDataSize(3), &dash), 1);
    EXPECT_EQ(dash.count, 3);
    // The lengths sit at offset 2 of a packed record: read them by value.
    Fixed third = dash.lengths[2], fourth = dash.lengths[3];
    EXPECT_EQ(third, F(4));
    EXPECT_EQ(fourth, 0);
    EXPECT_EQ(ReadLineDash(data, LineDataSize(3) - 1, &dash), 0);  // short data
    WriteLE16(data + 46, 15);  // a crafted count above 14
    EXPECT_EQ(ReadLineDash(data, sizeof data + 100, &dash), 0);
}

TEST(LineData, AnglesAndLabels)
{
    EXPECT_EQ(VectorAngleDegrees(-5, 0), 180);  // straight left
    EXPECT_EQ(VectorAngleDegrees(5, 0), 0);
    EXPECT_EQ(VectorAngleDegrees(0, 5), 90);
    EXPECT_EQ(VectorAngleDegrees(5, -5), -45);

    // The label of a line from (0, 0) to (100, 40) sits at its middle.
    LongPt a = P(0, 0), b = P(100, 40), anchor;
    LineLabelAnchor(&a, &b, &anchor);
    EXPECT_TRUE(Same(anchor, P(50, 20)));
    unsigned char plain[] = "\x04" "1.50", descending[] = "\x02" "jp";
    LongRect box;
    LongPt at = anchor;
    PlaceLabelBox(plain, F(10), F(3), F(24), 1, &at, &box);
    EXPECT_EQ(box.left, F(38));
    EXPECT_EQ(box.right, F(62));
    EXPECT_EQ(box.top, F(15));
    EXPECT_EQ(box.bottom, F(25));  // no descender letters: no descent
    EXPECT_TRUE(Same(at, P(50, 25)));  // baseline centred
    at = anchor;
    PlaceLabelBox(descending, F(10), F(3), F(24), 10, &at, &box);
    EXPECT_EQ(box.bottom, F(28));
    EXPECT_TRUE(Same(at, P(38, 15)));
    EXPECT_EQ(LabelFitsShaft(&a, &b, &box), 1);
    LongPt shortEnd = P(20, 8);
    EXPECT_EQ(LabelFitsShaft(&a, &shortEnd, &box), 0);  // longer than the shaft both ways
}

TEST(StyleRecords, DashesPairsAndColourKeys)
{
    EXPECT_EQ(kDefaultDashTable[3].count, 4);
    Fixed last = kDefaultDashTable[5].lengths[5], unused = kDefaultDashTable[0].lengths[2];
    EXPECT_EQ(last, F(4));
    EXPECT_EQ(unused, 0);
    DashRecord solid = SolidDashRecord();
    Fixed solidLength = solid.lengths[0];
    EXPECT_EQ(solid.count, 1);
    EXPECT_EQ(solidLength, F(2047));
    DashRecord a = kDefaultDashTable[1], b = a;
    b.lengths[5] = F(9);  // beyond the count: not compared
    EXPECT_EQ(DashRecordsEqual(&a, &b), 1);
    b.lengths[1] = F(5);
    EXPECT_EQ(DashRecordsEqual(&a, &b), 0);

    uint8_t red[kColorStructSize] = {}, other[kColorStructSize] = {};
    red[2] = 0xFF;
    red[16] = 3;
    std::memcpy(red + 17, "Red", 3);
    std::memcpy(other, red, sizeof red);
    other[40] = 7;  // past the name: not part of the key
    EXPECT_EQ(NamedColorKeysEqual(red, other), 1);
    other[9] = 1;  // a CMYK word differs
    EXPECT_EQ(NamedColorKeysEqual(red, other), 0);

    ArcData arc;
    MakeArcData(&kBuiltInArrowStyles[1], &arc);
    EXPECT_EQ(arc.arrows.style, kArrowTriangle);
    EXPECT_EQ(arc.zero, 0);
}

}  // namespace
