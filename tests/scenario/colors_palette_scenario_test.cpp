// The Colors palette torn off the toolbox: its header with the foreground and
// background swatches and the "Find..." and "Custom..." buttons, the header's
// height as the palette is widened, the colour chosen for the linked box,
// relinking by a click on the other swatch, the colour editor tool's search
// and edit, and the caption menu's "Show Color Names".
#include <gtest/gtest.h>

#include <string>

#include "shell/dialogs/popup_box.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "shell/floating/palette_protocol.h"
#include "shell/frame/frame_window.h"
#include "shell/palettes/color_sets.h"
#include "shell/palettes/colors_palette.h"
#include "shell/palettes/colors_palette_header.h"
#include "tests/scenario/editor_tools.h"
#include "tests/scenario/scenario.h"
#include "win/testing/display.h"
#include "win/user.h"

using namespace scenario;

namespace {

HWND Box(int id)
{
    return GetDlgItem(ToolboxWindow(), id);
}

// The content of the palette torn off the foreground box.
HWND Content()
{
    HWND floating = static_cast<HWND>(SendMessage(Box(kForeColorBox), kPaletteGetBoxPalette, 0, 0));
    return floating != 0 && IsWindow(floating) ? FloatContentWindow(floating) : 0;
}

POINT Centre(HWND window, RECT r)
{
    POINT p{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
    ClientToScreen(window, &p);
    return p;
}

POINT BoxCentre(int id)
{
    RECT r{};
    GetClientRect(Box(id), &r);
    return Centre(Box(id), r);
}

POINT CellCentre(int16_t cell)
{
    RECT r{};
    PaletteGetItemRect(Content(), cell, &r);
    return Centre(Content(), r);
}

ColorsHeaderRects Header()
{
    RECT client{};
    GetClientRect(Content(), &client);
    ColorsHeaderRects rects{};
    GetColorsHeaderRects(&client, ColorsHeaderHeight(Content()), false, &rects);
    return rects;
}

// The user drags the palette off the foreground box and lets go away from
// the toolbox.
void TearOffColors(Script& user)
{
    DragScreen(user, [] { return BoxCentre(kForeColorBox); }, [] { return POINT{500, 260}; });
    user.Do([] { ASSERT_NE(Content(), 0) << "no Colors palette was torn off"; });
}

// A drag of the floating window's bottom-right corner by (dx, dy) pixels.
void ResizeBy(Script& user, int dx, int dy)
{
    auto corner = [](int x, int y) {
        RECT r{};
        GetWindowRect(GetParent(Content()), &r);
        return POINT{static_cast<int16_t>(r.right - 1 + x), static_cast<int16_t>(r.bottom - 1 + y)};
    };
    DragScreen(user, [corner] { return corner(0, 0); }, [corner, dx, dy] { return corner(dx, dy); });
}

// Before a full repaint the pointer goes back over the drawing, so that the
// information bar shows where it is.
void ExpectStable(Script& user, const std::string& name)
{
    Hover(user, {100, 100});
    user.ExpectStableRepaint(name);
}

ColorStruct Current(int16_t fore)
{
    ColorStruct c{};
    GetCurrentColorSpec(fore, &c);
    return c;
}

ColorStruct Entry(int32_t index)
{
    ColorStruct c{};
    GetColorSetEntry(GetCurrentColorSet(), index, &c, 1);
    return c;
}

bool SameRGB(const ColorStruct& a, const ColorStruct& b)
{
    return a.rgb.red == b.rgb.red && a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue;
}

int16_t ContentWidth()
{
    RECT r{};
    GetClientRect(Content(), &r);
    return static_cast<int16_t>(r.right - r.left);
}

TEST(ColorsPaletteScenario, TornOffHeaderChoosesForBothBoxesAndFollowsTheWidth)
{
    bool foreSet = false, backSet = false, foreKept = false, boxesShareIt = false;
    int16_t natural = 0, wide = 0, wider = 0, narrowed = 0;
    int16_t wideWidth = 0, widerWidth = 0, narrowedWidth = 0;
    Script user;
    TearOffColors(user);
    user.Do([&] {
        natural = ColorsHeaderHeight(Content());
        boxesShareIt = SendMessage(Box(kBackColorBox), kPaletteGetBoxPalette, 0, 0) ==
                       SendMessage(Box(kForeColorBox), kPaletteGetBoxPalette, 0, 0);
    });
    user.Snapshot("colors_palette_torn_off");
    ClickScreen(user, [] { return CellCentre(5); });
    user.Do([&] { foreSet = SameRGB(Current(1), Entry(4)); });
    // A click on the second swatch links the palette to the background box.
    ClickScreenWith(user, [] { return Centre(Content(), Header().second); }, kNone);
    ClickScreen(user, [] { return CellCentre(3); });
    user.Do([&] {
        backSet = SameRGB(Current(0), Entry(2));
        foreKept = SameRGB(Current(1), Entry(4));
    });
    user.Snapshot("colors_palette_background_linked");
    ExpectStable(user, "colors_palette_background_linked");
    ResizeBy(user, 200, -60);
    user.Do([&] {
        wide = ColorsHeaderHeight(Content());
        wideWidth = ContentWidth();
    });
    user.Snapshot("colors_palette_wide");
    ResizeBy(user, 200, -60);
    user.Do([&] {
        wider = ColorsHeaderHeight(Content());
        widerWidth = ContentWidth();
    });
    user.Snapshot("colors_palette_wider");
    ResizeBy(user, -300, 120);
    user.Do([&] {
        narrowed = ColorsHeaderHeight(Content());
        narrowedWidth = ContentWidth();
    });
    ExpectStable(user, "colors_palette_narrowed");
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    EXPECT_TRUE(boxesShareIt);
    EXPECT_EQ(natural, 87);
    EXPECT_TRUE(foreSet);
    EXPECT_TRUE(backSet);
    EXPECT_TRUE(foreKept);
    EXPECT_EQ(wide, ChooseColorsHeaderHeight(87, wideWidth, true)) << wideWidth;
    EXPECT_LT(wide, 87) << wideWidth;
    EXPECT_EQ(wider, 28) << widerWidth;
    EXPECT_EQ(narrowed, ChooseColorsHeaderHeight(28, narrowedWidth, true)) << narrowedWidth;
}

void PressButton(Script& user, bool find)
{
    ClickScreenWith(user, [find] { return Centre(Content(), find ? Header().find : Header().custom); }, kNone);
}

TEST(ColorsPaletteScenario, FindAndCustomHandTheColourToTheEditorTool)
{
    EditorTools tools;
    bool found = false, scrolled = false, custom = false, beeped = true;
    Script user;
    TearOffColors(user);
    user.Do([] { WinplatTestTakeBeeps(nullptr, 0); });
    PressButton(user, true);
    user.Do([&] {
        // The tool found the set's third entry: it is the foreground colour.
        found = SameRGB(Current(1), Entry(2));
        scrolled = GetPaletteScrollPos(Content()) == 1;
    });
    user.Snapshot("colors_palette_found");
    PressButton(user, false);
    user.Do([&] {
        ColorStruct c = Current(1);
        custom = c.rgb.red == 0x2000 && c.rgb.green == 0x6000 && c.rgb.blue == 0xA000;
        beeped = WinplatTestTakeBeeps(nullptr, 0) != 0;
    });
    user.Snapshot("colors_palette_custom");
    ExpectStable(user, "colors_palette_custom");
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    EXPECT_TRUE(found);
    EXPECT_TRUE(scrolled);
    EXPECT_TRUE(custom);
    EXPECT_FALSE(beeped);
    EXPECT_EQ(EditorTools::Messages("clrM").find("141"), 0u) << EditorTools::Messages("clrM");
    EXPECT_NE(EditorTools::Messages("clrM").find(",44"), std::string::npos) << EditorTools::Messages("clrM");
}

TEST(ColorsPaletteScenario, FindAndCustomWithoutTheEditorBeepAndKeepTheColour)
{
    int beeps = 0;
    bool kept = false;
    ColorStruct before{};
    Script user;
    TearOffColors(user);
    user.Do([&] {
        before = Current(1);
        WinplatTestTakeBeeps(nullptr, 0);
    });
    PressButton(user, true);
    PressButton(user, false);
    user.Do([&] {
        beeps = WinplatTestTakeBeeps(nullptr, 0);
        kept = SameRGB(Current(1), before);
    });
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    EXPECT_EQ(beeps, 2);
    EXPECT_TRUE(kept);
}

TEST(ColorsPaletteScenario, ShowColorNamesFromTheCaptionMenu)
{
    PaletteLayout before{}, after{}, back{};
    bool checked = false;
    Script user;
    TearOffColors(user);
    user.Do([&] { GetPaletteWindowWords(Content(), &before); });
    // The caption's close box opens the caption menu; S chooses the item.
    auto closeBox = [] {
        POINT p{4, 4};
        ClientToScreen(FloatCaptionWindow(GetParent(Content())), &p);
        return p;
    };
    ClickScreenWith(user, closeBox, kNone);
    user.Type("s");
    user.Do([&] {
        GetPaletteWindowWords(Content(), &after);
        checked = (GetCurrentColorSet()->flags & 0x10) != 0;
    });
    user.Snapshot("colors_palette_names");
    // The frame is activated again by a click on the drawing.
    user.Click({300, 300});
    ExpectStable(user, "colors_palette_names");
    ClickScreenWith(user, closeBox, kNone);
    user.Type("s");
    user.Do([&] { GetPaletteWindowWords(Content(), &back); });
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    EXPECT_EQ(before.cellWidth, 11);
    EXPECT_TRUE(checked);
    EXPECT_EQ(after.cellWidth, 176);
    EXPECT_EQ(after.cellHeight, 22);
    EXPECT_EQ(back.cellWidth, 11);
}

} // namespace

namespace {

// The tool answers an entry the set does not have and a name longer than the
// colour record holds: the search changes nothing, the name is cut.
TEST(ColorsPaletteScenario, EditorAnswersOutsideTheRecordChangeNothingOrAreCut)
{
    EditorTools tools;
    WriteProfileString("EditTool", "FindIndex", "30000");
    WriteProfileString("EditTool", "NameLength", "255");
    bool kept = false;
    int nameLength = -1;
    ColorStruct before{};
    Script user;
    TearOffColors(user);
    user.Do([&] { before = Current(1); });
    PressButton(user, true);
    user.Do([&] { kept = SameRGB(Current(1), before) && Current(1).name[0] == before.name[0]; });
    PressButton(user, false);
    user.Do([&] { nameLength = Current(1).name[0]; });
    user.Snapshot("colors_palette_long_name");
    ExpectStable(user, "colors_palette_long_name");
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    WriteProfileString("EditTool", nullptr, nullptr);
    EXPECT_TRUE(kept);
    EXPECT_EQ(nameLength, kColorNameMaxLength);
}

} // namespace

namespace {

// The palette popped up from the foreground box has one swatch and the two
// buttons; "Custom..." there hands the box's colour to the editor.
TEST(ColorsPaletteScenario, PopUpHeaderHasOneSwatchAndItsCustomButtonWorks)
{
    EditorTools tools;
    int16_t header = 0;
    bool custom = false;
    Script user;
    ClickScreenWith(user, [] { return BoxCentre(kForeColorBox); }, kNone);
    user.Do([&] {
        HWND popup = PopupBoxGetTracking(Box(kForeColorBox));
        ASSERT_NE(popup, 0) << "no palette popped up";
        header = ColorsHeaderHeight(FloatContentWindow(popup));
    });
    user.Snapshot("colors_palette_popped_up");
    ClickScreen(user, [] {
        HWND content = FloatContentWindow(PopupBoxGetTracking(Box(kForeColorBox)));
        RECT client{};
        GetClientRect(content, &client);
        ColorsHeaderRects rects{};
        GetColorsHeaderRects(&client, ColorsHeaderHeight(content), true, &rects);
        return Centre(content, rects.custom);
    });
    user.Do([&] {
        ColorStruct c = Current(1);
        custom = c.rgb.red == 0x2000 && c.rgb.green == 0x6000 && c.rgb.blue == 0xA000;
    });
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    EXPECT_EQ(header, 28);
    EXPECT_TRUE(custom);
}

} // namespace
