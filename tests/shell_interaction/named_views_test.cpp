// Named views: a view records scale, centre and the visible layers and
// brings them back; the Views menu lists the views after its fixed items;
// Delete View takes the chosen ones away through the list dialog.
#include "tests/shell_interaction/interaction_fixture.h"

#include <cstring>
#include <functional>
#include <string>

#include "document/document_state.h"
#include "document/layer_lists.h"
#include "document/layer_transfer.h"
#include "document/object_bookkeeping.h"
#include "render/draw_port.h"
#include "render/interface_services_menus.h"
#include "render/port_procs.h"
#include "shell/document/named_views.h"
#include "shell/document/select_list_dialog.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

constexpr Fixed kTwo = 2 << 16;
constexpr UINT kDialogTimer = 61;

// What the user does in the next dialog: run from a timer once the dialog's
// own loop waits.
std::function<void(HWND)> gDialogScript;

// A tick that comes before any window is active does nothing, and the next one tries again. Once
// it can run, the script is moved out of the global and the timer stopped first, so a script that
// keeps messages flowing cannot be started twice.
void DialogTimer(HWND, UINT, UINT id, DWORD)
{
    HWND dialog = GetActiveWindow();
    if (!gDialogScript || !dialog)
        return;
    KillTimer(0, id);
    auto script = gDialogScript;
    gDialogScript = nullptr;
    script(dialog);
}

// Call this before the command that opens the dialog, since that command returns only after the
// dialog has closed. Passing nullptr drops a script that never ran and stops its timer.
void SetDialogScript(std::function<void(HWND)> script)
{
    gDialogScript = std::move(script);
    if (gDialogScript)
        SetTimer(0, kDialogTimer, 20, DialogTimer);
    else
        KillTimer(0, kDialogTimer);
}

// Builds a counted string: "First" becomes the byte 5 and then its five letters. The buffer is
// static and shared, so a result lasts only until the next call, and the text may have at most 19
// characters.
const uint8_t* Name(const char* text)
{
    static uint8_t counted[20];
    counted[0] = static_cast<uint8_t>(std::strlen(text));
    std::memcpy(counted + 1, text, counted[0]);
    return counted;
}

