#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/kernel/system_resources.h"
#include "win/global_memory.h"
#include "win/system.h"
#include "win/testing/clock.h"
#include "win/testing/system.h"
#include "win/toolhelp.h"

namespace {

TEST(TickCount, TheTestClockStandsStillUntilMovedAndWraps)
{
    WinplatSetTestClock(1000);
    EXPECT_EQ(GetTickCount(), 1000u);
    EXPECT_EQ(GetTickCount(), 1000u);
    WinplatAdvanceTestClock(250);
    EXPECT_EQ(GetTickCount(), 1250u);

    WinplatSetTestClock(0xFFFFFF00u);
    WinplatAdvanceTestClock(0x200);
    EXPECT_EQ(GetTickCount(), 0x100u);
    WinplatUseRealClock();
}

TEST(TickCount, RealTimeRunsInMilliseconds)
{
    WinplatUseRealClock();
    DWORD before = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    DWORD elapsed = GetTickCount() - before; // unsigned: right across a wrap too
    EXPECT_GE(elapsed, 29u);
    EXPECT_LT(elapsed, 5000u);

    WinplatAdvanceTestClock(60000);
    DWORD stopped = GetTickCount();
    EXPECT_GE(stopped - before, 60000u) << "advancing a running clock starts from now";
    EXPECT_EQ(GetTickCount(), stopped);
    WinplatUseRealClock();
}

TEST(Version, AnswersWindows310PackedAsWindowsPacksIt)
{
    DWORD version = GetVersion();
    EXPECT_EQ(LOWORD(version), 0x0A03);
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d", LOBYTE(LOWORD(version)), HIBYTE(LOWORD(version)));
    EXPECT_STREQ(text, "3.10");
    EXPECT_EQ(HIWORD(version), 0x0500) << "MS-DOS 5.00, major in the high byte";

    WinplatSetWindowsVersion(3, 0);
    EXPECT_EQ(LOWORD(GetVersion()), 0x0003);
    WinplatResetWindowsVersion();
    EXPECT_EQ(LOWORD(GetVersion()), 0x0A03);
}

TEST(FreeSystemResources, FollowTheChargedHeaps)
{
    const DWORD gdiBefore = SystemHeapUsed(SYSTEM_HEAP_GDI);
    const DWORD userBefore = SystemHeapUsed(SYSTEM_HEAP_USER);
    SystemHeapRelease(SYSTEM_HEAP_GDI, gdiBefore);
    SystemHeapRelease(SYSTEM_HEAP_USER, userBefore);

    EXPECT_EQ(GetFreeSystemResources(GFSR_SYSTEMRESOURCES), 100u);
    SystemHeapCharge(SYSTEM_HEAP_GDI, 0x8000);
    SystemHeapCharge(SYSTEM_HEAP_USER, 0xC000);
    EXPECT_EQ(GetFreeSystemResources(GFSR_GDIRESOURCES), 50u);
    EXPECT_EQ(GetFreeSystemResources(GFSR_USERRESOURCES), 25u);
    EXPECT_EQ(GetFreeSystemResources(GFSR_SYSTEMRESOURCES), 25u) << "the fuller heap decides";

    SystemHeapCharge(SYSTEM_HEAP_GDI, 0x20000);
    EXPECT_EQ(GetFreeSystemResources(GFSR_GDIRESOURCES), 0u) << "an overfull heap has nothing free";
    SystemHeapRelease(SYSTEM_HEAP_GDI, 0xFFFFFFFF);
    EXPECT_EQ(SystemHeapUsed(SYSTEM_HEAP_GDI), 0u) << "a release never goes below empty";
    EXPECT_EQ(GetFreeSystemResources(3), 0u);

    SystemHeapRelease(SYSTEM_HEAP_USER, 0xC000);
    SystemHeapCharge(SYSTEM_HEAP_GDI, gdiBefore);
    SystemHeapCharge(SYSTEM_HEAP_USER, userBefore);
}

TEST(DebugBreak, WithoutADebuggerItOnlyCounts)
{
    DWORD before = WinplatDebugBreakCount();
    DebugBreak();
    DebugBreak();
    EXPECT_EQ(WinplatDebugBreakCount(), before + 2);
}

TEST(GlobalInfo, CountsTheBlocksOfTheGlobalHeap)
{
    GLOBALINFO info{};
    EXPECT_FALSE(GlobalInfo(&info)) << "dwSize must be set";
    EXPECT_FALSE(GlobalInfo(nullptr));

    info.dwSize = sizeof info;
    ASSERT_TRUE(GlobalInfo(&info));
    GLOBALINFO before = info;

    HGLOBAL plain = GlobalAlloc(GMEM_MOVEABLE, 100);
    HGLOBAL loose = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 100);
    ASSERT_TRUE(GlobalInfo(&info));
    EXPECT_EQ(info.wcItems, before.wcItems + 2);
    EXPECT_EQ(info.wcItemsLRU, before.wcItemsLRU + 1);
    EXPECT_EQ(info.wcItemsFree, 0);

    GlobalFree(plain);
    GlobalFree(loose);
    ASSERT_TRUE(GlobalInfo(&info));
    EXPECT_EQ(info.wcItems, before.wcItems);
}

} // namespace
