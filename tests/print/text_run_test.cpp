// A printer's text runs with letter spacing: chunks end where the carried
// fractional advance reaches a whole pixel, the pen advances by each chunk's
// measured width and the step, and underlined gaps are filled with blanks,
// the last one at the start of the next run.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "print/printer_overrides.h"
#include "render/gdi_text_procs.h"
#include "tests/render_objects/render_fixture.h"

namespace {

struct Drawn {
    std::string text;
    int x;
};
std::vector<Drawn> gDrawn;

void RecordTextOut(HDC dc, int16_t, int16_t, const char* text, int16_t count)
{
    DWORD p = GetCurrentPosition(dc);
    gDrawn.push_back({std::string(text, static_cast<size_t>(count)), static_cast<int16_t>(LOWORD(p))});
}

class PrinterTextRunTest : public RenderDocument {
protected:
    int Width() const override { return 300; }
    int Height() const override { return 60; }
    void SetUp() override
    {
        RenderDocument::SetUp();
        gDrawn.clear();
        procs().setTextSize(12);
        procs().textOut = RecordTextOut;
        MoveTo(canvas().dc(), 10, 30);
    }
    void TearDown() override
    {
        SetExtra(0);
        *TextRunAdvance() = 0;
        RenderDocument::TearDown();
    }
    static void SetExtra(Fixed perCharacter)
    {
        AccessAppGlobal(kAppGlobalCharExtra, &perCharacter, kAppGlobalSet);
    }
    // The width without extra spacing.
    int Width(const char* text)
    {
        Fixed extra = 0;
        AccessAppGlobal(kAppGlobalCharExtra, &extra, kAppGlobalGet);
        SetExtra(0);
        TextRangeRecord range{text, 0, static_cast<int32_t>(std::strlen(text)), {}, 0};
        int width = procs().measureText(&range) >> 16;
        SetExtra(extra);
        return width;
    }
};

TEST_F(PrinterTextRunTest, HalfAPixelPerCharacterGivesChunksOfTwoAndAStepEach)
{
    SetExtra(kFixedOne / 2);
    PrintDrawTextRun("ABCDE", 5);
    ASSERT_EQ(gDrawn.size(), 3u);
    EXPECT_EQ(gDrawn[0].text, "AB");
    EXPECT_EQ(gDrawn[0].x, 10);
    EXPECT_EQ(gDrawn[1].text, "CD");
    EXPECT_EQ(gDrawn[1].x, 10 + Width("AB") + 1);
    EXPECT_EQ(gDrawn[2].text, "E");
    EXPECT_EQ(gDrawn[2].x, 10 + Width("AB") + 1 + Width("CD") + 1);
    // The half pixel left over is carried to the next run.
    EXPECT_EQ(*TextRunAdvance(), kFixedOne / 2);
    gDrawn.clear();
    PrintDrawTextRun("F", 1);
    ASSERT_EQ(gDrawn.size(), 1u);
    EXPECT_EQ(gDrawn[0].text, "F");
}

TEST_F(PrinterTextRunTest, WithoutSpacingTheRunIsDrawnWhole)
{
    PrintDrawTextRun("Plain text", 10);
    ASSERT_EQ(gDrawn.size(), 1u);
    EXPECT_EQ(gDrawn[0].text, "Plain text");
    EXPECT_EQ(static_cast<int16_t>(LOWORD(GetCurrentPosition(canvas().dc()))), 10 + Width("Plain text"));
}

TEST_F(PrinterTextRunTest, UnderlinedGapsAreFilledAndTheLastWaitsForTheNextRun)
{
    procs().setTextFace(4);
    SetExtra(kFixedOne + kFixedOne / 2);
    PrintDrawTextRun("AB", 2);
    ASSERT_EQ(gDrawn.size(), 3u);
    EXPECT_EQ(gDrawn[0].text, "A");
    EXPECT_EQ(gDrawn[1].text.find_first_not_of(' '), std::string::npos); // blanks under the gap
    EXPECT_EQ(gDrawn[1].x, 10 + Width("A"));
    EXPECT_EQ(gDrawn[2].text, "B");
    int afterB = 10 + Width("A") + 1 + Width("B");
    gDrawn.clear();
    PrintDrawTextRun("C", 1);
    ASSERT_GE(gDrawn.size(), 2u);
    EXPECT_EQ(gDrawn[0].text.find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(gDrawn[0].x, afterB);
    EXPECT_EQ(gDrawn[1].text, "C");
}

} // namespace
