// The object-type pop-up box of dialogs: it takes the control's place and
// its palette describes fourteen cells with the box's cell selected.
#include <gtest/gtest.h>

#include "shell/dialogs/popup_box.h"
#include "shell/floating/palette_protocol.h"
#include "shell/palettes/object_type_palette.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

// Puts an object-type pop-up in the place of a plain dialog control, then sends the describe
// message straight to the palette procedure, so no palette has to be opened. The box stays tied to
// the caller's cell variable: each describe reads its current value, which is why changing the
// variable is enough to change the reported selection.
constexpr HINSTANCE kInstance = 0x0042;

TEST(ObjectTypePalette, ReplacesTheControlAndDescribesItsCells)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = kInstance;
    wc.lpszClassName = "TestDialog";
    ASSERT_NE(RegisterClass(&wc), 0);
    ASSERT_TRUE(RegisterPopupBoxClass(kInstance));
    HWND dialog = CreateWindow("TestDialog", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, 0, 0, kInstance, nullptr);
    HWND control = CreateWindow("TestDialog", "", WS_CHILD | WS_VISIBLE, 10, 20, 40, 24, dialog,
                                static_cast<HMENU>(12), kInstance, nullptr);
    ASSERT_NE(control, 0);

    // The box works through this variable's address, so the variable has to live as long as the
    // box is used.
    int16_t cell = 9;
    HWND box = ReplaceWithObjectTypePopup(dialog, 12, 0, &cell);
    ASSERT_NE(box, 0);
    EXPECT_EQ(GetDlgItem(dialog, 12), box);
    EXPECT_FALSE(IsWindow(control));
    EXPECT_EQ(PopupBoxPaletteProc(box), ObjectTypePaletteProc);

    PaletteLayout layout{};
    ObjectTypePaletteProc(box, kPaletteDescribe, 0, reinterpret_cast<LPARAM>(&layout));
    EXPECT_EQ(layout.flags, 21);
    EXPECT_EQ(layout.count, 14);
    EXPECT_EQ(layout.columns, 2);
    EXPECT_EQ(layout.rows, 7);
    EXPECT_EQ(layout.cellWidth, 29);
    EXPECT_EQ(layout.cellHeight, 21);
    EXPECT_EQ(layout.value, 9);
    // A value that names no cell selects none.
    cell = 15;
    // The same layout is filled again, so the 0 has to replace the 9 left by the first call; 15 is
    // just past the fourteen cells.
    ObjectTypePaletteProc(box, kPaletteDescribe, 0, reinterpret_cast<LPARAM>(&layout));
    EXPECT_EQ(layout.value, 0);

    EXPECT_EQ(ReplaceWithObjectTypePopup(dialog, 77, 0, &cell), 0);
    WinplatTestResetUser();
}

} // namespace
