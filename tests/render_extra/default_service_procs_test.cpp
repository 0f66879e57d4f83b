// The shared routines of the service table and the constant answers their
// callers rely on.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "paint/paint_object_kind.h"
#include "render/default_service_procs.h"
#include "render/default_service_procs_answers.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "tests/document/object_fixture.h"
#include "win/testing/dialog.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

// Pins down small shared routines by their exact results: rectangle conversion, byte comparison,
// word packing, fixed answers, a shared event block, a warning box, and the bounds and paint mode
// of objects. The early tests call the routines directly. The warning test answers a simulated
// message box, and the object tests build records in a document with its own drawing port.
constexpr Fixed kHalf = 0x8000;

TEST(RectConversionTest, IntegerPartsOnlyAndNoFractionBack)
{
    // LongRect lists top, left, bottom, right, while RECT lists left, top, right, bottom. The left
    // edge of -0.5 becomes -1, so the conversion rounds down rather than towards zero; 5.25
    // becomes 5 and a right edge just under 8 becomes 7.
    LongRect r = {Fixed(5) << 16 | 0x4000, -kHalf, Fixed(9) << 16, Fixed(7) << 16 | 0xFFFF};
    RECT out;
    EXPECT_EQ(RectFromLongRectRecord(&r, &out), &out);
    EXPECT_EQ(out.left, -1);
    EXPECT_EQ(out.top, 5);
    EXPECT_EQ(out.right, 7);
    EXPECT_EQ(out.bottom, 9);

    RECT w = {-3, 4, 10, 20};
    LongRect a, b;
    EXPECT_EQ(LongRectFromRect2(&w, &a), &a);
    LongRectFromRect(&b, &w);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    // Multiplied rather than shifted, because a left shift of a negative value is not defined in
    // every C++ standard.
    EXPECT_EQ(a.left, Fixed(-3) * 65536);
    EXPECT_EQ(a.bottom, Fixed(20) << 16);
    EXPECT_EQ(a.top & 0xFFFF, 0);
}

TEST(CompareBytesTest, PositionAndRemainderOfTheFirstDifference)
{
    const uint8_t a[4] = {1, 2, 3, 4}, b[4] = {1, 2, 9, 4};
    // The low word is the 1-based position of the difference and the high word the bytes left,
    // counting the differing one: index 2 of 4 gives 3 and 2. Positions start at 1, so 0 can stand
    // for equality.
    EXPECT_EQ(CompareBytes(a, b, 4), PackLong(3, 2));
    EXPECT_EQ(CompareBytes(a, b, 2), 0);
    EXPECT_EQ(CompareBytes(a, b, 0), 0);
    EXPECT_EQ(CompareBytes(a, a, 4), 0);
    const uint8_t c[4] = {7, 2, 3, 4};
    EXPECT_EQ(CompareBytes(a, c, 4), PackLong(1, 4));
}

TEST(PackLongTest, LowWordIsNotSignExtended)
{
    // The low word counts as 65535, so the sum is 65536 + 65535 = 131071. Sign extension would
    // spoil the high word.
    EXPECT_EQ(PackLong(static_cast<int16_t>(0xFFFF), 1), 131071);
    EXPECT_EQ(PackLong(0, -1), static_cast<int32_t>(0xFFFF0000u));
    EXPECT_EQ(PackLong(-2, -1), -2);
}

TEST(ConstantAnswersTest, CallersSeeTheseFigures)
{
    EXPECT_EQ(FreeMemConstant(), 50000000);
    for (int16_t n : {0, 2, 258, 259, -1})
        EXPECT_EQ(AlwaysConfirmStub(n, 0, 0), 1);
    EXPECT_EQ(PaletteRefreshQueryStub(), -1);
    EXPECT_EQ(PaletteRefreshQueryStub2(), 0);
    // The value 77 is a marker: the query answers 0 and leaves its output parameter alone.
    int16_t out = 77;
    RECT r = {0, 0, 200, 200};
    EXPECT_EQ(ReadoutQueryStub(&r, 1, 2, &out), 0);
    EXPECT_EQ(out, 77);
    RECT kept = r;
    AdjustRectStub(&r, 6);
    EXPECT_EQ(std::memcmp(&r, &kept, sizeof r), 0);
}

TEST(EventBlockTest, TwoWordsWrittenOnEveryCall)
{
    uint8_t* block = static_cast<uint8_t*>(GetEventBlockPtr());
    ASSERT_NE(block, nullptr);
    // The fill shows what the next call writes. The address stays the same, so callers share one
    // block, and byte 2 keeps the fill because the first word covers only bytes 0 and 1.
    std::memset(block, 0xEE, kEventBlockBytes);
    EXPECT_EQ(GetEventBlockPtr(), block);
    uint16_t first, second;
    std::memcpy(&first, block, 2);
    // The second word starts at an odd offset, so it is copied out rather than read through a word
    // pointer.
    std::memcpy(&second, block + 19, 2);
    EXPECT_EQ(first, 260);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(block[2], 0xEE);
}

class EffectsRefusalTest : public testing::Test {
protected:
    void SetUp() override { WinplatTestResetUser(); }
};

