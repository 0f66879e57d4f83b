// Pen moves, rectangles, text boxes, counted numbers, handle copies and the
// Shift-JIS tests, drawn into a memory surface where they draw.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "core/memory.h"
#include "render/gdi_text_procs.h"
#include "render/mac_primitives_geometry.h"
#include "render/mac_primitives_handles.h"
#include "render/mac_primitives_numbers.h"
#include "render/mac_primitives_pen.h"
#include "render/mac_primitives_rect.h"
#include "render/mac_primitives_text.h"
#include "render/port_rotation.h"
#include "tests/render/gdi_port_fixture.h"
#include "win/testing/memory.h"

namespace {

class MacPrimitivesTest : public GdiPortTest {
protected:
    LongPt PenLocation() { return LoadPortField<LongPt>(&port_.penLocation); }
};

uint32_t Packed(int x, int y)
{
    return static_cast<uint32_t>(MAKELONG(static_cast<uint16_t>(x), static_cast<uint16_t>(y)));
}

TEST_F(MacPrimitivesTest, QuarterTurnAboutOriginAndBack)
{
    LongPt centre = Pt(0, 0);
    SetPortRotation(Fx(90), &centre);
    procs()->setRotationOn(1);
    LongPt p = Pt(10, 0);
    RotatePoint(&p);
    EXPECT_NEAR(p.v, Fx(-10), 1 << 16);
    EXPECT_NEAR(p.h, 0, 1 << 16);
    UnrotatePoint(&p);
    EXPECT_NEAR(p.h, Fx(10), 4);
    EXPECT_NEAR(p.v, 0, 4);
    LongPt d = Pt(0, 5);
    RotateVector(&d);
    EXPECT_NEAR(d.h, Fx(5), 4);
}

TEST_F(MacPrimitivesTest, TransformsLeavePointsAloneWithoutRotation)
{
    LongPt centre = Pt(3, 4);
    SetPortRotation(Fx(30), &centre);
    procs()->setRotationOn(0);
    LongPt p = Pt(17, -9), original = p;
    RotatePoint(&p);
    RotateVector(&p);
    UnrotatePoint(&p);
    EXPECT_EQ(p.h, original.h);
    EXPECT_EQ(p.v, original.v);
    MoveTo(dc(), 21, 33);
    EXPECT_EQ(GetPen(), Packed(21, 33));
}

TEST_F(MacPrimitivesTest, MovesGoThroughSlot29AndGetPenReadsThemBack)
{
    RotatedMoveTo(12, 7);
    EXPECT_EQ(GetPen(), Packed(12, 7));
    EXPECT_EQ(PenLocation().h, Fx(12));
    RotatedMove(-2, 5);
    EXPECT_EQ(GetPen(), Packed(10, 12));
    EXPECT_EQ(PenLocation().v, Fx(12));

    // Under a half turn about (20, 20) the pen moves to the turned point, and
    // GetPen turns it back.
    LongPt centre = Pt(20, 20);
    SetPortRotation(Fx(180), &centre);
    procs()->setRotationOn(1);
    RotatedMoveTo(30, 20);
    EXPECT_NEAR(PenLocation().h, Fx(10), 1 << 16);
    EXPECT_EQ(GetPen(), Packed(30, 20));
    RotatedMove(4, 0);
    EXPECT_NEAR(PenLocation().h, Fx(6), 1 << 16);
    EXPECT_EQ(GetPen(), Packed(34, 20));
}

TEST_F(MacPrimitivesTest, LinesFromTheCurrentPosition)
{
    MoveTo(dc(), 5, 5);
    LineToPt(Packed(15, 5));
    Line(0, 10);
    PixelSet drawn = canvas().Matching(kBlack);
    EXPECT_TRUE(drawn.count({5, 5}) && drawn.count({14, 5}) && drawn.count({15, 14}));
    EXPECT_FALSE(drawn.count({15, 15})); // the end point is not drawn
    EXPECT_EQ(drawn.size(), 20u);
}

TEST_F(MacPrimitivesTest, EraseRectPaintsWhiteAndPutsTheDcBack)
{
    canvas().Clear(kRed);
    SetROP2(dc(), R2_XORPEN);
    HGDIOBJ pen = CreatePen(PS_SOLID, 1, kBlue), brush = CreateSolidBrush(kBlue);
    HGDIOBJ oldPen = SelectObject(dc(), pen), oldBrush = SelectObject(dc(), brush);
    RECT r = {10, 10, 30, 20};
    EraseRect(&r);
    EXPECT_EQ(GetROP2(dc()), R2_XORPEN);
    EXPECT_EQ(SelectObject(dc(), oldPen), pen);
    EXPECT_EQ(SelectObject(dc(), oldBrush), brush);
    DeleteObject(pen);
    DeleteObject(brush);
    SetROP2(dc(), R2_COPYPEN);
    PixelSet white = canvas().Matching(kWhite);
    EXPECT_TRUE(white.count({10, 10}) && white.count({28, 18}));
    EXPECT_FALSE(white.count({9, 10}) || white.count({10, 9}) || white.count({30, 10}));

    canvas().Clear(kRed);
    LongRect fixedRect = {Fx(2) + 0x8000, Fx(2) + 0xC000, Fx(6), Fx(6)};
    EraseFixedRect(&fixedRect);
    EXPECT_EQ(canvas().At(2, 2), kWhite);
    EXPECT_EQ(canvas().At(1, 2), kRed);
}

TEST_F(MacPrimitivesTest, FramesOutlineTheRectangle)
{
    RECT r = {10, 10, 20, 16};
    FrameRect(&r);
    EXPECT_TRUE(SameRect(Bounds(canvas().NotWhite()), r));
    EXPECT_EQ(canvas().At(15, 13), kWhite);

    canvas().Clear(kWhite);
    FrameRect2Px(&r);
    PixelSet black = canvas().Matching(kBlack);
    EXPECT_TRUE(black.count({11, 11}) && black.count({18, 14}));
    EXPECT_FALSE(black.count({12, 12}));
}

TEST_F(MacPrimitivesTest, XorFrameTwiceLeavesNoTraceAndAThinRectIsOneLine)
{
    canvas().Clear(kRed);
    std::vector<uint8_t> before = canvas().Bits();
    RECT r = {5, 5, 25, 15};
    XorFrameRect(&r);
    EXPECT_NE(canvas().Bits(), before);
    XorFrameRect(&r);
    EXPECT_EQ(canvas().Bits(), before);

    canvas().Clear(kWhite);
    const RECT thin[] = {{30, 5, 31, 15}, {30, 30, 40, 31}};
    for (const RECT& t : thin) {
        XorFrameRect(&t);
        EXPECT_TRUE(SameRect(Bounds(canvas().NotWhite()), t));
        EXPECT_EQ(canvas().NotWhite().size(), size_t((t.right - t.left) * (t.bottom - t.top)));
        XorFrameRect(&t);
        EXPECT_TRUE(canvas().NotWhite().empty());
    }
}

TEST_F(MacPrimitivesTest, TextBoxAlignsAndClipsToTheBox)
{
    const char* text = "MMMMMMMMMMMMMMMM";
    RECT box = {10, 10, 60, 40};
    SetTextAlign(dc(), TA_BASELINE | TA_UPDATECP);
    TETextBox(text, 3, &box, kTextJustRight);
    EXPECT_EQ(GetTextAlign(dc()), UINT(TA_BASELINE | TA_UPDATECP));
    RECT right = Bounds(canvas().NotWhite());
    EXPECT_LE(right.right, 60);
    EXPECT_GE(right.right, 57);
    EXPECT_GE(right.top, 10);

    canvas().Clear(kWhite);
    TETextBox(text, 16, &box, kTextJustLeft);
    RECT left = Bounds(canvas().NotWhite());
    EXPECT_GE(left.left, 10);
    EXPECT_LE(left.left, 12);
    EXPECT_LE(left.right, 60); // longer than the box: clipped

    canvas().Clear(kWhite);
    TETextBox(text, 2, &box, kTextJustCenter);
    RECT centred = Bounds(canvas().NotWhite());
    EXPECT_NEAR((centred.left + centred.right) / 2, 35, 2);

    EXPECT_EQ(TextWidth(text, 2, 3), static_cast<int16_t>(LOWORD(GetTextExtent(dc(), text, 3))));
    EXPECT_EQ(TextWidth(text, 0, 0), 0);
}

TEST_F(MacPrimitivesTest, FontInfoTakesWholePixelsAndKeepsWidMax)
{
    FontInfoRecord info = {-1, -1, 1234, -1};
    PortFontMetricsRecord m = {};
    EXPECT_EQ(FontMetrics(&m), 0);
    int16_t leading = GetFontInfo(&info);
    EXPECT_EQ(info.widMax, 1234);
    EXPECT_EQ(info.ascent, m.ascent >> 16);
    EXPECT_EQ(info.descent, m.descent >> 16);
    EXPECT_EQ(leading, m.leading >> 16);
    EXPECT_GT(info.ascent, 0);
}

TEST_F(MacPrimitivesTest, ExtraWidthsReset)
{
    Fixed extra = Fx(3);
    AccessAppGlobal(kAppGlobalCharExtra, &extra, kAppGlobalSet);
    AccessAppGlobal(kAppGlobalSpaceExtra, &extra, kAppGlobalSet);
    SetTextCharacterExtra(dc(), 4);
    EXPECT_EQ(GetSpaceExtra(), Fx(3));
    ResetCharExtra();
    ResetSpaceExtra();
    Fixed charExtra = -1;
    AccessAppGlobal(kAppGlobalCharExtra, &charExtra, kAppGlobalGet);
    EXPECT_EQ(charExtra, 0);
    EXPECT_EQ(GetSpaceExtra(), 0);
    EXPECT_EQ(GetTextCharacterExtra(dc()), 0);
}

std::string Text(const unsigned char* counted)
{
    return std::string(reinterpret_cast<const char*>(counted) + 1, counted[0]);
}

TEST(NumbersTest, NumToStringFormatsEveryMagnitude)
{
    const struct {
        int32_t n;
        const char* text;
    } cases[] = {{0, "0"},          {7, "7"},       {-45, "-45"},          {1000, "1000"},
                 {9999, "9999"},    {10000, "10000"}, {10203, "10203"},    {99999999, "99999999"},
                 {100000000, "100000000"}, {2147483647, "2147483647"}, {INT32_MIN, "-2147483648"}};
    for (const auto& c : cases) {
        unsigned char out[16];
        std::memset(out, 0xAA, sizeof out);
        NumToString(c.n, out);
        EXPECT_EQ(Text(out), c.text) << c.n;
    }
}

TEST(NumbersTest, StringToNumReadsDigitsFromTheEnd)
{
    const struct {
        const char* text;
        int32_t n;
    } cases[] = {{"", 0}, {"0", 0}, {"12-3", -123}, {"1,5", 15}, {"5-", -5}, {"abc", 0},
                 {"007", 7}, {"-2147483648", INT32_MIN}};
    for (const auto& c : cases) {
        unsigned char counted[256];
        counted[0] = static_cast<unsigned char>(std::strlen(c.text));
        std::memcpy(counted + 1, c.text, counted[0]);
        int32_t n = 99;
        StringToNum(counted, &n);
        EXPECT_EQ(n, c.n) << c.text;
    }
    // The longest counted string: 255 digits wrap without fault.
    unsigned char nines[256];
    nines[0] = 255;
    std::memset(nines + 1, '9', 255);
    int32_t n = 0;
    StringToNum(nines, &n);
    unsigned char back[16];
    NumToString(n, back);
    EXPECT_GT(back[0], 0);
}

TEST(SjisTest, ByteTypesCountLeadBytesBackwards)
{
    EXPECT_EQ(IsSjisLeadByte(0x80), 0);
    EXPECT_EQ(IsSjisLeadByte(0x81), 1);
    EXPECT_EQ(IsSjisLeadByte(0x9F), 1);
    EXPECT_EQ(IsSjisLeadByte(0xA0), 0);
    EXPECT_EQ(IsSjisLeadByte(0xE0), 1);
    EXPECT_EQ(IsSjisLeadByte(0xFE), 1);
    EXPECT_EQ(IsSjisLeadByte(0xFF), 0);

    const char text[] = "a\x82\xA0" "b\x88\x88\x88\x41";
    const int16_t expected[] = {0, -1, 1, 0, -1, 1, -1, 1};
    for (int16_t i = 0; i < 8; ++i)
        EXPECT_EQ(CharByteType(text, i), expected[i]) << i;
    // A lead byte pair at the very start.
    EXPECT_EQ(CharByteType("\x88\x88", 1), 1);
    EXPECT_EQ(CharByteType("\x88\x88", 0), -1);
}

TEST(GeometryTest, SpanPinAndSubtract)
{
    RECT r;
    Pt2Rect(30, 5, Packed(10, 25), &r);
    EXPECT_TRUE(SameRect(r, RECT{10, 5, 30, 25}));
    const struct {
        int x, y, px, py;
    } pins[] = {{30, 25, 30, 25}, {31, 26, 30, 25}, {-4, 0, 10, 5}, {20, 10, 20, 10}};
    for (const auto& p : pins)
        EXPECT_EQ(PinRect(&r, Packed(p.x, p.y)), Packed(p.px, p.py)) << p.x << "," << p.y;
    int16_t pt[2] = {10, 20};
    SubPt(3, -4, pt);
    EXPECT_EQ(pt[0], 7);
    EXPECT_EQ(pt[1], 24);
    LongPt points[3] = {{1, 2}, {3, 4}, {5, 6}};
    LongPt out;
    GetPointFromArray(points, &out, 0);
    EXPECT_EQ(out.h, 2);
    GetPointFromArray(points, &out, 3);
    EXPECT_EQ(out.h, 6);
}

std::string Contents(Handle h)
{
    int32_t n = GetHandleSize(h);
    std::string s(static_cast<size_t>(n), '\0');
    std::memcpy(s.data(), HLock(h), static_cast<size_t>(n));
    return s;
}

class HandleCopyTest : public ::testing::Test {
protected:
    void TearDown() override { WinplatResetMemoryTesting(); }
};

TEST_F(HandleCopyTest, CopiesAndAppends)
{
    Handle h = 0;
    ASSERT_EQ(PtrToHand("abc", &h, 3), 0);
    Handle original = h;
    ASSERT_EQ(HandToHand(&h), 0);
    EXPECT_NE(h, original);
    EXPECT_EQ(Contents(h), "abc");
    EXPECT_EQ(HandAndHand(original, &h), 0);
    EXPECT_EQ(Contents(h), "abcabc");
    EXPECT_EQ(HandAndHand(h, &h), 0); // itself: the copy is taken before growing
    EXPECT_EQ(Contents(h), "abcabcabcabc");
    EXPECT_EQ(PtrAndHand("xy", &h, 2), 0);
    EXPECT_EQ(Contents(h), "abcabcabcabcxy");
    EXPECT_EQ(CopyPtrIntoHandle("z", &h, 1), 0);
    EXPECT_EQ(Contents(h), "z");
    DisposeHandle(h);
    DisposeHandle(original);
}

TEST_F(HandleCopyTest, FailuresLeaveTheHandlesAlone)
{
    Handle h = 0;
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(PtrToHand("abc", &h, 3), memFullErr);
    EXPECT_EQ(h, 0u);
    WinplatResetMemoryTesting();
    ASSERT_EQ(PtrToHand("abc", &h, 3), 0);
    Handle kept = h;
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(HandToHand(&h), memFullErr);
    EXPECT_EQ(h, kept);
    EXPECT_EQ(PtrAndHand("de", &h, 2), 1);
    EXPECT_EQ(HandAndHand(h, &h), memFullErr);
    EXPECT_EQ(CopyPtrIntoHandle("0123456789", &h, 10), 1);
    WinplatResetMemoryTesting();
    EXPECT_EQ(Contents(h), "abc");
    EXPECT_EQ(HandToHand(nullptr), nilHandleErr);
    Handle none = 0;
    EXPECT_EQ(HandToHand(&none), nilHandleErr);
    EXPECT_EQ(PtrAndHand("a", &none, 1), 1);
    DisposeHandle(h);
}

} // namespace
