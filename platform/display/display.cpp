#include "platform/display/display.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/user/instance_link.h"
#include "win/testing/display.h"

static const DisplayBackend* backend = nullptr;
static Surface* shownScreen = nullptr;
static std::vector<UINT> beeps;
static WinplatIdleProc idleProc = nullptr;
static WinplatIdleProc pollProc = nullptr;

static bool HasDisplayServer()
{
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

bool DisplayStart(Surface* screen)
{
    if (backend)
        return true;
    shownScreen = screen;
    const char* choice = getenv("WINPLAT_DISPLAY");
    if (choice && strcmp(choice, "headless") == 0) {
        backend = &kHeadlessDisplay;
    } else if (choice && strcmp(choice, "sdl") == 0) {
        backend = &kSdlDisplay;
    } else {
        backend = HasDisplayServer() ? &kSdlDisplay : &kHeadlessDisplay;
    }
    if (backend->open(screen))
        return true;
    // SDL that cannot start leaves the program running headless.
    backend = &kHeadlessDisplay;
    return backend->open(screen);
}

void DisplayStop()
{
    if (!backend)
        return;
    backend->close();
    backend = nullptr;
    shownScreen = nullptr;
}

const char* DisplayName()
{
    return backend ? backend->name : "none";
}

void DisplayRaise()
{
    if (backend && backend->raise)
        backend->raise();
}

void DisplayPollInput()
{
    if (pollProc)
        pollProc();
    if (backend)
        backend->poll();
}

bool DisplayWaitInput(int timeoutMs)
{
    if (!backend)
        return false;
    if (idleProc && idleProc())
        return true;
    return backend->wait(timeoutMs);
}

bool DisplayInputMayCome()
{
    if (backend != &kHeadlessDisplay || pollProc)
        return true;
    if (idleProc && idleProc())
        return true;
    return UserInstanceLinkDescriptor() >= 0;
}

static uint64_t RealMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

void DisplayPresent(bool force)
{
    static uint64_t lastShown = 0;
    if (!backend || !shownScreen)
        return;
    uint64_t now = RealMilliseconds();
    if (!force && now - lastShown < 16)
        return;
    lastShown = now;
    backend->present(shownScreen);
}

void DisplayBeep(UINT type)
{
    beeps.push_back(type);
}

std::vector<UINT> DisplayTakeBeeps()
{
    std::vector<UINT> taken;
    taken.swap(beeps);
    return taken;
}

void WinplatTestSetIdleProc(WinplatIdleProc proc)
{
    idleProc = proc;
}

void WinplatTestSetPollProc(WinplatIdleProc proc)
{
    pollProc = proc;
}
