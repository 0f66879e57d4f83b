// Floating windows: the chain and its lookups, parking, layout of caption,
// scroll bar and content, the caption side, the floating scroll bar's parts,
// and the activation hand-back.
#include "tests/floating/floating_fixture.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/four_char_code.h"
#include "core/memory.h"
#include "core/record_store.h"
#include "shell/floating/default_palette_proc.h"
#include "shell/floating/float_places.h"
#include "shell/floating/float_geometry.h"
#include "shell/floating/float_scroll_bar.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

class FloatWindowTest : public FloatingTest {};

RECT WindowRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

TEST_F(FloatWindowTest, ChainRunsNewestFirstAndFindsByIdAndTitle)
{
    palette.layout = PaletteLayout{kLayoutRowOrder, 4, 2, 2, 20, 10, 0};
    palette.windowFlags = kFloatHasCaption;
    palette.paletteId = 262;
    palette.title = "Pen Size";
    HWND first = OpenPalette(100, 100);
    palette.paletteId = 0;
    palette.title = "Patterns";
    HWND second = OpenPalette(200, 100);
    palette.paletteId = 0x58595A57; // a tool's code
    palette.title = nullptr;
    HWND third = OpenPalette(300, 100);
    ASSERT_NE(third, 0);
    EXPECT_EQ(FirstFloatWindow(), third);
    EXPECT_EQ(NextFloatWindow(third), second);
    EXPECT_EQ(NextFloatWindow(second), first);
    EXPECT_EQ(NextFloatWindow(first), 0);
    EXPECT_EQ(FindFloatWindowById(262), first);
    EXPECT_EQ(FindFloatWindowById(0x58595A57), third);
    EXPECT_EQ(FindFloatWindowById(263), 0);
    EXPECT_EQ(FindFloatWindowByTitle("Pat"), second);
    EXPECT_EQ(FindFloatWindowByTitle("Pen Size"), first);
    EXPECT_EQ(FindFloatWindowByTitle("Zoom"), 0);
    EXPECT_TRUE(FloatWindowFlags(first) & kFloatTitled) << "a title makes the window titled";
    EXPECT_EQ(IsFloatWindow(first), 1);
    EXPECT_EQ(IsFloatWindow(FloatContentWindow(first)), 0);
    // Destroying the middle window mends the chain.
    DestroyWindow(second);
    EXPECT_EQ(NextFloatWindow(third), first);
    CloseAllFloatWindows();
    EXPECT_EQ(FirstFloatWindow(), 0);
    EXPECT_FALSE(IsWindow(first));
}

TEST_F(FloatWindowTest, ParkingTwiceAndShowingOnceRestoresThePlace)
{
    palette.layout = PaletteLayout{kLayoutRowOrder, 4, 2, 2, 20, 10, 0};
    palette.windowFlags = kFloatShown;
    HWND floating = OpenPalette(120, 90);
    RECT home = WindowRect(floating);
    EXPECT_TRUE(FloatWindowFlags(floating) & kFloatShown);
    HideAllFloatWindows();
    HideAllFloatWindows();
    EXPECT_FALSE(FloatWindowFlags(floating) & kFloatShown);
    EXPECT_EQ(WindowRect(floating).left, home.left - 32767);
    ShowAllFloatWindows();
    RECT back = WindowRect(floating);
    EXPECT_EQ(back.left, home.left);
    EXPECT_EQ(back.top, home.top);
    EXPECT_TRUE(FloatWindowFlags(floating) & kFloatShown);
}

