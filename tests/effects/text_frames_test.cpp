// Text objects given a new frame: re-flowed into it (line breaks change, the
// type stays) or with their type scaled by the frame's ratios, alone or as
// members of a scaled group.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/app_globals.h"
#include "document/groups.h"
#include "document/object_tree.h"
#include "shapes/effects/scale_to_bounds.h"
#include "shapes/effects/text_frames.h"
#include "tests/text_edit/text_edit_fixture.h"
#include "text/text_insert.h"
#include "text/text_styles.h"

namespace {

constexpr int32_t kVarScaleTextType = 163;
constexpr const char* kWords = "alpha beta gamma delta epsilon zeta eta theta";

struct Layout {
    int32_t lines;
    int16_t size;
    int16_t numeratorH, denominatorH, numeratorV, denominatorV;
};

class TextFrames : public TextEditDocument {
protected:
    void TearDown() override
    {
        SetAppGlobalShort(kVarScaleTextType, 0);
        TextEditDocument::TearDown();
    }

    // A text of the words, laid out in the box.
    int16_t WordsText(int left, int top, int right, int bottom)
    {
        int16_t id = MakeHeadOnlyText(12);
        LongRect box{Pts(top), Pts(left), Pts(bottom), Pts(right)};
        SetObjectLongRect(&box, id);
        EXPECT_EQ(BeginTextEdit(id), id);
        Handle record = TEGlobalRecord();
        TESetText(kWords, static_cast<int32_t>(std::strlen(kWords)), &record);
        EXPECT_EQ(EndTextEdit(), 0);
        return id;
    }

    static Layout LayoutOf(int16_t id)
    {
        Layout out{};
        EXPECT_EQ(BeginTextEdit(id), id);
        TextEditRecord* r = Record();
        out.lines = r->lineCount;
        TextStyle style{};
        TEGetStyleAt(0, &style, TEGlobalRecord());
        out.size = style.size;
        out.numeratorH = style.scaleNumeratorH;
        out.denominatorH = style.scaleDenominatorH;
        out.numeratorV = style.scaleNumeratorV;
        out.denominatorV = style.scaleDenominatorV;
        EXPECT_EQ(RecordText(), kWords) << "the characters stay";
        EXPECT_EQ(EndTextEdit(), 0);
        return out;
    }
    static double Ratio(int16_t n, int16_t d) { return d == 0 ? 0 : static_cast<double>(n) / d; }
};

TEST_F(TextFrames, ANarrowerFrameBreaksTheLinesAgainAndKeepsTheType)
{
    int16_t id = WordsText(10, 10, 110, 40);
    const Layout before = LayoutOf(id);
    ASSERT_GE(before.lines, 1);

    const LongRect narrow{Pts(10), Pts(10), Pts(40), Pts(45)};
    ScaleSingleObjectToRect(id, &narrow, 1);
    const Layout after = LayoutOf(id);
    EXPECT_GT(after.lines, before.lines) << "the words wrap in the narrower frame";
    EXPECT_EQ(after.size, before.size);
    EXPECT_DOUBLE_EQ(Ratio(after.numeratorH, after.denominatorH), 1.0);
    EXPECT_EQ(GetObjectRecord(id)->bounds[2], 45) << "the frame is the text's";

    // Feedback leaves the text alone.
    const LongRect wide{Pts(10), Pts(10), Pts(40), Pts(200)};
    ScaleSingleObjectToRect(id, &wide, 0);
    EXPECT_EQ(GetObjectRecord(id)->bounds[2], 45);
    EXPECT_EQ(LayoutOf(id).lines, after.lines);
}

TEST_F(TextFrames, ScalingTheTypeMultipliesTheStyleScaleByTheFrameRatios)
{
    int16_t id = WordsText(10, 10, 110, 40);
    const Layout before = LayoutOf(id);
    SetAppGlobalShort(kVarScaleTextType, 1);
    // Twice as wide, half again as high: the 16.16 sizes are far above a
    // scale word and must be brought down with their ratios kept.
    const LongRect old = BoundsOf(id);
    const LongRect frame{old.top, old.left, old.top + 3 * (old.bottom - old.top) / 2,
                         old.left + 2 * (old.right - old.left)};
    ScaleSingleObjectToRect(id, &frame, 1);
    const Layout after = LayoutOf(id);
    EXPECT_DOUBLE_EQ(Ratio(after.numeratorH, after.denominatorH), 2.0);
    EXPECT_DOUBLE_EQ(Ratio(after.numeratorV, after.denominatorV), 1.5);
    EXPECT_EQ(after.size, before.size) << "the point size stays; the scale carries the change";
    EXPECT_EQ(after.lines, before.lines) << "scaled with its box, the text keeps its line breaks";
    EXPECT_EQ(GetObjectRecord(id)->bounds[2], 210);
    EXPECT_EQ(PendingStyleMode(), 0u) << "the prepared attribute change is put back";
}

TEST_F(TextFrames, AGroupScaledWiderReflowsItsText)
{
    int16_t text = WordsText(10, 10, 60, 40);
    const Layout before = LayoutOf(text);
    ASSERT_GT(before.lines, 1);
    int16_t group = MakeObject(kKindContainer);
    RemoveObjectFromLayer(text);
    AddObjectToContainer(group, text);
    RecalcGroupBounds(group);
    LongRect bounds = BoundsOf(group);

    LongRect wider = bounds;
    wider.right = bounds.left + 3 * (bounds.right - bounds.left);
    ScaleObjectToRect(group, &wider, 1);
    const LongRect now = BoundsOf(text);
    EXPECT_EQ(now.right - now.left, 3 * (bounds.right - bounds.left));
    const Layout after = LayoutOf(text);
    EXPECT_LT(after.lines, before.lines) << "the member text re-flows into its wider frame";
    EXPECT_EQ(after.size, before.size);
}

TEST_F(TextFrames, ScaleWordsAvoidZeroSizes)
{
    int16_t id = WordsText(10, 10, 110, 40);
    const LongRect flat{Pts(10), Pts(10), Pts(10), Pts(110)};
    ScaleTextTypeToFrame(id, flat, TextFrameSizesOf(BoundsOf(id), flat, true), kTextFrameScaledByHandle);
    const Layout after = LayoutOf(id);
    EXPECT_NE(after.numeratorV, 0) << "a frame of no height keeps a usable scale";
    EXPECT_NE(after.denominatorV, 0);
    EXPECT_DOUBLE_EQ(Ratio(after.numeratorH, after.denominatorH), 1.0);
}

} // namespace
