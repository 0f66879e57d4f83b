// The OLE status check shared by the library's OLE calls: which statuses go
// on, which stop with which message, and the pending-release count.
#include <gtest/gtest.h>

#include "clipboard_fixture.h"
#include "mrsole/ole_status.h"
#include "win/gdi.h"

using namespace clipboard_test;

namespace {

class OleStatusTest : public ClipboardTest {
protected:
    void TearDown() override
    {
        mrsole::OleState().pendingReleases = 0;
        ClipboardTest::TearDown();
    }
};

TEST_F(OleStatusTest, StatusesMapToGoOnOrStopWithTheirMessages)
{
    struct Case {
        int16_t status;
        int16_t result;
        const char* message;  // null: none
    };
    const Case cases[] = {
        {0, 0, nullptr},
        {2, 1, "Unable to process command, server busy."},
        {6, 1, "Warning:  Static object unexpected."},
        {40, 1, "Failed to connect;\nLink may be broken."},
        {28, 1, "Failed to connect;\nLink may be broken."},
        {17, 1, nullptr},
    };
    // A box shown without a queued press would stop the test.
    for (const Case& c : cases) {
        std::string before = LastMessage();
        if (c.message != nullptr)
            WinplatTestPressInNextDialog(IDOK);
        EXPECT_EQ(mrsole::CheckOLEStatus(c.status), c.result) << c.status;
        EXPECT_EQ(LastMessage(), c.message != nullptr ? c.message : before) << c.status;
    }
}

TEST_F(OleStatusTest, TwoWaitsForReleaseCountTwice)
{
    mrsole::OleState().pendingReleases = 0;
    EXPECT_EQ(mrsole::CheckOLEStatus(mrsole::kOleWaitForRelease), 0);
    EXPECT_EQ(mrsole::CheckOLEStatus(mrsole::kOleWaitForRelease), 0);
    EXPECT_EQ(mrsole::OleState().pendingReleases, 2);
}

TEST_F(OleStatusTest, WaitForFlagReturnsOnceAMessageSetsTheFlag)
{
    static int16_t flag = 0;
    struct Setter {
        static void CALLBACK Fire(HWND, UINT, UINT, DWORD) { flag = 1; }
    };
    UINT timer = SetTimer(0, 0, 10, Setter::Fire);
    ASSERT_NE(timer, 0u);
    flag = 5;
    mrsole::WaitForFlag(&flag);
    EXPECT_EQ(flag, 1);
    KillTimer(0, timer);

    HDC screen = GetDC(0);
    EXPECT_EQ(mrsole::DesktopDeviceCaps(LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(0, screen);
}

} // namespace
