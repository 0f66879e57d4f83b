// What a user meets at start and in the menus: the Font menu and its check
// mark, Esc leaving a menu without reaching the drawing, the information bar
// shown and hidden and its readout whole, and a saved drawing that carries
// its picture into the Open dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "core/byte_order.h"
#include "document/font_table.h"
#include "shell/document/document_window.h"
#include "shell/document/info_bar.h"
#include "shell/frame/frame_window.h"
#include "shell/frame/menu_numbers.h"
#include "tests/scenario/scenario.h"
#include "tests/support/temp_dir.h"
#include "text/text_attributes.h"
#include "win/commdlg.h"
#include "win/gdi.h"
#include "win/shellapi.h"
#include "win/testing/shell.h"
#include "win/user.h"

using namespace scenario;

namespace {

// Each test queues user actions on a Script and then plays them with Run, so a lambda passed to Do
// runs at its place among the clicks and menu choices and not where it is written. The steps copy
// what they see into locals of the test, and most checks read those locals after Run has returned.
// The view helpers read live menus, windows and screen pixels, so they belong inside a step. An
// ASSERT inside a step leaves that lambda alone; the steps after it are still in the script.
// Locals start at values that fail the later checks where a step might not get to fill them.
constexpr UINT kFirstFont = 1793;
constexpr UINT kInformationBox = 4865;
constexpr int32_t kVarCurrentTool = 6;
constexpr int32_t kVarTextEdited = 46;
constexpr int kPreviewFrame = 1100;

// What one look at the Font menu found: the names in menu order, how many items were neither grey
// nor disabled, and the names with a check mark. The checks are kept as a list so that a second,
// stray mark shows up.
struct FontMenuView {
    std::vector<std::string> names;
    int enabled = 0;
    std::vector<std::string> checked;
};

// The Font menu as it drops down (call from a step).
FontMenuView ViewFontMenu()
{
    // The returned view is not needed here. The call comes first so that the names and states
    // below are read after the menu has been looked at as a user would.
    ViewMenuItem(kFirstFont);
    FontMenuView view;
    HMENU menu = CachedMenuHandle(kMenuFont);
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        // GetMenuString cuts a name at 63 characters. FontCommandNamed uses the same size, so a
        // name taken from here still compares equal there.
        char text[64] = "";
        GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        view.names.push_back(text);
        // The comparison counts as 1 or 0, so an item with either bit set adds nothing.
        view.enabled += (state & (MF_GRAYED | MF_DISABLED)) == 0;
        if (state & MF_CHECKED)
            view.checked.push_back(text);
    }
    return view;
}

// Finds the font number of the text selection and turns it into a name that can be compared with
// the menu's items.
std::string CurrentFontName()
{
    // The set starts out with the current attributes, so a field that GetTextSelectionAttributes
    // leaves alone still holds a real value.
    TextAttributeSet selection = CurrentTextAttributes();
    GetTextSelectionAttributes(reinterpret_cast<TextAttributes*>(&selection));
    // The name comes as a counted string: a length byte, then up to 31 characters. The bytes 5, A,
    // r, i, a, l give "Arial"; a buffer left at zero gives an empty string.
    unsigned char counted[32] = {};
    GetFontName(selection.font, counted);
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// Compares whole item texts, case included, and gives the command number of the first match. Zero
// means that no item has the name, which the caller checks before it posts the command.
UINT FontCommandNamed(const std::string& name)
{
    HMENU menu = CachedMenuHandle(kMenuFont);
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[64] = "";
        GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        if (name == text)
            return GetMenuItemID(menu, i);
    }
    return 0;
}

