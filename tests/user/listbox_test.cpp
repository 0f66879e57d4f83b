#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/user/user_fixture.h"
#include "win/dos.h"
#include "win/user.h"

namespace {

constexpr WORD kId = 7;

class ListBoxTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        RegisterLoggedClass("Parent");
        parent = CreateWindow("Parent", "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, 0, 0, kInstance,
                              nullptr);
    }
    HWND Make(DWORD style, int height = 100, int width = 150)
    {
        HWND list = CreateWindow("ListBox", "", WS_CHILD | WS_VISIBLE | WS_BORDER | style, 10, 10,
                                 width, height, parent, static_cast<HMENU>(kId), kInstance, nullptr);
        WinplatTestRunUntilIdle();
        return list;
    }
    static void Add(HWND list, std::initializer_list<const char*> items)
    {
        for (const char* item : items)
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    static std::string Text(HWND list, int index)
    {
        char text[256] = "?";
        SendMessage(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
        return text;
    }
    static std::vector<std::string> Texts(HWND list)
    {
        std::vector<std::string> texts;
        int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
        for (int index = 0; index < count; index++)
            texts.push_back(Text(list, index));
        return texts;
    }
    static std::vector<int> SelItems(HWND list)
    {
        int16_t items[64];
        LRESULT count = SendMessage(list, LB_GETSELITEMS, 64, reinterpret_cast<LPARAM>(items));
        return count < 0 ? std::vector<int>{-1} : std::vector<int>(items, items + count);
    }
    void Press(BYTE key)
    {
        WinplatTestKey(key, TRUE, 0);
        WinplatTestKey(key, FALSE, 0);
        WinplatTestRunUntilIdle();
    }
    void Chord(BYTE modifier, BYTE key)
    {
        WinplatTestKey(modifier, TRUE, 0);
        Press(key);
        WinplatTestKey(modifier, FALSE, 0);
        WinplatTestRunUntilIdle();
    }
    // A click on item `index` (which must be visible), with a modifier key held.
    void ClickItem(HWND list, int index, BYTE modifier = 0, bool twice = false)
    {
        RECT item;
        ASSERT_EQ(SendMessage(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item)), LB_OKAY);
        POINT point{static_cast<int16_t>(item.left + 5),
                    static_cast<int16_t>((item.top + item.bottom) / 2)};
        ClientToScreen(list, &point);
        // Clicks a second apart, so that only `twice` makes a double click.
        now += 1000;
        if (modifier)
            WinplatTestKey(modifier, TRUE, now);
        WinplatTestMouseMove(point.x, point.y, now);
        for (int click = 0; click < (twice ? 2 : 1); click++) {
            WinplatTestMouseButton(0, TRUE, now);
            WinplatTestMouseButton(0, FALSE, now);
        }
        if (modifier)
            WinplatTestKey(modifier, FALSE, now);
        WinplatTestRunUntilIdle();
    }
    // The list's notifications to the parent, in order.
    std::vector<int> Notifications() const
    {
        std::vector<int> codes;
        for (const LoggedMessage& entry : log.entries)
            if (entry.hwnd == parent && entry.message == WM_COMMAND && entry.wParam == kId)
                codes.push_back(static_cast<SHORT>(HIWORD(entry.lParam)));
        return codes;
    }
    HWND parent = 0;
    DWORD now = 0;
};

