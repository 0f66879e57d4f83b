// The tool cells' group marker and the text of a tool's registered menu item.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/memory.h"
#include "core/tool_menus.h"
#include "shell/palettes/tool_palettes.h"
#include "shell/palettes/toolbox.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

TEST(ToolGroupMarker, IsASmallTriangleInTheUpperRight)
{
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(40, 20, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // A bitmap created without bits has undefined contents, so it is cleared to white first.
    PatBlt(dc, 0, 0, 40, 20, WHITENESS);
    DrawToolGroupMarker(dc, 2, 5);
    std::string picture;
    // The window read is 5 x 8 pixels, one or more wider than the marker on each side, so stray
    // pixels next to it would show. The marker's left edge is x = 25 from y = 3 to 7, and its tip
    // is at x = 27, y = 5.
    for (int y = 2; y < 10; ++y) {
        for (int x = 24; x < 29; ++x)
            picture += GetPixel(dc, x, y) == RGB(0, 0, 0) ? '#' : '.';
        picture += '\n';
    }
    EXPECT_EQ(picture, ".....\n"
                       ".#...\n"
                       ".##..\n"
                       ".###.\n"
                       ".##..\n"
                       ".#...\n"
                       ".....\n"
                       ".....\n");
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

class HookedMenuItemTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        menu = CreatePopupMenu();
        // The command id holds the menu number, 5, in the high byte and the item number, 3, in the
        // low byte.
        AppendMenu(menu, MF_STRING, (5 << 8) | 3, "Align Objects...");
        table = NewHandleMoveable(2 * sizeof(MenuHookEntry));
        ASSERT_NE(table, 0);
        MenuHookEntry entries[2] = {
            {0x41424344, menu, 7, 9},
            {0x416C696E, menu, 5, 1003}, // a replaced item
        };
        std::memcpy(HLock(table), entries, sizeof entries);
        SetMenuHookTable(table);
    }
    void TearDown() override
    {
        // The table is unhooked before its handle is disposed of, so the hook code is not left
        // with a dead handle.
        SetMenuHookTable(0);
        DisposeHandle(table);
        DestroyMenu(menu);
    }
    HMENU menu = 0;
    Handle table = 0;
};

TEST_F(HookedMenuItemTextTest, ReadsTheItemOfTheToolsEntry)
{
    char text[256] = "x";
    EXPECT_EQ(GetHookedMenuItemText(0x416C696E, text), 1);
    EXPECT_STREQ(text, "Align Objects...");
    // The replaced item's number stays reduced.
    MenuHookEntry entry{};
    ASSERT_TRUE(GetMenuHookEntry(1, &entry));
    EXPECT_EQ(entry.item, 3);
    // This tool has an entry, but its item 9 of menu 7 is not in the menu; the next code has no
    // entry at all.
    EXPECT_EQ(GetHookedMenuItemText(0x41424344, text), 0) << "no such item in the menu";
    EXPECT_EQ(GetHookedMenuItemText(0x5A5A5A5A, text), 0);
    // A failed lookup leaves an empty string, not the title read earlier.
    EXPECT_STREQ(text, "");
}

} // namespace
