// Menus: building and changing them, asking about items, templates (good and
// bad), the menu bar of a window and the system menu.
#include "tests/user/user_fixture.h"

#include <string>
#include <vector>

#include "tests/fixtures/rctrip/rctrip_ids.h"
#include "win/module.h"
#include "win/resource.h"

namespace {

using MenuTest = UserTest;

TEST_F(MenuTest, ItemsAreAddedChangedAndFoundByCommandOrPosition)
{
    EXPECT_FALSE(AppendMenu(0, MF_STRING, 1, "None"));
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    ASSERT_NE(bar, 0);
    ASSERT_NE(file, 0);
    EXPECT_NE(bar, file);
    ASSERT_TRUE(AppendMenu(file, MF_STRING, 10, "&Open"));
    ASSERT_TRUE(AppendMenu(file, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenu(file, MF_STRING, 12, "E&xit"));
    ASSERT_TRUE(AppendMenu(bar, MF_POPUP, file, "&File"));
    ASSERT_TRUE(InsertMenu(file, 12, MF_BYCOMMAND, 11, "&Save"));
    ASSERT_TRUE(InsertMenu(file, 0, MF_BYPOSITION, 9, "&New"));
    EXPECT_FALSE(InsertMenu(file, 99, MF_BYCOMMAND, 13, "Nowhere"));
    EXPECT_FALSE(AppendMenu(file, MF_POPUP, file, "Itself"));

    EXPECT_EQ(GetMenuItemCount(bar), 1);
    EXPECT_EQ(GetMenuItemCount(file), 5);
    EXPECT_EQ(GetMenuItemCount(0), -1);
    EXPECT_EQ(GetSubMenu(bar, 0), file);
    EXPECT_EQ(GetSubMenu(file, 0), 0);
    EXPECT_EQ(GetMenuItemID(bar, 0), static_cast<UINT>(-1));
    std::vector<UINT> ids;
    for (int i = 0; i < GetMenuItemCount(file); ++i)
        ids.push_back(GetMenuItemID(file, i));
    EXPECT_EQ(ids, (std::vector<UINT>{9, 10, 0, 11, 12}));
    EXPECT_EQ(GetMenuItemID(file, 5), static_cast<UINT>(-1));

    // By command, the search goes into pop-ups.
    char text[32];
    EXPECT_EQ(GetMenuString(bar, 11, text, sizeof text, MF_BYCOMMAND), 5);
    EXPECT_STREQ(text, "&Save");
    EXPECT_EQ(GetMenuString(file, 4, text, 4, MF_BYPOSITION), 3);
    EXPECT_STREQ(text, "E&x");
    EXPECT_EQ(GetMenuString(file, 77, text, sizeof text, MF_BYCOMMAND), 0);
    EXPECT_STREQ(text, "");

    ASSERT_TRUE(ModifyMenu(bar, 10, MF_BYCOMMAND | MF_STRING | MF_CHECKED, 20, "&Reopen"));
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), MF_CHECKED);
    EXPECT_EQ(GetMenuItemID(file, 1), 20u);
    EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION), MF_SEPARATOR);
    // A pop-up's state carries its item count in the high byte.
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), (5u << 8) | MF_POPUP);
    EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), static_cast<UINT>(-1));

    // RemoveMenu keeps the pop-up; DeleteMenu destroys it.
    ASSERT_TRUE(RemoveMenu(bar, 0, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(file));
    ASSERT_TRUE(AppendMenu(bar, MF_POPUP, file, "&File"));
    ASSERT_TRUE(DeleteMenu(file, 9, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(file), 4);
    ASSERT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(file));
    EXPECT_FALSE(DeleteMenu(bar, 0, MF_BYPOSITION));
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(DestroyMenu(bar));
}

