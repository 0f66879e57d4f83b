// The Window menu's tool palette items: Paint Tools opens its palette, checked
// in the menu, closes it again, and opens it once more where it was moved to.
#include <gtest/gtest.h>

#include "shell/frame/frame_window.h"
#include "shell/palettes/tool_palettes.h"
#include "tests/scenario/scenario.h"
#include "win/user.h"

using namespace scenario;

namespace {

constexpr UINT kPaintTools = 7686;

RECT FloatingRect(HWND content)
{
    RECT r{};
    if (content != 0)
        GetWindowRect(GetParent(content), &r);
    return r;
}

// Whether the item shows its check mark once its menu is opened.
bool ItemChecked(UINT id)
{
    ViewMenuItem(id);
    HMENU bar = GetMenu(FrameWindow());
    return (GetMenuState(bar, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

TEST(WindowPalettesScenario, PaintToolsOpensClosesAndReopensWhereItWas)
{
    bool opened = false, checked = false, closed = false;
    RECT first{}, again{};
    Script user;
    user.Menu(kPaintTools);
    user.Do([&] {
        HWND content = ToolPaletteContent(kGroupPaint);
        opened = content != 0 && IsWindowVisible(GetParent(content));
        checked = ItemChecked(kPaintTools);
        // The user moves it before closing it.
        RECT r = FloatingRect(content);
        MoveWindow(GetParent(content), 300, 250, r.right - r.left, r.bottom - r.top, TRUE);
        first = FloatingRect(content);
    });
    user.Snapshot("window_paint_tools_open");
    user.Menu(kPaintTools);
    user.Do([&] { closed = ToolPaletteContent(kGroupPaint) == 0; });
    user.Menu(kPaintTools);
    user.Do([&] { again = FloatingRect(ToolPaletteContent(kGroupPaint)); });
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(closed);
    EXPECT_EQ(first.left, 300);
    EXPECT_EQ(again.left, first.left);
    EXPECT_EQ(again.top, first.top);
    EXPECT_EQ(again.right - again.left, first.right - first.left);
}

} // namespace
