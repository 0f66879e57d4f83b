// The pop-ups of the toolbox's freehand, polygon and Bezier buttons: a press
// pops the menu up from the button, and the chosen item becomes what freehand
// strokes make or the point-edit mode.
#include "tests/shell_interaction/interaction_fixture.h"

#include <functional>
#include <vector>

#include "core/app_globals.h"
#include "document/document_state.h"
#include "shapes/pointedit/point_edit_mode.h"
#include "shell/floating/palette_protocol.h"
#include "shell/palettes/tool_selection.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

std::vector<std::function<void()>> gKeys;
size_t gNext = 0;

BOOL NextKey()
{
    if (gNext >= gKeys.size())
        return FALSE;
    gKeys[gNext++]();
    return TRUE;
}

std::function<void()> Key(BYTE key)
{
    return [key] {
        WinplatTestKey(key, TRUE, 0);
        WinplatTestKey(key, FALSE, 0);
    };
}

class ToolboxMenus : public InteractionTest {
protected:
    // A press on the tool's button, the keys typed into the menu it shows.
    void PressButton(int16_t tool, std::vector<std::function<void()>> keys)
    {
        gKeys = std::move(keys);
        gNext = 0;
        PaletteTrackRecord track{};
        track.window = view;
        track.openAt = POINT{20, 20};
        track.cellRect = RECT{0, 0, 20, 20};
        track.windowRect = RECT{0, 0, 40, 300};
        EventRecord event{};
        event.modifiers = 0x0001;
        WinplatTestSetIdleProc(NextKey);
        DispatchToolButton(kPalettePress, ButtonIdForTool(tool, 0), &event, &track);
        WinplatTestSetIdleProc(nullptr);
    }
};

TEST_F(ToolboxMenus, TheFreehandButtonChoosesWhatStrokesMake)
{
    TheDocumentState().freehandResult = 3;
    PressButton(8, {Key(VK_DOWN), Key(VK_DOWN), Key(VK_RETURN)});
    EXPECT_EQ(TheDocumentState().freehandResult, 2);
    PressButton(8, {Key(VK_ESCAPE)});
    EXPECT_EQ(TheDocumentState().freehandResult, 2) << "leaving the menu keeps the choice";
}

TEST_F(ToolboxMenus, ThePointButtonsChooseThePointEditMode)
{
    SetAppGlobalShort(6, 10);
    PressButton(10, {Key(VK_DOWN), Key(VK_DOWN), Key(VK_DOWN), Key(VK_RETURN)});
    EXPECT_EQ(PathEditMode(), 3);
    EXPECT_EQ(GetAppGlobalShort(6), 1) << "the selection tool edits the points";
    PressButton(9, {Key(VK_ESCAPE)});
    EXPECT_EQ(PathEditMode(), 1) << "nothing chosen: back to editing points";
}

} // namespace
