// Help requests: the keyword a menu item gives, the items of generated
// sub-menus that ask for their entry's help, the contents page, and the
// help of the active window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/app_globals.h"
#include "render/interface_services_menus.h"
#include "shell/app/help.h"
#include "win/profile.h"
#include "win/shellapi.h"
#include "win/testing/display.h"
#include "win/testing/shell.h"
#include "win/user.h"

namespace {

constexpr HINSTANCE kInstance = 0x0042;

class Help : public ::testing::Test {
protected:
    // The help file's name comes from the profile. Taking requests with no room for them clears
    // what is waiting, so TakeOne sees only this test's own.
    void SetUp() override
    {
        WriteProfileString("Mardel", "HelpFile", "drawing.hlp");
        WinplatTestTakeHelpRequests(nullptr, 0);
    }
    void TearDown() override
    {
        ClearProgramMenuHandles();
        SetAppGlobalShort(257, 0);
        WinplatTestResetUser();
        WriteProfileString("Mardel", "HelpFile", nullptr);
    }
    // The one request made since the last look.
    WinplatHelpRequest TakeOne()
    {
        // There is room for four although one is expected, so a second request shows as a wrong
        // count.
        WinplatHelpRequest requests[4]{};
        EXPECT_EQ(WinplatTestTakeHelpRequests(requests, 4), 1);
        return requests[0];
    }
    // Makes a popup and registers it under its number. Ids are the number times 256 plus a place
    // counted from 1, so the third item of menu 8 is 0x803.
    HMENU Menu(int16_t number, std::initializer_list<const char*> items)
    {
        HMENU menu = CreatePopupMenu();
        UINT id = static_cast<UINT>(number << 8);
        for (const char* text : items)
            AppendMenu(menu, MF_STRING, ++id, text);
        SetProgramMenuHandle(number, menu);
        return menu;
    }
};

TEST_F(Help, MenuTextsBecomeKeywords)
{
    // The text is cut at the tab, dots and blanks at the end go, and an & goes when a letter or
    // digit follows it. In Fish & Chips a blank follows, so it stays.
    const struct {
        const char* text;
        const char* keyword;
    } cases[] = {
        {"Save &As...\tCtrl+Shift+S", "Save As"},
        {"Pre&ferences...", "Preferences"},
        {"&Contents\tF1", "Contents"},
        {"Copy At &2X", "Copy At 2X"},
        {"Fish & Chips", "Fish & Chips"},
        {"Trailing ", "Trailing"},
        {"", ""},
    };
    for (const auto& k : cases) {
        char keyword[50];
        MenuTextToKeyword(k.text, keyword, sizeof keyword);
        EXPECT_STREQ(keyword, k.keyword) << k.text;
    }
}

TEST_F(Help, ContentsOpensTheContentsPageAndKeysAreSearched)
{
    ShowHelpTopic(1);
    WinplatHelpRequest request = TakeOne();
    EXPECT_STREQ(request.file, "drawing.hlp");
    EXPECT_EQ(request.command, static_cast<UINT>(HELP_CONTENTS));

    // The one argument is either the number 1 for the contents or the address of a keyword, hence
    // the cast to intptr_t.
    ShowHelpTopic(reinterpret_cast<intptr_t>("Tool Box"));
    request = TakeOne();
    EXPECT_EQ(request.command, static_cast<UINT>(HELP_PARTIALKEY));
    EXPECT_STREQ(request.key, "Tool Box");
}

TEST_F(Help, ItemsOfGeneratedMenusAskForTheirEntry)
{
    // Items of a generated menu stand for an entry elsewhere: size 12 for entry 2 of menu 6, My
    // View for entry 4 of menu 18. New View is no named view and keeps its own keyword.
    Menu(6, {"&Font", "&Size", "St&yle"});
    HMENU size = Menu(8, {"9", "10", "12"});
    Menu(18, {"&Show/Hide", "&Display", "&Grid", "&Views"});
    HMENU views = Menu(21, {"&Home View", "Reduce To Fit", "Zoom &In", "Zoom &Out", "&New View...",
                            "My View"});
    const struct {
        HMENU menu;
        int16_t item;
        const char* keyword;
    } cases[] = {
        {size, 3, "Size"},
        {views, 6, "Views"},
        {views, 5, "New View"},
    };
    for (const auto& k : cases) {
        // The menu goes in the high word and the item, counted from 1, in the low word. Narrowing
        // both to 16 bits first keeps a sign from spreading into the other half.
        HelpOnMenuItem(static_cast<uint32_t>(static_cast<uint16_t>(k.menu)) << 16 | static_cast<uint16_t>(k.item));
        EXPECT_STREQ(TakeOne().key, k.keyword) << k.keyword;
    }
    HMENU menu = views;
    int16_t item = 9;
    // Both arguments are rewritten in place. Item 9 lies past the six items, so there is no text
    // to take a keyword from.
    AdjustHelpMenuItem(&menu, &item);
    EXPECT_EQ(item, 4) << "a named view past the end asks for the Views entry of Layout";
}

TEST_F(Help, AManagerEntryAsksForItsManager)
{
    HMENU managers = CreatePopupMenu();
    AppendMenu(managers, MF_STRING, 0x0501, "Colors...");
    SetProgramMenuHandle(5, managers);
    // The keyword is the entry's text without its dots, followed by the word Manager.
    HelpOnMenuItem(static_cast<uint32_t>(static_cast<uint16_t>(managers)) << 16 | 1);
    EXPECT_STREQ(TakeOne().key, "Colors Manager");
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(Help, TheActiveWindowsHelpLabelOrTitleIsTheKeyword)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = kInstance;
    wc.lpszClassName = "FancyDialogBoxClass";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND dialog = CreateWindow("FancyDialogBoxClass", "Layer Options", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100,
                               0, 0, kInstance, nullptr);
    ASSERT_NE(dialog, 0);
    // ContextHelp is given no window and goes by the active one, so this has to come first.
    SetActiveWindow(dialog);
    ContextHelp();
    EXPECT_STREQ(TakeOne().key, "Layer Options") << "without a help label the caption";

    // The child with id 0xFFFE is the help label, and its text wins over the caption. It works
    // without WS_VISIBLE, so a dialog can carry a keyword that is not shown.
    HWND label = CreateWindow("STATIC", "Save Layer As", WS_CHILD, 0, 0, 10, 10, dialog,
                              static_cast<HMENU>(0xFFFE), kInstance, nullptr);
    ASSERT_NE(label, 0);
    ContextHelp();
    EXPECT_STREQ(TakeOne().key, "Save Layer As");
}

} // namespace
