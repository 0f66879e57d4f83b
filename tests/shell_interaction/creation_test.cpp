// Creating objects with the shape tools in a real view: a click without a
// drag makes no rectangle, rounded rectangle or oval, and the tool hands back
// to the selection tool.
// (The size drag itself belongs to the resize by handles and is tested there.)
#include "tests/shell_interaction/interaction_fixture.h"

#include "core/app_globals.h"
#include "document/object_bookkeeping.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

class Creation : public InteractionTest {
protected:
    int16_t LiveObjects()
    {
        int16_t live = 0;
        for (int16_t id = 2; id < ObjectCount(); ++id) {
            if (GetObjectRecord(id)->kind != kKindFree)
                ++live;
        }
        return live;
    }
};

TEST_F(Creation, AClickMakesNoShapeAndTheSelectionToolComesBack)
{
    for (int16_t tool : {4, 5, 6}) {
        SetAppGlobalShort(6, tool);
        int16_t before = LiveObjects();
        Click(60, 60);
        EXPECT_EQ(LiveObjects(), before) << "tool " << tool;
        EXPECT_EQ(GetAppGlobalShort(6), 1) << "tool " << tool;
        EXPECT_EQ(GetSelectionState(), kSelectionNone);
    }
}

// The Bezier tool's presses draw the new segment at once: nothing repaints
// the view between them, so the curve must be on the screen as it grows.
TEST_F(Creation, TheBezierToolShowsEachSegmentAsItIsMade)
{
    auto dark = [&](int x, int y) {
        POINT p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        ClientToScreen(view, &p);
        return WinplatTestScreenPixel(p.x, p.y) != RGB(255, 255, 255);
    };
    SetAppGlobalShort(6, 10);
    Click(40, 80);
    ASSERT_FALSE(dark(100, 80));
    Click(160, 80);
    WinplatTestSaveScreen(PicturePath("bezier_tool_segment.png").c_str());
    int drawn = 0;
    for (int x = 60; x <= 140; x += 10)
        drawn += dark(x, 80) ? 1 : 0;
    EXPECT_EQ(drawn, 9);
}

} // namespace