TEST_F(FloatWindowTest, TitledWindowWithScrollingContentLaysOutCaptionAndBar)
{
    // 30 cells in 2 visible rows of 3 columns: the content scrolls.
    palette.layout = PaletteLayout{kLayoutRowOrder, 30, 3, 2, 20, 10, 1};
    palette.windowFlags = 0x0495;
    palette.title = "Colors";
    HWND floating = OpenPalette(100, 100);
    HWND content = FloatContentWindow(floating);
    HWND bar = FloatScrollBarWindow(floating);
    HWND caption = FloatCaptionWindow(floating);
    ASSERT_NE(bar, 0);
    ASSERT_NE(caption, 0);
    EXPECT_EQ(GetPaletteScrollBar(content), bar);
    EXPECT_EQ(GetFloatScrollBarWidth(floating), 11);
    RECT client;
    GetClientRect(floating, &client);
    RECT c = WindowRect(caption);
    RECT b = WindowRect(bar);
    RECT inside = WindowRect(content);
    RECT outer = WindowRect(floating);
    EXPECT_EQ(c.bottom - c.top, 10);
    // Corner-resizable: the frame is as thick as the system's.
    int16_t top = FloatFrameHeight(floating);
    int16_t side = FloatFrameWidth(floating);
    EXPECT_EQ(top, GetSystemMetrics(SM_CYFRAME));
    EXPECT_EQ(c.top, outer.top + top);
    EXPECT_EQ(c.right - c.left, outer.right - outer.left - 2 * side) << "the caption runs along the whole top";
    EXPECT_EQ(b.right - b.left, 11);
    // The bar's right edge covers the frame line beside it by one pixel.
    EXPECT_EQ(b.right, outer.right - side + 1);
    EXPECT_EQ(inside.right, b.left);
    EXPECT_EQ(inside.right - inside.left, 60);
    EXPECT_EQ(inside.bottom - inside.top, 20);
    EXPECT_EQ(inside.top, c.bottom);
}

TEST_F(FloatWindowTest, EmptyBarRangeTakesNoRoom)
{
    palette.layout = PaletteLayout{kLayoutRowOrder, 6, 3, 2, 20, 10, 1};
    palette.windowFlags = kFloatRightBar | kFloatThickFrame | kFloatShown;
    HWND floating = OpenPalette(100, 100);
    EXPECT_EQ(GetFloatScrollBarWidth(floating), 0);
    RECT outer = WindowRect(floating);
    EXPECT_EQ(outer.right - outer.left, 60 + 4);
    RECT inside = WindowRect(FloatContentWindow(floating));
    EXPECT_EQ(inside.right - inside.left, 60);
}

TEST_F(FloatWindowTest, UntitledCaptionLiesAlongTheLongerSide)
{
    struct Case {
        int16_t columns, rows;
        int16_t onTop;
    };
    // Cells of 20 x 20: 10 x 2 is 200 x 40, 2 x 10 is 40 x 200.
    const Case cases[] = {{10, 2, 0}, {2, 10, 1}, {5, 5, 1}};
    for (const Case& c : cases) {
        palette.layout = PaletteLayout{kLayoutRowOrder, static_cast<int16_t>(c.columns * c.rows), c.columns, c.rows,
                                       20, 20, 0};
        palette.windowFlags = kFloatHasCaption;
        HWND floating = OpenPalette(100, 100);
        EXPECT_EQ(FloatCaptionOnTop(floating), c.onTop) << c.columns << " x " << c.rows;
        RECT caption = WindowRect(FloatCaptionWindow(floating));
        RECT inside = WindowRect(FloatContentWindow(floating));
        EXPECT_EQ(inside.right - inside.left, c.columns * 20);
        EXPECT_EQ(inside.bottom - inside.top, c.rows * 20);
        if (c.onTop)
            EXPECT_EQ(caption.bottom - caption.top, 10);
        else
            EXPECT_EQ(caption.right - caption.left, 10);
        DestroyWindow(floating);
    }
}

TEST_F(FloatWindowTest, ScrollBarPartsFollowThePosition)
{
    HWND bar = CreateWindow("FWScrollBarClass", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 11, 100, frame, 0, kInstance,
                            nullptr);
    ASSERT_NE(bar, 0);
    SetFloatScrollRange(bar, 1, 9, FALSE);
    SetFloatScrollPos(bar, 5, FALSE);
    FloatScrollParts parts;
    CalcFloatScrollBarParts(bar, &parts);
    EXPECT_EQ(parts.part[kBarThumb].top, 44);
    EXPECT_EQ(parts.part[kBarThumb].bottom, 55);
    EXPECT_EQ(parts.part[kBarFirstArrow].bottom, 11);
    EXPECT_EQ(parts.part[kBarSecondArrow].top, 89);
    EXPECT_EQ(parts.part[kBarTrackBefore].top, 10);
    EXPECT_EQ(parts.part[kBarTrackBefore].bottom, 45);
    EXPECT_EQ(parts.part[kBarTrackAfter].top, 54);
    EXPECT_EQ(parts.part[kBarTrackAfter].bottom, 90);
    EXPECT_EQ(FloatScrollHitPart(&parts, POINT{5, 50}), kBarThumb);
    EXPECT_EQ(FloatScrollHitPart(&parts, POINT{5, 30}), kBarTrackBefore);
    EXPECT_EQ(FloatScrollHitPart(&parts, POINT{5, 95}), kBarSecondArrow);
    // An empty range leaves no parts.
    SetFloatScrollRange(bar, 1, 1, FALSE);
    CalcFloatScrollBarParts(bar, &parts);
    for (int part = kBarFirstArrow; part <= kBarSecondArrow; ++part)
        EXPECT_TRUE(IsRectEmpty(&parts.part[part])) << "part " << part;
    // Too short for arrows.
    SetFloatScrollRange(bar, 1, 9, FALSE);
    MoveWindow(bar, 0, 0, 11, 20, FALSE);
    CalcFloatScrollBarParts(bar, &parts);
    EXPECT_TRUE(IsRectEmpty(&parts.part[kBarFirstArrow]));
}

