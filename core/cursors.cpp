#include "core/cursors.h"

#include <cstring>

#include "core/app_globals.h"
#include "shell/app/resource_monitor.h"
#include "shell/document/document_window.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/system.h"
#include "win/user.h"

namespace {

// Program variable 31: the tick count of the last busy step.
constexpr int32_t kAppGlobalLastBusyStep = 31;

// Steps closer together than this (milliseconds) are skipped; a pause longer
// than the restart time begins the animation again.
constexpr int32_t kBusyStepInterval = 120;
constexpr int32_t kBusyRestart = 2000;

// Windows 3.10 as major << 8 | minor.
constexpr uint16_t kWindows310 = 0x030A;

int16_t gSuspendCount = 0;
int16_t gBusyFrame = kFirstBusyCursor;
bool gBusyShown = false;
bool gObscured = false;
HCURSOR gCurrentCursor = 0;

DWORD LastBusyStep()
{
    uint32_t ticks = 0;
    if (const uint8_t* place = AppGlobalAddress(kAppGlobalLastBusyStep))
        memcpy(&ticks, place, sizeof ticks);
    return ticks;
}

void SetLastBusyStep(DWORD ticks)
{
    uint32_t value = ticks;
    if (uint8_t* place = AppGlobalAddress(kAppGlobalLastBusyStep))
        memcpy(place, &value, sizeof value);
}

// The animation runs 40-44, then one of two arms, 45-47 or 48-50, chosen by a
// bit of the clock, and wraps to 40.
int16_t NextBusyFrame(int16_t frame, DWORD now, int32_t elapsed)
{
    if (elapsed > kBusyRestart)
        return kFirstBusyCursor;
    if (frame == 44)
        return (now & 0x40) ? 45 : 48;
    if (frame == 47 || frame == 50 || frame < kFirstBusyCursor || frame > kLastBusyCursor)
        return kFirstBusyCursor;
    return static_cast<int16_t>(frame + 1);
}

uint16_t WindowsVersion()
{
    DWORD version = GetVersion();
    return static_cast<uint16_t>((version & 0xFF) << 8 | (version >> 8 & 0xFF));
}

} // namespace

void SpinBusyCursor()
{
    if (gSuspendCount > 0)
        return;
    DWORD now = GetTickCount();
    int32_t elapsed = static_cast<int32_t>(now - LastBusyStep());
    if (elapsed <= kBusyStepInterval)
        return;
    PollResourceMonitor();
    gBusyFrame = NextBusyFrame(gBusyFrame, now, elapsed);
    HCURSOR frame = LoadCursor(GetModuleHandle(nullptr), MAKEINTRESOURCE(gBusyFrame));
    if (frame) {
        SetCursorShape(frame);
        gBusyShown = true;
    }
    SetLastBusyStep(now);
}

void RestartBusyCursorClock()
{
    SetLastBusyStep(GetTickCount());
}

void SuspendCursorSpin()
{
    ++gSuspendCount;
}

void ResumeCursorSpin()
{
    --gSuspendCount;
}

bool CursorSpinSuspended()
{
    return gSuspendCount > 0;
}

void SetCursorShape(HCURSOR cursor)
{
    SetCursor(cursor);
    gCurrentCursor = cursor;
}

HCURSOR GetCurrentCursor()
{
    if (WindowsVersion() < kWindows310)
        return gCurrentCursor;
    return GetCursor();
}

void InitCursor()
{
    SetCursor(LoadCursor(0, IDC_ARROW));
}

void ObscureCursor()
{
    if (gObscured)
        return;
    HWND view = GetActiveView();
    if (view == 0 || GetFocus() != view)
        return;
    ShowCursor(FALSE);
    gObscured = true;
}

bool CursorObscured()
{
    return gObscured;
}

void RevealObscuredCursor(UINT message)
{
    if (!gObscured || (message != WM_MOUSEMOVE && message != WM_NCMOUSEMOVE))
        return;
    ShowCursor(TRUE);
    gObscured = false;
}

bool BusyCursorShown()
{
    return gBusyShown;
}

void ClearBusyCursorShown()
{
    gBusyShown = false;
}