TEST(StartupMenusScenario, TheFontMenuListsTheFontsAndChecksTheFontOfTheText)
{
    // Both looks are kept so that the check mark can be followed from the starting font to the
    // chosen one.
    FontMenuView first;
    FontMenuView afterChoice;
    std::string startFont;
    std::string chosen;
    int16_t toolBefore = 0;
    int16_t toolAfter = 0;
    int16_t editedAfter = -1;

    Script user;
    user.Tool(kTextTool);
    user.Click({100, 100});
    user.Type("Fonts");
    // The font to choose is the first in menu order that is not the text's own: with A, B and C
    // listed and A in use, it is B. With a single font it stays empty, which the next step
    // catches.
    user.Do([&] {
        first = ViewFontMenu();
        startFont = CurrentFontName();
        for (const std::string& name : first.names) {
            if (name != startFont && chosen.empty())
                chosen = name;
        }
    });
    // Ctrl+A comes before the choice so that the letters already typed are selected when the font
    // command arrives.
    user.Key('A', kCtrl);
    user.Do([&] {
        ASSERT_FALSE(chosen.empty()) << "a second font to choose";
        UINT command = FontCommandNamed(chosen);
        ASSERT_NE(command, 0u);
        ASSERT_TRUE(ViewMenuItem(command).enabled);
        // The command is posted and so is handled after this step returns. That is why the menu is
        // looked at again in a step of its own.
        PostMessage(FrameWindow(), WM_COMMAND, command, 0);
    });
    user.Do([&] { afterChoice = ViewFontMenu(); });
    // The menu as a user opens it: Text, then Font; Esc three times leaves
    // it, and none of them reaches the text being typed.
    user.Do([&] { toolBefore = GetAppGlobalShort(kVarCurrentTool); });
    user.Key('T', kAlt);
    user.Key('F');
    user.Snapshot("startup_font_menu");
    user.Key(VK_ESCAPE);
    user.Key(VK_ESCAPE);
    user.Key(VK_ESCAPE);
    // Read after the third Esc. A key that got through to the drawing would show as another tool
    // or as ended typing.
    user.Do([&] {
        toolAfter = GetAppGlobalShort(kVarCurrentTool);
        editedAfter = GetAppGlobalShort(kVarTextEdited);
    });
    // The typed text is an unsaved change, so leaving needs an answer; IDNO drops it.
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);

    ASSERT_GE(first.names.size(), 2u) << "the screen's fonts are listed";
    EXPECT_EQ(first.enabled, static_cast<int>(first.names.size())) << "every font can be chosen";
    EXPECT_EQ(first.checked, (std::vector<std::string>{startFont})) << "only the text's font is checked";
    // Strictly less catches a repeated name as well as a wrong order. The comparison is by
    // character code, so capitals sort before small letters.
    for (size_t i = 1; i < first.names.size(); ++i)
        EXPECT_LT(first.names[i - 1], first.names[i]) << "sorted, each once";
    EXPECT_EQ(afterChoice.checked, (std::vector<std::string>{chosen})) << "the chosen font went to the text";
    EXPECT_EQ(toolAfter, toolBefore) << "Esc left the menu and did not reach the drawing";
    EXPECT_NE(editedAfter, -1) << "the text is still being typed";
}

// Closing the document leaves the frame and its menus. The item must still have a text, which
// shows that the greyed item was really found and not merely absent.
TEST(StartupMenusScenario, WithoutADocumentTheFontsAreGrey)
{
    MenuItemView font;
    Script user;
    user.Menu(kClose);
    user.Do([&] { font = ViewMenuItem(kFirstFont); });
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    EXPECT_FALSE(font.text.empty());
    EXPECT_FALSE(font.enabled);
}

// Where the pieces along the bottom strip stand, in client coordinates of the document window. The
// -1 values mark a view that was never taken.
struct StripView {
    int barWidth = -1;
    int scrollLeft = -1;
    int layerRight = -1; // the layer box ends where the bar begins
};

StripView ViewStrip()
{
    StripView view;
    HWND window = GetActiveDocWindow();
    // Only the corner is converted from screen to client coordinates; the size is added back from
    // the screen rectangle. With the client area starting at 10, a control from 110 to 265 becomes
    // 100 to 255.
    auto rectOf = [&](int id) {
        RECT r{};
        GetWindowRect(GetDlgItem(window, id), &r);
        POINT corner{static_cast<int16_t>(r.left), static_cast<int16_t>(r.top)};
        ScreenToClient(window, &corner);
        return RECT{corner.x, corner.y, static_cast<int16_t>(corner.x + r.right - r.left),
                    static_cast<int16_t>(corner.y + r.bottom - r.top)};
    };
    RECT bar = rectOf(kInfoBarId);
    // A hidden window keeps its rectangle, so the width alone would not show that the bar is gone.
    // Hidden therefore counts as width 0.
    view.barWidth = IsWindowVisible(GetDlgItem(window, kInfoBarId)) ? bar.right - bar.left : 0;
    view.scrollLeft = rectOf(kHorizontalScrollBarId).left;
    // This is the box's fixed width, not a measurement. It serves as a right edge because the box
    // is taken to start at the window's left side.
    view.layerRight = kLayerBoxWidth;
    return view;
}

