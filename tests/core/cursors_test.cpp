// The program's cursor resources and the busy cursor's frames, rate limit,
// restart and suspension, on the stopped test clock.
#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "core/cursors.h"
#include "core/integrate.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/testing/clock.h"
#include "win/testing/system.h"
#include "win/user.h"

namespace {

HCURSOR ProgramCursor(int number)
{
    return LoadCursor(GetModuleHandle(nullptr), MAKEINTRESOURCE(number));
}

// The busy frame the screen shows, or -1 when the cursor is none of them.
int ShownFrame()
{
    HCURSOR shown = GetCursor();
    for (int n = kFirstBusyCursor; n <= kLastBusyCursor; ++n) {
        if (ProgramCursor(n) == shown)
            return n;
    }
    return -1;
}

uint32_t LastBusyStep()
{
    uint32_t ticks = 0;
    AccessAppGlobal(31, &ticks, 0);
    return ticks;
}

class CursorsTest : public testing::Test {
protected:
    void SetUp() override
    {
        static DWORD base = 0x00100000;
        base += 0x00100000;
        now = base;
        WinplatSetTestClock(now);
        // Other tests may have stepped the busy cursor on the real clock.
        uint32_t never = 0;
        AccessAppGlobal(31, &never, 1);
        ClearBusyCursorShown();
    }

    void TearDown() override
    {
        WinplatResetWindowsVersion();
        WinplatUseRealClock();
    }

    // Moves the clock on and steps the busy cursor; answers the frame shown.
    int SpinAfter(DWORD milliseconds)
    {
        now += milliseconds;
        WinplatSetTestClock(now);
        SpinBusyCursor();
        return ShownFrame();
    }

    // Steps after at least `milliseconds`, at a tick count whose bit 0x40 is
    // as asked: it picks the arm that follows frame 44.
    int SpinAtBit(DWORD milliseconds, bool set)
    {
        DWORD at = now + milliseconds;
        while (((at & 0x40) != 0) != set)
            ++at;
        return SpinAfter(at - now);
    }

    DWORD now = 0;
};

TEST_F(CursorsTest, EveryCursorOfTheProgramLoads)
{
    const int numbers[] = {1,  3,  5,  6,  7,  8,  10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 23,
                           24, 27, 28, 29, 30, 31, 32, 33, 34, 40, 41, 42, 43, 44, 45, 46, 47, 48,
                           49, 50, 51};
    for (int n : numbers)
        EXPECT_NE(ProgramCursor(n), 0) << "cursor " << n;
    EXPECT_EQ(ProgramCursor(2), 0);
    EXPECT_NE(ProgramCursor(40), ProgramCursor(41));
}

TEST_F(CursorsTest, TheBusyCursorStepsThroughBothArmsAndWrapsTo40)
{
    // The first step after a long pause shows frame 40.
    EXPECT_EQ(SpinAfter(0), 40);
    EXPECT_TRUE(BusyCursorShown());
    EXPECT_EQ(LastBusyStep(), now);
    // 100 ms later nothing changes, the step time included.
    DWORD stepped = now;
    EXPECT_EQ(SpinAfter(100), 40);
    EXPECT_EQ(LastBusyStep(), stepped);
    // 120 ms after the last step is still too soon; 130 is not.
    now = stepped;
    EXPECT_EQ(SpinAfter(120), 40);
    now = stepped;
    EXPECT_EQ(SpinAfter(130), 41);
    EXPECT_EQ(SpinAfter(130), 42);
    EXPECT_EQ(SpinAfter(130), 43);
    EXPECT_EQ(SpinAfter(130), 44);
    EXPECT_EQ(SpinAtBit(130, true), 45);
    EXPECT_EQ(SpinAfter(130), 46);
    EXPECT_EQ(SpinAfter(130), 47);
    EXPECT_EQ(SpinAfter(130), 40);
    for (int frame = 41; frame <= 44; ++frame)
        EXPECT_EQ(SpinAfter(130), frame);
    EXPECT_EQ(SpinAtBit(130, false), 48);
    EXPECT_EQ(SpinAfter(130), 49);
    EXPECT_EQ(SpinAfter(130), 50);
    EXPECT_EQ(SpinAfter(130), 40);
}

TEST_F(CursorsTest, APauseOfMoreThanTwoSecondsRestartsAt40)
{
    SpinAfter(0);
    EXPECT_EQ(SpinAfter(130), 41);
    EXPECT_EQ(SpinAfter(2000), 42); // 2,000 ms exactly is no pause
    EXPECT_EQ(SpinAfter(2500), 40);
}

TEST_F(CursorsTest, SuspendedSpinsChangeNothingUntilEveryResume)
{
    SpinAfter(0);
    SuspendCursorSpin();
    SuspendCursorSpin();
    DWORD stepped = LastBusyStep();
    EXPECT_EQ(SpinAfter(500), 40);
    EXPECT_EQ(LastBusyStep(), stepped);
    ResumeCursorSpin();
    EXPECT_EQ(SpinAfter(500), 40);
    ResumeCursorSpin();
    EXPECT_EQ(SpinAfter(500), 41);
}

TEST_F(CursorsTest, TheIntegratorStepsTheBusyCursor)
{
    auto square = [](Fixed x, void*) -> long double { return static_cast<long double>(x) * x; };
    now += 5000;
    WinplatSetTestClock(now);
    IntegrateTrapezoid(square, 0, 0x10000, 1e-6L, nullptr);
    EXPECT_EQ(LastBusyStep(), now);
    EXPECT_EQ(ShownFrame(), 40);
}

TEST_F(CursorsTest, GetCurrentCursorTrustsItsOwnRecordBeforeWindows310)
{
    HCURSOR arrow = ProgramCursor(1);
    HCURSOR hand = ProgramCursor(17);
    ASSERT_NE(arrow, 0);
    ASSERT_NE(hand, 0);
    SetCursorShape(arrow);
    SetCursor(hand);
    EXPECT_EQ(GetCurrentCursor(), hand);
    WinplatSetWindowsVersion(3, 0);
    EXPECT_EQ(GetCurrentCursor(), arrow);

    InitCursor();
    EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_ARROW));
}

} // namespace
