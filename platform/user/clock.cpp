#include "platform/user/clock.h"

#include "win/system.h"
#include "win/testing/clock.h"

DWORD UserTickCount()
{
    return GetTickCount();
}

bool UserClockStopped()
{
    return WinplatTestClockStopped() != FALSE;
}

void UserMoveStoppedClock(DWORD milliseconds)
{
    WinplatAdvanceTestClock(milliseconds);
}
