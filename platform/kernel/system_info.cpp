// The tick count (real or stopped for tests), the reported Windows version, the
// free system resources over the two accounted heaps, and DebugBreak.
#include "win/system.h"
#include "win/testing/clock.h"
#include "win/testing/system.h"

#include "platform/kernel/system_resources.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// The MS-DOS version reported in the high word of GetVersion: 5.00.
constexpr WORD kDosVersion = 0x0500;
constexpr BYTE kWindowsMajor = 3;
constexpr BYTE kWindowsMinor = 10;

struct TestClock {
    bool stopped = false;
    DWORD ticks = 0;
};

TestClock testClock;
BYTE windowsMajor = kWindowsMajor;
BYTE windowsMinor = kWindowsMinor;
DWORD debugBreaks = 0;
DWORD heapUsed[2] = {0, 0};

DWORD RealTicks()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms); // wraps as Windows' count does
}

bool DebuggerAttached()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return false;
    char line[256];
    long tracer = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            tracer = std::strtol(line + 10, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return tracer != 0;
}

bool ValidHeap(SystemHeap heap)
{
    return heap == SYSTEM_HEAP_GDI || heap == SYSTEM_HEAP_USER;
}

UINT FreePercent(SystemHeap heap)
{
    DWORD used = heapUsed[heap] < SYSTEM_HEAP_SIZE ? heapUsed[heap] : SYSTEM_HEAP_SIZE;
    return static_cast<UINT>((SYSTEM_HEAP_SIZE - used) * 100u / SYSTEM_HEAP_SIZE);
}

} // namespace

DWORD GetTickCount()
{
    return testClock.stopped ? testClock.ticks : RealTicks();
}

DWORD GetVersion()
{
    WORD windows = MAKEWORD(windowsMajor, windowsMinor);
    return static_cast<DWORD>(MAKELONG(windows, kDosVersion));
}

UINT GetFreeSystemResources(UINT resource)
{
    UINT gdi = FreePercent(SYSTEM_HEAP_GDI);
    UINT user = FreePercent(SYSTEM_HEAP_USER);
    switch (resource) {
    case GFSR_SYSTEMRESOURCES:
        return gdi < user ? gdi : user;
    case GFSR_GDIRESOURCES:
        return gdi;
    case GFSR_USERRESOURCES:
        return user;
    default:
        return 0;
    }
}

void DebugBreak()
{
    ++debugBreaks;
    if (DebuggerAttached())
        std::raise(SIGTRAP);
}

void SystemHeapCharge(SystemHeap heap, DWORD bytes)
{
    if (!ValidHeap(heap))
        return;
    uint64_t used = static_cast<uint64_t>(heapUsed[heap]) + bytes;
    heapUsed[heap] = used > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(used);
}

void SystemHeapRelease(SystemHeap heap, DWORD bytes)
{
    if (!ValidHeap(heap))
        return;
    heapUsed[heap] = bytes < heapUsed[heap] ? heapUsed[heap] - bytes : 0;
}

DWORD SystemHeapUsed(SystemHeap heap)
{
    return ValidHeap(heap) ? heapUsed[heap] : 0;
}

void WinplatSetTestClock(DWORD ticks)
{
    testClock.stopped = true;
    testClock.ticks = ticks;
}

void WinplatAdvanceTestClock(DWORD ticks)
{
    if (!testClock.stopped)
        WinplatSetTestClock(RealTicks());
    testClock.ticks += ticks; // unsigned: wraps as the real count does
}

void WinplatUseRealClock()
{
    testClock.stopped = false;
}

BOOL WinplatTestClockStopped()
{
    return testClock.stopped ? TRUE : FALSE;
}

void WinplatSetWindowsVersion(BYTE major, BYTE minor)
{
    windowsMajor = major;
    windowsMinor = minor;
}

void WinplatResetWindowsVersion()
{
    windowsMajor = kWindowsMajor;
    windowsMinor = kWindowsMinor;
}

DWORD WinplatDebugBreakCount()
{
    return debugBreaks;
}