TEST_F(EffectsRefusalTest, WarningTextIsTheStringFollowedByTheKind)
{
    // A code outside the known ones still brings up the box, with nothing after the fixed text.
    const struct {
        int16_t code;
        const char* kind;
    } cases[] = {{8001, "Meta Objects"},
                 {8010, "this type of External Object"},
                 {8011, "scaled rotated text"},
                 {8012, "Flowing Text"},
                 {1234, ""}};
    for (const auto& c : cases) {
        // The answer is queued first, because the message box returns only once a button is
        // pressed.
        WinplatTestPressInNextDialog(IDOK);
        EXPECT_EQ(EffectsRefusalAlert(c.code), IDOK);
        char text[200] = {}, caption[100] = {};
        UINT type = 0;
        ASSERT_TRUE(WinplatTestLastMessageBox(text, sizeof text, caption, sizeof caption, &type));
        EXPECT_EQ(std::string(text), std::string("Mardel does not support effects\non ") + c.kind);
        EXPECT_EQ(type, UINT(MB_ICONEXCLAMATION | MB_OK));
    }
}

// An object document with a port at scale 1.0 and origin (0, 0), so that
// window rectangles are the document's whole points.
class ObjectBoundsTest : public ObjectDocument {
protected:
    void SetUp() override
    {
        ObjectDocument::SetUp();
        InitPortProcs();
        // Read before the fixture's port takes over, so TearDown can put the earlier one back.
        previous_ = CurrentPort();
        OpenDrawPort(&port_, 0);
        SetCurrentPort(&port_);
    }
    void TearDown() override
    {
        CloseDrawPort(&port_);
        SetCurrentPort(previous_);
        ObjectDocument::TearDown();
    }
    // Makes a rectangle with top 20, left 10, bottom 40 and right 30. The pen's whole part and
    // fraction sit in separate fields, and width and height get the same values.
    int16_t Rectangle(int8_t penWidth, uint8_t penFrac)
    {
        int16_t id = MakeObject(kKindRectangle);
        ObjectRecord* r = GetObjectRecord(id);
        r->penWidth = r->penHeight = penWidth;
        r->penWidthFrac = r->penHeightFrac = penFrac;
        LongRect bounds = {Fixed(20) << 16, Fixed(10) << 16, Fixed(40) << 16, Fixed(30) << 16};
        SetObjectLongRect(&bounds, id);
        return id;
    }
    DrawPort port_;
    DrawPort* previous_ = nullptr;
};

TEST_F(ObjectBoundsTest, DrawBoundsGrowByHalfThePen)
{
    RECT out;
    GetObjectDrawBounds(Rectangle(0, 0), &out);
    EXPECT_EQ(out.left, 10);
    EXPECT_EQ(out.top, 20);
    EXPECT_EQ(out.right, 30);
    EXPECT_EQ(out.bottom, 40);
    // A pen of 1.0: half a point on every side, rounded half up.
    GetObjectDrawBounds(Rectangle(1, 0), &out);
    EXPECT_EQ(out.left, 10);  // 9.5
    EXPECT_EQ(out.top, 20);   // 19.5
    EXPECT_EQ(out.right, 31); // 30.5
    EXPECT_EQ(out.bottom, 41);
    // Half of a 6-point pen is 3: left goes from 10 to 7 and bottom from 40 to 43.
    GetObjectDrawBounds(Rectangle(6, 0), &out);
    EXPECT_EQ(out.left, 7);
    EXPECT_EQ(out.bottom, 43);
    RECT untouched = {1, 2, 3, 4};
    // An id with no object leaves the caller's rectangle as it was.
    GetObjectDrawBounds(9999, &untouched);
    EXPECT_EQ(untouched.left, 1);
}

TEST_F(ObjectBoundsTest, PaintObjectModeByDepth)
{
    int16_t rectangle = Rectangle(1, 0);
    EXPECT_EQ(GetPaintObjectMode(rectangle), 0);
    // Builds a paint object whose depth word lies at offset 26 of its data. The word is copied
    // bytewise, so its alignment doesn't matter.
    auto paint = [&](int16_t depth, int16_t param1) {
        int16_t id = MakeObject(kKindPaint, 40);
        std::memcpy(static_cast<uint8_t*>(GetObjectDataPtr(id)) + 26, &depth, 2);
        GetObjectRecord(id)->param1 = param1;
        return id;
    };
    // Depth 1 gives mode 1 whatever param1 holds, here 9. Depth 8 takes the mode from param1, here
    // 3. Depth 0 gives 0 even with param1 at 5, and such an object doesn't count as paint.
    int16_t mono = paint(1, 9), colour = paint(8, 3), empty = paint(0, 5);
    EXPECT_EQ(GetPaintObjectMode(mono), 1);
    EXPECT_EQ(GetPaintObjectMode(colour), 3);
    EXPECT_EQ(GetPaintObjectMode(empty), 0);
    EXPECT_EQ(IsPaintObject(colour), 1);
    EXPECT_EQ(IsPaintObject(empty), 0);
    EXPECT_EQ(IsColorPaintObject(mono), 0);
    // Data too short to hold the depth word is no paint object.
    int16_t shortData = MakeObject(kKindPaint, 10, 1);
    EXPECT_EQ(IsPaintObject(shortData), 0);
    EXPECT_EQ(GetPaintObjectMode(-5), 0);
}

} // namespace
