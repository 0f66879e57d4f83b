#include "tests/tool_host/tool_host_fixture.h"

#include <cstring>

#include "core/alerts.h"
#include "render/interface_services_menus.h"
#include "win/testing/dialog.h"
#include "win/user.h"

namespace {

class ToolMenus : public ToolHostTest {
protected:
    void SetUp() override
    {
        ToolHostTest::SetUp();
        bar_ = CreateMenu();
        AppendMenu(bar_, MF_STRING, 0x101, "File");
        frame_ = CreateWindow("Static", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, bar_, 0, nullptr);
        ASSERT_NE(frame_, 0);
        SetAppGlobalShort(kAppGlobalFrameWindow, static_cast<int16_t>(frame_));
        AddTool("menutool", "MENUS.MRT");
        ClearAlertShown();
        Scan();
    }

    void TearDown() override
    {
        ResetHost();
        SetAppGlobalShort(kAppGlobalFrameWindow, 0);
        DestroyWindow(frame_);
        ToolHostTest::TearDown();
    }

    static std::vector<std::string> Texts(HMENU menu)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            char text[64] = "";
            GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            texts.emplace_back((GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) ? "-" : text);
        }
        return texts;
    }

    static HMENU Popup(std::initializer_list<const char*> items)
    {
        HMENU popup = CreatePopupMenu();
        UINT id = 1;
        for (const char* item : items)
            AppendMenu(popup, MF_STRING, id++, item);
        return popup;
    }

    struct TitledPopup {
        HMENU menu;
        char title[16];
    };

    int32_t Add(HMENU menu, const char* text, int16_t number, const char (&code)[5], int16_t position = 32000,
                HMENU popup = 0)
    {
        char buffer[64];
        strcpy(buffer, text);
        TitledPopup record = {popup, ""};
        return AddToolMenuItemTo(menu, buffer, number, FourCharCodeOf(code), position,
                                 popup ? reinterpret_cast<ToolPopup*>(&record) : nullptr);
    }

    static MenuHookEntry Entry(int16_t index)
    {
        MenuHookEntry entry = {};
        EXPECT_TRUE(GetMenuHookEntry(index, &entry));
        return entry;
    }

    HMENU bar_ = 0;
    HWND frame_ = 0;
};

// MNU1 put its pop-up in the menu bar when it was registered: the items got
// command ids from the counter, the entry records it, the counter moved on.
TEST_F(ToolMenus, BarPopupTakesTheNextCommandId)
{
    ASSERT_EQ(MenuHookCount(), 1);
    MenuHookEntry entry = Entry(0);
    EXPECT_EQ(Value(entry.code), FourCharCodeOf("MNU1"));
    EXPECT_EQ(Value(entry.numberFlags), kFirstToolCommandId);
    EXPECT_EQ(Value(entry.item), kBarPopupItem);
    EXPECT_EQ(ToolCommandIdCounter(), kFirstToolCommandId + 1);
    EXPECT_EQ(Texts(bar_), (std::vector<std::string>{"File", "Hooks"}));
    HMENU popup = GetSubMenu(bar_, 1);
    EXPECT_EQ(popup, static_cast<HMENU>(entry.menu));
    EXPECT_EQ(GetMenuItemID(popup, 0), UINT(kFirstToolCommandId << 8) + 1);
    EXPECT_EQ(GetMenuItemID(popup, 1), UINT(kFirstToolCommandId << 8) + 2);
    EXPECT_FALSE(AlertWasShown());

    // The same pop-up again is not added; its copy is destroyed.
    HMENU copy = Popup({"First", "Second"});
    TitledPopup record = {copy, "Hooks"};
    EXPECT_EQ(AddToolMenuItem(nullptr, 0, FourCharCodeOf("MNU1"), 0, reinterpret_cast<ToolPopup*>(&record)),
              kFirstToolCommandId);
    EXPECT_FALSE(IsMenu(copy));
    EXPECT_EQ(MenuHookCount(), 1);
    // A pop-up with other items is a new one.
    HMENU other = Popup({"First", "Third"});
    TitledPopup second = {other, "More"};
    EXPECT_EQ(AddToolMenuItem(nullptr, 0, FourCharCodeOf("MNU1"), 1, reinterpret_cast<ToolPopup*>(&second)),
              kFirstToolCommandId + 1);
    EXPECT_EQ(Texts(bar_), (std::vector<std::string>{"File", "More", "Hooks"}));
}

