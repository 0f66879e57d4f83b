// Centring, zooming between rectangles and the zoom tool's click and drag on a
// window of known size.
#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "port_fixture.h"
#include "render/zoom.h"
#include "render/zoom_refresh.h"
#include "win/testing/clock.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

constexpr HINSTANCE kInstance = 0x0042;

class Zoom : public PortTest {
protected:
    void SetUp() override
    {
        WinplatTestResetUser();
        WinplatSetTestClock(10000);
        PortTest::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = kInstance;
        wc.lpszClassName = "ZoomView";
        RegisterClass(&wc);
        window_ = CreateWindow("ZoomView", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, 0, 0, kInstance, nullptr);
        WinplatTestRunUntilIdle();
        SetAppGlobalShort(258, static_cast<int16_t>(window_));
        SetAppGlobalShort(6, 0);
        SetAppGlobalByte(254, 0);
        SetAppGlobalShort(234, -4); // preset magnification 4.0
    }
    void TearDown() override
    {
        WinplatTestSetIdleProc(nullptr);
        SetAppGlobalShort(258, 0);
        DestroyWindow(window_);
        PortTest::TearDown();
        WinplatTestResetUser();
    }
    LongPt Origin() const { return LoadPortField<LongPt>(&port_->origin); }
    void SetScale(double s) { Procs().setScale(FixedOf(s), FixedOf(s)); }

    HWND window_ = 0;
};

TEST_F(Zoom, CenterViewOnPointClampsAtTheTopLeft)
{
    LongPt p{FixedOf(100), FixedOf(300)};
    CenterViewOnPoint(&p);
    EXPECT_EQ(Origin().h, FixedOf(200));
    EXPECT_EQ(Origin().v, FixedOf(50));

    LongPt corner{FixedOf(10), FixedOf(20)};
    CenterViewOnPoint(&corner);
    EXPECT_EQ(Origin().h, 0);
    EXPECT_EQ(Origin().v, 0);
}

TEST_F(Zoom, ZoomToRectFillsTheDrawingAreaKeepingProportions)
{
    LongRect r{FixedOf(0), FixedOf(0), FixedOf(25), FixedOf(100)}; // 100 x 25: limited by width
    ZoomToRect(&r);
    EXPECT_EQ(+port_->scaleH, FixedOf(2.0));
    EXPECT_EQ(+port_->scaleV, FixedOf(2.0));
    // Centred on the rectangle's centre (50, 12.5): the area is 100 x 50 points now.
    EXPECT_EQ(Origin().h, FixedOf(0));
    EXPECT_EQ(Origin().v, FixedOf(0));

    LongRect far{FixedOf(400), FixedOf(600), FixedOf(410), FixedOf(620)};
    ZoomToRect(&far); // 20 x 10 into 100 x 50 points: x5, and again the smaller
    EXPECT_EQ(+port_->scaleH, FixedOf(10.0));
    EXPECT_EQ(Origin().h, FixedOf(610 - 10));
    EXPECT_EQ(Origin().v, FixedOf(405 - 5));

    // Shrinking the drawing area (20 x 10 points now) into a rectangle of half
    // its size zooms out by the same rule.
    LongRect half{FixedOf(400), FixedOf(600), FixedOf(405), FixedOf(610)};
    ZoomBetweenRects(&half, nullptr);
    EXPECT_EQ(+port_->scaleH, FixedOf(5.0));
    EXPECT_EQ(+port_->scaleV, FixedOf(5.0));
}

