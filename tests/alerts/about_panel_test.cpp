#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "core/app_globals.h"
#include "shell/app/about_panel.h"
#include "shell/app/interface_drawing.h"
#include "shell/app/logo_animation.h"
#include "tests/alerts/dialog_driver.h"
#include "tests/support/temp_dir.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/testing/clock.h"
#include "win/testing/display.h"
#include "win/testing/memory.h"
#include "win/testing/system.h"
#include "win/user.h"

using dialog_driver::ItemText;

namespace {

constexpr int32_t kActiveDocWindow = 258;
constexpr int32_t kObjectListLength = 61;

HINSTANCE Program()
{
    return GetModuleHandle(nullptr);
}

std::string ArtifactPath(const TempDir& dir, const char* name)
{
    const char* artifacts = getenv("MARDEL_ARTIFACT_DIR");
    return artifacts ? std::string(artifacts) + "/" + name : dir.file(name);
}

// The screen point of a client point of a window.
POINT OnScreen(HWND window, int x, int y)
{
    POINT p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    ClientToScreen(window, &p);
    return p;
}

class AboutPanelTest : public testing::Test {
protected:
    void SetUp() override
    {
        WinplatTestResetUser();
        WinplatSetTestClock(100000);
        ASSERT_TRUE(RegisterSaveBitsDialogClass(Program()));
        UINT beeps[8];
        WinplatTestTakeBeeps(beeps, 8);
    }
    void TearDown() override
    {
        dialog_driver::Stop();
        HideSplashPanel();
        WinplatResetWindowsVersion();
        SetAppGlobalShort(kActiveDocWindow, 0);
        WinplatUseRealClock();
        WinplatResetMemoryTesting();
    }
};

TEST_F(AboutPanelTest, FreeMemoryIsRoundedToTheNearestKilobyte)
{
    struct Case {
        DWORD bytes;
        const char* text;
    } cases[] = {
        {1048063, "1023K"}, {1048064, "1024K"}, {0, "0K"}, {511, "0K"}, {512, "1K"},
        {0xFFFFFFFFUL, "4194304K"},
    };
    for (const Case& c : cases) {
        char text[16];
        FormatFreeMemory(c.bytes, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.bytes;
    }
}

// One panel however often it is asked for; it goes with HideSplashPanel.
TEST_F(AboutPanelTest, PanelShownTwiceIsOnePanel)
{
    EXPECT_EQ(SetSplashStatus("Loading", nullptr), 0);  // no panel yet
    HWND panel = ShowSplashPanel();
    ASSERT_NE(panel, 0);
    EXPECT_EQ(ShowSplashPanel(), panel);
    EXPECT_EQ(SplashPanelWindow(), panel);
    EXPECT_TRUE(IsWindowVisible(panel));
    char name[64];
    GetClassName(panel, name, sizeof name);
    EXPECT_STREQ(name, "SaveBitsDialogClass");
    EXPECT_EQ(FindWindow("SaveBitsDialogClass", nullptr), panel);
    HideSplashPanel();
    EXPECT_FALSE(IsWindow(panel));
    EXPECT_EQ(SplashPanelWindow(), 0);
    EXPECT_EQ(FindWindow("SaveBitsDialogClass", nullptr), 0);
    HideSplashPanel();  // nothing left to hide
}

TEST_F(AboutPanelTest, StatusLineTakesAStringOrAnIdAndASuffix)
{
    HWND panel = ShowSplashPanel();
    ASSERT_NE(panel, 0);
    struct Case {
        LPCSTR text;
        LPCSTR suffix;
        const char* shown;
    } cases[] = {
        {MAKEINTRESOURCE(5014), " (MAP.MRS)", "Can't open drawing! (MAP.MRS)"},
        {"Loading tools", "...", "Loading tools..."},
        {"Loading tools", nullptr, "Loading tools"},
        {nullptr, "Text", "Text"},
        {nullptr, nullptr, ""},
        {MAKEINTRESOURCE(5020), "!", "!"},  // a missing string is an empty text
    };
    for (const Case& c : cases) {
        EXPECT_NE(SetSplashStatus(c.text, c.suffix), 0);
        EXPECT_EQ(ItemText(panel, kAboutStatusLine), c.shown);
    }
    std::string longText(300, 'x');
    SetSplashStatus(longText.c_str(), "tail");
    EXPECT_EQ(ItemText(panel, kAboutStatusLine), longText.substr(0, 256));
}

// The figures of the panel, and a panel that cannot be dragged.
TEST_F(AboutPanelTest, PanelShowsVersionsCountAndCannotBeDragged)
{
    WinplatSetWindowsVersion(3, 10);
    // The machine's free memory moves while other programs run: pin it.
    WinplatSetFreeSpace(5 * 1024 * 1024 + 300);
    SetAppGlobalShort(kActiveDocWindow, 0);
    HWND panel = ShowSplashPanel();
    ASSERT_NE(panel, 0);
    EXPECT_EQ(ItemText(panel, kAboutWindowsVersion), "3.10");
    EXPECT_EQ(ItemText(panel, kAboutObjectCount), "0");
    EXPECT_EQ(ItemText(panel, kAboutVersion), "3.52");
    EXPECT_EQ(ItemText(panel, kAboutFreeMemory), "5120K");
    RECT frame;
    GetWindowRect(panel, &frame);
    EXPECT_EQ(SendMessage(panel, WM_NCHITTEST, 0, MAKELONG(frame.left, frame.top)), HTCLIENT);
    HideSplashPanel();

    // An active document with three top-level objects (the list counts one more).
    WinplatSetWindowsVersion(3, 0);
    SetAppGlobalShort(kActiveDocWindow, 0x1234);
    SetAppGlobalShort(kObjectListLength, 4);
    panel = ShowSplashPanel();
    ASSERT_NE(panel, 0);
    EXPECT_EQ(ItemText(panel, kAboutObjectCount), "3");
    EXPECT_EQ(ItemText(panel, kAboutWindowsVersion), "3.0");
    HideSplashPanel();
    SetAppGlobalShort(kObjectListLength, 0);
}

// The pictures: bitmap 2000 centred on black in the left control, 2001 on
// white in the lower right one; the version string is white on black.
TEST_F(AboutPanelTest, PicturesAreCentredInTheirControls)
{
    HWND panel = ShowSplashPanel();
    ASSERT_NE(panel, 0);
    WinplatTestRunUntilIdle();
    TempDir dir;
    EXPECT_TRUE(WinplatTestSaveScreen(ArtifactPath(dir, "startup_panel.png").c_str()));

    struct Case {
        int control;
        int16_t bitmap;
        COLORREF ground;
    } cases[] = {
        {kAboutLeftPicture, kAboutBitmapLeft, RGB(0, 0, 0)},
        {kAboutRightPicture, kAboutBitmapRight, RGB(255, 255, 255)},
    };
    for (const Case& c : cases) {
        HWND control = GetDlgItem(panel, c.control);
        ASSERT_NE(control, 0);
        RECT client;
        GetClientRect(control, &client);
        HBITMAP bitmap = LoadBitmap(Program(), MAKEINTRESOURCE(c.bitmap));
        ASSERT_NE(bitmap, 0);
        BITMAP info{};
        ASSERT_EQ(GetObject(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
        ASSERT_LE(info.bmWidth, client.right);
        ASSERT_LE(info.bmHeight, client.bottom);
        int left = client.right / 2 - info.bmWidth / 2;
        int top = client.bottom / 2 - info.bmHeight / 2;
        HDC screen = GetDC(0);
        HDC source = CreateCompatibleDC(screen);
        ReleaseDC(0, screen);
        HGDIOBJ old = SelectObject(source, bitmap);
        int mismatches = 0;
        for (int y = 0; y < info.bmHeight; y += 7) {
            for (int x = 0; x < info.bmWidth; x += 5) {
                POINT at = OnScreen(control, left + x, top + y);
                mismatches += WinplatTestScreenPixel(at.x, at.y) != GetPixel(source, x, y);
            }
        }
        EXPECT_EQ(mismatches, 0) << c.control;
        POINT corner = OnScreen(control, 0, 0);
        EXPECT_EQ(WinplatTestScreenPixel(corner.x, corner.y), c.ground) << c.control;
        SelectObject(source, old);
        DeleteDC(source);
        DeleteObject(bitmap);
    }
    HWND version = GetDlgItem(panel, kAboutVersion);
    RECT box;
    GetClientRect(version, &box);
    int white = 0;
    for (int y = 0; y < box.bottom; ++y) {
        for (int x = 0; x < box.right; ++x) {
            POINT at = OnScreen(version, x, y);
            COLORREF pixel = WinplatTestScreenPixel(at.x, at.y);
            ASSERT_TRUE(pixel == RGB(0, 0, 0) || pixel == RGB(255, 255, 255)) << x << "," << y;
            white += pixel == RGB(255, 255, 255);
        }
    }
    EXPECT_GT(white, 0);  // the text is drawn

    // The first set-up made the palette font: the dialog's font at normal weight.
    HFONT palette = GetPaletteFont();
    ASSERT_NE(palette, GetStockObject(ANSI_VAR_FONT));
    LOGFONT made{}, dialogFont{};
    ASSERT_EQ(GetObject(palette, sizeof made, &made), static_cast<int>(sizeof made));
    HFONT panelFont = static_cast<HFONT>(SendMessage(panel, WM_GETFONT, 0, 0));
    ASSERT_EQ(GetObject(panelFont, sizeof dialogFont, &dialogFont), static_cast<int>(sizeof dialogFont));
    EXPECT_EQ(made.lfWeight, FW_NORMAL);
    EXPECT_STREQ(made.lfFaceName, dialogFont.lfFaceName);
    EXPECT_EQ(made.lfHeight, dialogFont.lfHeight);
    EXPECT_EQ(SendDlgItemMessage(panel, kAboutStatusLine, WM_GETFONT, 0, 0), static_cast<LRESULT>(palette));
}

TEST_F(AboutPanelTest, BitmapsFromResourcesAreCheckedAndCentred)
{
    EXPECT_EQ(LoadBitmap(Program(), MAKEINTRESOURCE(1999)), 0);  // none
    EXPECT_EQ(LoadBitmap(0, MAKEINTRESOURCE(2000)), 0);          // no system bitmap of that number
    HBITMAP logo = LoadBitmap(Program(), "logo3");               // names ignore case
    EXPECT_NE(logo, 0);
    DeleteObject(logo);

    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, 100, 100);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, target);
    PatBlt(dc, 0, 0, 100, 100, WHITENESS);
    // FERR1 is 40 x 40, black outside its wheel: centred in (10, 20)-(90, 60).
    RECT place{10, 20, 90, 60};
    DrawResourceBitmapCentered(dc, &place, Program(), 0, SRCCOPY);  // nothing for a missing id
    EXPECT_EQ(GetPixel(dc, 50, 40), RGB(255, 255, 255));
    HBITMAP ferr = LoadBitmap(Program(), "FERR1");
    ASSERT_NE(ferr, 0);
    BlitBitmapCentered(dc, &place, ferr, SRCCOPY);
    EXPECT_EQ(GetPixel(dc, 30, 20), RGB(0, 0, 0));        // its top-left corner
    EXPECT_EQ(GetPixel(dc, 29, 20), RGB(255, 255, 255));  // left of it
    EXPECT_EQ(GetPixel(dc, 69, 59), RGB(0, 0, 0));        // its bottom-right corner
    EXPECT_EQ(GetPixel(dc, 70, 59), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 50, 40), RGB(255, 255, 0));    // the hub
    DeleteObject(ferr);
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
}

// Any key closes the About box; the box holds the capture and takes the
// focus away while it is up, and gives both back.
TEST_F(AboutPanelTest, AboutBoxClosesOnAKey)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = Program();
    wc.lpszClassName = "AboutOwner";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND owner = CreateWindow("AboutOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, Program(), nullptr);
    ASSERT_NE(owner, 0);
    SetAppGlobalShort(kAppGlobalFrameWindow, static_cast<int16_t>(owner));  // the box's owner
    SetFocus(owner);
    ASSERT_EQ(GetFocus(), owner);
    bool held = false;
    dialog_driver::Expect([&](HWND box) {
        held = GetCapture() == box && GetFocus() == 0;
        EXPECT_EQ(ItemText(box, kAboutVersion), "3.52");
    }, 'A');
    ShowAboutBox();
    EXPECT_TRUE(dialog_driver::Ran());
    EXPECT_TRUE(held);
    EXPECT_EQ(GetCapture(), 0);
    EXPECT_EQ(GetFocus(), owner);
    EXPECT_EQ(FindWindow("SaveBitsDialogClass", nullptr), 0);
    SetAppGlobalShort(kAppGlobalFrameWindow, 0);
    DestroyWindow(owner);
}

// A left click on the picture closes the box at once, as a right click outside
// the logo spot does.
TEST_F(AboutPanelTest, AboutBoxClosesOnAClickWithoutAnimation)
{
    static int stage;
    static int button;
    for (int which : {0, 1}) {
        stage = 0;
        button = which;
        WinplatTestSetIdleProc([]() -> BOOL {
            HWND box = GetActiveWindow();
            switch (stage++) {
            case 0: {
                POINT at = OnScreen(box, 80, 80);
                WinplatTestMouseMove(at.x, at.y, 0);
                WinplatTestMouseButton(button, TRUE, 0);
                return TRUE;
            }
            default:
                return FALSE;
            }
        });
        ShowAboutBox();
        EXPECT_EQ(stage, 1) << which;  // closed on the press
        EXPECT_EQ(FindWindow("SaveBitsDialogClass", nullptr), 0);
        WinplatTestMouseButton(button, FALSE, 0);
        WinplatTestRunUntilIdle();
    }
}

// While the start-up panel is up the About box does not close on a click;
// once the panel is gone the next click closes it.
TEST_F(AboutPanelTest, AboutBoxStaysWhileTheStartUpPanelIsUp)
{
    ASSERT_NE(ShowSplashPanel(), 0);
    static int stage;
    static bool stayed;
    stage = 0;
    stayed = false;
    WinplatTestSetIdleProc([]() -> BOOL {
        HWND box = GetActiveWindow();
        POINT at = OnScreen(box, 80, 80);
        switch (stage++) {
        case 0:
            WinplatTestMouseMove(at.x, at.y, 0);
            WinplatTestMouseButton(0, TRUE, 0);
            return TRUE;
        case 1:
            WinplatTestMouseButton(0, FALSE, 0);
            return TRUE;
        case 2:
            stayed = IsWindowVisible(box) && GetCapture() == box;
            HideSplashPanel();
            WinplatAdvanceTestClock(2000);  // a second click, not a double click
            WinplatTestMouseButton(0, TRUE, 0);
            return TRUE;
        default:
            return FALSE;
        }
    });
    ShowAboutBox();
    WinplatTestMouseButton(0, FALSE, 0);
    WinplatTestRunUntilIdle();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(stage, 3);
    EXPECT_EQ(FindWindow("SaveBitsDialogClass", nullptr), 0);
}

// A right click on the logo spot plays the animation; a button held through
// two steps ends it, and the box closes after.
TEST_F(AboutPanelTest, RightClickOnTheLogoSpotPlaysTheAnimation)
{
    WinplatUseRealClock();
    static int stage;
    stage = 0;
    WinplatTestSetIdleProc([]() -> BOOL {
        if (stage++ > 0)
            return FALSE;
        POINT at = OnScreen(GetActiveWindow(), 20, 20);
        WinplatTestMouseMove(at.x, at.y, 0);
        WinplatTestMouseButton(1, TRUE, 0);
        return TRUE;
    });
    auto start = std::chrono::steady_clock::now();
    ShowAboutBox();
    auto took = std::chrono::steady_clock::now() - start;
    WinplatTestSetIdleProc(nullptr);
    WinplatTestMouseButton(1, FALSE, 0);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(stage, 1);
    EXPECT_GE(took, std::chrono::milliseconds(40));  // two paced steps at least
    UINT beeps[4];
    EXPECT_EQ(WinplatTestTakeBeeps(beeps, 4), 0);  // every picture was there
    EXPECT_EQ(FindWindow("SaveBitsDialogClass", nullptr), 0);
    EXPECT_EQ(GetCapture(), 0);
}

// The stage is centred in a larger window; the logo's first frame stands at
// (5, 85) of the stage and the runner crosses at y = 160.
TEST_F(AboutPanelTest, AnimationDrawsOnACentredStage)
{
    WinplatUseRealClock();
    HWND window = CreateWindow("#32770", "", WS_POPUP | WS_VISIBLE, 0, 0, 500, 300, 0, 0, Program(), nullptr);
    ASSERT_NE(window, 0);
    WinplatTestRunUntilIdle();
    WinplatTestMouseButton(0, TRUE, 0);  // held: the animation ends after two steps
    PlayLogoAnimation(window);
    WinplatTestMouseButton(0, FALSE, 0);
    const int dx = (500 - kStageWidth) / 2;
    const int dy = (300 - kStageHeight) / 2;
    auto pixel = [&](int x, int y) {
        POINT at = OnScreen(window, x, y);
        return WinplatTestScreenPixel(at.x, at.y);
    };
    EXPECT_EQ(pixel(dx + 5 + 32, dy + 85 + 32), RGB(255, 255, 0));  // the logo's centre
    EXPECT_EQ(pixel(2, 2), RGB(0, 0, 0));                           // outside the stage
    EXPECT_EQ(pixel(499, 299), RGB(0, 0, 0));
    TempDir dir;
    WinplatTestSaveScreen(ArtifactPath(dir, "logo_animation.png").c_str());
    DestroyWindow(window);
}

}  // namespace
