// The OLE status check shared by the library's OLE calls: which statuses go
// on, which stop with which message, and the pending-release count.
#include <gtest/gtest.h>

#include "clipboard_fixture.h"
#include "core/four_char_code.h"
#include "document/object_data.h"
#include "mrsole/ole_objects.h"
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

// A link of the drawing, without a live object: what a link whose server
// is out of reach looks like to the status check.
class LinkStatusTest : public OleStatusTest {
protected:
    int16_t MakeLink(int left)
    {
        int16_t id = MakeShape(52, left, 10, left + 40, 50);
        GetObjectRecord(id)->toolCode = FourCharCodeOf("MOLE");
        mrsole::OleObjectRecord record{};
        record.type = mrsole::kOleLinked;
        record.objectId = id;
        EXPECT_EQ(SetObjectData(id, &record, sizeof record), 1);
        return id;
    }
};

TEST_F(LinkStatusTest, AConnectionErrorOnTheOneSelectedLinkOffersItsPropertiesAndOnTwoReportsTheBrokenLink)
{
    int16_t first = MakeLink(10);
    int16_t second = MakeLink(60);
    AddToSelection(first);
    std::string before = LastMessage();
    // "Link unavailable." answered with OK.
    WinplatTestPressInNextDialog(IDOK);
    EXPECT_EQ(mrsole::CheckOLEStatus(40), 1);
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0) << "the box came";
    EXPECT_EQ(LastMessage(), before);

    // Link Properties opens the Links dialog, which cannot read this link's
    // data, says so and ends.
    WinplatTestPressInNextDialog(306);
    WinplatTestPressInNextDialog(IDOK);
    EXPECT_EQ(mrsole::CheckOLEStatus(33), 3);
    EXPECT_EQ(LastMessage(), "Failed to paste object from clipboard.");

    AddToSelection(second);
    WinplatTestPressInNextDialog(IDOK);
    EXPECT_EQ(mrsole::CheckOLEStatus(40), 1);
    EXPECT_EQ(LastMessage(), "Failed to connect;\nLink may be broken.");
}
