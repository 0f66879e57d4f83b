// Pop-up boxes: placing one in a dialog, drawing through the palette
// procedure, clicks with and without a document, and the value link.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_globals.h"
#include "shell/dialogs/dialog_geometry.h"
#include "shell/dialogs/popup_box.h"
#include "shell/floating/default_palette_proc.h"
#include "shell/floating/palette_protocol.h"
#include "tests/dialogs/dialogs_fixture.h"
#include "win/gdi.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Tests set this variable to 0 for the case with no document and to the dialog's handle for the
// case with one. It is program-wide, so the fixture saves it and puts it back.
constexpr int32_t kVarActiveDocWindow = 258;

// The box messages the test palette saw, and what it paints: a red face for
// the value, the default for the rest.
std::vector<UINT> gSeen;

// Draw messages bring the device context in wParam and a pointer to the face's rectangle in
// lParam. The value face is painted here and goes no further, while the empty face and the double
// click are recorded and then passed to DefPaletteProc. The click and the open-tool message are
// recorded and answered with 0.
LRESULT TestPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kPaletteDrawBoxValue: {
        gSeen.push_back(message);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(static_cast<HDC>(wParam), reinterpret_cast<const RECT*>(lParam), red);
        // FillRect uses the brush without selecting it into the device context, so it can be
        // deleted at once. Without this, every repaint would use up one more GDI object.
        DeleteObject(red);
        return 0;
    }
    case kPaletteDrawBoxEmpty:
    case kPaletteBoxClick:
    case kPaletteBoxDoubleClick:
    case kPaletteOpenTool:
        gSeen.push_back(message);
        break;
    default:
        break;
    }
    // A box click would pop the palette up; the test keeps to the box itself.
    if (message == kPaletteBoxClick || message == kPaletteOpenTool)
        return 0;
    return DefPaletteProc(window, message, wParam, lParam);
}

// Pairs of control id and sending window, taken from WM_COMMAND in its 16-bit layout: the id is in
// wParam and the window is in the low word of lParam.
std::vector<std::pair<int, HWND>> gCommands;

BOOL BoxDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        InitFancyDialog(dialog, lParam);
        // FALSE tells the dialog manager not to set the focus itself.
        return FALSE;
    }
    if (message == WM_COMMAND)
        gCommands.emplace_back(static_cast<int>(wParam), static_cast<HWND>(LOWORD(lParam)));
    return FALSE;
}

class PopupBoxes : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        ASSERT_TRUE(RegisterPopupBoxClass(kInstance));
        gSeen.clear();
        gCommands.clear();
        savedDoc_ = GetAppGlobalShort(kVarActiveDocWindow);
        TemplateWriter writer = Writer();
        // The button that gets replaced sits between two edit fields, so it has a neighbour on
        // each side when the tab order is checked.
        writer.Item(kEdit, "", 100, kChild | WS_BORDER | WS_TABSTOP, 4, 4, 40, 12)
            .Item(kButton, "", 101, kChild | WS_TABSTOP, 50, 4, 30, 14)
            .Item(kEdit, "", 102, kChild | WS_BORDER | WS_TABSTOP, 90, 4, 40, 12);
        dialog_ = MakeDialog(writer, BoxDialogProc);
        ASSERT_NE(dialog_, 0);
    }
    void TearDown() override
    {
        SetAppGlobalShort(kVarActiveDocWindow, savedDoc_);
        DestroyWindow(dialog_);
        DialogsTest::TearDown();
    }
    // Aims at the middle of the box in screen coordinates. Messages are run once, after the last
    // release, so that two presses count as one double click and are not handled as separate
    // single clicks.
    void Click(HWND box, int times)
    {
        RECT r{};
        GetWindowRect(box, &r);
        WinplatTestMouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
        for (int i = 0; i < times; ++i) {
            WinplatTestMouseButton(0, TRUE, 0);
            WinplatTestMouseButton(0, FALSE, 0);
        }
        WinplatTestRunUntilIdle();
    }
    HWND dialog_ = 0;
    int16_t savedDoc_ = 0;
    // The box keeps the address of this variable, so it has to live as long as the box does.
    int16_t value_ = 3;
};

