#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/user/dialog_template_writer.h"
#include "tests/user/user_fixture.h"
#include "win/dos.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

constexpr WORD kId = 9;

class ComboBoxTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        RegisterLoggedClass("Parent");
        parent = CreateWindow("Parent", "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, 0, 0, kInstance,
                              nullptr);
        SetFocus(parent);
    }
    HWND Make(DWORD style, int height = 120)
    {
        HWND combo = CreateWindow("ComboBox", "", WS_CHILD | WS_VISIBLE | style, 10, 10, 150,
                                  height, parent, static_cast<HMENU>(kId), kInstance, nullptr);
        WinplatTestRunUntilIdle();
        return combo;
    }
    static void Add(HWND combo, std::initializer_list<const char*> items)
    {
        for (const char* item : items)
            SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    static std::string Text(HWND hwnd)
    {
        char text[256] = "";
        GetWindowText(hwnd, text, sizeof(text));
        return text;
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
    // A click at a point of `hwnd`'s client area, a second after the last.
    void Click(HWND hwnd, int x, int y)
    {
        POINT point{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        ClientToScreen(hwnd, &point);
        now += 1000;
        WinplatTestMouseMove(point.x, point.y, now);
        WinplatTestMouseButton(0, TRUE, now);
        WinplatTestMouseButton(0, FALSE, now);
        WinplatTestRunUntilIdle();
    }
    static HWND DroppedList(HWND combo)
    {
        // The pop-up list is the only window shown below the combo box.
        RECT dropped;
        SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
        RECT field;
        GetWindowRect(combo, &field);
        return WindowFromPoint(POINT{static_cast<int16_t>(field.left + 20),
                                     static_cast<int16_t>(field.bottom + 8)});
    }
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

TEST_F(ComboBoxTest, DropDownHasItsEditFirstAndKeepsTheListHeight)
{
    HWND combo = Make(CBS_DROPDOWN | CBS_SORT);
    RECT window;
    GetWindowRect(combo, &window);
    int field = window.bottom - window.top;
    EXPECT_LT(field, 40);  // the field alone; the rest is the dropped list
    EXPECT_EQ(SendMessage(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), field);
    HWND edit = GetWindow(combo, GW_CHILD);
    char className[16] = "";
    GetClassName(edit, className, sizeof(className));
    EXPECT_STREQ(className, "Edit");
    EXPECT_EQ(GetDlgCtrlID(edit), CB_EDIT_ID);

    Add(combo, {"Pear", "apple", "Fig"});
    char text[16];
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text)), 5);
    EXPECT_STREQ(text, "apple");
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXTLEN, 2, 0), 4);
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXTLEN, 3, 0), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>("FIG")),
              1);
    EXPECT_EQ(SendMessage(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>("p")),
              2);
    EXPECT_EQ(Text(combo), "Pear");  // the edit shows the selection
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 0, 0), 0);
    EXPECT_EQ(Text(edit), "apple");
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
    EXPECT_EQ(Text(edit), "");
    SendMessage(combo, CB_SETITEMDATA, 1, 77);
    EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 1, 0), 77);

    SetWindowText(combo, "hello");
    EXPECT_EQ(Text(edit), "hello");
    EXPECT_TRUE(SendMessage(combo, CB_SETEDITSEL, 0, MAKELPARAM(1, 3)));
    EXPECT_EQ(SendMessage(combo, CB_GETEDITSEL, 0, 0), MAKELRESULT(1, 3));
    SendMessage(combo, CB_LIMITTEXT, 2, 0);
    EXPECT_EQ(SendMessage(combo, CB_DELETESTRING, 0, 0), 2);
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);

    log.Clear();
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    RECT dropped;
    SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    EXPECT_EQ(dropped.bottom - dropped.top, 120);
    HWND list = DroppedList(combo);
    ASSERT_NE(list, 0);
    GetClassName(list, className, sizeof(className));
    EXPECT_STREQ(className, "ListBox");
    RECT listRect;
    GetWindowRect(list, &listRect);
    EXPECT_EQ(listRect.top, window.bottom);
    SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(Notifications(), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
    DestroyWindow(combo);
    EXPECT_FALSE(IsWindow(list));  // the pop-up list goes with it
}

