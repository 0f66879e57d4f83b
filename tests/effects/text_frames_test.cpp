// Text objects given a new frame: re-flowed into it (line breaks change, the
// type stays) or with their type scaled by the frame's ratios, alone or as
// members of a scaled group.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/app_globals.h"
#include "document/groups.h"
#include "document/object_tree.h"
#include "shapes/effects/resize_drag.h"
#include "shapes/effects/scale_to_bounds.h"
#include "shapes/effects/text_frames.h"
#include "tests/text_edit/text_edit_fixture.h"
#include "text/text_insert.h"
#include "text/text_styles.h"
#include "win/module.h"
#include "win/testing/clock.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

constexpr int32_t kVarScaleTextType = 163;
constexpr const char* kWords = "alpha beta gamma delta epsilon zeta eta theta";

constexpr int32_t kVarDocumentWindow = 258;

// The drag's pointer: moved to the target (with time enough for a redraw),
// then the button comes up.
POINT gTarget;
int gPolls = 0;
BOOL FeedResize()
{
    ++gPolls;
    if (gPolls == 3) {
        WinplatAdvanceTestClock(500);
        WinplatTestMouseMove(gTarget.x, gTarget.y, 0);
    } else if (gPolls == 12) {
        WinplatAdvanceTestClock(500);
        WinplatTestMouseButton(0, FALSE, 0);
    }
    return TRUE;
}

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
    // The bottom-right handle dragged to (h, v), document points being the
    // view's pixels; Alt held when `alt`.
    void DragBottomRight(int16_t id, int h, int v, bool alt)
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = GetModuleHandle(nullptr);
        wc.lpszClassName = "TextFramesView";
        RegisterClass(&wc);
        HWND view = CreateWindow("TextFramesView", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0, wc.hInstance,
                                 nullptr);
        ASSERT_NE(view, 0);
        const int16_t savedWindow = GetAppGlobalShort(kVarDocumentWindow);
        SetAppGlobalShort(kVarDocumentWindow, static_cast<int16_t>(view));
        WinplatTestRunUntilIdle();
        WinplatSetTestClock(1000);

        const LongRect b = BoundsOf(id);
        LongPt start{b.bottom, b.right};
        WinplatTestMouseMove(b.right >> 16, b.bottom >> 16, 0);
        if (alt)
            WinplatTestKey(VK_MENU, TRUE, 0);
        WinplatTestMouseButton(0, TRUE, 0);
        gTarget = POINT{static_cast<int16_t>(h), static_cast<int16_t>(v)};
        gPolls = 0;
        WinplatTestSetPollProc(FeedResize);
        ResizeObjectByHandle(id, &start, kResizeBottomRight);
        WinplatTestSetPollProc(nullptr);
        if (alt)
            WinplatTestKey(VK_MENU, FALSE, 0);
        WinplatTestRunUntilIdle();
        SetAppGlobalShort(kVarDocumentWindow, savedWindow);
        DestroyWindow(view);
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

TEST_F(TextFrames, AHandleReflowsAPointTextAndWithAltScalesItsType)
{
    // A point text (word +28 = 1) dragged wider becomes a wrapping text
    // re-flowed into its frame.
    int16_t id = WordsText(10, 10, 60, 40);
    GetObjectRecord(id)->param2 = 1;
    const Layout before = LayoutOf(id);
    DragBottomRight(id, 150, 60, false);
    EXPECT_EQ(GetObjectRecord(id)->bounds[2], 150) << "the text takes the frame";
    EXPECT_EQ(GetObjectRecord(id)->param2, 0) << "re-flowed, it stays a wrapping text";
    Layout after = LayoutOf(id);
    EXPECT_LT(after.lines, before.lines) << "fewer lines in the wider frame";
    EXPECT_EQ(after.size, before.size);
    EXPECT_DOUBLE_EQ(Ratio(after.numeratorH, after.denominatorH), 1.0);

    // With Alt the type scales by the frame and the point text stays one.
    int16_t point = WordsText(10, 10, 60, 40);
    GetObjectRecord(point)->param2 = 1;
    const LongRect old = BoundsOf(point);
    const int oldWidth = (old.right >> 16) - (old.left >> 16);
    DragBottomRight(point, 10 + 2 * oldWidth, old.bottom >> 16, true);
    EXPECT_EQ(GetObjectRecord(point)->param2, 1) << "scaling puts the kind word back";
    after = LayoutOf(point);
    EXPECT_DOUBLE_EQ(Ratio(after.numeratorH, after.denominatorH), 2.0);
    EXPECT_DOUBLE_EQ(Ratio(after.numeratorV, after.denominatorV), 1.0);
    EXPECT_EQ(after.size, before.size);
}

} // namespace