TEST_F(MenuTest, EnableAndCheckAnswerThePreviousStateAndKeepGrayedApartFromDisabled)
{
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 1, "One");
    AppendMenu(menu, MF_BITMAP, 2, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(0x1234)));
    AppendMenu(menu, MF_OWNERDRAW, 3, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(0xBEEF)));
    EXPECT_EQ(EnableMenuItem(menu, 1, MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(menu, 1, MF_DISABLED), MF_GRAYED);
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYCOMMAND), MF_DISABLED);
    EXPECT_EQ(EnableMenuItem(menu, 0, MF_BYPOSITION | MF_ENABLED), MF_DISABLED);
    EXPECT_EQ(EnableMenuItem(menu, 42, MF_GRAYED), -1);
    EXPECT_EQ(CheckMenuItem(menu, 1, MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(menu, 1, MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(menu, 42, MF_CHECKED), -1);

    EXPECT_EQ(GetMenuState(menu, 2, MF_BYCOMMAND), MF_BITMAP);
    EXPECT_EQ(GetMenuState(menu, 3, MF_BYCOMMAND), MF_OWNERDRAW);
    char text[8] = "x";
    EXPECT_EQ(GetMenuString(menu, 2, text, sizeof text, MF_BYCOMMAND), 0);

    EXPECT_TRUE(SetMenuItemBitmaps(menu, 1, MF_BYCOMMAND, 5, 6));
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYCOMMAND) & MF_USECHECKBITMAPS, MF_USECHECKBITMAPS);
    EXPECT_TRUE(SetMenuItemBitmaps(menu, 1, MF_BYCOMMAND, 0, 0));
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYCOMMAND) & MF_USECHECKBITMAPS, 0u);
    EXPECT_FALSE(SetMenuItemBitmaps(menu, 9, MF_BYCOMMAND, 5, 6));
    DestroyMenu(menu);
}

// A template: the header, "&File" pop-up with Open (checked) and a separator,
// and a last "&Help" item.
std::vector<BYTE> GoodTemplate()
{
    std::vector<BYTE> bytes{0, 0, 0, 0};
    auto word = [&](WORD value) {
        bytes.push_back(static_cast<BYTE>(value));
        bytes.push_back(static_cast<BYTE>(value >> 8));
    };
    auto text = [&](const char* value) {
        bytes.insert(bytes.end(), value, value + std::char_traits<char>::length(value) + 1);
    };
    word(MF_POPUP);
    text("&File");
    word(MF_CHECKED);
    word(100);
    text("&Open");
    word(MF_END);
    word(0);
    text("");
    word(MF_END | MF_HELP);
    word(900);
    text("&Help");
    return bytes;
}