TEST_F(ListBoxTest, AddInsertDeleteAndQueries)
{
    HWND plain = Make(0);
    Add(plain, {"pear", "Apple", "fig"});
    EXPECT_EQ(Texts(plain), (std::vector<std::string>{"pear", "Apple", "fig"}));

    HWND sorted = Make(LBS_SORT);
    EXPECT_EQ(SendMessage(sorted, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("pear")), 0);
    EXPECT_EQ(SendMessage(sorted, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Apple")), 0);
    EXPECT_EQ(SendMessage(sorted, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("fig")), 1);
    EXPECT_EQ(SendMessage(sorted, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("apple")), 1);
    // An insertion goes where it is told, sorted list or not; -1 is the end.
    EXPECT_EQ(SendMessage(sorted, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("zebra")), 0);
    EXPECT_EQ(SendMessage(sorted, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>("aardvark")),
              5);
    EXPECT_EQ(SendMessage(sorted, LB_INSERTSTRING, 7, reinterpret_cast<LPARAM>("x")), LB_ERR);
    EXPECT_EQ(Texts(sorted),
              (std::vector<std::string>{"zebra", "Apple", "apple", "fig", "pear", "aardvark"}));

    EXPECT_EQ(SendMessage(sorted, LB_GETTEXTLEN, 1, 0), 5);
    EXPECT_EQ(SendMessage(sorted, LB_GETTEXTLEN, 6, 0), LB_ERR);
    char text[8] = "same";
    EXPECT_EQ(SendMessage(sorted, LB_GETTEXT, 9, reinterpret_cast<LPARAM>(text)), LB_ERR);
    EXPECT_STREQ(text, "same");

    EXPECT_EQ(SendMessage(sorted, LB_SETITEMDATA, 3, 0x12345678), LB_OKAY);
    EXPECT_EQ(SendMessage(sorted, LB_GETITEMDATA, 3, 0), 0x12345678);
    EXPECT_EQ(SendMessage(sorted, LB_SETITEMDATA, 6, 1), LB_ERR);
    EXPECT_EQ(SendMessage(sorted, LB_GETITEMDATA, 6, 0), LB_ERR);

    SendMessage(sorted, LB_SETCURSEL, 4, 0);
    EXPECT_EQ(SendMessage(sorted, LB_DELETESTRING, 0, 0), 5);  // the count left
    EXPECT_EQ(SendMessage(sorted, LB_GETCURSEL, 0, 0), 3);     // "pear" moved up with it
    EXPECT_EQ(SendMessage(sorted, LB_GETITEMDATA, 2, 0), 0x12345678);
    EXPECT_EQ(SendMessage(sorted, LB_DELETESTRING, 3, 0), 4);
    EXPECT_EQ(SendMessage(sorted, LB_GETCURSEL, 0, 0), LB_ERR);  // the selection went with it
    EXPECT_EQ(SendMessage(sorted, LB_DELETESTRING, 4, 0), LB_ERR);
    SendMessage(sorted, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(sorted, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessage(sorted, LB_FINDSTRING, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>("a")),
              LB_ERR);
}

TEST_F(ListBoxTest, FindAndSelectStringWrapWithoutNotifying)
{
    HWND list = Make(LBS_NOTIFY);
    Add(list, {"Beta", "alpha", "Alphabet", "gamma"});
    auto find = [&](UINT message, int start, const char* text) {
        return SendMessage(list, message, static_cast<WPARAM>(start),
                           reinterpret_cast<LPARAM>(text));
    };
    EXPECT_EQ(find(LB_FINDSTRING, -1, "ALPHA"), 1);
    EXPECT_EQ(find(LB_FINDSTRING, 1, "alpha"), 2);   // starts after the index given
    EXPECT_EQ(find(LB_FINDSTRING, 2, "alpha"), 1);   // and wraps round
    EXPECT_EQ(find(LB_FINDSTRING, -1, "delta"), LB_ERR);
    EXPECT_EQ(find(LB_FINDSTRINGEXACT, 1, "ALPHA"), 1);  // only itself when wrapping
    EXPECT_EQ(find(LB_FINDSTRINGEXACT, -1, "alphab"), LB_ERR);
    log.Clear();
    EXPECT_EQ(find(LB_SELECTSTRING, -1, "g"), 3);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(find(LB_SELECTSTRING, -1, "zz"), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 9, 0), LB_ERR);  // out of range clears
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_TRUE(Notifications().empty());
    // Single-selection lists refuse the calls of lists with several selections.
    EXPECT_EQ(SendMessage(list, LB_SETSEL, TRUE, 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), LB_ERR);
    EXPECT_EQ(SelItems(list), std::vector<int>{-1});
}

TEST_F(ListBoxTest, SingleSelectionByMouseAndKeys)
{
    HWND list = Make(LBS_NOTIFY | WS_VSCROLL);
    Add(list, {"Ant", "Bee", "Cat", "Cow", "Dog", "Eel", "Fox", "Gnu", "Hen", "Ibis", "Jay"});
    RECT client;
    GetClientRect(list, &client);
    int visible = client.bottom / static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_LT(visible, 11);

    log.Clear();
    ClickItem(list, 2);
    EXPECT_EQ(GetFocus(), list);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Notifications(), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE}));
    log.Clear();
    ClickItem(list, 2);  // no change, no notification
    EXPECT_TRUE(Notifications().empty());

    struct Step {
        BYTE key;
        int selection;
    } steps[] = {{VK_DOWN, 3}, {VK_UP, 2}, {VK_END, 10}, {VK_HOME, 0},
                 {'C', 2},     {'C', 3},   {'C', 2},     {VK_NEXT, 2 + visible - 1}};
    for (const Step& step : steps) {
        log.Clear();
        Press(step.key);
        EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), step.selection) << int(step.key);
        EXPECT_EQ(Notifications(), std::vector<int>{LBN_SELCHANGE}) << int(step.key);
    }
    Press(VK_END);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 11 - visible);  // scrolled into view
    log.Clear();
    Press(VK_DOWN);  // already at the end
    EXPECT_TRUE(Notifications().empty());

    log.Clear();
    SendMessage(list, LB_SETTOPINDEX, 0, 0);
    ClickItem(list, 1, 0, true);
    EXPECT_EQ(Notifications(), (std::vector<int>{LBN_SELCHANGE, LBN_DBLCLK}));
    log.Clear();
    SetFocus(parent);
    EXPECT_EQ(Notifications(), std::vector<int>{LBN_KILLFOCUS});
}

