// Show/Hide > Size: the label of a drag's size beside the pointer, shown only
// while the switch is on, taken away cleanly when the drag ends, and kept
// with the document when it is saved and opened again.
#include <gtest/gtest.h>

#include <string>

#include "document/document_state.h"
#include "shell/app/interface_drawing.h"
#include "shell/document/document_window.h"
#include "shell/document/drag_readout.h"
#include "shell/document/size_readout.h"
#include "shell/frame/frame_window.h"
#include "tests/scenario/scenario.h"
#include "tests/support/temp_dir.h"
#include "win/user.h"

using namespace scenario;

namespace {

constexpr UINT kShowSize = 4866;

bool SizeChecked()
{
    ViewMenuItem(kShowSize);
    return (GetMenuState(GetMenu(FrameWindow()), kShowSize, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

bool Shown(const RECT& r)
{
    return r.right > r.left && r.bottom > r.top;
}

// The label of a rectangle being dragged out from (100, 100) to the pointer,
// as the shape tools show it while the button is held.
void ShowRectangleLabel(RECT* across, RECT* below)
{
    LongPt a{100 << 16, 100 << 16};
    LongPt b{190 << 16, 150 << 16};
    // The pointer rests where the hand left it: the update is not put off.
    SetReadoutFirstUpdate();
    ShowRectReadout(a, b);
    GetSizeReadoutBoxes(across, below);
}

struct Seen {
    bool shown = false;
    bool checked = false;
};

Seen OpenAndLook(const std::string& path, bool toggle)
{
    Seen seen;
    Script user;
    user.Menu(kOpen);
    user.AnswerFileDialog(path);
    user.Do([&] {
        seen.shown = SizeReadoutShown();
        seen.checked = SizeChecked();
    });
    if (toggle) {
        user.Menu(kShowSize);
        user.Menu(kSave);
    }
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    return seen;
}

TEST(SizeLabelScenario, TheLabelShowsOnlyWithSizeOnAndIsSavedWithTheDocument)
{
    TempDir folder;
    const std::string path = folder.file("sized.mrs");
    RECT offAcross{}, offBelow{}, across{}, below{}, afterAcross{}, afterBelow{};
    bool checkedBefore = true, checkedAfter = false;
    int inverted = 0;
    Script user;
    user.Do([&] { checkedBefore = SizeChecked(); });
    Hover(user, {200, 200});
    user.Do([&] {
        ShowRectangleLabel(&offAcross, &offBelow);
        FinishDragReadout();
    });
    user.Menu(kShowSize);
    user.Do([&] { checkedAfter = SizeChecked(); });
    // A rectangle drawn with the label on leaves no trace of the label.
    user.Tool(4);
    user.Drag({60, 60}, {140, 110});
    Hover(user, {200, 200});
    user.ExpectStableRepaint("size_label_after_drag");
    user.Tool(4);
    Hover(user, {200, 200});
    user.Do([&] {
        ShowRectangleLabel(&across, &below);
        RECT both{};
        UnionRect(&both, &across, &below);
        RectClientToScreen(GetActiveView(), &both);
        inverted = CountScreenPixels(both, [](COLORREF c) { return c == RGB(0, 0, 0); });
    });
    user.Snapshot("size_label_shown");
    user.Do([&] {
        FinishDragReadout();
        GetSizeReadoutBoxes(&afterAcross, &afterBelow);
    });
    user.ExpectStableRepaint("size_label_taken_away");
    user.SaveAs(path);
    user.Quit();
    EXPECT_EQ(user.Run(), 0);

    EXPECT_FALSE(checkedBefore) << "Size starts on";
    EXPECT_FALSE(Shown(offAcross) || Shown(offBelow)) << "a label was drawn with Size off";
    EXPECT_TRUE(checkedAfter) << "Show/Hide > Size is not checked once chosen";
    EXPECT_TRUE(Shown(across) && Shown(below)) << "no label with Size on";
    EXPECT_GT(inverted, 20) << "the label's text and arrows are not on the screen";
    EXPECT_FALSE(Shown(afterAcross) || Shown(afterBelow)) << "the label stayed after the drag";

    Seen opened = OpenAndLook(path, true);
    EXPECT_TRUE(opened.shown) << "the saved document lost its Size switch";
    EXPECT_TRUE(opened.checked);
    Seen off = OpenAndLook(path, false);
    EXPECT_FALSE(off.shown) << "Size turned off and saved came back on";
    EXPECT_FALSE(off.checked);
}

} // namespace