// Items of a tool's own pop-up are found by the pop-up's command id.
TEST_F(ToolMenus, ItemsAreAppendedAfterASeparatorAndNotTwice)
{
    char third[] = "Third";
    EXPECT_EQ(AddToolMenuItem(third, kFirstToolCommandId, FourCharCodeOf("MNU1"), 32000, nullptr), 4);
    HMENU popup = GetSubMenu(bar_, 1);
    EXPECT_EQ(Texts(popup), (std::vector<std::string>{"First", "Second", "-", "Third"}));
    EXPECT_EQ(AddToolMenuItem(third, kFirstToolCommandId, FourCharCodeOf("MNU1"), 32000, nullptr), 4);
    char fourth[] = "Fourth";
    EXPECT_EQ(AddToolMenuItem(fourth, kFirstToolCommandId, FourCharCodeOf("MNU1"), 32000, nullptr), 5);
    EXPECT_EQ(Texts(popup), (std::vector<std::string>{"First", "Second", "-", "Third", "Fourth"}));
    EXPECT_EQ(MenuHookCount(), 3);
    // A number no menu has.
    EXPECT_EQ(AddToolMenuItem(fourth, 300, FourCharCodeOf("MNU1"), 32000, nullptr), -1);
}

// A position inside the menu replaces that item's text, keeping its state and
// the accelerator text after the tab; the entry records position + 1000.
TEST_F(ToolMenus, ReplacementKeepsStateAndAccelerator)
{
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 0x801, "&Align\tCtrl+L");
    AppendMenu(menu, MF_STRING | MF_GRAYED, 0x802, "Grid");
    EXPECT_EQ(Add(menu, "&Line Up", 8, "MNU1", 1), 1);
    EXPECT_EQ(Add(menu, "Snap", 8, "MNU1", 2), 2);
    EXPECT_EQ(Texts(menu), (std::vector<std::string>{"&Line Up\tCtrl+L", "Snap"}));
    EXPECT_NE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_GRAYED, 0u);
    EXPECT_EQ(GetMenuItemID(menu, 0), 0x801u);
    EXPECT_EQ(Value(Entry(1).item), 1001);
    EXPECT_EQ(ToolItemIndex(1001), 1);
    EXPECT_EQ(ToolItemIndex(7), 7);
    DestroyMenu(menu);
}

// Managers (menu 5) come in alphabetical order, '&' ignored; the one-character
// placeholder of an empty menu is replaced by the first.
TEST_F(ToolMenus, ManagersAreSortedAndReplaceThePlaceholder)
{
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING | MF_GRAYED, 0x501, " ");
    EXPECT_EQ(Add(menu, "Layers...", 5, "MNU2"), 1);
    EXPECT_EQ(Add(menu, "&Colors...", 5, "MNU2"), 2);
    EXPECT_EQ(Add(menu, "Patterns...", 5, "MNU2"), 3);
    EXPECT_EQ(Add(menu, "Brushes...", 5, "MNU1"), 4);
    EXPECT_EQ(Texts(menu), (std::vector<std::string>{"Brushes...", "&Colors...", "Layers...", "Patterns..."}));
    // Menu 5 needs no menu-maintenance bit.
    EXPECT_FALSE(AlertWasShown());
    DestroyMenu(menu);
}

// Menu 23 keeps its last item last, with one separator before it.
TEST_F(ToolMenus, LastItemOfMenu23StaysLast)
{
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 0x1701, "Tile");
    AppendMenu(menu, MF_STRING, 0x1702, "More Windows...");
    EXPECT_EQ(Add(menu, "Trace", 23, "MNU1"), 2);
    EXPECT_EQ(Add(menu, "Outline", 23, "MNU1"), 3);
    EXPECT_EQ(Texts(menu), (std::vector<std::string>{"Tile", "Trace", "Outline", "-", "More Windows..."}));
    EXPECT_EQ(GetMenuItemID(menu, 4), 0x1702u);
    DestroyMenu(menu);
}

// A tool without the menu-maintenance bit that adds to menu 8 gets the bit
// and one alert; its second item raises none. Separators and flagged items
// need no bit.
TEST_F(ToolMenus, MissingMaintenanceBitAlertsOnce)
{
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 0x801, "Align");
    EXPECT_EQ(Add(menu, "-", 8, "MNU2"), 3);
    EXPECT_FALSE(AlertWasShown());
    WinplatTestPressInNextDialog(IDOK);
    EXPECT_EQ(Add(menu, "Distribute", 8, "MNU2"), 4);
    EXPECT_TRUE(AlertWasShown());
    EXPECT_NE(Value(ToolRecordAt(IndexOf("MNU2"))->descriptor.capability[0]) & kCap0MenuMaintenance, 0u);
    ClearAlertShown();
    EXPECT_EQ(Add(menu, "Space", 8, "MNU2"), 5);
    EXPECT_FALSE(AlertWasShown());
    EXPECT_EQ(Texts(menu), (std::vector<std::string>{"Align", "-", "-", "Distribute", "Space"}));
    DestroyMenu(menu);
}

