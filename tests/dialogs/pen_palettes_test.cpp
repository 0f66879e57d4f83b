// The Pen Size and Pen Mode palettes: their floating windows, their boxes in
// dialogs, and where a chosen value goes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/memory.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "shapes/kinds/arrow_styles.h"
#include "shell/dialogs/popup_box.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "shell/floating/palette_protocol.h"
#include "paint/screen_palette.h"
#include "shell/palettes/color_sets.h"
#include "shell/palettes/colors_palette.h"
#include "shell/palettes/dash_arrow_palettes.h"
#include "shell/palettes/pattern_brushes.h"
#include "shell/palettes/patterns_palette.h"
#include "shell/palettes/pen_palettes.h"
#include "tests/dialogs/dialogs_fixture.h"
#include "win/gdi.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr int32_t kVarPenMode = 3;
// Choosing a size writes the same whole points to the height and the width.
constexpr int32_t kVarPenHeight = 36;
constexpr int32_t kVarPenWidth = 37;
constexpr int32_t kVarActiveDocWindow = 258;
constexpr int32_t kVarPenWidthFraction = 121;
constexpr int32_t kVarSelectionState = 43;

// The dialog procedure has no link to the test object, so the commands it hears are gathered here.
// The list is cleared in SetUp and again before each choice whose command is checked.
std::vector<int> gBoxCommands;

// Records the wParam of each WM_COMMAND, which the tests compare with a control number. It returns
// FALSE so that the dialog manager goes on with its own handling.
BOOL PenDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        InitFancyDialog(dialog, lParam);
        return FALSE;
    }
    if (message == WM_COMMAND)
        gBoxCommands.push_back(static_cast<int>(wParam));
    return FALSE;
}

LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Sets up what the palettes expect of the running program: their window classes, a frame window
// and the globals that name it. It saves the attributes the tests change and puts them back.
class PenPalettes : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        // The box and float classes must exist before a test creates a palette or a box, since
        // creating a window of an unknown class fails.
        ASSERT_TRUE(RegisterPopupBoxClass(kInstance));
        ASSERT_TRUE(RegisterFloatClasses(kInstance));
        WNDCLASS wc{};
        wc.lpfnWndProc = FrameProc;
        wc.hInstance = kInstance;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        wc.lpszClassName = "PenFrame";
        // Registering a name twice fails, so this check also relies on the class of the test
        // before being gone.
        ASSERT_NE(RegisterClass(&wc), 0);
        frame_ = CreateWindow("PenFrame", "Mardel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, 0, 0,
                              kInstance, nullptr);
        SetAppGlobalShort(kAppGlobalFrameWindow, static_cast<int16_t>(frame_));
        savedDoc_ = GetAppGlobalShort(kVarActiveDocWindow);
        // The frame also serves as the active document window, as there is no real document window
        // here.
        SetAppGlobalShort(kVarActiveDocWindow, static_cast<int16_t>(frame_));
        savedState_ = GetAppGlobalShort(kVarSelectionState);
        // With this state a chosen cell changes the current attributes and not the selected
        // objects.
        SetAppGlobalShort(kVarSelectionState, -1);
        savedWidth_ = GetAppGlobalShort(kVarPenWidth);
        savedMode_ = GetAppGlobalShort(kVarPenMode);
        gBoxCommands.clear();
    }
    void TearDown() override
    {
        // The floating windows go first, while the globals still name the frame they were opened
        // for.
        CloseAllFloatWindows();
        SetAppGlobalShort(kVarPenWidth, savedWidth_);
        SetAppGlobalShort(kVarPenHeight, savedWidth_);
        SetAppGlobalShort(kVarPenWidthFraction, 0);
        SetAppGlobalShort(kVarPenMode, savedMode_);
        SetAppGlobalShort(kVarActiveDocWindow, savedDoc_);
        SetAppGlobalShort(kVarSelectionState, savedState_);
        SetAppGlobalShort(kAppGlobalFrameWindow, 0);
        DialogsTest::TearDown();
    }
    HWND frame_ = 0;
    int16_t savedDoc_ = 0;
    int16_t savedState_ = 0;
    int16_t savedWidth_ = 0;
    int16_t savedMode_ = 0;
};