// All three channels must be below 96, so dark grey counts as ink while a pure red, green or blue
// does not.
bool IsDark(COLORREF c)
{
    return GetRValue(c) < 0x60 && GetGValue(c) < 0x60 && GetBValue(c) < 0x60;
}

TEST(StartupMenusScenario, InformationBoxHidesAndShowsTheBarAtOnceAndItsReadoutIsWhole)
{
    // Four looks at the strip, in order: at the start, after hiding, after enlarging the window
    // while hidden, and after showing again.
    StripView shown, hidden, resized, again;
    int lowestInk = -1;
    int areaBottom = -1;

    Script user;
    user.Tool(kRectangleTool);
    Hover(user, {150, 120});
    user.Do([&] {
        shown = ViewStrip();
        RECT area{};
        // The area is in client coordinates of the window that is returned, so that window must
        // also do the conversion to the screen.
        HWND bar = GetInfoTextRect(0, &area);
        ASSERT_NE(bar, 0);
        POINT topLeft{static_cast<int16_t>(area.left), static_cast<int16_t>(area.top)};
        ClientToScreen(bar, &topLeft);
        RECT screen{topLeft.x, topLeft.y, static_cast<int16_t>(topLeft.x + area.right - area.left),
                    static_cast<int16_t>(topLeft.y + area.bottom - area.top)};
        std::vector<COLORREF> pixels = ScreenPixels(screen);
        int width = screen.right - screen.left;
        // The pixels run row by row from the top, so the last dark one leaves its row in
        // lowestInk. At a width of 155, pixel 1000 lies in row 6.
        for (size_t i = 0; i < pixels.size(); ++i) {
            if (IsDark(pixels[i]))
                lowestInk = static_cast<int>(i) / width;
        }
        // This is the height of the area, counted from the same top row as lowestInk, so the two
        // can be compared directly.
        areaBottom = screen.bottom - screen.top;
    });
    user.Snapshot("startup_info_bar_readout");
    user.Menu(kInformationBox);
    user.Do([&] { hidden = ViewStrip(); });
    user.ExpectStableRepaint("startup_info_bar_hidden");
    // A larger window keeps the bar hidden.
    user.Do([&] {
        HWND window = GetActiveDocWindow();
        RECT r{};
        GetWindowRect(window, &r);
        POINT corner{static_cast<int16_t>(r.left), static_cast<int16_t>(r.top)};
        // MoveWindow places a child window in its parent's client coordinates, so the screen
        // corner is converted first. Otherwise the window would jump as well as grow.
        ScreenToClient(GetParent(window), &corner);
        MoveWindow(window, corner.x, corner.y, r.right - r.left + 40, r.bottom - r.top + 20, TRUE);
        resized = ViewStrip();
    });
    // The same command a second time brings the bar back, now in the larger window.
    user.Menu(kInformationBox);
    user.Do([&] { again = ViewStrip(); });
    user.ExpectStableRepaint("startup_info_bar_shown");
    // Show/Hide counts as a change, but a drawing that never held an object
    // closes without asking.
    user.Quit();
    EXPECT_EQ(user.Run(), 0);

    EXPECT_EQ(shown.barWidth, 155);
    EXPECT_EQ(shown.scrollLeft, shown.layerRight + 155);
    EXPECT_EQ(hidden.barWidth, 0) << "unchecked, the bar leaves the screen at once";
    EXPECT_EQ(hidden.scrollLeft, hidden.layerRight) << "the scroll bar takes its place";
    EXPECT_EQ(resized.barWidth, 0);
    EXPECT_EQ(resized.scrollLeft, resized.layerRight);
    EXPECT_EQ(again.barWidth, 155);
    EXPECT_EQ(again.scrollLeft, again.layerRight + 155);
    // The readout "X ... Y ..." ends above the bottom of its area: the
    // baseline, where the decimal points sit, is not cut off.
    ASSERT_GE(lowestInk, 0) << "the readout is shown";
    // The bottom row must be free of ink: in an area of 16 rows, numbered 0 to 15, the lowest ink
    // may be in row 14.
    EXPECT_LT(lowestInk, areaBottom - 1);
}

