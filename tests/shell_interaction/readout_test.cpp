// The information bar's texts: the drag readout of each kind, the
// measurements of a single selected object, and the selection's description.
#include "tests/shell_interaction/interaction_fixture.h"

#include <cstring>
#include <string>

#include "core/app_globals.h"
#include "core/unit_settings.h"
#include "document/groups.h"
#include "document/selection.h"
#include "shell/document/drag_readout.h"
#include "shell/document/info_bar.h"
#include "win/user.h"

namespace {

// The first byte is the length, so the text is read without relying on a terminating zero.
std::string Text(const unsigned char* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

class Readout : public InteractionTest {
protected:
    void SetUp() override
    {
        InteractionTest::SetUp();
        // The unit settings are global, so a full copy is kept here and put back in TearDown;
        // otherwise the inches set below would leak into later tests.
        saved_ = CurrentUnitSettings();
        UnitSettings& units = CurrentUnitSettings();
        units.factor = 72 << 16; // inches, two decimals, no suffix
        units.multiplier = 1;
        units.precision = 100;
        units.fractionModeOff = 1;
        units.unitClass = 0;
        units.unitMark = 0;
        units.suffix[0] = 0;
        units.decimalSeparator = '.';
    }
    void TearDown() override
    {
        CurrentUnitSettings() = saved_;
        InteractionTest::TearDown();
    }
    UnitSettings saved_{};
};

TEST_F(Readout, EachKindHasItsText)
{
    // A LongPt holds v first, so this is v -18 and h 36. The text turns the signs round: -36 / 72
    // gives dX -.50 and 18 / 72 gives dY 0.25.
    LongPt offset{-18 << 16, 36 << 16}; // start minus now: 36 left, 18 down
    // Top, left, bottom, right: 144 points wide and 36 high, which reads as 2.00 by 0.50 inches.
    LongRect rect{0, 0, 36 << 16, 144 << 16};
    const struct {
        int16_t kind;
        // What this holds depends on the kind: a plain number, two 16-bit halves with the
        // horizontal one low, or the address of a point or rectangle.
        intptr_t value;
        const char* text;
    } cases[] = {
        {kReadoutNumbers, 45 | (30 << 16), " 45 \260  d 30\260 "},
        {kReadoutRadius, 20, "Radius  10"},
        {kReadoutOffset, reinterpret_cast<intptr_t>(&offset), "dX -.50   dY 0.25 "}, // the formatter drops the leading zero of negatives
        {kReadoutRect, reinterpret_cast<intptr_t>(&rect), "X 2.00   Y 0.50 "},
        {kReadoutPointer, 0, "X 1.00   Y 0.50 "},
        {kReadoutPointer, 36 | (18 << 16), "dX 0.50   dY 0.25 "},
        {kReadoutGivenPoint, 144 | (72 << 16), "X 2.00   Y 1.00 "},
    };
    // With a value of 0 the pointer kind shows this point itself, 1.00 and 0.50 inches. With a
    // start of (36, 18) it shows the distance from there, 36 and 18 points, or 0.50 and 0.25.
    POINT pointer{72, 36};
    for (const auto& k : cases) {
        unsigned char text[256];
        FormatDragReadout(k.kind, k.value, pointer, text);
        EXPECT_EQ(Text(text), k.text) << "kind " << k.kind;
    }
}

TEST_F(Readout, ASingleObjectOffersItsMeasurements)
{
    int16_t rect = MakeRect(72, 72, 216, 108); // 2 x 0.5 inches
    char text[51];
    EXPECT_EQ(FormatInfoBarItem(3, text), 0) << "nothing is selected";
    AddToSelection(rect);
    // The list of selected objects and the selection state are kept apart, so a test that selects
    // by hand sets both.
    SetSelectionState(kSelectionObjects);
    const struct {
        int16_t item;
        const char* text;
    } cases[] = {
        {3, "Width = 2.00 "},
        {4, "Height = 0.50 "},
        {0, ""},
        {7, ""},
    };
    for (const auto& k : cases) {
        int16_t length = FormatInfoBarItem(k.item, text);
        EXPECT_STREQ(text, k.text) << "item " << k.item;
        // The return value is the text's length, 13 for "Width = 2.00 ", and 0 for items that have
        // nothing to show.
        EXPECT_EQ(length, static_cast<int16_t>(std::strlen(k.text)));
    }
    FormatInfoBarItem(1, text);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text. The area is 2 x 0.5 = 1 square inch.
    EXPECT_EQ(std::string(text).rfind("Area = 1.00 sq. ", 0), 0u) << text;
    FormatInfoBarItem(5, text);
    EXPECT_EQ(std::string(text).rfind("Layer = ", 0), 0u) << "an object that is not turned: " << text;
}

TEST_F(Readout, TheSelectionIsDescribed)
{
    int16_t a = MakeRect(10, 10, 40, 40);
    int16_t b = MakeRect(50, 10, 80, 40);
    int16_t c = MakeRect(90, 10, 120, 40);
    unsigned char text[256];
    DescribeSelection(text);
    EXPECT_EQ(Text(text), "") << "nothing selected";

    AddToSelection(a);
    SetSelectionState(kSelectionObjects);
    DescribeSelection(text);
    EXPECT_EQ(Text(text), "Rectangle");

    // The state already says objects, so only the list has to grow.
    AddToSelection(b);
    AddToSelection(c);
    DescribeSelection(text);
    EXPECT_EQ(Text(text), "3 Objects");

    // Grouping leaves the new group as the one selected object, yet the description still counts
    // its three members.
    GroupCommand();
    DescribeSelection(text);
    EXPECT_EQ(Text(text), "Group Of 3 Objects");
}

} // namespace
