/*
 * Checks how menu items are greyed, ticked or retitled from the program's state, and how tool
 * hooks claim items. Most tests set app globals, open documents or windows, then call Update for
 * one menu and read the real popup back. The state has to be set before Update, since the menu
 * keeps what it showed until the next one. A command id is the menu number times 256 plus the item
 * number, so 262 is item 6 of menu 1. The last test needs no frame and looks only at the hook
 * table.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/app_globals.h"
#include "core/memory.h"
#include "shell/frame/frame_window.h"
#include "shell/frame/menu_dispatch.h"
#include "core/tool_menus.h"
#include "shell/frame/menu_numbers.h"
#include "shell/frame/menu_state.h"
#include "tests/shell_frame/frame_fixture.h"
#include "win/user.h"

namespace {

constexpr int32_t kVarChangeCounter = 58;
constexpr int32_t kVarFilePath = 77;
constexpr uint16_t kShift = 0x0204;
constexpr uint16_t kCtrl = 0x0008;

// Writes the path with its terminating zero straight into the global's own storage, so it must fit
// there. When the address is null the assertion leaves only this helper; the calling test goes on.
void SetFilePath(const char* path)
{
    uint8_t* place = AppGlobalAddress(kVarFilePath);
    ASSERT_NE(place, nullptr);
    memcpy(place, path, strlen(path) + 1);
}

class MenuStateTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        MakeFrame();
        SetFilePath("");
    }
    void TearDown() override
    {
        SetFilePath("");
        FrameTest::TearDown();
    }
};

TEST_F(MenuStateTest, FileMenuFollowsDocumentsAndTheChangeCounter)
{
    struct Case {
        int16_t documents;
        int16_t counter;
        const char* path;
        bool close, save, revert;
    };
    // The counter carries two facts: an odd value says the drawing was saved, a value above 1 says
    // it was changed. Save needs a document and a change; Revert also needs an odd counter and a
    // path. So with a path 3 enables both, 2 only Save, and 1 neither.
    const Case cases[] = {
        {0, 0, "", false, false, false},
        {1, 0, "", true, false, false},
        {1, 2, "", true, true, false},
        {1, 3, "C:\\DRAWING.MRS", true, true, true},
        {1, 2, "C:\\DRAWING.MRS", true, true, false},  // changed, never saved
        {1, 1, "C:\\DRAWING.MRS", true, false, false}, // saved, unchanged
        {1, 3, "", true, true, false},                 // odd but no path
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.documents << " documents, counter " << c.counter << ", " << c.path);
        OpenDocuments(c.documents);
        SetAppGlobalShort(kVarChangeCounter, c.counter);
        SetFilePath(c.path);
        Update(kMenuFile);
        EXPECT_TRUE(Enabled(kMenuFile, 257));
        EXPECT_TRUE(Enabled(kMenuFile, 258));
        EXPECT_TRUE(Enabled(kMenuFile, 273));
        EXPECT_EQ(Enabled(kMenuFile, 261), c.close);
        EXPECT_EQ(Enabled(kMenuFile, 269), c.close);
        EXPECT_EQ(Enabled(kMenuFile, 262), c.save);
        EXPECT_EQ(Enabled(kMenuFile, 265), c.revert);
        EXPECT_FALSE(Enabled(kMenuFile, 267)) << "Preferences belongs to its tool";
    }
}

TEST_F(MenuStateTest, EditTextsFollowTheModifiersTheMenuWasOpenedWith)
{
    OpenDocuments(1);
    struct Case {
        uint16_t modifiers;
        const char* copy;
        const char* paste;
        int16_t copyVariant;
        int16_t pasteVariant;
        bool copyEnabled;
    };
    const Case cases[] = {
        {0, "&Copy \tCtrl+C", "&Paste \tCtrl+V", 0, 0, false},
        // A variant keeps the item's accelerator text.
        {kShift, "&Copy Guides\tCtrl+C", "&Paste In Position\tCtrl+V", 2, 3, true},
        {kCtrl, "&Copy Selected Text\tCtrl+C", "&Paste And Place\tCtrl+V", 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "modifiers " << c.modifiers);
        Update(kMenuEdit, c.modifiers);
        EXPECT_EQ(ItemText(kMenuEdit, 773), c.copy);
        EXPECT_EQ(ItemText(kMenuEdit, 774), c.paste);
        // The variants are read back from the menu's present text, so they answer for the last
        // Update, not for keys held now.
        EXPECT_EQ(CopyVariantFromMenuText(), c.copyVariant);
        EXPECT_EQ(PasteVariantFromMenuText(), c.pasteVariant);
        // With nothing selected only Shift (Copy Guides) enables Copy.
        EXPECT_EQ(Enabled(kMenuEdit, 773), c.copyEnabled);
        EXPECT_FALSE(Enabled(kMenuEdit, 772));
        EXPECT_EQ(ItemText(kMenuEdit, 772), "Cu&t \tCtrl+X");
    }
}

TEST_F(MenuStateTest, WithoutDocumentsPopupsStayDisabled)
{
    for (int16_t menu : {kMenuEdit, kMenuLayout, kMenuShowHide, kMenuManagers, kMenuSize}) {
        SCOPED_TRACE(testing::Message() << "menu " << menu);
        HMENU popup = Popup(menu);
        Update(menu);
        // Goes by position rather than by id, so an item added to the menu later is checked too.
        // Separators are passed over because they carry no command.
        for (int position = 0; position < GetMenuItemCount(popup); ++position) {
            UINT state = GetMenuState(popup, position, MF_BYPOSITION);
            if (state & MF_SEPARATOR)
                continue;
            EXPECT_TRUE(state & MF_GRAYED) << "position " << position + 1;
        }
    }
}

TEST_F(MenuStateTest, ShowHideAndLayoutCheckTheirFlags)
{
    OpenDocuments(1);
    // Two flags are set and two cleared, so a menu that ticked everything or nothing would fail.
    // Item 4870 is unticked yet enabled: the tick and the greying are separate states.
    SetAppGlobalByte(238, 1);
    SetAppGlobalByte(148, 0);
    SetAppGlobalByte(237, 1);
    SetAppGlobalByte(104, 0);
    Update(kMenuShowHide);
    EXPECT_TRUE(Checked(kMenuShowHide, 4865));
    EXPECT_FALSE(Checked(kMenuShowHide, 4867));
    EXPECT_TRUE(Checked(kMenuShowHide, 4868));
    EXPECT_FALSE(Checked(kMenuShowHide, 4870));
    EXPECT_TRUE(Enabled(kMenuShowHide, 4870));

    // Snap To Grid is checked while the grid step is not 0, and the command
    // switches the step between 0 and the remembered spacing.
    long double spacing = 18;
    AccessAppGlobal(143, &spacing, kAppGlobalSet);
    long double zero = 0;
    AccessAppGlobal(140, &zero, kAppGlobalSet);
    SetAppGlobalShort(141, 0);
    SetAppGlobalShort(kVarChangeCounter, 0);
    Update(kMenuLayout);
    EXPECT_FALSE(Checked(kMenuLayout, 4623));
    EXPECT_TRUE(Enabled(kMenuLayout, 4623));
    EXPECT_FALSE(Enabled(kMenuLayout, 4616)) << "Layer Specs belongs to its tool";
    // From step 0 the command copies the remembered 18 into the step, takes global 141 from 0 to 3
    // and adds 2 to the change counter, which marks the drawing as changed.
    DoMenuCommand(4623, MenuEventState());
    long double step = 0;
    AccessAppGlobal(140, &step, kAppGlobalGet);
    EXPECT_EQ(step, 18);
    EXPECT_EQ(GetAppGlobalShort(141), 3);
    EXPECT_EQ(GetAppGlobalShort(kVarChangeCounter), 2);
    Update(kMenuLayout);
    EXPECT_TRUE(Checked(kMenuLayout, 4623));
    DoMenuCommand(4623, MenuEventState());
    AccessAppGlobal(140, &step, kAppGlobalGet);
    EXPECT_EQ(step, 0);
}

TEST_F(MenuStateTest, APopupIsUpdatedOncePerMenuSession)
{
    OpenDocuments(1);
    SetAppGlobalShort(kVarChangeCounter, 0);
    // WM_INITMENU opens a session and WM_INITMENUPOPUP asks for one popup within it. With the
    // counter at 0 this first update greys Save, and the repeat below must still show that.
    SendMessage(frame, WM_INITMENU, GetMenu(frame), 0);
    SendMessage(frame, WM_INITMENUPOPUP, Popup(kMenuFile), MAKELPARAM(0, 0));
    EXPECT_FALSE(Enabled(kMenuFile, 262));
    // A change while the same menu session goes on is not shown...
    SetAppGlobalShort(kVarChangeCounter, 2);
    SendMessage(frame, WM_INITMENUPOPUP, Popup(kMenuFile), MAKELPARAM(0, 0));
    EXPECT_FALSE(Enabled(kMenuFile, 262));
    // ...the next session shows it.
    SendMessage(frame, WM_INITMENU, GetMenu(frame), 0);
    SendMessage(frame, WM_INITMENUPOPUP, Popup(kMenuFile), MAKELPARAM(0, 0));
    EXPECT_TRUE(Enabled(kMenuFile, 262));
}

TEST_F(MenuStateTest, WindowMenuFollowsTheDocumentWindows)
{
    WNDCLASS child{};
    // DefMDIChildProc does the maximising, restoring and minimising this test relies on; plain
    // DefWindowProc would not serve an MDI child.
    child.lpfnWndProc = DefMDIChildProc;
    child.hInstance = Program();
    child.lpszClassName = "TestDocument";
    ASSERT_TRUE(RegisterClass(&child));
    auto makeDocument = [] {
        MDICREATESTRUCT create{};
        create.szClass = "TestDocument";
        create.szTitle = "Doc";
        create.hOwner = Program();
        create.x = create.y = create.cx = create.cy = static_cast<int16_t>(CW_USEDEFAULT);
        return static_cast<HWND>(SendMessage(MdiClientWindow(), WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
    };

    Update(kMenuWindow);
    EXPECT_TRUE(Enabled(kMenuWindow, 7685)) << "Clipboard works without documents";
    EXPECT_FALSE(Enabled(kMenuWindow, 7681));

    HWND first = makeDocument();
    HWND second = makeDocument();
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    OpenDocuments(2);
    SendMessage(MdiClientWindow(), WM_MDIMAXIMIZE, second, 0);
    Update(kMenuWindow);
    EXPECT_TRUE(Enabled(kMenuWindow, 7681));
    EXPECT_TRUE(Enabled(kMenuWindow, 7682));
    EXPECT_FALSE(Enabled(kMenuWindow, 7683)) << "no window is minimised";

    // Leaves the maximised state, then minimises both windows, which turns all three answers
    // round: 7681 and 7682 lose their windows to work on, and 7683 gains some.
    SendMessage(MdiClientWindow(), WM_MDIRESTORE, second, 0);
    ShowWindow(first, SW_MINIMIZE);
    ShowWindow(second, SW_MINIMIZE);
    Update(kMenuWindow);
    EXPECT_FALSE(Enabled(kMenuWindow, 7681));
    EXPECT_FALSE(Enabled(kMenuWindow, 7682));
    EXPECT_TRUE(Enabled(kMenuWindow, 7683));
}

TEST_F(MenuStateTest, ToolEntriesWithConditionsAreEnabledWhenOneHolds)
{
    // One entry on Edit item 17 (Selection...) that asks for a selection
    // (0x2000), one on item 20 (Duplication...) enabled always (0x800).
    uint8_t entries[2 * int(sizeof(MenuHookEntry))] = {};
    // Lays out one entry by hand: code at byte 0, menu handle at 4, flags at 8, item at 10. The
    // flags word holds the menu number in its low bits and the conditions above it. The fields are
    // copied in because a byte buffer promises no alignment for wider types.
    auto put = [&](int index, uint16_t flags, int16_t item) {
        uint8_t* e = entries + index * int(sizeof(MenuHookEntry));
        uint32_t code = 0x546F6F6C;
        uint32_t menu = static_cast<uint32_t>(Popup(kMenuEdit));
        memcpy(e, &code, 4);
        memcpy(e + 4, &menu, 4);
        memcpy(e + 8, &flags, 2);
        memcpy(e + 10, &item, 2);
    };
    put(0, 0x2000 | kMenuEdit, 17);
    put(1, 0x0800 | kMenuEdit, 1020);  // 1000 more than the item
    Handle table = NewHandle(sizeof entries, 0);
    ASSERT_NE(table, 0u);
    memcpy(HLock(table), entries, sizeof entries);
    // The table in use is kept so it can be put back before the new one is disposed of; otherwise
    // the program would go on holding a freed handle.
    Handle previous = MenuHookTable();
    SetMenuHookTable(table);

    OpenDocuments(1);
    Update(kMenuEdit);
    EXPECT_FALSE(Enabled(kMenuEdit, 785)) << "nothing is selected";
    EXPECT_TRUE(Enabled(kMenuEdit, 788));

    // The hooks claim their commands before the built-in handlers; Managers
    // is never offered.
    EXPECT_EQ(DispatchMenuHook(kMenuEdit, 17, MenuEventState()), -1);
    // -1 means a hook took the item, 0 that none did. Item 17 is claimed although Update greyed
    // it, so dispatch does not test the condition again. Item 19 has no entry, and item 17 of File
    // fails on the menu number.
    EXPECT_EQ(DispatchMenuHook(kMenuEdit, 20, MenuEventState()), -1);
    EXPECT_EQ(DispatchMenuHook(kMenuEdit, 19, MenuEventState()), 0);
    EXPECT_EQ(DispatchMenuHook(kMenuFile, 17, MenuEventState()), 0);

    SetMenuHookTable(previous);
    DisposeHandle(table);
}

TEST(MenuHookTable, EntriesMatchByMenuNumberAndItem)
{
    uint8_t entries[3 * int(sizeof(MenuHookEntry))] = {};
    // Only flags and item are filled in; the lookup works with the code and the menu handle left
    // at zero.
    auto put = [&](int index, uint16_t flags, int16_t item) {
        memcpy(entries + index * int(sizeof(MenuHookEntry)) + 8, &flags, 2);
        memcpy(entries + index * int(sizeof(MenuHookEntry)) + 10, &item, 2);
    };
    put(0, 0x4000 | 26, -1);  // a whole pop-up, conditions above the number
    put(1, 3, 1004);
    put(2, 3, 7);
    Handle table = NewHandle(sizeof entries, 0);
    ASSERT_NE(table, 0u);
    memcpy(HLock(table), entries, sizeof entries);
    Handle previous = MenuHookTable();
    SetMenuHookTable(table);

    struct Case {
        int16_t menu, item;
        int32_t entry;
    };
    // A stored 1004 answers for item 4, but asking for 1004 finds nothing: the 1000 comes off the
    // table's value, not the caller's. A stored -1 answers for any item of its menu, here 1 and
    // 200.
    const Case cases[] = {{26, 1, 0}, {26, 200, 0}, {3, 4, 1}, {3, 7, 2}, {3, 1004, -1}, {3, 5, -1}, {4, 4, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(FindMenuHookEntry(c.menu, c.item), c.entry) << c.menu << ", " << c.item;

    // A table whose size is not whole entries is read only as far as whole
    // entries go.
    ASSERT_EQ(SetHandleSize(&table, 2 * int(sizeof(MenuHookEntry)) + 5), 0);
    // The resize takes the handle's address and may change it, so the table is set again. Two
    // entries and 5 bytes count as 2, which drops the entry for item 7.
    SetMenuHookTable(table);
    EXPECT_EQ(MenuHookCount(), 2);
    EXPECT_EQ(FindMenuHookEntry(3, 7), -1);

    SetMenuHookTable(previous);
    DisposeHandle(table);
}

} // namespace