class NamedViews : public InteractionTest {
protected:
    void SetUp() override
    {
        InteractionTest::SetUp();
        views = CreatePopupMenu();
        for (UINT id : {5377u, 5378u, 5379u, 5380u})
            AppendMenu(views, MF_STRING, id, "fixed");
        // The rebuild finds the menu through this handle, so the handle must be set first.
        SetProgramMenuHandle(21, views);
        RebuildViewsMenu();
    }
    void TearDown() override
    {
        ClearProgramMenuHandles();
        InteractionTest::TearDown();
    }
    std::string ItemText(int position)
    {
        char text[40] = {0};
        GetMenuString(views, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
        return text;
    }
    LongPt Origin()
    {
        LongPt origin{};
        LivePortProcs()->getOrigin(&origin);
        return origin;
    }
    HMENU views = 0;
};

// Records a view with layer 1 hidden, changes everything the view holds, and then goes back to it.
// The two added layers join the one the new document starts with, which gives the indexes 0 to 2.
TEST_F(NamedViews, AViewBringsBackItsScaleCentreAndLayers)
{
    LayerRecord top{};
    top.layerFlags = 1;
    top.active = 1;
    ASSERT_TRUE(AddLayerOnTop(top, false));
    ASSERT_TRUE(AddLayerOnTop(top, false));
    ASSERT_EQ(LayerCount(), 3);
    GetLayerRecord(1)->active = 0;
    PortProcTable* procs = LivePortProcs();
    procs->setScale(kTwo, kTwo);
    // A LongPt holds v before h, so this is v 50 and h 40; the checks below read them in that
    // order.
    LongPt origin{50 << 16, 40 << 16};
    procs->setOrigin(&origin);
    ASSERT_EQ(AddNamedView(Name("Close up")), 1);
    // The braces make a copy, because a check takes its arguments by reference and a field of the
    // packed state cannot be bound to one.
    EXPECT_EQ(int16_t{TheDocumentState().viewCount}, 1);

    procs->setScale(1 << 16, 1 << 16);
    LongPt home{0, 0};
    procs->setOrigin(&home);
    // Layers 1 and 2 both get the opposite of their recorded state, so neither can pass by being
    // left alone.
    GetLayerRecord(1)->active = 1;
    GetLayerRecord(2)->active = 0;

    GoToNamedView(0);
    Fixed h = 0, v = 0;
    procs->getScale(&h, &v);
    EXPECT_EQ(h, kTwo);
    EXPECT_EQ(v, kTwo);
    // The view keeps the centre, and the origin is worked out again from it, so a difference of up
    // to one point is allowed.
    EXPECT_NEAR(Origin().h, 40 << 16, 1 << 16) << "the same centre";
    EXPECT_NEAR(Origin().v, 50 << 16, 1 << 16);
    EXPECT_EQ(GetLayerRecord(0)->active, 1);
    EXPECT_EQ(GetLayerRecord(1)->active, 0) << "hidden when the view was made";
    EXPECT_EQ(GetLayerRecord(2)->active, 1);
}

TEST_F(NamedViews, TheViewsMenuListsTheViewsAndDeletingAllLeavesTheFixedItems)
{
    ASSERT_EQ(AddNamedView(Name("First")), 1);
    ASSERT_EQ(AddNamedView(Name("Second")), 1);
    RebuildViewsMenu();
    // Four fixed items, two views and Delete View make seven. The other two stand at positions 4
    // and 7, between the groups.
    ASSERT_EQ(GetMenuItemCount(views), 9);
    EXPECT_EQ(ItemText(5), "First");
    EXPECT_EQ(ItemText(6), "Second");
    EXPECT_EQ(ItemText(8), "Delete View...");
    // View ids count up from 5382 in list order, while Delete View has 5381 although it stands
    // last.
    EXPECT_EQ(GetMenuItemID(views, 5), 5382u);
    EXPECT_EQ(GetMenuItemID(views, 6), 5383u);
    EXPECT_EQ(GetMenuItemID(views, 8), 5381u);

    // The dialog chooses everything and deletes.
    SetDialogScript([](HWND dialog) {
        SendMessage(dialog, WM_COMMAND, kSelectListAll, 0);
        SendMessage(dialog, WM_COMMAND, kSelectListOk, 0);
    });
    DeleteViewsCommand();
    SetDialogScript(nullptr);
    EXPECT_EQ(int16_t{TheDocumentState().viewCount}, 0);
    // The dividing entries and Delete View go with the last view, which takes the menu from nine
    // items back to four.
    EXPECT_EQ(GetMenuItemCount(views), 4);
}

TEST_F(NamedViews, ASelectionThatKeepsSomeViewsKeepsThemInOrder)
{
    for (const char* name : {"A", "B", "C"})
        ASSERT_EQ(AddNamedView(Name(name)), 1);
    RebuildViewsMenu();
    SetDialogScript([](HWND dialog) {
        // List indexes start at 0, so this picks B and leaves A and C.
        SendDlgItemMessage(dialog, kSelectListBox, LB_SETSEL, TRUE, 1);
        // Paints the changed selection now; otherwise the picture could still show the old one.
        UpdateWindow(dialog);
        WinplatTestSaveScreen(PicturePath("shell_delete_views.png").c_str());
        SendMessage(dialog, WM_COMMAND, kSelectListOk, 0);
    });
    DeleteViewsCommand();
    SetDialogScript(nullptr);
    ASSERT_EQ(int16_t{TheDocumentState().viewCount}, 2);
    // The test does not rebuild the menu after the deletion, so these texts show that the command
    // did.
    EXPECT_EQ(ItemText(5), "A");
    EXPECT_EQ(ItemText(6), "C");

    SetDialogScript([](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    DeleteViewsCommand();
    SetDialogScript(nullptr);
    EXPECT_EQ(int16_t{TheDocumentState().viewCount}, 2) << "Cancel deletes nothing";
}

} // namespace