// A pop-up under an item takes a command id and a second entry (-2).
TEST_F(ToolMenus, PopupUnderAnItemTakesACommandId)
{
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 0x901, "Effects");
    HMENU popup = Popup({"Skew", "Distort"});
    EXPECT_EQ(Add(menu, "Transform", 9, "MNU1", 32000, popup), kFirstToolCommandId + 1);
    EXPECT_EQ(GetSubMenu(menu, 2), popup);
    MenuHookEntry carrier = Entry(1);
    MenuHookEntry own = Entry(2);
    EXPECT_EQ(Value(carrier.item), 3);
    EXPECT_EQ(Value(own.item), kItemPopupItem);
    EXPECT_EQ(Value(own.numberFlags), kFirstToolCommandId + 1);
    EXPECT_EQ(GetMenuItemID(popup, 1), UINT((kFirstToolCommandId + 1) << 8) + 2);
    // The same again: the copy is destroyed, the first pop-up's id answered.
    HMENU copy = Popup({"Skew", "Distort"});
    EXPECT_EQ(Add(menu, "Transform", 9, "MNU1", 32000, copy), kFirstToolCommandId + 1);
    EXPECT_FALSE(IsMenu(copy));
    EXPECT_EQ(ToolCommandIdCounter(), kFirstToolCommandId + 2);
    DestroyMenu(menu);
}

// Ids are handed out while the counter is below 236.
TEST_F(ToolMenus, CommandIdsRunOutAt236)
{
    int added = 0;
    for (int i = 0; i < 200; ++i) {
        std::string item = "Item " + std::to_string(i);
        HMENU popup = Popup({item.c_str()});
        TitledPopup record = {popup, "P"};
        int32_t id = AddToolMenuItem(nullptr, 0, FourCharCodeOf("MNU1"), 0, reinterpret_cast<ToolPopup*>(&record));
        if (id < 0) {
            DestroyMenu(popup);
            break;
        }
        EXPECT_EQ(id, kFirstToolCommandId + 1 + added);
        ++added;
    }
    EXPECT_EQ(added, kToolCommandIdLimit - kFirstToolCommandId - 1);
    EXPECT_EQ(ToolCommandIdCounter(), kToolCommandIdLimit);
}

TEST_F(ToolMenus, SortedInsertionAndAmpersands)
{
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {{"&File", "File"}, {"Save & Close", "Save & Close"}, {"&&Twice", "Twice"}, {"", ""}};
    for (const Case& c : cases) {
        char text[32];
        strcpy(text, c.text);
        StripAmpersands(text);
        EXPECT_STREQ(text, c.expected) << c.text;
    }
    HMENU menu = CreatePopupMenu();
    EXPECT_EQ(InsertMenuItemSorted(menu, "beta"), 1);
    EXPECT_EQ(InsertMenuItemSorted(menu, "&Alpha"), 2);
    EXPECT_EQ(InsertMenuItemSorted(menu, "Gamma"), 3);
    EXPECT_EQ(InsertMenuItemSorted(menu, "alpha"), 4);
    EXPECT_EQ(Texts(menu), (std::vector<std::string>{"alpha", "&Alpha", "beta", "Gamma"}));
    DestroyMenu(menu);
}

TEST_F(ToolMenus, MenuLacksToolItemsLooksAtTheGivenEntries)
{
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 0x801, "Align");
    EXPECT_EQ(MenuLacksToolItems(8, MenuHookCount()), 1);
    Add(menu, "Distribute", 8, "MNU1");
    EXPECT_EQ(MenuLacksToolItems(8, MenuHookCount()), 0);
    EXPECT_EQ(MenuLacksToolItems(8, 1), 1);
    EXPECT_EQ(MenuLacksToolItems(9, MenuHookCount()), 1);
    DestroyMenu(menu);
}

} // namespace

namespace {

// The program's own menus are found by number through the menu primitives.
TEST_F(ToolMenus, ProgramMenusByNumberAndFixedPositions)
{
    HMENU managers = CreatePopupMenu();
    AppendMenu(managers, MF_STRING | MF_GRAYED, 0x501, "-");
    HMENU edit = CreatePopupMenu();
    for (int i = 1; i <= 6; ++i)
        AppendMenu(edit, MF_STRING, static_cast<UINT>(0x300 + i), ("Edit " + std::to_string(i)).c_str());
    SetProgramMenuHandle(5, managers);
    SetProgramMenuHandle(3, edit);
    char colors[] = "Colors...";
    EXPECT_EQ(AddToolMenuItem(colors, 5, FourCharCodeOf("MNU2"), 32000, nullptr), 1);
    EXPECT_EQ(Texts(managers), std::vector<std::string>{"Colors..."});
    // 'ObjM' replaces item 4; another code appends at the end.
    char specs[] = "Object Specs";
    EXPECT_EQ(InsertToolMenuItem(specs, 3, FourCharCodeOf("ObjM"), nullptr), 4);
    char other[] = "Other";
    EXPECT_EQ(InsertToolMenuItem(other, 3, FourCharCodeOf("Othr"), nullptr), 8);
    EXPECT_EQ(Texts(edit), (std::vector<std::string>{"Edit 1", "Edit 2", "Edit 3", "Object Specs", "Edit 5",
                                                     "Edit 6", "-", "Other"}));
    ClearProgramMenuHandles();
    DestroyMenu(managers);
    DestroyMenu(edit);
}

} // namespace