TEST_F(PenPalettes, FloatingPalettesShowTheirGrids)
{
    SetAppGlobalShort(kVarPenWidth, 3);
    SetAppGlobalShort(kVarPenMode, 10);
    HWND sizes = CreatePaletteWindow(PenSizePaletteProc, POINT{40, 60});
    HWND modes = CreatePaletteWindow(PenModePaletteProc, POINT{300, 60});
    ASSERT_NE(sizes, 0);
    ASSERT_NE(modes, 0);
    // Lets the waiting paint messages run, so that the kept picture shows finished palettes.
    WinplatTestRunUntilIdle();
    KeepScreen("pen_palettes");
    // The palette has two windows: the outer one carries the title, and the content window inside
    // it holds the layout and the value. The calls below need the content window.
    HWND sizeContent = FindPaletteContent(PenSizePaletteProc);
    HWND modeContent = FindPaletteContent(PenModePaletteProc);
    PaletteLayout layout{};
    GetPaletteWindowWords(sizeContent, &layout);
    // No pen, ten whole sizes, the Custom cell and ten custom slots make 22 cells, in two columns
    // of 11.
    EXPECT_EQ(layout.count, 22);
    EXPECT_EQ(layout.columns, 2);
    EXPECT_EQ(layout.rows, 11);
    EXPECT_EQ(PaletteGetValue(sizeContent), 4) << "3 points";
    EXPECT_EQ(PaletteGetValue(modeContent), 3) << "Xor";
    char title[32] = {0};
    GetWindowText(sizes, title, sizeof title);
    EXPECT_STREQ(title, "Pen Size");
    // Choosing cells of the floating palettes sets the current pen.
    PaletteSetValue(sizeContent, 6);
    // Cell 1 is no pen, so cell 6 is 5 points.
    EXPECT_EQ(GetAppGlobalShort(kVarPenWidth), 5);
    EXPECT_EQ(GetAppGlobalShort(kVarPenHeight), 5);
    PaletteSetValue(modeContent, 1);
    // Pen modes start at 8 in cell 1, which is also why mode 10 showed as cell 3 above.
    EXPECT_EQ(GetAppGlobalShort(kVarPenMode), 8);
}

TEST_F(PenPalettes, DialogBoxesKeepTheirOwnValue)
{
    TemplateWriter writer = Writer(160, 60);
    // The two static items only hold the places. Each is replaced by a box that answers under the
    // same control number.
    writer.Item(kStatic, "", 100, kChild, 4, 4, 60, 14).Item(kStatic, "", 101, kChild, 70, 4, 24, 14);
    HWND dialog = MakeDialog(writer, PenDialogProc);
    Fixed size = 0x18000;  // 1.5 points
    int16_t mode = 12;
    // The box is given the address of the variable and later writes the chosen size into it, so
    // the variable must live as long as the dialog.
    HWND sizeBox = ReplaceWithPenSizePopup(dialog, 100, 0, &size);
    HWND modeBox = ReplaceWithPenModePopup(dialog, 101, 0, &mode);
    ASSERT_NE(sizeBox, 0);
    ASSERT_NE(modeBox, 0);
    InvalidateRect(dialog, nullptr, TRUE);
    UpdateWindow(dialog);
    WinplatTestRunUntilIdle();
    KeepScreen("pen_boxes");
    Fixed read = 0;
    EXPECT_EQ(GetPenSizePopupValue(sizeBox, 1, &read), 1);
    EXPECT_EQ(read, 0x18000);
    int16_t readMode = 0;
    EXPECT_EQ(GetPenModePopupValue(modeBox, 0, &readMode), 1);
    EXPECT_EQ(readMode, 12);
    // The box face: the bar of 1.5 points (2 pixels) and the size.
    HDC dc = GetDC(sizeBox);
    RECT client{};
    GetClientRect(sizeBox, &client);
    int midY = client.bottom / 2;
    // Column 4 in the middle row falls on the bar at the left of the face.
    EXPECT_EQ(GetPixel(dc, 4, midY) & 0xFFFFFF, 0u);
    ReleaseDC(sizeBox, dc);

    // A cell chosen in a palette linked to the box goes to the box's value,
    // and the dialog hears of it; the current pen stays.
    SetAppGlobalShort(kVarPenWidth, 1);
    // A linked palette takes its value from the box and sends the choice there, which is why it
    // shows no cell here although the current pen of 1 point has one.
    HWND floating = CreateLinkedPaletteWindow(PenSizePaletteProc, sizeBox, 200, 200);
    ASSERT_NE(floating, 0);
    HWND content = FloatContentWindow(floating);
    EXPECT_EQ(PaletteGetValue(content), 0) << "1.5 points is not a cell";
    gBoxCommands.clear();
    PaletteSetValue(content, 9);
    // Cell 9 is 8 points, written in 16.16 straight into the variable given to the box.
    EXPECT_EQ(size, 8 << 16);
    EXPECT_EQ(GetAppGlobalShort(kVarPenWidth), 1);
    ASSERT_FALSE(gBoxCommands.empty());
    // 100 is the number of the static item the box replaced, so a dialog can treat the box like
    // any control of its template.
    EXPECT_EQ(gBoxCommands.back(), 100);
    EXPECT_EQ(PaletteGetValue(content), 9);
    DestroyWindow(dialog);
}