TEST_F(ListBoxTest, EscapeDuringAPressPutsTheSelectionBack)
{
    for (DWORD style : {DWORD(0), DWORD(LBS_EXTENDEDSEL)}) {
        HWND list = Make(LBS_NOTIFY | style);
        Add(list, {"Ant", "Bee", "Cat", "Cow", "Dog"});
        if (style)
            SendMessage(list, LB_SELITEMRANGE, TRUE, MAKELPARAM(0, 1));
        else
            SendMessage(list, LB_SETCURSEL, 3, 0);
        std::vector<int> before = style ? SelItems(list) : std::vector<int>{3};
        auto pointOf = [&](int index) {
            RECT item;
            SendMessage(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
            POINT point{static_cast<int16_t>(item.left + 5), static_cast<int16_t>((item.top + item.bottom) / 2)};
            ClientToScreen(list, &point);
            return point;
        };
        POINT press = pointOf(2), drag = pointOf(4);
        now += 1000;
        WinplatTestMouseMove(press.x, press.y, now);
        WinplatTestMouseButton(0, TRUE, now);
        WinplatTestMouseMove(drag.x, drag.y, now);
        WinplatTestRunUntilIdle();
        EXPECT_NE(SendMessage(list, LB_GETSEL, 4, 0), 0) << style;  // the drag selects as it goes
        log.Clear();
        Press(VK_ESCAPE);
        WinplatTestMouseButton(0, FALSE, now);
        WinplatTestRunUntilIdle();
        EXPECT_EQ(Notifications(), std::vector<int>{LBN_SELCANCEL}) << style;
        if (style)
            EXPECT_EQ(SelItems(list), before);
        else
            EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 3);
        EXPECT_NE(GetCapture(), list);
        DestroyWindow(list);
    }
}

