// Each attribute palette torn off the toolbox opens its editor tool when its
// caption is double-clicked, and the Pen Size palette's "Custom..." takes the
// size the pen-size editor answers.
#include <gtest/gtest.h>

#include <string>

#include "core/app_globals.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "shell/floating/palette_protocol.h"
#include "shell/frame/frame_window.h"
#include "tests/scenario/editor_tools.h"
#include "tests/scenario/scenario.h"
#include "win/user.h"

using namespace scenario;

namespace {

constexpr int kPenSizeBox = 5;
constexpr int kCustomPenCell = 12;
constexpr int32_t kVarPenWidth = 37;
constexpr int32_t kVarPenWidthFraction = 121;

HWND Box(int id)
{
    return GetDlgItem(ToolboxWindow(), id);
}

// The box is asked for its palette by message, and a handle whose window is gone counts as none,
// so 0 means nothing is torn off.
HWND TornOff(int box)
{
    HWND floating = static_cast<HWND>(SendMessage(Box(box), kPaletteGetBoxPalette, 0, 0));
    return floating != 0 && IsWindow(floating) ? floating : 0;
}

void TearOff(Script& user, int box)
{
    // Both ends are given as functions, worked out while the script plays, when the toolbox
    // exists. A box 40 by 20 is grabbed at (20, 10) in its own coordinates, then converted to the
    // screen's.
    DragScreen(
        user,
        [box] {
            RECT r{};
            GetClientRect(Box(box), &r);
            POINT p{static_cast<int16_t>(r.right / 2), static_cast<int16_t>(r.bottom / 2)};
            ClientToScreen(Box(box), &p);
            return p;
        },
        [] { return POINT{560, 470}; });
    user.Do([box] { ASSERT_NE(TornOff(box), 0) << "nothing was torn off box " << box; });
}

struct Editor {
    int box;
    const char* code;
};

class PaletteEditor : public testing::TestWithParam<Editor> {};

TEST_P(PaletteEditor, CaptionDoubleClickOpensTheEditor)
{
    const Editor editor = GetParam();
    EditorTools tools;
    Script user;
    TearOff(user, editor.box);
    // (40, 4) is in the caption window's own coordinates. The window is looked up when the click
    // plays, since TearOff has made it only by then.
    DoubleClickScreen(user, [editor] {
        POINT p{40, 4};
        ClientToScreen(FloatCaptionWindow(TornOff(editor.box)), &p);
        return p;
    });
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    // The added commas let the first and last numbers match too: "3,10" becomes ",3,10,", which
    // holds ",10,", while "110" does not match.
    std::string messages = "," + EditorTools::Messages(editor.code) + ",";
    EXPECT_NE(messages.find(",10,"), std::string::npos) << editor.code << " got " << messages;
}

// The editor's code becomes the end of the test's name, so each code must be unique and made of
// characters that a test name allows.
INSTANTIATE_TEST_SUITE_P(Palettes, PaletteEditor,
                         testing::Values(Editor{1, "clrM"}, Editor{4, "PEdt"}, Editor{5, "PnSz"}, Editor{6, "Dash"},
                                         Editor{7, "AEdt"}),
                         [](const testing::TestParamInfo<Editor>& info) { return std::string(info.param.code); });

TEST(PenSizeEditorScenario, CustomCellTakesTheSizeTheEditorAnswers)
{
    EditorTools tools;
    // Neither expected value is -1, so a reading step that never ran fails the checks below.
    int16_t width = -1, fraction = -1;
    Script user;
    TearOff(user, kPenSizeBox);
    ClickScreen(user, [] {
        HWND content = FloatContentWindow(TornOff(kPenSizeBox));
        RECT r{};
        PaletteGetItemRect(content, kCustomPenCell, &r);
        POINT p{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
        ClientToScreen(content, &p);
        return p;
    });
    user.Do([&] {
        // Read inside the script, after the click and before Quit, while the program still runs;
        // the checks wait until Run has returned.
        width = GetAppGlobalShort(kVarPenWidth);
        fraction = GetAppGlobalShort(kVarPenWidthFraction);
    });
    user.Snapshot("pen_size_custom");
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(fraction, 0x80);
    EXPECT_NE(EditorTools::Messages("PnSz").find("143"), std::string::npos) << EditorTools::Messages("PnSz");
}

} // namespace
