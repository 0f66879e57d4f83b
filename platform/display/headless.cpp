// The headless display: the screen stays in memory and input comes only from
// tests (or another instance).
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/display/display.h"
#include "platform/user/instance_link.h"
#include <poll.h>

static bool HeadlessOpen(Surface*)
{
    return true;
}

static void HeadlessClose() {}

static void HeadlessPoll() {}

static bool HeadlessWait(int timeoutMs)
{
    // Another instance may call.
    int link = UserInstanceLinkDescriptor();
    if (link >= 0) {
        pollfd waiting{link, POLLIN, 0};
        return poll(&waiting, 1, timeoutMs) > 0;
    }
    if (timeoutMs < 0) {
        // Nothing can ever arrive: waiting would hang the program for good.
        fprintf(stderr, "winplat: headless display waits for input that cannot come\n");
        abort();
    }
    if (timeoutMs > 0) {
        timespec pause{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
        nanosleep(&pause, nullptr);
    }
    return false;
}

static void HeadlessPresent(const Surface*) {}

const DisplayBackend kHeadlessDisplay = {
    "headless", HeadlessOpen, HeadlessClose, HeadlessPoll, HeadlessWait, HeadlessPresent, nullptr,
};
