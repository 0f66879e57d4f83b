// The busy cursor's resource-monitor poll: found by its task's module name,
// remembered while it answers, looked for again once after it stops answering.
#include <gtest/gtest.h>

#include "core/cursors.h"
#include "shell/app/resource_monitor.h"
#include "win/profile.h"
#include "win/system.h"
#include "win/testing/clock.h"
#include "win/testing/display.h"
#include "win/toolhelp.h"
#include "win/user.h"

namespace {

constexpr HINSTANCE kInstance = 0x0042;

int gMessages = 0;
LRESULT gAnswer = 0;

LRESULT MonitorProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER) {
        ++gMessages;
        return gAnswer;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class ResourceMonitorTest : public testing::Test {
protected:
    void SetUp() override
    {
        WinplatTestResetUser();
        ForgetResourceMonitor();
        gMessages = 0;
        gAnswer = 0;
        WNDCLASS wc{};
        wc.lpfnWndProc = MonitorProc;
        wc.hInstance = kInstance;
        wc.lpszClassName = "Monitor";
        RegisterClass(&wc);
        monitor_ = CreateWindow("Monitor", "", WS_POPUP, 0, 0, 10, 10, 0, 0, kInstance, nullptr);
        ASSERT_NE(monitor_, 0);
    }
    void TearDown() override
    {
        WriteProfileString("Mardel", "ResourceMonitor", nullptr);
        ForgetResourceMonitor();
        DestroyWindow(monitor_);
        WinplatTestResetUser();
    }
    // Every window here belongs to the program's task: naming its module
    // makes the first top-level window the monitor.
    static void NameTheProgramAsMonitor()
    {
        TASKENTRY task{};
        task.dwSize = sizeof task;
        ASSERT_TRUE(TaskFindHandle(&task, GetCurrentTask()));
        WriteProfileString("Mardel", "ResourceMonitor", task.szModule);
        ForgetResourceMonitor();
    }
    HWND monitor_ = 0;
};

TEST_F(ResourceMonitorTest, WithoutAMonitorNothingIsSent)
{
    EXPECT_EQ(PollResourceMonitor(), 0);
    EXPECT_EQ(gMessages, 0);
}

TEST_F(ResourceMonitorTest, AnAnsweringMonitorIsRememberedAndOneThatStopsIsSoughtOnce)
{
    NameTheProgramAsMonitor();
    gAnswer = 7;
    EXPECT_EQ(PollResourceMonitor(), 7);
    EXPECT_EQ(PollResourceMonitor(), 7);
    EXPECT_EQ(gMessages, 2);
    // Remembered, then silent: asked, sought again and asked once more.
    gAnswer = 0;
    EXPECT_EQ(PollResourceMonitor(), 0);
    EXPECT_EQ(gMessages, 4);
    // Found by this poll's own search and silent: asked once.
    EXPECT_EQ(PollResourceMonitor(), 0);
    EXPECT_EQ(gMessages, 5);
}

TEST_F(ResourceMonitorTest, EachBusyCursorStepPolls)
{
    NameTheProgramAsMonitor();
    gAnswer = 1;
    WinplatSetTestClock(100000);
    SpinBusyCursor();
    WinplatSetTestClock(100050);
    SpinBusyCursor();  // within 120 ms: no step, no poll
    WinplatSetTestClock(100300);
    SpinBusyCursor();
    EXPECT_EQ(gMessages, 2);
}

TEST(TaskList, OnlyTheProgramsTaskIsKnown)
{
    TASKENTRY task{};
    task.dwSize = sizeof task;
    EXPECT_TRUE(TaskFindHandle(&task, GetCurrentTask()));
    EXPECT_EQ(task.hTask, GetCurrentTask());
    EXPECT_NE(task.hModule, 0);
    EXPECT_FALSE(TaskFindHandle(&task, static_cast<HTASK>(GetCurrentTask() + 1)));
    task.dwSize = 38;
    EXPECT_FALSE(TaskFindHandle(&task, GetCurrentTask()));
}

} // namespace
