#include <set>

#include "tests/user/dialog_template_writer.h"
#include "tests/user/user_fixture.h"
#include "win/gdi.h"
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

}  // namespace
