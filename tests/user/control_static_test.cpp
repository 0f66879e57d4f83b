#include <set>
#include <string>

#include "tests/user/dialog_template_writer.h"
#include "tests/user/user_fixture.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/user.h"

namespace {

std::set<int>* kinds = nullptr;
HBRUSH redBrush = 0;

BOOL ColourProc(HWND, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_CTLCOLOR)
        return FALSE;
    kinds->insert(HIWORD(lParam));
    if (HIWORD(lParam) != CTLCOLOR_STATIC)
        return FALSE;
    return static_cast<BOOL>(redBrush);
}

class StaticTest : public UserTest {};

// Text statics ask their dialog for colours with the Win16 single message,
// the kind in the high word of lParam; the brush answered fills them.
TEST_F(StaticTest, ColoursComeFromTheDialogAndTheMouseGoesThrough)
{
    std::set<int> seen;
    kinds = &seen;
    redBrush = CreateSolidBrush(RGB(255, 0, 0));
    TemplateWriter writer(WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, "", "");
    writer.Item(kStatic, "Right", 1, WS_CHILD | WS_VISIBLE | SS_RIGHT, 4, 4, 80, 20)
        .Item(kButton, "Push", 2, WS_CHILD | WS_VISIBLE | BS_CHECKBOX, 4, 30, 80, 14);
    const std::vector<BYTE>& bytes = writer.Bytes();
    HWND dialog = CreateDialogIndirect(kInstance, bytes.data(), static_cast<DWORD>(bytes.size()), 0,
                                       ColourProc);
    ASSERT_NE(dialog, 0);
    WinplatTestRunUntilIdle();
    EXPECT_TRUE(seen.count(CTLCOLOR_DLG));
    EXPECT_TRUE(seen.count(CTLCOLOR_STATIC));
    EXPECT_TRUE(seen.count(CTLCOLOR_BTN));
    HWND text = GetDlgItem(dialog, 1);
    RECT rect;
    GetWindowRect(text, &rect);
    // The left of a right-aligned text is background.
    EXPECT_EQ(WinplatTestScreenPixel(rect.left + 1, rect.top + 1), RGB(255, 0, 0));
    EXPECT_EQ(SendMessage(text, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    EXPECT_EQ(SendMessage(text, WM_NCHITTEST, 0, MAKELPARAM(rect.left + 1, rect.top + 1)),
              HTTRANSPARENT);
    DestroyWindow(dialog);
    DeleteObject(redBrush);
    kinds = nullptr;
}

BOOL QuietProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// An icon item loads its icon by number from the dialog's instance, sizes
// itself to an icon and shows it; STM_SETICON swaps it and answers the
// previous one. Other statics have no icon.
TEST_F(StaticTest, IconStaticsShowTheirIcon)
{
    HINSTANCE module = LoadLibrary((std::string(MARDEL_FIXTURE_BUILD_DIR) + "/rctrip.mrt").c_str());
    ASSERT_GE(module, 32);
    TemplateWriter writer(WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, "", "");
    writer.NumberedItem(kStatic, 1, 9, WS_CHILD | WS_VISIBLE | SS_ICON, 4, 4, 5, 5)
        .Item(kStatic, "Text", 10, WS_CHILD | WS_VISIBLE | SS_LEFT, 40, 4, 40, 10);
    const std::vector<BYTE>& bytes = writer.Bytes();
    HWND dialog = CreateDialogIndirect(module, bytes.data(), static_cast<DWORD>(bytes.size()), 0, QuietProc);
    ASSERT_NE(dialog, 0);
    HWND item = GetDlgItem(dialog, 9);
    HICON loaded = static_cast<HICON>(SendMessage(item, STM_GETICON, 0, 0));
    EXPECT_NE(loaded, 0);
    RECT r;
    GetClientRect(item, &r);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYICON));
    EXPECT_EQ(SendMessage(GetDlgItem(dialog, 10), STM_GETICON, 0, 0), 0);

    HICON stop = LoadIcon(0, IDI_HAND);
    EXPECT_EQ(static_cast<HICON>(SendMessage(item, STM_SETICON, stop, 0)), loaded);
    WinplatTestRunUntilIdle();
    POINT origin = {0, 0};
    ClientToScreen(item, &origin);
    EXPECT_EQ(WinplatTestScreenPixel(origin.x + 4, origin.y + 16), RGB(255, 0, 0));
    EXPECT_EQ(WinplatTestScreenPixel(origin.x + 16, origin.y + 16), RGB(255, 255, 255));
    DestroyWindow(dialog);
    FreeLibrary(module);
}

}  // namespace