TEST_F(ComboBoxTest, DropDownListByKeys)
{
    HWND combo = Make(CBS_DROPDOWNLIST);
    Add(combo, {"red", "green", "blue", "gold"});
    EXPECT_EQ(SendMessage(combo, CB_GETEDITSEL, 0, 0), CB_ERR);  // no edit
    EXPECT_EQ(GetWindow(combo, GW_CHILD), 0);
    log.Clear();
    SetFocus(combo);
    EXPECT_EQ(Notifications(), std::vector<int>{CBN_SETFOCUS});

    log.Clear();
    Press(VK_DOWN);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
    Press(VK_DOWN);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
    Press('G');  // the next item beginning with the letter
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(Text(combo), "gold");
    EXPECT_EQ(Notifications(), (std::vector<int>{CBN_SELCHANGE, CBN_SELCHANGE, CBN_SELCHANGE}));

    log.Clear();
    Press(VK_F4);
    EXPECT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(GetFocus(), combo);  // the dropped list never takes the focus
    Press(VK_UP);
    Press(VK_RETURN);
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Notifications(),
              (std::vector<int>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));

    log.Clear();
    Chord(VK_MENU, VK_DOWN);
    EXPECT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    Press(VK_ESCAPE);
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(Notifications(), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));

    SendMessage(combo, CB_SETEXTENDEDUI, TRUE, 0);  // Down drops, F4 does nothing
    Press(VK_F4);
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    Press(VK_DOWN);
    EXPECT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));

    log.Clear();
    SetFocus(parent);  // losing the focus closes the list
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(Notifications(), (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_KILLFOCUS}));
}

TEST_F(ComboBoxTest, DropDownByMouse)
{
    HWND combo = Make(CBS_DROPDOWN);
    Add(combo, {"one", "two", "three", "four"});
    RECT client;
    GetClientRect(combo, &client);
    log.Clear();
    Click(combo, client.right - 4, client.bottom / 2);  // the button
    EXPECT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));  // and it stays open
    HWND edit = GetWindow(combo, GW_CHILD);
    EXPECT_EQ(GetFocus(), edit);
    HWND list = DroppedList(combo);
    ASSERT_NE(list, 0);
    RECT item;
    SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    Click(list, 10, (item.top + item.bottom) / 2);
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Text(edit), "three");
    EXPECT_EQ(Notifications(), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE,
                                                 CBN_SELENDOK, CBN_CLOSEUP}));

    // A click anywhere else closes it unchosen.
    Click(combo, client.right - 4, client.bottom / 2);
    ASSERT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    log.Clear();
    Click(parent, 300, 200);
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Notifications(), (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

TEST_F(ComboBoxTest, SimpleComboFollowsTheEdit)
{
    HWND combo = Make(CBS_SIMPLE | CBS_SORT, 100);
    Add(combo, {"cherry", "banana", "apple"});
    HWND edit = GetWindow(combo, GW_CHILD);
    HWND list = GetDlgItem(combo, CB_LIST_ID);
    ASSERT_NE(list, 0);
    EXPECT_TRUE(IsWindowVisible(list));
    RECT window;
    GetWindowRect(combo, &window);
    EXPECT_EQ(window.bottom - window.top, 100);  // nothing drops: the list is inside

    log.Clear();
    SetFocus(combo);
    EXPECT_EQ(GetFocus(), edit);
    Press('B');
    EXPECT_EQ(Text(edit), "b");
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);  // the first item it begins
    Press('X');
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(Notifications(), (std::vector<int>{CBN_SETFOCUS, CBN_EDITUPDATE, CBN_EDITCHANGE,
                                                 CBN_EDITUPDATE, CBN_EDITCHANGE}));
    log.Clear();
    Press(VK_DOWN);  // the arrows move the list's selection into the edit
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Text(edit), "banana");
    EXPECT_EQ(SendMessage(edit, EM_GETSEL, 0, 0), MAKELRESULT(0, 6));
    EXPECT_EQ(Notifications(), std::vector<int>{CBN_SELCHANGE});

    RECT item;
    SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    now += 1000;
    POINT point{10, static_cast<int16_t>((item.top + item.bottom) / 2)};
    ClientToScreen(list, &point);
    WinplatTestMouseMove(point.x, point.y, now);
    for (int click = 0; click < 2; click++) {
        WinplatTestMouseButton(0, TRUE, now);
        WinplatTestMouseButton(0, FALSE, now);
    }
    WinplatTestRunUntilIdle();
    EXPECT_EQ(Text(edit), "cherry");
    EXPECT_EQ(GetFocus(), edit);
    std::vector<int> codes = Notifications();
    EXPECT_EQ(codes.back(), CBN_DBLCLK);

    log.Clear();
    SetFocus(parent);
    EXPECT_EQ(Notifications(), std::vector<int>{CBN_KILLFOCUS});
}