TEST_F(ListBoxTest, MultipleSelectionToggles)
{
    HWND list = Make(LBS_MULTIPLESEL | LBS_NOTIFY);
    Add(list, {"a", "b", "c", "d", "e"});
    ClickItem(list, 1);
    ClickItem(list, 3);
    EXPECT_EQ(SelItems(list), (std::vector<int>{1, 3}));
    ClickItem(list, 1);
    EXPECT_EQ(SelItems(list), std::vector<int>{3});
    Press(VK_DOWN);  // the caret moves; the selection stays
    EXPECT_EQ(SendMessage(list, LB_GETCARETINDEX, 0, 0), 2);
    EXPECT_EQ(SelItems(list), std::vector<int>{3});
    Press(VK_SPACE);
    EXPECT_EQ(SelItems(list), (std::vector<int>{2, 3}));
    EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 2);
    EXPECT_GT(SendMessage(list, LB_GETSEL, 2, 0), 0);
    EXPECT_EQ(SendMessage(list, LB_GETSEL, 0, 0), 0);
    EXPECT_EQ(SendMessage(list, LB_GETSEL, 5, 0), LB_ERR);

    EXPECT_EQ(SendMessage(list, LB_SETSEL, TRUE, MAKELPARAM(0xFFFF, 0)), LB_OKAY);
    EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 5);
    SendMessage(list, LB_SETSEL, FALSE, 4);
    EXPECT_EQ(SendMessage(list, LB_SETSEL, TRUE, 5), LB_ERR);
    int16_t two[2];
    EXPECT_EQ(SendMessage(list, LB_GETSELITEMS, 2, reinterpret_cast<LPARAM>(two)), 2);
    EXPECT_EQ(two[1], 1);
    EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 1, 0), LB_ERR);
    SendMessage(list, LB_SELITEMRANGE, FALSE, MAKELPARAM(3, 0));
    EXPECT_EQ(SelItems(list), std::vector<int>{});
}

TEST_F(ListBoxTest, ExtendedSelectionRanges)
{
    HWND list = Make(LBS_EXTENDEDSEL | LBS_NOTIFY);
    Add(list, {"a", "b", "c", "d", "e", "f"});
    ClickItem(list, 1);
    ClickItem(list, 4, VK_SHIFT);
    EXPECT_EQ(SelItems(list), (std::vector<int>{1, 2, 3, 4}));
    ClickItem(list, 2, VK_CONTROL);
    EXPECT_EQ(SelItems(list), (std::vector<int>{1, 3, 4}));
    ClickItem(list, 5);  // a plain click keeps only itself
    EXPECT_EQ(SelItems(list), std::vector<int>{5});
    Chord(VK_SHIFT, VK_UP);
    Chord(VK_SHIFT, VK_UP);
    EXPECT_EQ(SelItems(list), (std::vector<int>{3, 4, 5}));
    Chord(VK_CONTROL, VK_HOME);  // Ctrl moves the caret alone
    EXPECT_EQ(SelItems(list), (std::vector<int>{3, 4, 5}));
    log.Clear();
    Chord(VK_CONTROL, VK_SPACE);
    EXPECT_EQ(SelItems(list), (std::vector<int>{0, 3, 4, 5}));
    EXPECT_EQ(Notifications(), std::vector<int>{LBN_SELCHANGE});
    Press(VK_DOWN);
    EXPECT_EQ(SelItems(list), std::vector<int>{1});
}

