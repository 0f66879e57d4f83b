// Zoom In and Out by powers of two, recentring about the centre of interest,
// and Home View.
#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "port_fixture.h"
#include "render/zoom_refresh.h"
#include "win/testing/clock.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

constexpr HINSTANCE kInstance = 0x0042;

class ZoomSteps : public PortTest {
protected:
    void SetUp() override
    {
        WinplatTestResetUser();
        WinplatSetTestClock(10000);
        PortTest::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = kInstance;
        wc.lpszClassName = "ZoomStepsView";
        RegisterClass(&wc);
        window_ = CreateWindow("ZoomStepsView", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, 0, 0, kInstance, nullptr);
        WinplatTestRunUntilIdle();
        SetAppGlobalShort(258, static_cast<int16_t>(window_));
        SetAppGlobalShort(43, -1);
    }
    void TearDown() override
    {
        SetAppGlobalShort(258, 0);
        DestroyWindow(window_);
        PortTest::TearDown();
        WinplatTestResetUser();
    }
    LongPt Origin() const { return LoadPortField<LongPt>(&port_->origin); }
    void SetScale(double s) { Procs().setScale(FixedOf(s), FixedOf(s)); }
    HWND window_ = 0;
};

TEST_F(ZoomSteps, ZoomGoesToTheNextPowerOfTwoWithinTheLimits)
{
    struct Case {
        double from;
        int16_t in;
        double to;
        int16_t changed;
    };
    const Case cases[] = {
        {1.0, 1, 2.0, 1},     {1.5, 1, 2.0, 1},     {1.5, 0, 1.0, 1},  {1.0, 0, 0.5, 1},
        {0.75, 1, 1.0, 1},    {0.75, 0, 0.5, 1},    {0.5, 1, 1.0, 1},  {32.0, 1, 32.0, 0},
        {1.0 / 32, 0, 1.0 / 32, 0}, {48.0, 0, 32.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.in ? " in" : " out"));
        SetScale(c.from);
        EXPECT_EQ(ZoomInOut(c.in), c.changed);
        EXPECT_EQ(GetViewScale(), FixedOf(c.to));
    }
    EXPECT_EQ(Log2OfScale(FixedOf(32.0)), FixedOf(5.0));
    EXPECT_EQ(ScaleFromLog2(FixedOf(-5.0)), FixedOf(1.0 / 32));
}

TEST_F(ZoomSteps, ZoomAboutCenterKeepsTheMiddleAndNeverGoesNegative)
{
    // At 100% the 200 x 100 view shows (300, 200) to (500, 300): centre (400, 250).
    LongPt origin{FixedOf(200), FixedOf(300)};
    Procs().setOrigin(&origin);
    ZoomAboutCenter(FixedOf(2.0));
    EXPECT_EQ(GetViewScale(), FixedOf(2.0));
    // Half the view is 50 x 25 points now.
    EXPECT_EQ(Origin().h, FixedOf(400 - 50));
    EXPECT_EQ(Origin().v, FixedOf(250 - 25));

    LongPt top{0, 0};
    Procs().setOrigin(&top);
    ZoomAboutCenter(FixedOf(0.5));
    EXPECT_EQ(Origin().h, 0);
    EXPECT_EQ(Origin().v, 0);
}

TEST_F(ZoomSteps, HomeViewIsTheTopLeftAtOneHundredPercent)
{
    SetScale(4.0);
    LongPt origin{FixedOf(40), FixedOf(80)};
    Procs().setOrigin(&origin);
    HomeView(window_);
    EXPECT_EQ(GetViewScale(), FixedOf(1.0));
    EXPECT_EQ(Origin().h, 0);
    EXPECT_EQ(Origin().v, 0);
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(window_, &update, FALSE));
}

} // namespace