TEST_F(FloatWindowTest, ArrowPressSendsOneStepAtOnce)
{
    palette.layout = PaletteLayout{kLayoutRowOrder, 30, 3, 2, 20, 10, 1};
    palette.windowFlags = 0x0495;
    HWND floating = OpenPalette(100, 100);
    HWND bar = FloatScrollBarWindow(floating);
    ASSERT_NE(bar, 0);
    RECT client;
    GetClientRect(bar, &client);
    EXPECT_EQ(GetFloatScrollPos(bar), 1);
    POINT down = OnScreen(bar, 5, static_cast<int16_t>(client.bottom - 5));
    Click(down);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(GetFloatScrollPos(bar), 4) << "one line of three cells";
}

TEST_F(FloatWindowTest, FirstClickOnAPaletteGivesTheActivationBack)
{
    palette.layout = PaletteLayout{kLayoutRowOrder, 4, 2, 2, 20, 10, 0};
    palette.windowFlags = kFloatHasCaption | kFloatShown;
    HWND floating = OpenPalette(300, 200);
    EXPECT_EQ(GetActiveWindow(), frame);
    Click(OnScreen(FloatContentWindow(floating), 5, 5));
    WinplatTestRunUntilIdle();
    EXPECT_EQ(GetActiveWindow(), frame);
}

TEST_F(FloatWindowTest, CtrlDoubleClickOnTheCloseBoxClosesEveryWindow)
{
    palette.layout = PaletteLayout{kLayoutRowOrder, 4, 2, 2, 20, 10, 0};
    palette.windowFlags = kFloatHasCaption | kFloatShown;
    HWND first = OpenPalette(100, 200);
    HWND second = OpenPalette(300, 200);
    POINT box = OnScreen(FloatCaptionWindow(second), 4, 4);
    WinplatTestKey(VK_CONTROL, TRUE, 0);
    Click(box);
    Click(box);
    WinplatTestRunUntilIdle();
    WinplatTestKey(VK_CONTROL, FALSE, 0);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(IsWindow(second));
    EXPECT_EQ(FirstFloatWindow(), 0);
}

TEST_F(FloatWindowTest, DoubleClickOnTheCloseBoxClosesOnlyItsWindow)
{
    palette.layout = PaletteLayout{kLayoutRowOrder, 4, 2, 2, 20, 10, 0};
    palette.windowFlags = kFloatHasCaption | kFloatShown;
    HWND first = OpenPalette(100, 200);
    HWND second = OpenPalette(300, 200);
    POINT box = OnScreen(FloatCaptionWindow(second), 4, 4);
    Click(box);
    Click(box);
    WinplatTestRunUntilIdle();
    EXPECT_TRUE(IsWindow(first));
    EXPECT_FALSE(IsWindow(second));
}

TEST_F(FloatWindowTest, PictureOfAPalette)
{
    palette.layout = PaletteLayout{kLayoutRowOrder, 30, 3, 2, 20, 10, 2};
    palette.windowFlags = 0x0495;
    palette.title = "Colors";
    OpenPalette(100, 100);
    palette.layout = PaletteLayout{kLayoutRowOrder | kLayoutGridLines, 20, 10, 2, 20, 20, 3};
    palette.windowFlags = kFloatHasCaption | kFloatShown;
    palette.title = nullptr;
    OpenPalette(100, 200);
    WinplatTestRunUntilIdle();
    const char* path = std::getenv("MARDEL_PICTURES");
    if (path != nullptr) {
        std::string file = std::string(path) + "/floating_palettes.png";
        EXPECT_TRUE(WinplatTestSaveScreen(file.c_str()));
    }
    // The caption's close box sits at the caption's left end, in its own colours.
    EXPECT_NE(WinplatTestScreenPixel(103, 107), WinplatTestScreenPixel(150, 107));
}

} // namespace