TEST_F(PenPalettes, CustomWithoutItsEditorBeeps)
{
    SetAppGlobalShort(kVarPenWidth, 2);
    HWND floating = CreatePaletteWindow(PenSizePaletteProc, POINT{40, 60});
    ASSERT_NE(floating, 0);
    HWND content = FindPaletteContent(PenSizePaletteProc);
    HWND box = CreatePopupBox(PenSizePaletteProc, nullptr, nullptr, frame_, 5, kInstance);
    // Without a rectangle no box is made and the result is 0, so callers must check it.
    EXPECT_EQ(box, 0) << "no rectangle";
    RECT place{10, 10, 70, 26};
    box = CreatePopupBox(PenSizePaletteProc, &place, nullptr, frame_, 5, kInstance);
    ASSERT_NE(box, 0);
    // Links a palette that is already open to a box, where CreateLinkedPaletteWindow makes a new
    // one.
    PaletteLinkControl(content, box);
    // This call takes away any earlier beeps, so the next one counts only those caused by the
    // choice.
    Beeps();
    PaletteSetValue(content, kPenSizeCustomCell);
    EXPECT_EQ(Beeps(), 1);
    // The choice fails as a whole: there is the beep, but the pen keeps its 2 points.
    EXPECT_EQ(GetAppGlobalShort(kVarPenWidth), 2);
}

}  // namespace

namespace {

TEST_F(PenPalettes, DashesPaletteShowsTheTableAndSetsTheCurrentDash)
{
    DrawPort* previousPort = CurrentPort();
    PortProcTable* previousProcs = LivePortProcs();
    // The dash samples are drawn through the current port and its procs, so both must be ready
    // before the palette is created and first painted.
    InitPortProcs();
    alignas(8) static uint8_t block[kDrawPortSize + 1];
    DrawPort* port = reinterpret_cast<DrawPort*>(block + 1);
    HDC screen = GetDC(0);
    OpenDrawPort(port, screen);
    SetCurrentPort(port);
    DashRecord* table = DocumentDashTable();
    DashRecord saved[kDashTableCount];
    memcpy(saved, table, sizeof saved);
    memcpy(table, kDefaultDashTable, sizeof saved);
    int16_t savedDash = GetAppGlobalShort(96);
    // Global 96 holds the current dash as a place in the table from 1, with 0 for none. Place 2 is
    // therefore cell 3, after the "No Dash" cell.
    SetAppGlobalShort(96, 2);

    HWND dashes = CreatePaletteWindow(DashesPaletteProc, POINT{60, 60});
    ASSERT_NE(dashes, 0);
    WinplatTestRunUntilIdle();
    KeepScreen("dashes_palette");
    HWND content = FindPaletteContent(DashesPaletteProc);
    EXPECT_EQ(PaletteGetValue(content), 3) << "the second table dash";
    PaletteSetValue(content, 1);
    EXPECT_EQ(GetAppGlobalShort(96), 0) << "No Dash";
    PaletteSetValue(content, 7);
    // Cell 7 is the last dash of the default table, at place 6.
    EXPECT_EQ(GetAppGlobalShort(96), 6);

    SetAppGlobalShort(96, savedDash);
    memcpy(table, saved, sizeof saved);
    // The order matters: the palette is closed while the port it draws through is still open, then
    // the port is closed before the screen context it was opened on is released.
    CloseAllFloatWindows();
    CloseDrawPort(port);
    ReleaseDC(0, screen);
    SetCurrentPort(previousPort);
    SetLivePortProcs(previousProcs);
}

}  // namespace