TEST_F(MenuTest, TemplatesBuildMenusAndBadOnesAreRefused)
{
    std::vector<BYTE> good = GoodTemplate();
    HMENU menu = WinplatLoadMenuBytes(good.data(), static_cast<DWORD>(good.size()));
    ASSERT_NE(menu, 0);
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    HMENU file = GetSubMenu(menu, 0);
    ASSERT_NE(file, 0);
    EXPECT_EQ(GetMenuState(file, 100, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(GetMenuState(menu, 900, MF_BYCOMMAND), MF_HELP);
    DestroyMenu(menu);

    HMENU indirect = LoadMenuIndirect(good.data());
    EXPECT_EQ(GetMenuItemCount(indirect), 2);
    DestroyMenu(indirect);

    // Every cut before the last byte, and inconsistent templates.
    for (size_t length = 0; length < good.size(); ++length)
        EXPECT_EQ(WinplatLoadMenuBytes(good.data(), static_cast<DWORD>(length)), 0) << length;
    std::vector<BYTE> version = good;
    version[0] = 1;
    std::vector<BYTE> header = good;
    header[2] = 0xFF;
    std::vector<BYTE> flags = good;
    flags[4] = 0x10 | 0x01;
    flags[5] = 0x80;  // MF_MOUSESELECT is no template flag
    std::vector<BYTE> noEnd = good;
    noEnd[noEnd.size() - 10] = 0;  // the last item loses MF_END: the bar never ends
    for (const std::vector<BYTE>* bad : {&version, &header, &flags, &noEnd})
        EXPECT_EQ(WinplatLoadMenuBytes(bad->data(), static_cast<DWORD>(bad->size())), 0);
    EXPECT_EQ(WinplatLoadMenuBytes(nullptr, 10), 0);
}

TEST_F(MenuTest, LoadMenuReadsAModulesTemplate)
{
    HINSTANCE module = LoadLibrary((std::string(MARDEL_FIXTURE_BUILD_DIR) + "/rctrip.mrt").c_str());
    ASSERT_GE(module, 32);
    HMENU menu = LoadMenu(module, MAKEINTRESOURCE(IDM_MAIN));
    ASSERT_NE(menu, 0);
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    HMENU file = GetSubMenu(menu, 0);
    EXPECT_EQ(GetMenuState(file, IDM_OPEN, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(GetMenuState(file, IDM_SAVE, MF_BYCOMMAND), MF_GRAYED | MF_DISABLED);
    EXPECT_EQ(GetMenuState(file, 3, MF_BYPOSITION) & (MF_POPUP | MF_MENUBREAK), MF_POPUP | MF_MENUBREAK);
    char text[32];
    GetMenuString(file, IDM_OPEN, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Open...\tCtrl+O");
    EXPECT_EQ(LoadMenu(module, "NoSuchMenu"), 0);
    DestroyMenu(menu);
    FreeLibrary(module);
}

TEST_F(MenuTest, AMenuBarTakesItsPlaceAboveTheClientArea)
{
    HWND hwnd = MakeTopLevel(10, 10, 200, 120, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    RECT before{};
    GetClientRect(hwnd, &before);
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_STRING, 1, "&One");
    EXPECT_FALSE(SetMenu(hwnd, 0x7777));
    ASSERT_TRUE(SetMenu(hwnd, bar));
    EXPECT_EQ(GetMenu(hwnd), bar);
    RECT after{};
    GetClientRect(hwnd, &after);
    EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
    // A child has no menu bar.
    HWND child = MakeChild(hwnd, 0, 0, 10, 10);
    EXPECT_FALSE(SetMenu(child, bar));
    EXPECT_EQ(GetMenu(child), 0);

    EXPECT_TRUE(HiliteMenuItem(hwnd, bar, 0, MF_BYPOSITION | MF_HILITE));
    EXPECT_EQ(GetMenuState(bar, 1, MF_BYCOMMAND), MF_HILITE);
    EXPECT_TRUE(HiliteMenuItem(hwnd, bar, 1, MF_BYCOMMAND | MF_UNHILITE));
    EXPECT_EQ(GetMenuState(bar, 1, MF_BYCOMMAND), 0u);
    ASSERT_TRUE(SetMenu(hwnd, 0));
    DestroyWindow(hwnd);
    DestroyMenu(bar);
}

TEST_F(MenuTest, EachWindowHasItsOwnSystemMenuUntilReverted)
{
    HWND one = MakeTopLevel(0, 0, 100, 100, WS_OVERLAPPEDWINDOW);
    HWND two = MakeTopLevel(0, 0, 100, 100, WS_OVERLAPPEDWINDOW);
    HMENU menu = GetSystemMenu(one, FALSE);
    ASSERT_NE(menu, 0);
    EXPECT_EQ(GetSystemMenu(one, FALSE), menu);
    EXPECT_NE(GetSystemMenu(two, FALSE), menu);
    EXPECT_NE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_TRUE(DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND));
    EXPECT_EQ(GetSystemMenu(one, TRUE), 0);
    EXPECT_FALSE(IsMenu(menu));
    HMENU fresh = GetSystemMenu(one, FALSE);
    EXPECT_NE(GetMenuState(fresh, SC_SIZE, MF_BYCOMMAND), static_cast<UINT>(-1));
    GetSystemMenu(one, TRUE);
    GetSystemMenu(two, TRUE);
    DestroyWindow(one);
    DestroyWindow(two);
}

TEST_F(MenuTest, DestroyingAWindowDestroysItsMenuBarAndSystemMenu)
{
    HWND hwnd = MakeTopLevel(10, 10, 200, 120, WS_OVERLAPPEDWINDOW);
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 2, "&New");
    AppendMenu(bar, MF_POPUP, file, "&File");
    ASSERT_TRUE(SetMenu(hwnd, bar));
    HMENU system = GetSystemMenu(hwnd, FALSE);
    ASSERT_NE(system, 0);
    // A menu taken off the window before it goes survives it.
    HMENU kept = CreateMenu();
    HWND other = MakeTopLevel(0, 0, 100, 100, WS_OVERLAPPEDWINDOW);
    ASSERT_TRUE(SetMenu(other, kept));
    ASSERT_TRUE(SetMenu(other, 0));

    DestroyWindow(hwnd);
    DestroyWindow(other);
    EXPECT_FALSE(IsMenu(bar));
    EXPECT_FALSE(IsMenu(file));
    EXPECT_FALSE(IsMenu(system));
    EXPECT_TRUE(IsMenu(kept));
    DestroyMenu(kept);
}

}  // namespace
