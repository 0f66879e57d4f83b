// Menus by number and 1-based item on real menus, combo boxes filled from
// strings and records, text blitted through a bitmap, and the version.
#include <cstring>
#include <initializer_list>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "core/memory.h"
#include "core/record_store.h"
#include "render/interface_services_combo.h"
#include "render/interface_services_menus.h"
#include "render/interface_services_system.h"
#include "render/interface_services_text.h"
#include "tests/gdi/gdi_canvas.h"
#include "win/testing/display.h"
#include "win/module.h"
#include "win/testing/system.h"
#include "win/user.h"

namespace {

// Exercises menu, combo box, text and version services on real windows and handles. Menu items
// count from 1 in these services and from 0 in the Windows calls used to check them, so the
// expected indexes differ by one. The fixtures build on each other: menus first, then a frame
// window with a menu bar, then a combo box inside that frame. Each layer undoes its own work
// before the one below it, and changed globals are put back.
std::string Text(HMENU menu, int16_t item)
{
    char out[kMenuItemTextMax + 1];
    GetMenuItemText(menu, 0, item, out);
    return out;
}

// Gives the items consecutive ids from firstId. The caller must pass the menu to Keep or attach it
// to another menu, which then destroys it along with itself.
HMENU MenuOf(std::initializer_list<const char*> texts, UINT firstId = 1)
{
    HMENU menu = CreatePopupMenu();
    UINT id = firstId;
    for (const char* t : texts)
        AppendMenu(menu, MF_STRING, id++, t);
    return menu;
}

class MenuTest : public testing::Test {
protected:
    void SetUp() override
    {
        ClearProgramMenuHandles();
        SetToolPopupNumber(kFirstToolPopupNumber);
    }
    void TearDown() override
    {
        // The numbered handles are forgotten before the menus die, so no number leads to a
        // destroyed menu.
        ClearProgramMenuHandles();
        for (HMENU m : made_)
            DestroyMenu(m);
    }
    // For top-level menus only. An attached submenu kept here would be destroyed twice.
    HMENU Keep(HMENU m)
    {
        made_.push_back(m);
        return m;
    }
    std::vector<HMENU> made_;
};

TEST_F(MenuTest, NumbersTranslateThroughTheProgramMenusAndTheHookTable)
{
    HMENU edit = Keep(MenuOf({"a", "b", "c", "d", "e"}));
    SetProgramMenuHandle(3, edit);
    EXPECT_EQ(GetMenuHandleByNumber(3), edit);
    EXPECT_EQ(GetMenuNumber(edit, 0), 3);
    EXPECT_EQ(CountMItems(edit), 5);
    // The next id is the menu number times 256 plus the item count plus one: 3 * 256 + 6 = 774.
    EXPECT_EQ(NextMenuItemId(edit, 0), 3 * 256 + 6);

    // A tool pop-up (number 71, flags in the high bits) in the hook table.
    HMENU tool = Keep(MenuOf({"x"}));
    // Room for two 12-byte entries. The first stays zero, so the lookup has to go past it; the
    // second holds the menu handle at offset 4 and the number word at offset 8.
    uint8_t entries[24] = {};
    uint32_t value = tool;
    // The word is 2048 + 71 = 2119. Lookup by number matches 71 without the flag, but the reverse
    // query returns the whole word.
    uint16_t word = 0x0800 | 71;
    std::memcpy(entries + 12 + 4, &value, 4);
    std::memcpy(entries + 12 + 8, &word, 2);
    Handle table = NewHandle(sizeof entries, GMEM_MOVEABLE);
    std::memcpy(HLock(table), entries, sizeof entries);
    uint8_t* place = AppGlobalAddress(kAppGlobalMenuHookTable);
    Handle saved;
    std::memcpy(&saved, place, sizeof saved);
    std::memcpy(place, &table, sizeof table);
    EXPECT_EQ(GetMenuHandleByNumber(71), tool);
    EXPECT_EQ(GetMenuNumber(tool, 0), static_cast<int16_t>(word));
    EXPECT_EQ(GetMenuHandleByNumber(72), 0);
    EXPECT_EQ(GetMenuHandleByNumber(26), 0);
    // The old table is put back before this one is freed, so the global doesn't keep a dead
    // handle. Without the entry the pop-up has no number and the answer is 0.
    std::memcpy(place, &saved, sizeof saved);
    DisposeHandle(table);
    EXPECT_EQ(GetMenuNumber(tool, 0), 0);
}

TEST_F(MenuTest, InsertPositionsCountFromAfterPlusOne)
{
    HMENU menu = Keep(MenuOf({"one", "two", "three"}));
    SetProgramMenuHandle(4, menu);
    // After 0 means zero-based position 1, so the item lands second. Three items were there, which
    // makes its id 4 * 256 + 4 = 1028.
    InsertMenuItem(menu, 0, "new", 0);
    EXPECT_EQ(Text(menu, 2), "new");
    EXPECT_EQ(GetMenuItemID(menu, 1), UINT(4 * 256 + 4));
    InsertMenuItem(menu, 0, "-", 0);
    EXPECT_TRUE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_SEPARATOR);
    // Both -2 and a position past the end append, while -1 inserts at the very front.
    InsertMenuItem(menu, 0, "last", -2);
    EXPECT_EQ(Text(menu, 6), "last");
    InsertMenuItem(menu, 0, "far", 40);
    EXPECT_EQ(Text(menu, 7), "far");
    InsertMenuItem(menu, 0, "first", -1);
    EXPECT_EQ(Text(menu, 1), "first");