namespace {

TEST_F(PenPalettes, ArrowheadsPaletteChoosesTheCurrentStyleOrTheDialogsSetting)
{
    DrawPort* previousPort = CurrentPort();
    PortProcTable* previousProcs = LivePortProcs();
    InitPortProcs();
    alignas(8) static uint8_t block[kDrawPortSize + 1];
    DrawPort* port = reinterpret_cast<DrawPort*>(block + 1);
    HDC screen = GetDC(0);
    OpenDrawPort(port, screen);
    SetCurrentPort(port);
    // The styles must be loaded before the palette opens, since its cells and the search for the
    // current one work from the tables.
    InitArrowStyles();
    InitDocumentArrowTable();
    int16_t savedStyle = GetAppGlobalShort(95);
    // Global 95 holds the current style counted from 0. Style 1 is cell 2, and choosing cell 4
    // stores 3.
    SetAppGlobalShort(95, 1);

    HWND arrows = CreatePaletteWindow(ArrowheadsPaletteProc, POINT{60, 60});
    ASSERT_NE(arrows, 0);
    WinplatTestRunUntilIdle();
    KeepScreen("arrowheads_palette");
    HWND content = FindPaletteContent(ArrowheadsPaletteProc);
    PaletteLayout layout{};
    GetPaletteWindowWords(content, &layout);
    EXPECT_GE(layout.cellHeight, 21);
    EXPECT_EQ(PaletteGetValue(content), 2);
    PaletteSetValue(content, 4);
    EXPECT_EQ(GetAppGlobalShort(95), 3);
    CloseAllFloatWindows();

    // From a dialog's box: the choice goes to the box and the dialog hears.
    TemplateWriter writer = Writer(160, 60);
    writer.Item(kStatic, "", 100, kChild, 4, 4, 60, 20);
    HWND dialog = MakeDialog(writer, PenDialogProc);
    ArcArrowSetting own{};
    // The first style of the table is cell 1, so the linked palette must show 1 and not cell 4 of
    // the current style.
    own.arrows = GetArrowStyleTable()[0];
    own.ends = 3;
    // The box works on this variable through its address. It must stay valid until the dialog is
    // destroyed.
    HWND box = ReplaceWithArrowheadsPopup(dialog, 100, 0, &own);
    ASSERT_NE(box, 0);
    HWND floating = CreateLinkedPaletteWindow(ArrowheadsPaletteProc, box, 200, 200);
    ASSERT_NE(floating, 0);
    HWND linked = FloatContentWindow(floating);
    EXPECT_EQ(PaletteGetValue(linked), 1);
    gBoxCommands.clear();
    PaletteSetValue(linked, 5);
    // Looking the record up again shows that the style of cell 5 was copied into the dialog's own
    // setting.
    EXPECT_EQ(FindArrowheadCell(&own), 5);
    EXPECT_EQ(own.ends, 3) << "the ends stay the dialog's";
    EXPECT_EQ(GetAppGlobalShort(95), 3) << "the current style stays";
    ASSERT_FALSE(gBoxCommands.empty());
    EXPECT_EQ(gBoxCommands.back(), 100);
    DestroyWindow(dialog);

    SetAppGlobalShort(95, savedStyle);
    CloseAllFloatWindows();
    CloseDrawPort(port);
    ReleaseDC(0, screen);
    SetCurrentPort(previousPort);
    SetLivePortProcs(previousProcs);
}

}  // namespace