TEST_F(PopupBoxes, ReplaceAControlKeepingItsPlace)
{
    RECT before{};
    GetDialogItemRect(dialog_, 101, &before);
    HWND box = ReplaceWithPopupBox(TestPaletteProc, dialog_, 101, 0, &value_);
    ASSERT_NE(box, 0);
    EXPECT_EQ(GetDlgItem(dialog_, 101), box);
    RECT after{};
    GetDialogItemRect(dialog_, 101, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    // The tab order runs through it as through the control it replaced.
    EXPECT_EQ(GetWindow(box, GW_HWNDPREV), GetDlgItem(dialog_, 100));
    EXPECT_EQ(GetWindow(box, GW_HWNDNEXT), GetDlgItem(dialog_, 102));
    EXPECT_EQ(GetPopupBoxData(box), &value_);
    EXPECT_EQ(GetPopupBoxData(0), nullptr);
    EXPECT_EQ(PopupBoxPaletteProc(box), TestPaletteProc);
    EXPECT_EQ(GetPopupBoxBrush(box), static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // No control has the id 999, so there is nothing to replace and the result is 0.
    EXPECT_EQ(ReplaceWithPopupBox(TestPaletteProc, dialog_, 999, 0, &value_), 0);
}

TEST_F(PopupBoxes, WithoutADocumentTheFaceIsEmptyAndClicksDoNothing)
{
    SetAppGlobalShort(kVarActiveDocWindow, 0);
    HWND box = ReplaceWithPopupBox(TestPaletteProc, dialog_, 101, 0, &value_);
    // Invalidating and then updating makes the box paint at once, which puts the draw message
    // ahead of the click and the key in gSeen.
    InvalidateRect(box, nullptr, TRUE);
    UpdateWindow(box);
    Click(box, 1);
    SendMessage(box, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(gSeen, std::vector<UINT>{kPaletteDrawBoxEmpty});

    gSeen.clear();
    SetAppGlobalShort(kVarActiveDocWindow, static_cast<int16_t>(dialog_));
    InvalidateRect(box, nullptr, TRUE);
    UpdateWindow(box);
    KeepScreen("popup_box");
    HDC dc = GetDC(box);
    // A COLORREF keeps red in its lowest byte, so RGB(255, 0, 0) reads back as 0x0000FF. Pixel (4,
    // 4) lies inside the frame and pixel (0, 0) lies on it.
    EXPECT_EQ(GetPixel(dc, 4, 4) & 0xFFFFFF, 0x0000FFu) << "the value face";
    EXPECT_EQ(GetPixel(dc, 0, 0) & 0xFFFFFF, 0x000000u) << "the frame";
    ReleaseDC(box, dc);
    // The down arrow must act as a click does, which is why a click message follows the draw
    // message in the expected list.
    SendMessage(box, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(gSeen, (std::vector<UINT>{kPaletteDrawBoxValue, kPaletteBoxClick}));
}

TEST_F(PopupBoxes, DoubleClicksOpenTheEditorOnlyWhereTearOffIsAllowed)
{
    SetAppGlobalShort(kVarActiveDocWindow, static_cast<int16_t>(dialog_));
    HWND plain = ReplaceWithPopupBox(TestPaletteProc, dialog_, 101, 0, &value_);
    RECT place{4, 40, 40, 60};
    HWND tearOff = CreatePopupBox(TestPaletteProc, &place, &value_, dialog_, 110, kInstance);
    ASSERT_NE(tearOff, 0);
    // Lets the new boxes finish their first painting, so that clearing gSeen afterwards leaves
    // just the messages the clicks cause.
    WinplatTestRunUntilIdle();
    gSeen.clear();
    Click(plain, 2);
    EXPECT_EQ(gSeen, std::vector<UINT>{kPaletteBoxDoubleClick});
    gSeen.clear();
    Click(tearOff, 2);
    EXPECT_EQ(gSeen, (std::vector<UINT>{kPaletteBoxDoubleClick, kPaletteOpenTool}));
    // A single click waits out the double-click time first.
    WinplatUseRealClock();
    gSeen.clear();
    Click(tearOff, 1);
    EXPECT_EQ(gSeen, std::vector<UINT>{kPaletteBoxClick});
}

TEST_F(PopupBoxes, WritingTheVariableTellsTheParent)
{
    HWND box = ReplaceWithPopupBox(TestPaletteProc, dialog_, 101, 0, &value_);
    gCommands.clear();
    int16_t chosen = 7;
    SendMessage(box, kPaletteWriteVariable, 1, reinterpret_cast<LPARAM>(&chosen));
    EXPECT_EQ(value_, 7);
    ASSERT_EQ(gCommands.size(), 1u);
    EXPECT_EQ(gCommands[0].first, 101);
    EXPECT_EQ(gCommands[0].second, box);
    int16_t read = 0;
    SendMessage(box, kPaletteReadVariable, 0, reinterpret_cast<LPARAM>(&read));
    EXPECT_EQ(read, 7);

    // The framework's set-value message: re-point and carry the value over.
    int16_t other = 0;
    // The new variable starts at 0 and ends at 7: with kFancyRead the box copies its old value
    // into the variable it now points to.
    SendMessage(box, kFancySetValue, kFancyRead, reinterpret_cast<LPARAM>(&other));
    EXPECT_EQ(GetPopupBoxData(box), &other);
    EXPECT_EQ(other, 7);
    int16_t third = 1;
    gCommands.clear();
    SendMessage(box, kFancySetValue, kFancyShow, reinterpret_cast<LPARAM>(&third));
    EXPECT_EQ(GetPopupBoxData(box), &third);
    EXPECT_EQ(gCommands.size(), 1u);
    // Neither flag is given, and the pointer still moves. It also leaves the box linked to the
    // fixture's member and not to a local that ends before TearDown destroys the dialog.
    SendMessage(box, kFancySetValue, 0, reinterpret_cast<LPARAM>(&value_));
    EXPECT_EQ(GetPopupBoxData(box), &value_);
}

}  // namespace
