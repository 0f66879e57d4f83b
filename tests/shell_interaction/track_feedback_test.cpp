// The alignment feedback: its two XOR lines drawn once, removed one by one
// or together, and the on/off and anchor state that trackers and tools share.
#include "tests/shell_interaction/interaction_fixture.h"

#include "core/app_globals.h"
#include "document/snapping.h"
#include "shell/document/track_feedback.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

constexpr Fixed F(int v)
{
    return static_cast<Fixed>(v) << 16;
}

LongPt At(int h, int v)
{
    return LongPt{F(v), F(h)};
}

const LongPt kNone{-1, -1};

class Feedback : public InteractionTest {
protected:
    COLORREF Pixel(int x, int y)
    {
        POINT p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        ClientToScreen(view, &p);
        return WinplatTestScreenPixel(p.x, p.y);
    }
    bool Grey(int x, int y) { return Pixel(x, y) != RGB(255, 255, 255); }
};

TEST_F(Feedback, LinesAreDrawnOnceAndRemovedByTheirOwnReference)
{
    SetAppGlobalShort(46, -1); // no text being edited
    ResetTrackFeedback();
    // Line 1 runs down from A (100, 50) to the pointer's height 150; line 2
    // across from B (50, 100) to the pointer's column 200.
    ShowAlignmentLines(At(200, 150), At(100, 50), At(50, 100));
    EXPECT_TRUE(Grey(100, 120)) << "line 1";
    EXPECT_TRUE(Grey(120, 100)) << "line 2";
    EXPECT_FALSE(Grey(100, 40)) << "line 1 starts at A";
    WinplatTestSaveScreen(PicturePath("shell_alignment_lines.png").c_str());

    ShowAlignmentLines(At(200, 150), At(100, 50), At(50, 100));
    EXPECT_TRUE(Grey(100, 120)) << "the same lines again are not drawn a second time";
    EXPECT_TRUE(Grey(120, 100));

    ShowAlignmentLines(At(200, 150), kNone, At(50, 100));
    EXPECT_FALSE(Grey(100, 120)) << "no A: line 1 goes";
    EXPECT_TRUE(Grey(120, 100)) << "line 2 stays";

    ShowAlignmentLines(At(200, 170), kNone, At(50, 100));
    EXPECT_TRUE(Grey(190, 100)) << "line 2 follows the pointer's column";

    ShowAlignmentLines(At(-50, 170), At(100, 50), At(50, 100));
    EXPECT_FALSE(Grey(120, 100)) << "a pointer outside the drawing area removes both";
    EXPECT_FALSE(Grey(100, 120));
    EndTrackFeedback();
}

TEST_F(Feedback, EnsureAndAutoEndPairUpWhileTrackersOwnTheirFeedback)
{
    SetAppGlobalShort(46, -1);
    const struct {
        bool trackerStarted;
        int16_t ensureAnswer;
        int16_t appliesAfterAutoEnd;
    } cases[] = {
        {false, 0, 0}, // the tool turned it on: its end turns it off
        {true, 1, 1},  // the tracker's feedback outlives the tool's end
    };
    for (const auto& k : cases) {
        EndTrackFeedback();
        if (k.trackerStarted)
            ResetTrackFeedback();
        EXPECT_EQ(EnsureTrackFeedback(), k.ensureAnswer);
        EXPECT_EQ(TrackFeedbackApplies(), 1);
        EndAutoTrackFeedback();
        EXPECT_EQ(TrackFeedbackApplies(), k.appliesAfterAutoEnd) << "tracker " << k.trackerStarted;
    }
    EndTrackFeedback();
}

TEST_F(Feedback, TheAnchorAndObjectLastUntilTheNextReset)
{
    SetAppGlobalShort(46, -1);
    ResetTrackFeedback();
    LongPt anchor{};
    EXPECT_EQ(GetTrackAnchor(&anchor), 0);
    SetTrackAnchor(At(30, 40));
    SetTrackObject(5);
    EXPECT_EQ(GetTrackAnchor(&anchor), 1);
    EXPECT_EQ(anchor.h, F(30));
    EXPECT_EQ(anchor.v, F(40));
    EXPECT_EQ(GetTrackObject(), 5);
    ResetTrackFeedback();
    EXPECT_EQ(GetTrackAnchor(&anchor), 0);
    EXPECT_EQ(GetTrackObject(), 0);

    SetAppGlobalShort(6, 2); // the text tool
    EXPECT_EQ(TrackFeedbackApplies(), 0);
    SetAppGlobalShort(6, 1);
    SuppressTrackFeedback();
    EXPECT_EQ(TrackFeedbackApplies(), 0) << "while the readout is updated";
    ResumeTrackFeedback();
    EXPECT_EQ(TrackFeedbackApplies(), 1);
    EndTrackFeedback();
    EXPECT_EQ(TrackFeedbackApplies(), 0);
}

} // namespace
