// The toolbox's zoom box: its plus and minus ends zoom in and out by click
// and while held, a press dragged off the box leaves the scale as it was, the
// pop-up's cells choose a scale, and the torn-off palette's slider sets the
// scales between the powers of two.
#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "core/fixed.h"
#include "render/zoom_refresh.h"
#include "shell/dialogs/popup_box.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "shell/palettes/attribute_boxes.h"
#include "shell/palettes/toolbox.h"
#include "shell/palettes/zoom_palette.h"
#include "tests/scenario/scenario.h"
#include "win/user.h"

using namespace scenario;

namespace {

HWND ZoomBox()
{
    HWND toolbox = static_cast<HWND>(GetAppGlobalShort(kAppGlobalToolboxWindow));
    return toolbox != 0 ? GetDlgItem(toolbox, kZoomBoxId) : 0;
}

// A point of the box: x from its left edge (negative from its right edge).
std::function<POINT()> OnBox(int x)
{
    return [x] {
        RECT r{};
        GetClientRect(ZoomBox(), &r);
        POINT p{static_cast<int16_t>(x >= 0 ? x : r.right + x), static_cast<int16_t>(r.bottom / 2)};
        ClientToScreen(ZoomBox(), &p);
        return p;
    };
}

const auto kMinusEnd = OnBox(4);
const auto kPlusEnd = OnBox(-5);
const auto kMiddle = OnBox(24);

HWND OpenPopup()
{
    HWND popup = PopupBoxGetTracking(ZoomBox());
    return popup != 0 ? FloatContentWindow(popup) : 0;
}

std::function<POINT()> CellOf(std::function<HWND()> content, int cell)
{
    return [content, cell] {
        RECT r{};
        HWND window = content();
        PaletteGetItemRect(window, static_cast<int16_t>(cell), &r);
        POINT p{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
        ClientToScreen(window, &p);
        return p;
    };
}

HWND TornOffPalette()
{
    return FindPaletteContent(ZoomBoxPaletteProc);
}

HWND Slider()
{
    HWND content = TornOffPalette();
    return content != 0 ? GetDlgItem(GetParent(content), 10) : 0;
}

// A point of the slider a fraction of the way along its track.
std::function<POINT()> AlongSlider(double fraction)
{
    return [fraction] {
        RECT r{};
        GetClientRect(Slider(), &r);
        POINT p{static_cast<int16_t>(3 + fraction * (r.right - 7)), static_cast<int16_t>(r.bottom / 2)};
        ClientToScreen(Slider(), &p);
        return p;
    };
}

void ExpectScale(Script& user, Fixed expected, const char* why)
{
    user.Do([expected, why] { EXPECT_EQ(GetViewScale(), expected) << why; });
}

TEST(ZoomBoxScenario, TheEndsZoomByClickAndWhileHeldAndADragOffTheBoxChangesNothing)
{
    Fixed held = 0;
    Script user;
    user.Tool(4);
    user.Drag({60, 60}, {140, 110});
    ClickScreenWith(user, kPlusEnd, kNone);
    ExpectScale(user, 2 * kFixedOne, "a click on the plus end zooms in one step");
    user.Snapshot("zoom_box_200");
    Hover(user, {100, 100});
    user.ExpectStableRepaint("zoom_box_200_repaint");
    ClickScreenWith(user, kMinusEnd, kNone);
    ClickScreenWith(user, kMinusEnd, kNone);
    ExpectScale(user, kFixedOne / 2, "two clicks on the minus end zoom out two steps");
    DragScreen(user, kPlusEnd, [] { return POINT{600, 500}; });
    ExpectScale(user, kFixedOne / 2, "a press dragged off the box leaves the scale");
    HoldScreen(user, kPlusEnd, 1500);
    user.Do([&] { held = GetViewScale(); });
    user.Snapshot("zoom_box_held");
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
    // The first step at once, then one every 400 ms while held.
    EXPECT_GE(held, 2 * kFixedOne) << "holding the plus end zoomed in only once";
    EXPECT_NE(ZoomCellOfScale(held), 0) << "the held end left a scale between the steps";
}

TEST(ZoomBoxScenario, ThePopupChoosesACellAndTheTornOffSliderSetsScalesBetween)
{
    Fixed slid = 0;
    int16_t cellAfterSlide = -1;
    int16_t sliderAtTop = 0;
    Script user;
    ClickScreenWith(user, kMiddle, kNone);
    user.Do([] { ASSERT_NE(OpenPopup(), 0) << "the middle of the box popped up no palette"; });
    user.Snapshot("zoom_popup_open");
    ClickScreen(user, CellOf(OpenPopup, 8));
    ExpectScale(user, 4 * kFixedOne, "cell 8 of the pop-up is 400%");
    // Dragged off the pop-up, the palette stays as a floating copy.
    ClickScreenWith(user, kMiddle, kNone);
    DragScreen(user, CellOf(OpenPopup, 3), [] { return POINT{420, 520}; });
    user.Do([] { ASSERT_NE(TornOffPalette(), 0) << "the zoom palette was not torn off"; });
    user.Snapshot("zoom_torn_off");
    DragScreen(user, AlongSlider(0.5), AlongSlider(0.55));
    user.Do([&] {
        slid = GetViewScale();
        cellAfterSlide = PaletteGetValue(TornOffPalette());
    });
    user.Snapshot("zoom_slider_moved");
    Hover(user, {100, 100});
    user.ExpectStableRepaint("zoom_slider_repaint");
    ClickScreen(user, CellOf(TornOffPalette, 11));
    user.Do([&] { sliderAtTop = static_cast<int16_t>(GetWindowWord(Slider(), 0)); });
    ExpectScale(user, 32 * kFixedOne, "cell 11 of the floating palette is 3200%");
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    EXPECT_GT(slid, kFixedOne) << "the slider did not zoom in";
    EXPECT_LT(slid, 2 * kFixedOne) << "the slider went past the next step";
    EXPECT_EQ(cellAfterSlide, 0) << "a scale between the steps marks a cell";
    EXPECT_EQ(sliderAtTop, kZoomSliderLimit) << "the slider did not follow the chosen cell";
}

} // namespace
