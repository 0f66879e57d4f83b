// Answers the next modal alert with Enter, so that code which alerts on a
// failure can run in tests; Stop() leaves the idle moments alone again.
#pragma once

#include "win/testing/display.h"
#include "win/user.h"

namespace alert_answer {

inline int gStage = 0;

inline BOOL PressEnter()
{
    switch (gStage++) {
    case 0:
        WinplatTestKey(VK_RETURN, TRUE, 0);
        return TRUE;
    case 1:
        WinplatTestKey(VK_RETURN, FALSE, 0);
        gStage = 0; // ready for the next alert
        return TRUE;
    default:
        return FALSE;
    }
}

inline void Start()
{
    gStage = 0;
    WinplatTestSetIdleProc(PressEnter);
}

inline void Stop()
{
    WinplatTestSetIdleProc(nullptr);
}

} // namespace alert_answer
