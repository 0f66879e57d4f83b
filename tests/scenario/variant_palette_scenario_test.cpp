// The Marquee palette torn off the Paint Tools palette: a double click on its
// first cell drops the floating paint selection into the painting.
#include <gtest/gtest.h>

#include "document/document_state.h"
#include "paint/float_selection.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "shell/palettes/tool_palettes.h"
#include "tests/scenario/scenario.h"
#include "win/user.h"

using namespace scenario;

namespace {

constexpr UINT kPaintTools = 7686;

POINT CellOf(HWND content, int16_t cell)
{
    RECT r{};
    PaletteGetItemRect(content, cell, &r);
    POINT p{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
    ClientToScreen(content, &p);
    return p;
}

bool SelectionFloats()
{
    FloatingSelection* selection = FloatingPaintSelection();
    return selection != nullptr && !IsRectEmpty(&selection->pixelBounds);
}

TEST(VariantPaletteScenario, DoubleClickOnTheFirstMarqueeCellDropsTheFloatingSelection)
{
    bool floatedBefore = false, floatsAfter = true;
    Script user;
    ToolFromGroup(user, kPaintToolsGroup, kPaintObjectCell);
    user.Drag({100, 100}, {250, 200});
    ToolFromGroup(user, kPaintToolsGroup, kMarqueeCell);
    user.Drag({130, 130}, {170, 160});
    user.Menu(kPaintTools);
    // A held press on the marquee cell pops up the Marquee palette; it is
    // dragged off into a palette of its own.
    HoldScreen(user, [] { return CellOf(ToolPaletteContent(kGroupPaint), kMarqueeCell); }, 400);
    DragScreen(
        user,
        [] {
            HWND popup = GetCapture();
            HWND content = popup != 0 ? FloatContentWindow(popup) : 0;
            return content != 0 ? CellOf(content, 3) : POINT{0, 0};
        },
        [] { return POINT{600, 480}; });
    user.Do([&] {
        ASSERT_NE(ToolPaletteContent(kGroupMarquee), 0) << "no Marquee palette was torn off";
        floatedBefore = SelectionFloats();
    });
    user.Snapshot("marquee_palette_torn_off");
    DoubleClickScreen(user, [] { return CellOf(ToolPaletteContent(kGroupMarquee), 1); });
    user.Do([&] { floatsAfter = SelectionFloats(); });
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
    EXPECT_TRUE(floatedBefore);
    EXPECT_FALSE(floatsAfter);
}

} // namespace
