// A click on the information bar with one object selected pops up its
// measurements; the chosen one is placed as a text beside the object, and
// Undo takes it away again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/object_table.h"
#include "shell/document/document_window.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "tests/scenario/scenario.h"
#include "win/user.h"

using namespace scenario;

namespace {

// Plays a scripted user who draws a rectangle, clicks the information bar and picks a measurement
// from the pop-up. The steps only queue up until Run plays them, so the results are gathered in
// local variables by the Do steps and compared after Run returns. Screen points are handed over as
// functions, because the windows they are measured from exist only while the script plays.
constexpr int kInfoBarId = 5;

POINT InfoBarCentre()
{
    HWND bar = GetDlgItem(GetActiveDocWindow(), kInfoBarId);
    RECT r{};
    GetClientRect(bar, &r);
    POINT p{static_cast<int16_t>(r.right / 2), static_cast<int16_t>(r.bottom / 2)};
    ClientToScreen(bar, &p);
    return p;
}

// The pop-up is found through the mouse capture, so this works only while it is open and holds the
// capture.
HWND OpenPopup()
{
    return FloatContentWindow(GetCapture());
}

// Rows count from 1: of Area, Perimeter, Width, Height and Layer, Row(3) is Width. The centre is
// worked out when the click is played.
std::function<POINT()> Row(int row)
{
    return [row] {
        HWND content = OpenPopup();
        RECT r{};
        PaletteGetItemRect(content, static_cast<int16_t>(row), &r);
        POINT p{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
        ClientToScreen(content, &p);
        return p;
    };
}

TEST(InfoItemsScenario, TheWidthChosenFromTheInfoBarIsPlacedBelowTheRectangle)
{
    std::vector<int16_t> objects, undone;
    int16_t rows = 0;
    std::string placed;
    LongRect rect{}, text{};
    Script user;
    user.Tool(4);
    user.Drag({100, 100}, {200, 160});
    ClickScreen(user, InfoBarCentre);
    user.Do([&] {
        HWND content = OpenPopup();
        ASSERT_NE(content, 0) << "no pop-up of measurements opened";
        PaletteLayout layout{};
        GetPaletteWindowWords(content, &layout);
        rows = layout.count;
    });
    user.Snapshot("info_items_popup");
    ClickScreen(user, Row(3));
    user.Do([&] {
        objects = TopLevelObjects();
        // The rectangles are read only when both objects exist; otherwise the count check after
        // the run reports the failure.
        if (objects.size() == 2) {
            GetObjectLongRect(&rect, objects[0]);
            GetObjectLongRect(&text, objects[1]);
            placed = ObjectText(objects[1]);
        }
    });
    Hover(user, {300, 300});
    user.Snapshot("info_items_width_placed");
    user.ExpectStableRepaint("info_items_width_placed_repaint");
    user.Menu(kUndo);
    user.Do([&] { undone = TopLevelObjects(); });
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
    EXPECT_EQ(rows, 5) << "a rectangle offers Area, Perimeter, Width, Height and Layer";
    ASSERT_EQ(objects.size(), 2u) << "no text was placed";
    EXPECT_EQ(placed.rfind("Width =", 0), 0u) << "the placed text is \"" << placed << "\"";
    // Long coordinates carry 16 fraction bits, so 2 << 16, or 131072, is a gap of two whole units.
    EXPECT_EQ(text.top, rect.bottom + (2 << 16)) << "the text is not just below the rectangle";
    // Together the next two checks require only that the text and the rectangle overlap
    // horizontally, not that they are aligned.
    EXPECT_LT(text.left, rect.right);
    EXPECT_GT(text.right, rect.left);
    EXPECT_EQ(undone.size(), 1u) << "Undo did not take the placed text away";
}

} // namespace
