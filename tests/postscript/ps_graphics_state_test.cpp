// The graphics-state cache: the initial state written at the end of a
// page's setup, and overprint written only when it changes.
#include <cstring>

#include "document/fill_patterns.h"
#include "print/ps_graphics_state.h"
#include "tests/postscript/ps_fixture.h"

namespace {

using PSGraphicsStateTest = PostScriptStream;

TEST_F(PSGraphicsStateTest, InitialStateIsWrittenAndCached)
{
    PSGraphicsState()->overprint = 0; // written even when the cache already says 0
    PSGraphicsState()->textFont = 12;
    PSInitGraphicsState();
    EXPECT_EQ(Take(), "1. 1. sp\r\n0. pg\r\n1. fg\r\ncd\r\nF setoverprint\r\n0 fm\r\n0 lj\r\n2 lc\r\n");
    PSGraphicsStateCache state = *PSGraphicsState();
    EXPECT_EQ(state.lineCap, 2);
    EXPECT_EQ(state.lineJoin, 0);
    EXPECT_EQ(state.textFont, -1);
    EXPECT_EQ(state.penWidth, kFixedOne);
    EXPECT_EQ(state.penPattern.kind, kPatternSolidFore);
    EXPECT_EQ(state.fillPattern.kind, kPatternSolidBack);
    uint8_t ones[8], zeros[8] = {};
    std::memset(ones, 0xFF, 8);
    EXPECT_EQ(state.penPattern.index, FindOrAddPattern(ones));
    EXPECT_EQ(state.fillPattern.index, FindOrAddPattern(zeros));
    EXPECT_EQ(state.foreColor.rgb.red, 0);
    EXPECT_EQ(state.backColor.rgb.blue, 0xFFFF);
    EXPECT_EQ(PSGetOverprint(), 0);
}

TEST_F(PSGraphicsStateTest, OverprintIsWrittenOnlyWhenItChanges)
{
    PSInitGraphicsState();
    Take();
    PSSetOverprint(0);
    EXPECT_EQ(Take(), "");
    PSSetOverprint(0x400); // any nonzero value is on
    EXPECT_EQ(PSGetOverprint(), 1);
    PSSetOverprint(1);
    EXPECT_EQ(Take(), "T setoverprint\r\n");
    PSSetOverprint(0);
    EXPECT_EQ(Take(), "F setoverprint\r\n");
}

TEST_F(PSGraphicsStateTest, PenSizeWritesZeroAsOne)
{
    PSWritePenSize(0, kFixedOne / 4);
    EXPECT_EQ(Take(), "1. 0.25 sp\r\n");
}

} // namespace