TEST_F(ComboBoxTest, OwnerDrawnItemsSpeakForTheComboBox)
{
    std::vector<MEASUREITEMSTRUCT> measures;
    std::vector<DRAWITEMSTRUCT> draws;
    log.handler = [&](HWND hwnd, UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
        if (hwnd != parent)
            return false;
        if (message == WM_MEASUREITEM) {
            auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            measures.push_back(*measure);
            measure->itemHeight = 14;
        } else if (message == WM_DRAWITEM) {
            draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        } else {
            return false;
        }
        *result = TRUE;
        return true;
    };
    HWND combo = Make(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED);
    ASSERT_EQ(measures.size(), 1u);
    EXPECT_EQ(measures[0].CtlType, ODT_COMBOBOX);
    EXPECT_EQ(measures[0].CtlID, kId);
    SendMessage(combo, CB_ADDSTRING, 0, 0x55);
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    draws.clear();
    UpdateWindow(combo);
    ASSERT_EQ(draws.size(), 1u);  // the field shows the selection
    EXPECT_EQ(draws[0].CtlType, ODT_COMBOBOX);
    EXPECT_EQ(draws[0].CtlID, kId);
    EXPECT_EQ(draws[0].hwndItem, combo);
    EXPECT_EQ(draws[0].itemID, 0);
    EXPECT_EQ(DWORD{draws[0].itemData}, 0x55u);
    EXPECT_EQ(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0), 14);

    draws.clear();
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    WinplatTestRunUntilIdle();
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back().hwndItem, combo);
    EXPECT_EQ(draws.back().itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(draws.back().itemState & ODS_SELECTED, ODS_SELECTED);
}

TEST_F(ComboBoxTest, DialogTemplatesCreateListAndComboBoxes)
{
    TemplateWriter writer(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT, 10, 10, 160, 100, "",
                          "Pick", 8, "Helv");
    writer.Item(0x83, "", 20, WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_STANDARD, 4, 4, 70, 60)
        .Item(0x85, "", 21, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 80, 4, 70, 60);
    HWND dialog = CreateDialogIndirect(kInstance, writer.Bytes().data(),
                                       static_cast<DWORD>(writer.Bytes().size()), parent, nullptr);
    ASSERT_NE(dialog, 0);
    HWND list = GetDlgItem(dialog, 20);
    HWND combo = GetDlgItem(dialog, 21);
    ASSERT_NE(list, 0);
    ASSERT_NE(combo, 0);
    EXPECT_FALSE(GetWindowLong(combo, GWL_STYLE) & WS_VSCROLL);  // the list has it
    EXPECT_EQ(SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x")), 0);
    EXPECT_EQ(SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("y")), 0);
    // The dialog's font reached both, and the list's items.
    EXPECT_EQ(SendMessage(list, WM_GETFONT, 0, 0), SendMessage(dialog, WM_GETFONT, 0, 0));
    EXPECT_EQ(SendMessage(combo, WM_GETFONT, 0, 0), SendMessage(dialog, WM_GETFONT, 0, 0));
    DestroyWindow(dialog);
}

TEST_F(ComboBoxTest, DlgDirListComboBoxListsDrivesAndSelects)
{
    TempDir folder;
    FILE* file = std::fopen(folder.file("notes.txt").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    int drive = _getdrive();
    char directory[260];
    ASSERT_NE(_getcwd(directory, sizeof(directory)), nullptr);

    HWND combo = Make(CBS_DROPDOWNLIST | CBS_SORT);
    char spec[260];
    std::snprintf(spec, sizeof(spec), "%s/*.txt", folder.path().c_str());
    EXPECT_TRUE(DlgDirListComboBox(parent, spec, kId, 0, DDL_DRIVES));
    EXPECT_STREQ(spec, "*.txt");
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 27);
    char chosen[128];
    SendMessage(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("[-b"));
    EXPECT_TRUE(DlgDirSelectComboBox(parent, chosen, kId));
    EXPECT_STREQ(chosen, "b:");
    SendMessage(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("n"));
    EXPECT_FALSE(DlgDirSelectComboBox(parent, chosen, kId));
    EXPECT_STREQ(chosen, "notes.txt");
    EXPECT_FALSE(DlgDirListComboBox(parent, spec, kId + 1, 0, 0));
    _chdrive(drive);
    _chdir(directory);
}

}  // namespace