TEST_F(ListBoxTest, ScrollingHeightsAndItemRects)
{
    HWND list = Make(WS_VSCROLL, 105);
    int height = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(height, 0);
    RECT client;
    GetClientRect(list, &client);
    EXPECT_EQ(client.bottom % height, 0);  // cut to whole items
    int visible = client.bottom / height;
    HWND loose = Make(LBS_NOINTEGRALHEIGHT, 105);
    GetClientRect(loose, &client);
    EXPECT_EQ(client.bottom, 105 - 2);

    EXPECT_FALSE(GetWindowLong(list, GWL_STYLE) & WS_VSCROLL);  // nothing to scroll yet
    for (int index = 0; index < 20; index++)
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(index).c_str()));
    EXPECT_TRUE(GetWindowLong(list, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(list, &client);
    int16_t low = -1, high = -1;
    GetScrollRange(list, SB_VERT, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 20 - visible);

    EXPECT_EQ(SendMessage(list, LB_SETTOPINDEX, 5, 0), LB_OKAY);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 5);
    RECT item;
    SendMessage(list, LB_GETITEMRECT, 7, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.top, 2 * height);
    EXPECT_EQ(item.bottom, 3 * height);
    EXPECT_EQ(item.right, client.right);
    SendMessage(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.top, -2 * height);  // above the top, outside the client area
    EXPECT_EQ(SendMessage(list, LB_GETITEMRECT, 20, reinterpret_cast<LPARAM>(&item)), LB_ERR);

    SendMessage(list, LB_SETTOPINDEX, 19, 0);  // no emptiness below the last item
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 20 - visible);
    SendMessage(list, WM_VSCROLL, SB_TOP, 0);
    SendMessage(list, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), visible - 1);
    SendMessage(list, WM_VSCROLL, SB_THUMBPOSITION, 3);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 3);
    SendMessage(list, LB_SETCURSEL, 15, 0);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 16 - visible);
    EXPECT_EQ(SendMessage(list, LB_SETTOPINDEX, 20, 0), LB_ERR);

    EXPECT_EQ(SendMessage(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(300, 0)), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(30, 0)), LB_OKAY);
    EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT, 5, 0), 30);

    // Without the style the bar stays, empty, when nothing needs scrolling.
    HWND fixed = Make(WS_VSCROLL | LBS_DISABLENOSCROLL);
    EXPECT_TRUE(GetWindowLong(fixed, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(ListBoxTest, MultiColumnListsRunDownThenAcross)
{
    HWND list = Make(LBS_MULTICOLUMN | LBS_NOTIFY | WS_HSCROLL, 110, 160);
    EXPECT_EQ(SendMessage(list, LB_SETCOLUMNWIDTH, 50, 0), 0);
    for (int index = 0; index < 25; index++) {
        std::string text = std::to_string(100 + index);
        text += " and more";
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    WinplatTestRunUntilIdle();
    int height = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    RECT client;
    GetClientRect(list, &client);
    int rows = client.bottom / height;
    ASSERT_GE(rows, 2);
    int columns = (25 + rows - 1) / rows;
    ASSERT_GT(columns, 3);  // three columns of 50 fit in the 158 pixels

    RECT item;
    SendMessage(list, LB_GETITEMRECT, rows + 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.left, 50);
    EXPECT_EQ(item.right, 100);
    EXPECT_EQ(item.top, height);
    int16_t low = -1, high = -1;
    GetScrollRange(list, SB_HORZ, &low, &high);
    EXPECT_EQ(high, columns - 3);
    WinplatTestSaveScreen("/tmp/platform_multicolumn_list.png");

    // A click finds the item by column and row; Right moves a column, Down an item.
    ClickItem(list, 2 * rows + 1);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2 * rows + 1);
    Press(VK_RIGHT);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 3 * rows + 1);
    // The list scrolled by one whole column to show it.
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), rows);
    Press(VK_DOWN);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 3 * rows + 2);
    EXPECT_EQ(Notifications(), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}));

    // The top is always a column's first item, and no emptier than need be.
    SendMessage(list, LB_SETTOPINDEX, rows + 1, 0);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), rows);
    SendMessage(list, LB_SETTOPINDEX, 24, 0);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), (columns - 3) * rows);
    SendMessage(list, WM_HSCROLL, SB_LINELEFT, 0);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), (columns - 4) * rows);
    EXPECT_EQ(GetScrollPos(list, SB_HORZ), columns - 4);
    SendMessage(list, WM_HSCROLL, SB_LEFT, 0);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
}

// Owner-drawn lists: what the owner is asked, with the records it gets.
class OwnerDrawListTest : public ListBoxTest {
protected:
    void SetUp() override
    {
        ListBoxTest::SetUp();
        log.handler = [this](HWND hwnd, UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
            if (hwnd != parent)
                return false;
            switch (message) {
            case WM_MEASUREITEM: {
                auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
                measures.push_back(*measure);
                measure->itemHeight = static_cast<UINT>(measure->itemData ? measure->itemData : 12);
                *result = TRUE;
                return true;
            }
            case WM_DRAWITEM:
                draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
                *result = TRUE;
                return true;
            case WM_DELETEITEM:
                deletes.push_back(*reinterpret_cast<DELETEITEMSTRUCT*>(lParam));
                *result = TRUE;
                return true;
            case WM_COMPAREITEM: {
                auto* compare = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
                compares.push_back(*compare);
                *result = compare->itemData1 < compare->itemData2   ? -1
                          : compare->itemData1 > compare->itemData2 ? 1
                                                                    : 0;
                return true;
            }
            default:
                return false;
            }
        };
    }
    std::vector<MEASUREITEMSTRUCT> measures;
    std::vector<DRAWITEMSTRUCT> draws;
    std::vector<DELETEITEMSTRUCT> deletes;
    std::vector<COMPAREITEMSTRUCT> compares;
};

