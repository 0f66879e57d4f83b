// The Patterns palette torn off the toolbox: its header with the pen and fill
// swatches, the pattern chosen for the linked box, relinking by a click on the
// other swatch, and the "% Gray" slider that sets a solid grey.
#include <gtest/gtest.h>

#include <string>

#include "core/app_globals.h"
#include "shell/dialogs/popup_box.h"
#include "shell/floating/float_slider.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "shell/floating/palette_protocol.h"
#include "shell/frame/frame_window.h"
#include "shell/palettes/patterns_grey_slider.h"
#include "shell/palettes/patterns_palette.h"
#include "shell/palettes/patterns_palette_header.h"
#include "tests/scenario/scenario.h"
#include "win/user.h"

using namespace scenario;

namespace {

constexpr int32_t kVarPenPattern = 4;
constexpr int32_t kVarFillPattern = 153;

HWND Box(int id)
{
    return GetDlgItem(ToolboxWindow(), id);
}

HWND Content()
{
    HWND floating = static_cast<HWND>(SendMessage(Box(kFillPatternBox), kPaletteGetBoxPalette, 0, 0));
    return floating != 0 && IsWindow(floating) ? FloatContentWindow(floating) : 0;
}

POINT Centre(HWND window, RECT r)
{
    POINT p{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
    ClientToScreen(window, &p);
    return p;
}

POINT CellCentre(int16_t cell)
{
    RECT r{};
    PaletteGetItemRect(Content(), cell, &r);
    return Centre(Content(), r);
}

// A point of the slider's track at `fraction` of its width.
POINT SliderAt(double fraction)
{
    HWND slider = GreySlider(Content());
    RECT r{};
    GetClientRect(slider, &r);
    POINT p{static_cast<int16_t>(r.left + (r.right - r.left) * fraction), static_cast<int16_t>((r.top + r.bottom) / 2)};
    ClientToScreen(slider, &p);
    return p;
}

POINT SecondSwatch()
{
    RECT first{}, second{};
    GetPatternsSwatchRects(Content(), &first, &second);
    return Centre(Content(), second);
}

void ExpectStable(Script& user, const std::string& name)
{
    Hover(user, {100, 100});
    user.ExpectStableRepaint(name);
}

TEST(PatternsPaletteScenario, TornOffHeaderAndGreySliderSetTheLinkedPattern)
{
    bool hasSlider = false, headerLeft = false;
    int16_t fillFromCell = -1, fillFromSlider = -1, sliderShown = -2, penFromCell = -1, fillKept = -1;
    char number[16] = "";
    Script user;
    DragScreen(user, [] { return Centre(Box(kFillPatternBox), RECT{0, 0, 23, 17}); }, [] { return POINT{560, 470}; });
    user.Do([&] {
        ASSERT_NE(Content(), 0) << "no Patterns palette was torn off";
        hasSlider = GreySlider(Content()) != 0 && IsWindowVisible(GreySlider(Content()));
        headerLeft = GetWindowWord(Content(), kContentWordLeftMargin) == 28;
    });
    user.Snapshot("patterns_palette_torn_off");
    ClickScreen(user, [] { return CellCentre(8); });
    user.Do([&] { fillFromCell = GetAppGlobalShort(kVarFillPattern); });
    DragScreen(user, [] { return SliderAt(0.1); }, [] { return SliderAt(0.5); });
    user.Do([&] {
        fillFromSlider = GetAppGlobalShort(kVarFillPattern);
        sliderShown = GetSliderValue(GreySlider(Content()));
        GetDlgItemText(GetParent(Content()), 11, number, sizeof number);
    });
    user.Snapshot("patterns_palette_grey");
    ExpectStable(user, "patterns_palette_grey");
    // A click on the pen swatch links the palette to the pen-pattern box.
    ClickScreenWith(user, SecondSwatch, kNone);
    ClickScreen(user, [] { return CellCentre(12); });
    user.Do([&] {
        penFromCell = GetAppGlobalShort(kVarPenPattern);
        fillKept = GetAppGlobalShort(kVarFillPattern);
    });
    user.Snapshot("patterns_palette_pen_linked");
    ExpectStable(user, "patterns_palette_pen_linked");
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    EXPECT_TRUE(hasSlider);
    EXPECT_TRUE(headerLeft);
    EXPECT_EQ(fillFromCell, 7);
    EXPECT_GE(fillFromSlider, 154 + 35);
    EXPECT_LE(fillFromSlider, 154 + 65);
    EXPECT_EQ(sliderShown, fillFromSlider - 154);
    EXPECT_EQ(std::string(number), std::to_string(sliderShown));
    EXPECT_EQ(penFromCell, 11);
    EXPECT_EQ(fillKept, fillFromSlider);
}

} // namespace

namespace {

// Popped up from the pen box, the palette shows the pen pattern's swatch and
// the slider; a click on the slider sets a grey pen pattern.
TEST(PatternsPaletteScenario, PopUpShowsOneSwatchAndItsSliderSetsAGrey)
{
    bool swatchOnly = false;
    int16_t pen = -1;
    Script user;
    ClickScreenWith(user, [] { return Centre(Box(kPenPatternBox), RECT{0, 0, 23, 17}); }, kNone);
    user.Do([&] {
        HWND popup = PopupBoxGetTracking(Box(kPenPatternBox));
        ASSERT_NE(popup, 0) << "no palette popped up";
        RECT first{}, second{};
        GetPatternsSwatchRects(FloatContentWindow(popup), &first, &second);
        swatchOnly = !IsRectEmpty(&first) && IsRectEmpty(&second);
    });
    user.Snapshot("patterns_palette_popped_up");
    ClickScreen(user, [] {
        HWND slider = GreySlider(FloatContentWindow(PopupBoxGetTracking(Box(kPenPatternBox))));
        RECT r{};
        GetClientRect(slider, &r);
        POINT p{static_cast<int16_t>(r.right / 4), static_cast<int16_t>(r.bottom / 2)};
        ClientToScreen(slider, &p);
        return p;
    });
    user.Do([&] { pen = GetAppGlobalShort(kVarPenPattern); });
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    EXPECT_TRUE(swatchOnly);
    EXPECT_GE(pen, 154 + 15);
    EXPECT_LE(pen, 154 + 35);
}

} // namespace
