#include "shell/app/resource_monitor.h"

#include <cstring>

#include "win/profile.h"
#include "win/toolhelp.h"
#include "win/user.h"

namespace {

constexpr int kModuleNameBytes = MAX_MODULE_NAME + 1;

struct MonitorPair {
    HTASK task = 0;
    HWND window = 0;
};

MonitorPair gMonitor;
char gModuleName[kModuleNameBytes] = "";
bool gNameRead = false;

const char* MonitorModuleName()
{
    if (!gNameRead) {
        GetProfileString("Mardel", "ResourceMonitor", "RESMON", gModuleName, sizeof gModuleName);
        gNameRead = true;
    }
    return gModuleName;
}

void SearchForMonitor()
{
    gMonitor = MonitorPair{};
    EnumWindows(ENUMAPPLWINDOWSPROC, reinterpret_cast<LPARAM>(&gMonitor));
}

} // namespace

BOOL ENUMAPPLWINDOWSPROC(HWND window, LPARAM pair)
{
    auto* monitor = reinterpret_cast<MonitorPair*>(pair);
    HTASK task = GetWindowTask(window);
    if (monitor == nullptr || task == 0)
        return TRUE;
    TASKENTRY entry{};
    entry.dwSize = sizeof entry;
    if (!TaskFindHandle(&entry, task) || lstrcmp(entry.szModule, MonitorModuleName()) != 0)
        return TRUE;
    monitor->task = task;
    monitor->window = window;
    return FALSE;
}

LRESULT PollResourceMonitor()
{
    bool remembered = gMonitor.task != 0 && gMonitor.window != 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!remembered)
            SearchForMonitor();
        if (gMonitor.window == 0)
            return 0;
        LRESULT answer = SendMessage(gMonitor.window, WM_USER, 0, 0);
        if (answer != 0)
            return answer;
        gMonitor = MonitorPair{};
        // A monitor remembered from an earlier poll may have been replaced:
        // look once more; one found by this poll's own search is left.
        if (!remembered)
            return 0;
        remembered = false;
    }
    return 0;
}

void ForgetResourceMonitor()
{
    gMonitor = MonitorPair{};
    gNameRead = false;
    gModuleName[0] = '\0';
}