TEST_F(OwnerDrawListTest, FixedItemsAreMeasuredOnceAndDrawnByTheOwner)
{
    HWND list = Make(LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT);
    ASSERT_EQ(measures.size(), 1u);
    EXPECT_EQ(measures[0].CtlType, ODT_LISTBOX);
    EXPECT_EQ(measures[0].CtlID, kId);
    EXPECT_EQ(measures[0].itemWidth, 148);
    EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT, 0, 0), 12);
    for (DWORD data : {0x100u, 0x200u, 0x300u})
        SendMessage(list, LB_ADDSTRING, 0, data);  // no strings: the value is the item
    EXPECT_EQ(measures.size(), 1u);
    DWORD value = 0;
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(&value)), 4);
    EXPECT_EQ(value, 0x200u);
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1), 0x300), 2);

    draws.clear();
    UpdateWindow(list);
    ASSERT_EQ(draws.size(), 3u);
    for (UINT index = 0; index < 3; index++) {
        const DRAWITEMSTRUCT& draw = draws[index];
        EXPECT_EQ(draw.CtlType, ODT_LISTBOX);
        EXPECT_EQ(draw.CtlID, kId);
        EXPECT_EQ(draw.itemID, index);
        EXPECT_EQ(draw.itemAction, ODA_DRAWENTIRE);
        EXPECT_EQ(draw.itemState, 0);
        EXPECT_EQ(draw.hwndItem, list);
        EXPECT_NE(draw.hDC, 0);
        EXPECT_EQ(draw.rcItem.top, static_cast<int16_t>(12 * index));
        EXPECT_EQ(draw.rcItem.bottom, static_cast<int16_t>(12 * index + 12));
        EXPECT_EQ(DWORD{draw.itemData}, 0x100u * (index + 1));
    }

    draws.clear();
    SetFocus(list);
    SendMessage(list, LB_SETCURSEL, 1, 0);
    SendMessage(list, LB_SETCURSEL, 2, 0);
    struct Expected {
        UINT item, action, state;
    } expected[] = {
        {0, ODA_FOCUS, ODS_FOCUS},                     // focus comes to the caret item
        {0, ODA_FOCUS, 0},                             // the caret leaves item 0
        {1, ODA_SELECT, ODS_SELECTED | ODS_FOCUS},     // item 1 selected
        {1, ODA_SELECT, 0},                            // item 1 deselected, caret gone
        {2, ODA_SELECT, ODS_SELECTED | ODS_FOCUS},
    };
    ASSERT_EQ(draws.size(), std::size(expected));
    for (size_t i = 0; i < draws.size(); i++) {
        EXPECT_EQ(draws[i].itemID, expected[i].item) << i;
        EXPECT_EQ(draws[i].itemAction, expected[i].action) << i;
        EXPECT_EQ(draws[i].itemState, expected[i].state) << i;
    }

    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 0, 0), 2);
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0].CtlType, ODT_LISTBOX);
    EXPECT_EQ(deletes[0].itemID, 0);
    EXPECT_EQ(deletes[0].hwndItem, list);
    EXPECT_EQ(DWORD{deletes[0].itemData}, 0x100u);
    DestroyWindow(list);  // the remaining items are deleted too, in order
    ASSERT_EQ(deletes.size(), 3u);
    EXPECT_EQ(DWORD{deletes[1].itemData}, 0x200u);
    EXPECT_EQ(DWORD{deletes[2].itemData}, 0x300u);
}