    HMENU empty = Keep(CreatePopupMenu());
    // Position 1 lies past the end of an empty menu, so the item is simply appended.
    InsertMenuItem(empty, 0, "only", 0);
    EXPECT_EQ(CountMItems(empty), 1);
    EXPECT_EQ(Text(empty, 1), "only");
    DeleteMenuItem(empty, 1);
    EXPECT_EQ(CountMItems(empty), 0);
}

TEST_F(MenuTest, PopupsAreRenumberedWithTheToolPopupNumber)
{
    HMENU menu = Keep(MenuOf({"host"}));
    // Left out of Keep, because attaching it hands it to the host menu. Its ids 1 and 2 turn into
    // 17921 and 17922 once it is attached under number 70.
    HMENU popup = MenuOf({"p1", "p2"}, 1);
    AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
    // The title text follows directly after the structure, so the buffer must be larger than the
    // structure itself. The zero fill also ends the string.
    uint8_t record[sizeof(PopupMenuRecord) + 8] = {};
    PopupMenuRecord head = {popup};
    std::memcpy(record, &head, sizeof head);
    std::strcpy(reinterpret_cast<char*>(record + sizeof head), "Sub");
    AppendMenuItemOrPopup(menu, 0, "Tools", reinterpret_cast<PopupMenuRecord*>(record));
    EXPECT_EQ(GetSubMenu(menu, 1), popup);
    EXPECT_EQ(GetMenuItemID(popup, 0), UINT(70 * 256 + 1));
    EXPECT_EQ(GetMenuItemID(popup, 1), UINT(70 * 256 + 2));
    EXPECT_EQ(GetItemSubmenuMark(menu, 2), kSubmenuMark);
    EXPECT_EQ(GetItemSubmenuMark(menu, 1), 0);

    // In place of item c: delete it and pass c - 1.
    HMENU other = MenuOf({"q"});
    PopupMenuRecord otherHead = {other};
    SetToolPopupNumber(71);
    DeleteMenuItem(menu, 1);
    // Here 0 puts the pop-up at the front, where InsertMenuItem would put its item second. That is
    // why c - 1 replaces item c, with c being 1.
    InsertMenuItemOrPopup(menu, "Other", &otherHead, 0);
    EXPECT_EQ(GetSubMenu(menu, 0), other);
    EXPECT_EQ(Text(menu, 1), "Other");
    EXPECT_EQ(GetMenuItemID(other, 0), UINT(71 * 256 + 1));
}

