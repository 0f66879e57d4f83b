#include <gtest/gtest.h>

#include "shell/frame/menu_numbers.h"
#include "tests/shell_frame/frame_fixture.h"
#include "win/user.h"

namespace {

// Items whose number the resource gives apart from their position: Copy
// Color, Remove Effects, Rulers, and the Window items after the place where
// the 100% View item goes.
bool IsRenumberedItem(UINT id)
{
    return id == 1035 || id == 6142 || id == 4870 || (id >= 7685 && id <= 7688);
}

// Every command of the menu bar names its menu by number and its item by
// position; the cache translates both ways.
TEST(MenuResource, CommandIdsNameTheirMenuAndPosition)
{
    HMENU bar = LoadMenu(Program(), MAKEINTRESOURCE(1));
    ASSERT_NE(bar, 0);
    ASSERT_TRUE(CacheMenuHandles(bar));
    ASSERT_EQ(GetMenuItemCount(bar), 9);
    int checked = 0;
    for (int16_t menu = 1; menu <= kLastMenuNumber; ++menu) {
        HMENU popup = CachedMenuHandle(menu);
        if (popup == 0)
            continue;
        EXPECT_EQ(CachedMenuNumber(popup), menu);
        for (int position = 0; position < GetMenuItemCount(popup); ++position) {
            UINT id = GetMenuItemID(popup, position);
            if (id == 0 || id == static_cast<UINT>(-1))
                continue;  // separators and pop-ups
            EXPECT_EQ(static_cast<int16_t>(id >> 8), menu) << "item " << id;
            if (!IsRenumberedItem(id)) {
                EXPECT_EQ(static_cast<int>(id & 0xFF), position + 1) << "item " << id;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 150);
    // Menus 26 and 32-36 are not cached; numbers outside the table answer 0.
    EXPECT_EQ(CachedMenuHandle(kMenuAutoTrace), 0);
    EXPECT_EQ(CachedMenuHandle(0), 0);
    EXPECT_EQ(CachedMenuHandle(38), 0);
    EXPECT_EQ(CachedMenuNumber(bar), 0);
    EXPECT_EQ(BackgroundMenuAt(0), CachedMenuHandle(kMenuText));
    EXPECT_EQ(BackgroundMenuAt(6), CachedMenuHandle(kMenuFile));
    EXPECT_EQ(BackgroundMenuAt(7), CachedMenuHandle(kMenuWindow));
    EXPECT_EQ(BackgroundMenuAt(8), 0);
    ForgetMenuHandles();
    EXPECT_EQ(CachedMenuHandle(kMenuFile), 0);
    DestroyMenu(bar);
    EXPECT_FALSE(CacheMenuHandles(0));
}

TEST(MenuResource, ToolboxPopupsNumberTheirItemsByMenu)
{
    HMENU menu = LoadMenu(Program(), MAKEINTRESOURCE(2));
    ASSERT_NE(menu, 0);
    ASSERT_EQ(GetMenuItemCount(menu), 4);
    for (int popup = 0; popup < 4; ++popup) {
        HMENU items = GetSubMenu(menu, popup);
        ASSERT_NE(items, 0);
        for (int position = 0; position < GetMenuItemCount(items); ++position)
            EXPECT_EQ(GetMenuItemID(items, position), static_cast<UINT>(((33 + popup) << 8) | (position + 1)));
    }
    DestroyMenu(menu);
}

} // namespace