TEST_F(OwnerDrawListTest, VariableItemsAreMeasuredAndSortedByTheOwner)
{
    HWND list = Make(LBS_OWNERDRAWVARIABLE | LBS_SORT);
    EXPECT_TRUE(measures.empty());
    for (DWORD data : {30u, 10u, 20u})
        SendMessage(list, LB_ADDSTRING, 0, data);
    ASSERT_EQ(measures.size(), 3u);
    EXPECT_EQ(DWORD{measures[1].itemData}, 10u);
    EXPECT_EQ(measures[1].itemID, 0);  // the index it will take
    EXPECT_EQ(measures[2].itemID, 1);
    ASSERT_FALSE(compares.empty());
    EXPECT_EQ(compares[0].CtlType, ODT_LISTBOX);
    EXPECT_EQ(compares[0].hwndItem, list);
    EXPECT_EQ(compares[0].itemID1, 0xFFFF);  // the item being placed
    EXPECT_EQ(DWORD{compares[0].itemData1}, 10u);
    EXPECT_EQ(DWORD{compares[0].itemData2}, 30u);
    EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 0, 0), 10);
    EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 2, 0), 30);
    EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT, 1, 0), 20);
    RECT item;
    SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.top, 30);
    EXPECT_EQ(item.bottom, 60);
    EXPECT_EQ(SendMessage(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(5, 0)), LB_OKAY);
    SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.top, 25);
    EXPECT_EQ(SendMessage(list, LB_SETITEMHEIGHT, 3, MAKELPARAM(5, 0)), LB_ERR);
}

TEST_F(ListBoxTest, KeyboardInputCanGoToTheOwner)
{
    HWND list = Make(LBS_WANTKEYBOARDINPUT);
    Add(list, {"a", "b", "c"});
    SetFocus(list);
    LRESULT answer = -2;
    log.handler = [&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT* result) {
        if (hwnd != parent || (message != WM_VKEYTOITEM && message != WM_CHARTOITEM))
            return false;
        *result = answer;
        return true;
    };
    Press(VK_DOWN);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);  // the owner took it
    const LoggedMessage* asked = log.Last(parent, WM_VKEYTOITEM);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->wParam, VK_DOWN);
    EXPECT_EQ(LOWORD(asked->lParam), list);
    answer = -1;
    Press(VK_END);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
    answer = 0;  // act on item 0: Down from it
    Press(VK_DOWN);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(log.Count(parent, WM_CHARTOITEM), 0);  // keys without characters
    answer = -2;
    Press('C');
    EXPECT_EQ(log.Count(parent, WM_CHARTOITEM), 1);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
}

TEST_F(ListBoxTest, TabStopsNeedTheStyle)
{
    int16_t stops[] = {40, 80};
    HWND plain = Make(0);
    EXPECT_FALSE(SendMessage(plain, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops)));
    HWND tabbed = Make(LBS_USETABSTOPS);
    EXPECT_TRUE(SendMessage(tabbed, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops)));
    int16_t bad[] = {-4};
    EXPECT_FALSE(SendMessage(tabbed, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(bad)));
    EXPECT_TRUE(SendMessage(tabbed, LB_SETTABSTOPS, 0, 0));
    SendMessage(tabbed, LB_SETHORIZONTALEXTENT, 400, 0);
    EXPECT_EQ(SendMessage(tabbed, LB_GETHORIZONTALEXTENT, 0, 0), 400);
}

class ListBoxDirTest : public ListBoxTest {
protected:
    void SetUp() override
    {
        ListBoxTest::SetUp();
        for (const char* name : {"b.txt", "A.TXT", "c.doc", "readme"}) {
            FILE* file = std::fopen(folder.file(name).c_str(), "w");
            ASSERT_NE(file, nullptr);
            std::fclose(file);
        }
        ASSERT_EQ(_mkdir(folder.file("sub").c_str()), 0);
        drive = _getdrive();
        ASSERT_NE(_getcwd(directory, sizeof(directory)), nullptr);
    }
    // DlgDirList moves the current directory: put it back.
    void TearDown() override
    {
        _chdrive(drive);
        _chdir(directory);
        ListBoxTest::TearDown();
    }
    TempDir folder;
    int drive = 0;
    char directory[260] = "";
};