// Dark pixels of the preview frame's inside that the no-preview mark (a line
// corner to corner) would not make.
int InkOffTheDiagonal(HWND frame)
{
    RECT client{};
    GetClientRect(frame, &client);
    POINT origin{0, 0};
    ClientToScreen(frame, &origin);
    // One pixel is left off on each side so that the frame's own border is not counted: a client
    // width of 102 gives 100 columns.
    int width = client.right - 2;
    int height = client.bottom - 2;
    RECT inside{static_cast<int16_t>(origin.x + 1), static_cast<int16_t>(origin.y + 1),
                static_cast<int16_t>(origin.x + 1 + width), static_cast<int16_t>(origin.y + 1 + height)};
    std::vector<COLORREF> pixels = ScreenPixels(inside);
    int count = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The row where the mark crosses this column. In a box of 100 by 80, column 50 gives
            // row 40, so dark pixels in rows 38 to 42 are passed over and one in row 43 counts.
            int onLine = x * height / (width > 0 ? width : 1);
            if (IsDark(pixels[static_cast<size_t>(y * width + x)]) && std::abs(onLine - y) > 2)
                ++count;
        }
    }
    return count;
}

// Checks the picture twice, on the screen in the Open dialog and as bytes in the saved file, and
// then that the drawing itself reads back unchanged.
TEST(StartupMenusScenario, ASavedDrawingCarriesItsPictureWhichTheOpenDialogShows)
{
    TempDir folder;
    // The file dialog gives the name in capitals, as a DOS name is.
    const std::string path = folder.file("PICTURED.MRS");
    std::vector<std::string> before;
    int ink = -1;
    int helpRequests = -1;
    std::string helpKey;

    Script user;
    user.Tool(kRectangleTool);
    user.Drag({100, 100}, {300, 220});
    user.SaveAs(path);
    user.Do([&] { before = DescribeDocument(); });
    user.Menu(kOpen);
    user.Do([&] {
        HWND dialog = GetActiveWindow();
        ASSERT_NE(GetDlgItem(dialog, kPreviewFrame), 0) << "the Open dialog with its preview";
        SetDlgItemText(dialog, edt1, Dos(path).c_str());
        // Paints the dialog and its controls before the call returns, so that the pixels read next
        // belong to the new file name.
        RedrawWindow(dialog, nullptr, 0, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ink = InkOffTheDiagonal(GetDlgItem(dialog, kPreviewFrame));
        // Requests left from earlier are taken out first, so that the count below is that of this
        // one press of Help.
        WinplatTestTakeHelpRequests(nullptr, 0);
        // Sent and not posted: the dialog has handled the press by the time the requests are
        // counted.
        SendMessage(dialog, WM_COMMAND, pshHelp, 0);
        WinplatHelpRequest requests[4];
        helpRequests = WinplatTestTakeHelpRequests(requests, 4);
        if (helpRequests > 0)
            helpKey = requests[0].key;
    });
    user.Snapshot("startup_open_preview");
    user.Do([] { PostMessage(GetActiveWindow(), WM_COMMAND, IDCANCEL, 0); });
    user.Quit();
    EXPECT_EQ(user.Run(), 0);

    const std::vector<uint8_t> file = ReadFileBytes(path);
    ASSERT_GT(file.size(), 2336u);
    // The bitmap's length is at byte 56 and the bitmap itself at byte 60. The size checks around
    // this line come before the reads that depend on them.
    const uint32_t length = ReadLE32(file.data() + 56);
    ASSERT_GT(length, 40u) << "the file carries a thumbnail";
    ASSERT_GT(file.size(), 60u + length);
    BITMAPINFOHEADER header{};
    std::memcpy(&header, file.data() + 60, sizeof header);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(std::max(header.biWidth, header.biHeight), 110) << "110 pixels on its longer side";
    const uint32_t bits = header.biPlanes * header.biBitCount;
    // Up to 8 bits a pixel the bitmap has a full colour table of 4-byte entries, 256 of them at 8
    // bits; deeper bitmaps have none.
    const uint32_t colours = bits <= 8 ? (1u << bits) : 0;
    // Rows are padded to whole 4-byte units: 110 pixels at 8 bits take 112 bytes. With 66 such
    // rows the length would be 40 + 1024 + 7392 = 8456.
    const uint32_t rows = (static_cast<uint32_t>(header.biWidth) * bits + 31) / 32 * 4 * header.biHeight;
    EXPECT_EQ(length, 40 + colours * 4 + rows) << "the bitmap's bytes and no more";
    EXPECT_GT(ink, 50) << "the preview shows the drawing, not the no-preview mark";
    EXPECT_EQ(helpRequests, 1) << "Help in the Open dialog asks the help file";
    EXPECT_FALSE(helpKey.empty());
    EXPECT_EQ(ReopenInFreshProgram(path), before);
}

} // namespace