TEST_F(MenuTest, RenamingKeepsShortcutStateAndSubmenu)
{
    HMENU menu = Keep(MenuOf({"Copy\tCtrl+C", "Paste\tCtrl+V"}, 700));
    HMENU sub = MenuOf({"s"});
    AppendMenu(menu, MF_POPUP, sub, "Sub");
    CheckItem(menu, 0, 1, 1);
    DisableItem(menu, 0, 3);
    // A new text without a tab keeps the old shortcut, so the result is "Duplicate\tCtrl+C". A
    // text with its own tab, as for item 2 below, replaces the shortcut too.
    SetMenuItemText(menu, 0, 1, "Duplicate");
    EXPECT_EQ(Text(menu, 1), "Duplicate\tCtrl+C");
    EXPECT_EQ(GetMenuItemID(menu, 0), 700u);
    EXPECT_TRUE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_CHECKED);
    SetMenuItemText(menu, 0, 2, "Insert\tIns");
    EXPECT_EQ(Text(menu, 2), "Insert\tIns");
    // The item is both a submenu and greyed, and the renaming must lose neither.
    SetMenuItemText(menu, 0, 3, "Renamed");
    EXPECT_EQ(GetSubMenu(menu, 2), sub);
    EXPECT_TRUE(GetMenuState(menu, 2, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_EQ(Text(menu, 3), "Renamed");

    EnableAllItems(menu, 0);
    for (UINT i = 0; i < 3; ++i)
        EXPECT_FALSE(GetMenuState(menu, i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
    DisableAllItems(menu, 0);
    for (UINT i = 0; i < 3; ++i)
        EXPECT_TRUE(GetMenuState(menu, i, MF_BYPOSITION) & MF_GRAYED);
    CheckItem(menu, 0, 1, 0);
    EXPECT_FALSE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_CHECKED);

    // This menu has other ids, no submenu and no greyed items, yet it counts as equal: the texts
    // decide.
    HMENU same = Keep(MenuOf({"Duplicate\tCtrl+C", "Insert\tIns", "Renamed"}));
    EXPECT_EQ(MenusEqual(menu, 0, same), 1);
    SetMenuItemText(same, 0, 3, "Other");
    EXPECT_EQ(MenusEqual(menu, 0, same), 0);
    // Items out of range are left alone.
    SetMenuItemText(menu, 0, 9, "x");
    // Item 0 is refused before anything is written, so the null buffer does no harm.
    EXPECT_EQ(GetMenuItemText(menu, 0, 0, nullptr), 0);
}

// A frame window with a menu bar, remembered as numbered variable 257.
class FrameMenuTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        WinplatTestResetUser();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = GetModuleHandle(nullptr);
        wc.lpszClassName = "MenuFrameTest";
        RegisterClass(&wc);
        bar_ = CreateMenu();
        // The window takes over the menu bar and destroys it with itself, so the bar is not passed
        // to Keep.
        frame_ = CreateWindow("MenuFrameTest", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, 0, bar_,
                              wc.hInstance, nullptr);
        ASSERT_NE(frame_, 0);
        saved_ = GetAppGlobalShort(kAppGlobalFrameWindow);
        SetAppGlobalShort(kAppGlobalFrameWindow, static_cast<int16_t>(frame_));
    }
    void TearDown() override
    {
        // The global gets its old window back before this one is destroyed.
        SetAppGlobalShort(kAppGlobalFrameWindow, saved_);
        DestroyWindow(frame_);
        MenuTest::TearDown();
    }
    HWND frame_ = 0;
    HMENU bar_ = 0;
    int16_t saved_ = 0;
};

