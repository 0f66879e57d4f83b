#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/alerts.h"
#include "core/settings_file.h"
#include "shell/app/about_panel.h"
#include "tests/alerts/dialog_driver.h"
#include "tests/support/temp_dir.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/profile.h"
#include "win/testing/clock.h"
#include "win/testing/display.h"
#include "win/user.h"

using dialog_driver::ItemText;
using dialog_driver::WindowText;

namespace {

HINSTANCE Program()
{
    return GetModuleHandle(nullptr);
}

std::string StringResource(UINT id)
{
    char text[256] = "";
    LoadString(Program(), id, text, sizeof text);
    return text;
}

class AlertTest : public testing::Test {
protected:
    void SetUp() override
    {
        WinplatTestResetUser();
        WinplatSetTestClock(100000);
        ASSERT_TRUE(RegisterSaveBitsDialogClass(Program()));
        UINT beeps[8];
        WinplatTestTakeBeeps(beeps, 8);
        ClearAlertShown();
    }
    void TearDown() override
    {
        dialog_driver::Stop();
        HideSplashPanel();
        WinplatUseRealClock();
    }
};

// The cause is the first string holding the code as text: a plain substring
// search over the low 16 bits of the error, taken as signed.
TEST_F(AlertTest, CauseIsTheFirstStringHoldingTheCode)
{
    struct Case {
        int32_t error;
        UINT cause;
    } cases[] = {
        {-34, 5202},      // disk full
        {-108, 5201},     // out of memory
        {-10, 5201},      // "-10" is in "-108"
        {0, 5201},        // "0" too
        {-4, 5205},       // first in "-44;-45;-46"
        {-4100, 5208},
        {-130, 5218},     // the last string
        {0x1FF94, 5201},  // low 16 bits: -108
        {-9999, 7066},    // nothing holds it
        {1234, 7066},
    };
    for (const Case& c : cases) {
        char cause[256];
        EXPECT_EQ(FindAlertCause(Program(), c.error, cause, sizeof cause), c.cause) << c.error;
        EXPECT_EQ(cause, StringResource(c.cause)) << c.error;
    }
    EXPECT_EQ(StringResource(7066), ":Can't Determine Cause");
    EXPECT_EQ(StringResource(5105), "No memory to save b\xE9zier curve!");  // Windows-1252
    char cause[4];
    FindAlertCause(Program(), -34, cause, sizeof cause);  // cut to the caller's buffer
    EXPECT_STREQ(cause, "-33");
}

TEST_F(AlertTest, InfoLineIsErrorSlashLocation)
{
    char info[40];
    FormatAlertInfo(-34, 17, info, sizeof info);
    EXPECT_STREQ(info, "-34 / 17");
    FormatAlertInfo(-108, -11164, info, sizeof info);
    EXPECT_STREQ(info, "-108 / -11164");
    FormatAlertInfo(70000, 0, info, 6);
    EXPECT_STREQ(info, "70000");
}

// The dialog as the user sees it: a long problem cut to 60 characters, the
// cause after its codes, the info line, and the stop sign drawn at (16, 15).
TEST_F(AlertTest, AlertShowsProblemCauseInfoAndStopIcon)
{
    const std::string problem(70, 'P');
    std::string shot = TempDir().file("alert.png");
    COLORREF iconPixel = 0;
    dialog_driver::Expect([&](HWND dialog) {
        EXPECT_EQ(WindowText(dialog), "NTKS ALERT");
        EXPECT_EQ(ItemText(dialog, kAlertProblemItem), problem.substr(0, 60));
        EXPECT_EQ(ItemText(dialog, kAlertCauseItem), StringResource(5202).substr(strlen("-33;-34:")));
        EXPECT_EQ(ItemText(dialog, kAlertInfoItem), "-34 / 17");
        EXPECT_EQ(ItemText(dialog, 1), "OK");
        RECT place{16, 15, 16, 15};
        MapDialogRect(dialog, &place);
        POINT centre{static_cast<int16_t>(place.left + 16), static_cast<int16_t>(place.top + 6)};
        ClientToScreen(dialog, &centre);
        iconPixel = WinplatTestScreenPixel(centre.x, centre.y);
        const char* artifacts = getenv("MARDEL_ARTIFACT_DIR");
        WinplatTestSaveScreen(artifacts ? (std::string(artifacts) + "/alert.png").c_str() : shot.c_str());
    });
    AlertWithText(problem.c_str(), -34, 17);
    EXPECT_TRUE(dialog_driver::Ran());
    EXPECT_EQ(iconPixel, RGB(255, 0, 0));
    EXPECT_TRUE(AlertWasShown());
    ClearAlertShown();
    EXPECT_FALSE(AlertWasShown());
}

TEST_F(AlertTest, AlertByNumberLoadsTheProblemString)
{
    struct Case {
        int32_t n;
        int32_t error;
        std::string problem;
        UINT cause;
    } cases[] = {
        {14, -1, "Can't open drawing!", 5201},  // "-1" is in "-108"
        {14, -39, "Can't open drawing!", 5204},
        {110, -108, "No memory to draw b\xE9zier!", 5201},
        {48, 77, StringResource(5048).substr(0, 60), 7066},  // a long string is cut too
        {20, -36, "", 5203},                                 // no string 5020: empty line
        {-70000, -36, "", 5203},                             // no such string number
    };
    for (const Case& c : cases) {
        dialog_driver::Expect([&](HWND dialog) {
            EXPECT_EQ(ItemText(dialog, kAlertProblemItem), c.problem) << c.n;
            std::string cause = StringResource(c.cause);
            EXPECT_EQ(ItemText(dialog, kAlertCauseItem), cause.substr(cause.find(':') + 1)) << c.n;
        });
        AlertByNumber(c.n, c.error, 3);
        EXPECT_TRUE(dialog_driver::Ran()) << c.n;
    }
    dialog_driver::Expect([](HWND dialog) {
        EXPECT_EQ(ItemText(dialog, kAlertProblemItem), "Out of memory - Quit Mardel!");
        EXPECT_EQ(ItemText(dialog, kAlertInfoItem), "-108 / 0");
    });
    EXPECT_EQ(AlertOutOfMemory(), 0);
    EXPECT_TRUE(dialog_driver::Ran());
}

// The start-up panel gives way to the alert and comes back after it.
TEST_F(AlertTest, AlertHidesTheStartUpPanelAndShowsItAgain)
{
    HWND panel = ShowSplashPanel();
    ASSERT_NE(panel, 0);
    bool panelGone = false;
    dialog_driver::Expect([&](HWND dialog) {
        panelGone = SplashPanelWindow() == 0 && !IsWindow(panel);
        EXPECT_EQ(WindowText(dialog), "NTKS ALERT");
    });
    AlertByNumber(2, -193, 0);
    EXPECT_TRUE(panelGone);
    HWND again = SplashPanelWindow();
    EXPECT_NE(again, 0);
    EXPECT_TRUE(IsWindowVisible(again));

    // Without a panel none appears.
    HideSplashPanel();
    dialog_driver::Expect([](HWND) {});
    AlertByNumber(2, -193, 0);
    EXPECT_EQ(SplashPanelWindow(), 0);
}

TEST_F(AlertTest, MessageBoxShowsTextAndBeeps)
{
    dialog_driver::Expect([](HWND dialog) {
        EXPECT_EQ(ItemText(dialog, kMessageTextItem), "Layers merged.");
        EXPECT_EQ(ItemText(dialog, 1), "OK");
    });
    EXPECT_NE(ShowMessageBox("Layers merged."), 0);
    EXPECT_TRUE(dialog_driver::Ran());
    UINT beeps[4];
    ASSERT_EQ(WinplatTestTakeBeeps(beeps, 4), 1);
    EXPECT_EQ(beeps[0], 0u);

    dialog_driver::Expect([](HWND dialog) {
        EXPECT_EQ(ItemText(dialog, kMessageTextItem), "Can't create document!");
    });
    EXPECT_NE(ShowMessageString(5013, 0), 0);
    EXPECT_TRUE(dialog_driver::Ran());

    // A missing string shows nothing and answers 0.
    dialog_driver::Expect([](HWND) {});
    EXPECT_EQ(ShowMessageString(5020, 0), 0);
    EXPECT_FALSE(dialog_driver::Ran());
    EXPECT_EQ(ShowMessageString(5013, 0x7FF0), 0);  // no such module
    EXPECT_EQ(WinplatTestTakeBeeps(beeps, 4), 1);   // only the shown one beeped
}

// A settings file that could not be read is reported once, at start-up.
TEST_F(AlertTest, DamagedSettingsFileIsReportedOnce)
{
    while (TakeSettingsFileDamageNotice()) {
    }
    EXPECT_FALSE(ReportSettingsFileDamage());

    TempDir dir;
    std::string file = dir.file("MARDEL.INI");
    FILE* out = fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    uint8_t header[64] = {};
    header[0] = 0x10;  // 16 entries announced, none present
    fwrite(header, 1, sizeof header, out);
    fclose(out);
    WriteProfileString("Mardel", "UserDir", dir.path().c_str());
    LoadAppSettingsFile();
    dialog_driver::Expect([](HWND dialog) {
        EXPECT_EQ(ItemText(dialog, kAlertProblemItem), StringResource(kSettingsDamagedString));
        EXPECT_EQ(ItemText(dialog, kAlertInfoItem), "-7 / 0");
    });
    EXPECT_TRUE(ReportSettingsFileDamage());
    EXPECT_TRUE(dialog_driver::Ran());
    EXPECT_FALSE(ReportSettingsFileDamage());
}

}  // namespace
