#include "shell/frame/background_menu_load.h"

#include "core/tool_menus.h"
#include "shell/document/document_window.h"
#include "shell/frame/frame_window.h"
#include "shell/frame/menu_numbers.h"
#include "win/user.h"

namespace {

struct BackgroundLoad {
    HWND window = 0;
    TIMERPROC proc = nullptr;
    int16_t counter = 0;
};

BackgroundLoad gLoad;

} // namespace

void StartBackgroundMenuLoad()
{
    HWND frame = FrameWindow();
    if (frame == 0 || gLoad.proc != nullptr)
        return;
    // The procedure is handed over directly, as the frame's other callbacks
    // are: a procedure instance adds nothing here.
    if (SetTimer(frame, kBackgroundMenuLoadTimer, kBackgroundMenuLoadPeriod, &BACKGROUNDMENULOADPROC) == 0)
        return;
    gLoad.window = frame;
    gLoad.proc = &BACKGROUNDMENULOADPROC;
    gLoad.counter = 0;
}

void StopBackgroundMenuLoad()
{
    if (gLoad.proc != nullptr && IsWindow(gLoad.window))
        KillTimer(gLoad.window, kBackgroundMenuLoadTimer);
    gLoad = BackgroundLoad{};
}

BOOL BackgroundMenuLoadRunning()
{
    return gLoad.proc != nullptr;
}

int16_t BackgroundMenuLoadCounter()
{
    return gLoad.counter;
}

void BACKGROUNDMENULOADPROC(HWND, UINT, UINT, DWORD)
{
    HWND frame = FrameWindow();
    if (GetActiveDocWindow() == 0 || frame == 0 || GetActiveWindow() != frame)
        return;
    if (gLoad.counter >= kBackgroundMenuCount)
        return;
    // Text, Managers, Edit, Object, Layout, Effects, File.
    HMENU menu = BackgroundMenuAt(gLoad.counter);
    if (PendingMenuTable() == 0) {
        // Nothing is owed any more.
        gLoad.counter = kBackgroundMenuCount;
        return;
    }
    if (menu == 0 || LoadToolsForMenu(menu, 1) == 0)
        ++gLoad.counter;
}
