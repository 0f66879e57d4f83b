#include "tests/alerts/dialog_driver.h"

#include "win/testing/display.h"

namespace dialog_driver {

namespace {

std::function<void(HWND)> gCheck;
BYTE gKey = VK_RETURN;
int gStage = 0;
bool gRan = false;

BOOL Idle()
{
    switch (gStage++) {
    case 0:
        gRan = true;
        if (gCheck)
            gCheck(GetActiveWindow());
        WinplatTestKey(gKey, TRUE, 0);
        return TRUE;
    case 1:
        WinplatTestKey(gKey, FALSE, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

void Expect(std::function<void(HWND dialog)> check, BYTE key)
{
    gCheck = std::move(check);
    gKey = key;
    gStage = 0;
    gRan = false;
    WinplatTestSetIdleProc(Idle);
}

bool Ran()
{
    return gRan;
}

void Stop()
{
    WinplatTestSetIdleProc(nullptr);
    gCheck = nullptr;
}

std::string ItemText(HWND dialog, int id)
{
    char text[512] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

std::string WindowText(HWND window)
{
    char text[512] = "";
    GetWindowText(window, text, sizeof text);
    return text;
}

}  // namespace dialog_driver