TEST_F(FrameMenuTest, PopupTitlesAreFoundAndCleaned)
{
    HMENU file = CreatePopupMenu(), nested = CreatePopupMenu(), deep = CreatePopupMenu();
    AppendMenu(bar_, MF_POPUP, file, "&File");
    AppendMenu(file, MF_POPUP, nested, "&Effects...");
    AppendMenu(nested, MF_POPUP, deep, "Deep \tAlt+D");
    char title[kMenuItemTextMax + 1];
    // The search goes down through nested pop-ups. The ampersand and the trailing dots are dropped
    // from the title; in the next case the tab, the shortcut and the space before the tab go as
    // well.
    EXPECT_EQ(GetPopupTitle(nested, title), 1);
    EXPECT_STREQ(title, "Effects");
    EXPECT_EQ(GetPopupTitle(deep, title), 1);
    EXPECT_STREQ(title, "Deep");
    HMENU loose = Keep(CreatePopupMenu());
    EXPECT_EQ(GetPopupTitle(loose, title), 0);

    // Into the bar after its first item, then at the end.
    uint8_t record[16] = {};
    HMENU tool = MenuOf({"t"});
    PopupMenuRecord head = {tool};
    std::memcpy(record, &head, sizeof head);
    std::strcpy(reinterpret_cast<char*>(record + sizeof head), "&Tool");
    AppendMenu(bar_, MF_POPUP, CreatePopupMenu(), "&Help");
    // With File and Help in the bar, 1 places the tool between them at zero-based index 1. Its
    // items are numbered as in an ordinary menu.
    InsertPopupInMenuBar(reinterpret_cast<PopupMenuRecord*>(record), 1);
    EXPECT_EQ(GetSubMenu(bar_, 1), tool);
    EXPECT_EQ(GetMenuItemID(tool, 0), UINT(70 * 256 + 1));
    EXPECT_EQ(GetPopupTitle(tool, title), 1);
    EXPECT_STREQ(title, "Tool");
    HMENU last = MenuOf({"l"});
    head.menu = last;
    // Only the handle at the front is replaced; the title behind it stays in the buffer.
    std::memcpy(record, &head, sizeof head);
    // In the bar 0 means the end, unlike the item functions, where it means near the front.
    InsertPopupInMenuBar(reinterpret_cast<PopupMenuRecord*>(record), 0);
    EXPECT_EQ(GetSubMenu(bar_, GetMenuItemCount(bar_) - 1), last);
}

// A dialog-like window holding a drop-down list with id 100.
class ComboTest : public FrameMenuTest {
protected:
    void SetUp() override
    {
        FrameMenuTest::SetUp();
        // For a child window the menu argument carries the control id.
        combo_ = CreateWindow("ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 120, 30, frame_,
                              static_cast<HMENU>(100), GetModuleHandle(nullptr), nullptr);
        ASSERT_NE(combo_, 0);
    }
    void TearDown() override
    {
        // Removes the records a test added, so the next one starts its count from none.
        RemoveAllDocRecords(kCreator, kType);
        FlushDocRecordHandles();
        FrameMenuTest::TearDown();
    }
    int Height()
    {
        RECT r;
        GetWindowRect(combo_, &r);
        return r.bottom - r.top;
    }
    int Selected() { return static_cast<int>(SendMessage(combo_, CB_GETCURSEL, 0, 0)); }
    static constexpr FourCharCode kCreator = FourCharCodeOf("MRDL");
    static constexpr FourCharCode kType = FourCharCodeOf("TSTN");
    HWND combo_ = 0;
};