namespace {

class FloatPlacesTest : public FloatingTest {
protected:
    void SetUp() override
    {
        FloatingTest::SetUp();
        TheDocRecordStore() = DocRecordStore{};
    }
    void TearDown() override
    {
        RemoveAllDocRecords(FourCharCodeOf("FWPs"), FourCharCodeOf("FWPs"));
        SetBuiltinPaletteProc(6, nullptr);
        FloatingTest::TearDown();
    }
};

FloatPlaceRecord SavedPlace(int16_t position)
{
    FloatPlaceRecord place{};
    Handle record = GetIndDocRecord(FourCharCodeOf("FWPs"), FourCharCodeOf("FWPs"), position);
    if (record == 0)
        return place;
    std::memcpy(&place, HLock(record), sizeof place);
    ReleaseDocRecord(record);
    return place;
}

TEST_F(FloatPlacesTest, OnlyPalettesWithAnIdAreSavedNewestFirst)
{
    palette.layout = PaletteLayout{kLayoutRowOrder, 4, 2, 2, 20, 10, 0};
    palette.windowFlags = kFloatHasCaption | kFloatShown;
    palette.paletteId = 262;
    HWND older = OpenPalette(100, 100);
    palette.paletteId = 0;
    OpenPalette(200, 100);
    palette.paletteId = 0x58595A57;
    HWND newest = OpenPalette(300, 150);
    SaveFloatWindowPositions();
    EXPECT_EQ(CountDocRecords(FourCharCodeOf("FWPs"), FourCharCodeOf("FWPs")), 2);
    FloatPlaceRecord first = SavedPlace(1);
    FloatPlaceRecord second = SavedPlace(2);
    EXPECT_EQ(first.paletteId, 0x58595A57);
    EXPECT_EQ(second.paletteId, 262);
    RECT rect = WindowRect(newest);
    EXPECT_EQ(first.left, rect.left);
    EXPECT_EQ(first.bottom, rect.bottom);
    EXPECT_EQ(second.top, WindowRect(older).top);
    // Saving again replaces the records.
    DestroyWindow(newest);
    SaveFloatWindowPositions();
    EXPECT_EQ(CountDocRecords(FourCharCodeOf("FWPs"), FourCharCodeOf("FWPs")), 1);
}

TEST_F(FloatPlacesTest, ReopeningPutsABuiltinPaletteBackUnlessItsCaptionIsOffTheDesktop)
{
    palette.layout = PaletteLayout{kLayoutRowOrder, 4, 2, 2, 20, 10, 0};
    palette.windowFlags = kFloatHasCaption | kFloatShown;
    palette.paletteId = 262;
    SetBuiltinPaletteProc(6, TestPaletteProc);
    HWND open = OpenPalette(150, 120);
    RECT home = WindowRect(open);
    SaveFloatWindowPositions();
    CloseAllFloatWindows();
    ReopenSavedPalettes();
    HWND back = FindFloatWindowById(262);
    ASSERT_NE(back, 0);
    EXPECT_TRUE(EqualRect(&home, &(const RECT&)WindowRect(back)));
    CloseAllFloatWindows();
    // A place beyond the desktop's right edge is not reopened.
    RECT away{2000, 120, 2060, 150};
    EXPECT_EQ(CreateFloatPaletteAt(TestPaletteProc, &away), 0);
    EXPECT_EQ(FirstFloatWindow(), 0);
}

TEST_F(FloatPlacesTest, AShortSavedRecordIsSkipped)
{
    SetBuiltinPaletteProc(6, TestPaletteProc);
    Handle shortRecord = NewHandleMoveable(6);
    ASSERT_NE(shortRecord, 0);
    int32_t id = 262;
    std::memcpy(HLock(shortRecord), &id, sizeof id);
    ASSERT_EQ(AddDocRecord(FourCharCodeOf("FWPs"), FourCharCodeOf("FWPs"), shortRecord, 1, nullptr), 1);
    DetachDocRecord(shortRecord);
    DisposeHandle(shortRecord);
    ReopenSavedPalettes();
    EXPECT_EQ(FirstFloatWindow(), 0);
}

} // namespace
