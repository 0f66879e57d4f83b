#include "mrsole/ole_status.h"

#include "mrsole/clipboard_state.h"
#include "mrsole/ole_core.h"
#include "win/gdi.h"
#include "win/user.h"

namespace mrsole {

namespace {

constexpr int16_t kServerBusyString = 10024;
constexpr int16_t kStaticUnexpectedString = 10036;
constexpr int16_t kConnectFailedString = 10034;

// Network, open, communication, show, verb, picture-advise, rename-advise and
// picture-request errors: the link's server could not be reached.
bool IsConnectionError(int16_t status)
{
    switch (status) {
    case 28:
    case 33:
    case 36:
    case 39:
    case 40:
    case 42:
    case 43:
    case 46:
        return true;
    default:
        return false;
    }
}

// One pass of the waits' message loop: a message dispatched, or a wait for
// the next one.
void DispatchOrWait()
{
    MSG message;
    if (PeekMessage(&message, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
        return;
    }
    WaitMessage();
}

} // namespace

int16_t CheckOLEStatus(int16_t status)
{
    OleLibraryState& state = OleState();
    switch (status) {
    case kOleOk:
        return 0;
    case kOleWaitForRelease:
        if (state.pendingReleases == 0 && OleServices().Entry() != nullptr)
            OleServices().SpinBusyCursor();
        ++state.pendingReleases;
        return 0;
    case kOleBusy:
        ReportOLEError(kServerBusyString);
        return 1;
    case kOleErrorStatic:
        ReportOLEError(kStaticUnexpectedString);
        return 1;
    default:
        break;
    }
    if (!IsConnectionError(status))
        return 1;
    // A single selected linked object offers the Links dialog here ("Link
    // unavailable.") once the OLE client objects and the Links dialog exist.
    ReportOLEError(kConnectFailedString);
    return 1;
}

void WaitForObjectRelease()
{
    OleLibraryState& state = OleState();
    state.releaseFlag = 0;
    while (state.releaseFlag == 0)
        DispatchOrWait();
}

void WaitForFlag(int16_t* flag)
{
    if (flag == nullptr)
        return;
    *flag = 0;
    while (*flag == 0)
        DispatchOrWait();
}

int16_t DesktopDeviceCaps(int16_t index)
{
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDC(desktop);
    int value = dc != 0 ? GetDeviceCaps(dc, index) : 0;
    if (dc != 0)
        ReleaseDC(desktop, dc);
    return static_cast<int16_t>(value);
}

} // namespace mrsole