namespace {

TEST_F(PenPalettes, ArrowTypePaletteSetsTheEndsAndHasAHeadingBesideToolboxBoxes)
{
    DrawPort* previousPort = CurrentPort();
    PortProcTable* previousProcs = LivePortProcs();
    InitPortProcs();
    alignas(8) static uint8_t block[kDrawPortSize + 1];
    DrawPort* port = reinterpret_cast<DrawPort*>(block + 1);
    HDC screen = GetDC(0);
    OpenDrawPort(port, screen);
    SetCurrentPort(port);
    InitArrowStyles();
    InitDocumentArrowTable();
    int16_t savedEnds = GetAppGlobalShort(106);
    // Global 106 holds the ends value itself, not a cell: 1 shows as cell 2.
    SetAppGlobalShort(106, 1);

    HWND floating = CreatePaletteWindow(ArrowTypePaletteProc, POINT{60, 40});
    ASSERT_NE(floating, 0);
    HWND content = FindPaletteContent(ArrowTypePaletteProc);
    PaletteLayout layout{};
    GetPaletteWindowWords(content, &layout);
    EXPECT_EQ(layout.count, 11);
    EXPECT_EQ(PaletteGetValue(content), 2) << "ends 1";
    PaletteSetValue(content, 3);
    EXPECT_EQ(GetAppGlobalShort(106), 2);
    PaletteSetValue(content, 11);
    // Up to cell 8 the value is one less than the cell, but cells 9 to 11 stand for the value of
    // the same number, so the last cell gives 11.
    EXPECT_EQ(GetAppGlobalShort(106), 11);
    CloseAllFloatWindows();

    RECT place{300, 300, 340, 320};
    // This box sits on the frame and not in a dialog. The palette linked to it gets a heading cell
    // in front, which moves each arrow cell down by one.
    HWND box = CreatePopupBox(ArrowTypePaletteProc, &place, nullptr, frame_, 7, kInstance);
    ASSERT_NE(box, 0);
    HWND torn = CreateLinkedPaletteWindow(ArrowTypePaletteProc, box, 60, 40);
    ASSERT_NE(torn, 0);
    WinplatTestRunUntilIdle();
    KeepScreen("arrow_type_palette");
    HWND linked = FloatContentWindow(torn);
    GetPaletteWindowWords(linked, &layout);
    EXPECT_EQ(layout.count, 12) << "the heading cell comes first";
    EXPECT_EQ(PaletteGetValue(linked), 12) << "ends 11 one further down";
    PaletteSetValue(linked, 2);
    // With the heading in cell 1, cell 2 is the first real one. Unlike a dialog's box with its own
    // setting, this box passes the choice on to the current ends.
    EXPECT_EQ(GetAppGlobalShort(106), 0) << "No Arrow";

    SetAppGlobalShort(106, savedEnds);
    CloseAllFloatWindows();
    CloseDrawPort(port);
    ReleaseDC(0, screen);
    SetCurrentPort(previousPort);
    SetLivePortProcs(previousProcs);
}

}  // namespace

namespace {

TEST_F(PenPalettes, PatternsPaletteListsTheDocumentsPatterns)
{
    // The grey bitmap is created before any pattern is drawn and deleted only at the end of the
    // test.
    ASSERT_TRUE(CreateGrayPatternBitmap());
    LoadPatternTable();
    // The count of loaded patterns must be known first, because the palette makes one cell for
    // each of them.
    ASSERT_EQ(GetAppGlobalShort(45), 120);
    int16_t savedFill = GetAppGlobalShort(153);
    // Global 153 holds the current fill pattern counted from 0, one less than its cell.
    SetAppGlobalShort(153, 4);
    HWND floating = CreatePaletteWindow(PatternsPaletteProc, POINT{20, 40});
    ASSERT_NE(floating, 0);
    WinplatTestRunUntilIdle();
    KeepScreen("patterns_palette");
    HWND content = FindPaletteContent(PatternsPaletteProc);
    PaletteLayout layout{};
    GetPaletteWindowWords(content, &layout);
    EXPECT_EQ(layout.count, 120);
    EXPECT_EQ(PaletteGetValue(content), 5) << "pattern 4 in cell 5";
    PaletteSetValue(content, 1);
    EXPECT_EQ(GetAppGlobalShort(153), 0) << "cell 1 is none";
    CloseAllFloatWindows();

    // A dialog's box: the chosen cell's pattern goes to its own value.
    TemplateWriter writer = Writer(160, 60);
    writer.Item(kStatic, "", 100, kChild, 4, 4, 40, 16);
    HWND dialog = MakeDialog(writer, PenDialogProc);
    // The starting value differs from both the current fill of 0 and the expected 20, so the check
    // below can only pass if the choice reached this variable.
    int16_t own = 204;  // 50 % grey
    HWND box = ReplaceWithPatternPopup(dialog, 100, 0, &own);
    ASSERT_NE(box, 0);
    HWND torn = CreateLinkedPaletteWindow(PatternsPaletteProc, box, 200, 200);
    HWND linked = FloatContentWindow(torn);
    gBoxCommands.clear();
    PaletteSetValue(linked, 21);
    EXPECT_EQ(own, 20);
    EXPECT_FALSE(gBoxCommands.empty());
    // The current fill still has the 0 set through the first palette, so the choice went to the
    // box alone.
    EXPECT_EQ(GetAppGlobalShort(153), 0);
    DestroyWindow(dialog);
    SetAppGlobalShort(153, savedFill);
    DeleteGrayPatternBitmap();
}

}  // namespace