TEST_F(ListBoxDirTest, ListsFilesFoldersAndDrives)
{
    HWND list = Make(0);
    std::string txt = folder.path() + "/*.txt";
    EXPECT_EQ(SendMessage(list, LB_DIR, DDL_READWRITE, reinterpret_cast<LPARAM>(txt.c_str())), 1);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a.txt", "b.txt"}));

    SendMessage(list, LB_RESETCONTENT, 0, 0);
    std::string all = folder.path() + "/*.*";
    SendMessage(list, LB_DIR, DDL_DIRECTORY, reinterpret_cast<LPARAM>(txt.c_str()));
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a.txt", "b.txt", "[..]", "[sub]"}));

    SendMessage(list, LB_RESETCONTENT, 0, 0);
    SendMessage(list, LB_DIR, DDL_DIRECTORY | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>(all.c_str()));
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"[..]", "[sub]"}));

    SendMessage(list, LB_RESETCONTENT, 0, 0);
    LRESULT last = SendMessage(list, LB_DIR, DDL_DRIVES | DDL_EXCLUSIVE,
                               reinterpret_cast<LPARAM>("*"));
    EXPECT_EQ(last, 25);  // every drive letter maps to a folder here
    EXPECT_EQ(Text(list, 2), "[-c-]");

    std::string missing = folder.path() + "/none/*.*";
    EXPECT_EQ(SendMessage(list, LB_DIR, 0, reinterpret_cast<LPARAM>(missing.c_str())), LB_ERR);

    HWND sorted = Make(LBS_SORT);
    SendMessage(sorted, LB_DIR, DDL_DIRECTORY, reinterpret_cast<LPARAM>(all.c_str()));
    EXPECT_EQ(Texts(sorted),
              (std::vector<std::string>{"[..]", "[sub]", "a.txt", "b.txt", "c.doc", "readme"}));
}

TEST_F(ListBoxDirTest, DlgDirListAndDlgDirSelect)
{
    HWND list = Make(LBS_SORT);
    HWND path = CreateWindow("Static", "", WS_CHILD, 0, 0, 10, 10, parent,
                             static_cast<HMENU>(11), kInstance, nullptr);
    ASSERT_NE(path, 0);
    char spec[260];
    std::snprintf(spec, sizeof(spec), "%s/sub/../*.doc", folder.path().c_str());
    EXPECT_TRUE(DlgDirList(parent, spec, kId, 11, DDL_DIRECTORY | DDL_DRIVES));
    EXPECT_STREQ(spec, "*.doc");
    std::vector<std::string> texts = Texts(list);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[texts.size() - 1], "c.doc");
    char shown[260];
    GetWindowText(path, shown, sizeof(shown));
    std::string tail = folder.path().substr(folder.path().rfind('/') + 1);
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(std::string(shown).find(tail), std::string::npos) << shown;

    char chosen[128];
    SendMessage(list, LB_SETCURSEL,
                SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>("[sub]")),
                0);
    EXPECT_TRUE(DlgDirSelect(parent, chosen, kId));
    EXPECT_STREQ(chosen, "sub\\");
    SendMessage(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("[-d"));
    EXPECT_TRUE(DlgDirSelect(parent, chosen, kId));
    EXPECT_STREQ(chosen, "d:");
    SendMessage(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("c."));
    EXPECT_FALSE(DlgDirSelect(parent, chosen, kId));
    EXPECT_STREQ(chosen, "c.doc");

    // A folder alone lists everything in it; a file without extension gets a dot.
    std::snprintf(spec, sizeof(spec), "%s", folder.path().c_str());
    EXPECT_TRUE(DlgDirList(parent, spec, kId, 0, 0));
    EXPECT_STREQ(spec, "*.*");
    SendMessage(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("read"));
    EXPECT_FALSE(DlgDirSelect(parent, chosen, kId));
    EXPECT_STREQ(chosen, "readme.");
    std::snprintf(spec, sizeof(spec), "%s/none/*.*", folder.path().c_str());
    EXPECT_FALSE(DlgDirList(parent, spec, kId, 0, 0));
    EXPECT_FALSE(DlgDirSelect(parent, chosen, 99));
}

}  // namespace