TEST_F(ComboTest, FilledFromStringsSelectsByTextAndGrows)
{
    // Measured before filling, since filling changes the height: three strings add four item
    // heights.
    int before = Height();
    int item = GetWindowFontHeight(combo_);
    ASSERT_GT(item, 0);
    // The string ids run from 3531 to 3533 inclusive, giving three entries. The selection argument
    // counts from 1, so 2 becomes index 1.
    FillComboFromStrings(GetModuleHandle(nullptr), frame_, 100, 3531, 3533, 2);
    EXPECT_EQ(SendMessage(combo_, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(Height(), before + item * 4);

    // The caller's value also counts from 1. While it matches index 1 nothing is reported; after
    // the move to index 2 the call answers 1 and stores 3.
    int16_t sel = 2;
    EXPECT_EQ(ComboSelectionChanged(frame_, 100, &sel), 0);
    SendMessage(combo_, CB_SETCURSEL, 2, 0);
    EXPECT_EQ(ComboSelectionChanged(frame_, 100, &sel), 1);
    EXPECT_EQ(sel, 3);
}

TEST_F(ComboTest, RecordNamesInIndexOrder)
{
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        Handle data = NewHandle(4, GMEM_MOVEABLE);
        ASSERT_EQ(AddDocRecord(kCreator, kType, data, UniqueRecordId(kCreator, kType), name), 1);
    }
    // Here -1 selects the last of the three names and 0 selects none. The second fill still leaves
    // three entries, so the old ones are cleared first.
    FillComboWithRecordNames(frame_, 100, kCreator, kType, -1);
    EXPECT_EQ(SendMessage(combo_, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(Selected(), 2);
    char text[64];
    SendMessage(combo_, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Alpha");
    FillComboWithRecordNames(frame_, 100, kCreator, kType, 0);
    EXPECT_EQ(SendMessage(combo_, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(Selected(), CB_ERR);

    HMENU menu = Keep(CreatePopupMenu());
    AppendRecordNamesToMenu(menu, kCreator, kType);
    EXPECT_EQ(CountMItems(menu), 3);
    EXPECT_EQ(Text(menu, 3), "Gamma");
}

TEST(BlitTextTest, PlacedByTheTargetsAlignment)
{
    Canvas canvas(120, 60);
    const char* text = "HIH";
    SetTextAlign(canvas.dc(), TA_CENTER | TA_TOP);
    BlitTextOut(canvas.dc(), 60, 10, text, 3, SRCCOPY, 0);
    // Starts inside out, so the first drawn pixel sets every edge. If nothing is drawn, left stays
    // greater than right and the assertion below fails.
    RECT drawn = {120, 60, 0, 0};
    for (auto [x, y] : canvas.NotWhite()) {
        drawn.left = std::min<int16_t>(drawn.left, x);
        drawn.right = std::max<int16_t>(drawn.right, x + 1);
        drawn.top = std::min<int16_t>(drawn.top, y);
    }
    ASSERT_LT(drawn.left, drawn.right);
    // A small tolerance, because the inked pixels needn't fill the text's measured width evenly.
    EXPECT_NEAR((drawn.left + drawn.right) / 2, 60, 2);
    EXPECT_GE(drawn.top, 10);

    // Drawn twice with an inverting operation, the text leaves no trace.
    canvas.Clear(RGB(255, 255, 255));
    std::vector<uint8_t> before = canvas.Bits();
    SetTextAlign(canvas.dc(), TA_BASELINE | TA_RIGHT);
    // SRCINVERT is an exclusive or, so a second identical pass restores each pixel. This holds
    // only if both passes land in exactly the same place.
    BlitTextOut(canvas.dc(), 100, 40, text, 3, SRCINVERT, 0);
    EXPECT_NE(canvas.Bits(), before);
    BlitTextOut(canvas.dc(), 100, 40, text, 3, SRCINVERT, 0);
    EXPECT_EQ(canvas.Bits(), before);
}

TEST(VersionTest, BytesSwappedAndKept)
{
    // 778 is 3 * 256 + 10: the major version in the high byte and the minor in the low one, the
    // reverse of what Windows returns.
    EXPECT_EQ(GetWindowsVersion(), 778);
    WinplatSetWindowsVersion(3, 0);
    EXPECT_EQ(GetWindowsVersion(), 0x0300);
    EXPECT_EQ(KeptWindowsVersion(), 0x0300);
    // The override is process-wide, so it is taken back for later tests.
    WinplatResetWindowsVersion();
    EXPECT_EQ(HasEnoughSystemResources(), 1);
    EXPECT_EQ(GetWindowsVersion(), 778);
}

TEST(StringHelpersTest, EqualityOfTextsAndCountedBytes)
{
    EXPECT_EQ(CStringsEqual("abc", "abc"), 1);
    EXPECT_EQ(CStringsEqual("abc", "abd"), 0);
    // Two null pointers count as unequal, not as two empty texts.
    EXPECT_EQ(CStringsEqual(nullptr, nullptr), 0);
    // The first byte is the length and takes part in the comparison. The extra x lies beyond the
    // three counted bytes and is ignored, but a length of 4 makes the texts differ.
    const unsigned char counted[] = {3, 'a', 'b', 'c'};
    const uint8_t same[] = {3, 'a', 'b', 'c', 'x'}, longer[] = {4, 'a', 'b', 'c', 'x'};
    EXPECT_EQ(EqualPStringBytes(counted, same), 1);
    EXPECT_EQ(EqualPStringBytes(counted, longer), 0);
}

} // namespace