namespace {

TEST_F(PenPalettes, ColorsPaletteShowsTheSetAndSetsTheCurrentColour)
{
    // A colour table for the document, filled from the program's default.
    Handle savedTable = 0;
    // The handle is a field at a byte offset in the document's state. It is copied as bytes, since
    // the offset does not promise the alignment a Handle needs.
    std::memcpy(&savedTable, ActiveDocumentState() + 2158, sizeof savedTable);
    Handle table = NewHandle(kColorTableBytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
    std::memcpy(ActiveDocumentState() + 2158, &table, sizeof table);
    int16_t savedResources = GetAppGlobalShort(273);
    // The module is switched to the test's own instance only while the default table is loaded,
    // then put back at once.
    SetAppGlobalShort(273, static_cast<int16_t>(kInstance));
    LoadDefaultColorTable();
    SetAppGlobalShort(273, savedResources);
    ColorSet* set = GetCurrentColorSet();
    ASSERT_NE(set, nullptr);
    // The set is saved as a plain copy of the record and cleared before it is filled anew.
    // DisposeColorSet at the end then releases only what this test made, and the saved record goes
    // back unharmed.
    ColorSet saved = *set;
    *set = ColorSet{};
    ASSERT_EQ(InitDefaultColorSet(set), 1);
    ColorStruct savedFore{};
    GetCurrentColorSpec(1, &savedFore);

    HWND floating = CreatePaletteWindow(ColorsPaletteProc, POINT{20, 40});
    ASSERT_NE(floating, 0);
    WinplatTestRunUntilIdle();
    KeepScreen("colors_palette");
    char title[64] = {0};
    GetWindowText(floating, title, sizeof title);
    EXPECT_STREQ(title, "Colors: Default");
    HWND content = FindPaletteContent(ColorsPaletteProc);
    PaletteLayout layout{};
    GetPaletteWindowWords(content, &layout);
    // The default set fills a grid of 16 by 16 cells.
    EXPECT_EQ(layout.count, 256);
    EXPECT_EQ(layout.columns, 16);
    PaletteSetValue(content, 10);
    ColorStruct fore{};
    GetCurrentColorSpec(1, &fore);
    ColorStruct entry{};
    // Entries count from 0 and cells from 1, so cell 10 is entry 9.
    GetColorSetEntry(set, 9, &entry, 1);
    EXPECT_EQ(EqualRGBColor(&fore.rgb, &entry.rgb), 1);
    // The expected cell is looked up and not written as 10, so the check also holds if the same
    // colour stands earlier in the set.
    EXPECT_EQ(PaletteGetValue(content), FindColorSetEntry(&entry, set, 0) + 1);
    // The swatches show the set: cell 10's colour inside its rectangle.
    RECT cell{};
    ASSERT_TRUE(PaletteGetItemRect(content, 10, &cell));
    HDC dc = GetDC(content);
    // The middle of the cell keeps clear of its edges and of any frame drawn there.
    COLORREF shown = GetPixel(dc, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2) & 0xFFFFFF;
    ReleaseDC(content, dc);
    // The entry has 16 bits a channel, and the screen shows the high byte of each.
    EXPECT_EQ(shown, RGB(entry.rgb.red >> 8, entry.rgb.green >> 8, entry.rgb.blue >> 8));
    // The palette draws from the set and the colour table, so its window must be gone before
    // either is released.
    CloseAllFloatWindows();

    SetCurrentColorSpec(1, &savedFore);
    DisposeColorSet(set);
    *set = saved;
    // The document's state still names this table until the next line puts the old handle back, so
    // nothing may use the colours in between.
    DisposeHandle(table);
    std::memcpy(ActiveDocumentState() + 2158, &savedTable, sizeof savedTable);
}

}  // namespace