TEST_F(Zoom, ClicksStepOrToggleTheMagnification)
{
    // Not the zoom tool: toggle between 1.0 and the preset.
    ZoomToolTrack(100, 50);
    EXPECT_EQ(+port_->scaleH, FixedOf(4.0));
    ZoomToolTrack(100, 50);
    EXPECT_EQ(+port_->scaleH, FixedOf(1.0));
    int16_t click[2] = {};
    AccessAppGlobal(195, click, kAppGlobalGet);
    EXPECT_EQ(click[0], 100);
    EXPECT_EQ(click[1], 50);

    // The zoom tool doubles up to 128.0 (giving 256.0) and halves down to 1/64.
    SetAppGlobalShort(6, 26);
    struct Step {
        double from;
        bool out;
        double to;
    } steps[] = {
        {1.0, false, 2.0}, {128.0, false, 256.0}, {256.0, false, 256.0},
        {2.0, true, 1.0}, {1.0 / 64, true, 1.0 / 128}, {1.0 / 128, true, 1.0 / 128},
    };
    for (const Step& s : steps) {
        SetScale(s.from);
        SetAppGlobalByte(254, s.out ? 1 : 0);
        ZoomToolTrack(10, 10);
        EXPECT_EQ(+port_->scaleH, FixedOf(s.to)) << s.from;
        EXPECT_EQ(+port_->scaleV, FixedOf(s.to)) << s.from;
    }
}

TEST_F(Zoom, AChangedScaleMarksTheHitTestStaleAndAZoomRepaintsTheView)
{
    SetAppGlobalShort(244, 5);
    SetViewScale(FixedOf(1.0));
    EXPECT_EQ(GetAppGlobalShort(244), 5) << "the same scale changes nothing";
    SetViewScale(FixedOf(2.0));
    EXPECT_EQ(GetAppGlobalShort(244), -1);
    EXPECT_EQ(+port_->scaleH, FixedOf(2.0));
    EXPECT_EQ(+port_->scaleV, FixedOf(2.0));
    EXPECT_EQ(GetViewScale(), FixedOf(2.0));

    ValidateRect(window_, nullptr);
    RECT update{};
    ASSERT_FALSE(GetUpdateRect(window_, &update, FALSE));
    ZoomToolTrack(100, 50);
    EXPECT_TRUE(GetUpdateRect(window_, &update, FALSE)) << "the view is repainted at its new scale";
    EXPECT_EQ(update.right - update.left, 200);
}

// Input for a drag: the button goes up once the tracking waits.
BOOL ReleaseButton()
{
    static int calls = 0;
    if (++calls > 50)
        return FALSE;
    WinplatTestMouseButton(0, FALSE, 0);
    return TRUE;
}

TEST_F(Zoom, DragsAreMarqueesFromFifteenPixels)
{
    struct Drag {
        int dx, dy;
        double scale;
    } drags[] = {
        {14, 40, 4.0}, // too narrow: a click, toggling to the preset
        {50, 25, 4.0}, // 200 x 100 into 50 x 25
        {100, 20, 2.0},
    };
    for (const Drag& d : drags) {
        SetScale(1.0);
        LongPt zero{0, 0};
        Procs().setOrigin(&zero);
        WinplatTestMouseMove(20, 20, 0);
        WinplatTestMouseButton(0, TRUE, 0);
        WinplatTestMouseMove(20 + d.dx, 20 + d.dy, 0);
        WinplatTestSetIdleProc(ReleaseButton);
        ZoomToolTrack(20, 20);
        WinplatTestSetIdleProc(nullptr);
        WinplatTestMouseButton(0, FALSE, 0);
        WinplatTestRunUntilIdle();
        EXPECT_EQ(+port_->scaleH, FixedOf(d.scale)) << d.dx << "x" << d.dy;
    }
}

// Zoom In and Out by powers of two, recentring about the centre of interest,
// and Home View.
TEST_F(Zoom, ZoomGoesToTheNextPowerOfTwoWithinTheLimits)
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

TEST_F(Zoom, ZoomAboutCenterKeepsTheMiddleAndNeverGoesNegative)
{
    SetAppGlobalShort(43, -1);  // nothing selected: the drawing area is the centre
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

TEST_F(Zoom, HomeViewIsTheTopLeftAtOneHundredPercent)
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
