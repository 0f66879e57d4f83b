/*
 * Maps the status of an OLE call to go on or stop, and pumps messages while another program's
 * answer is awaited. CheckOLEStatus picks the message to show and counts the awaited releases in
 * the shared OleState. WaitForObjectRelease and WaitForFlag both clear a flag and then run
 * WaitForFlagSet, which ends when a dispatched message has led to the flag being set or the limit
 * has passed. ReportLaunchFailure and DesktopDeviceCaps stand apart from that state machinery.
 */
#include "mrsole/ole_status.h"

#include <chrono>
#include <cstring>
#include <string>

#include "mrsole/clipboard_state.h"
#include "mrsole/links_dialog.h"
#include "mrsole/ole_objects.h"
#include "mrsole/ole_core.h"
#include "win/gdi.h"
#include "win/global_memory.h"
#include "win/user_clipboard.h"
#include "win/user.h"

namespace mrsole {

namespace {

constexpr int16_t kServerBusyString = 10024;
constexpr int16_t kStaticUnexpectedString = 10036;
constexpr int16_t kConnectFailedString = 10034;
constexpr int16_t kLaunchFailedString = 10020;
constexpr int32_t kVarActiveDocWindow = 258;
constexpr int32_t kVarSelectionState = 43;
constexpr int kWaitLimitMilliseconds = 90000;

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
    // Window 0 and an open filter take the messages of every window of this thread, so the
    // notification that sets the awaited flag gets through.
    MSG message;
    if (PeekMessage(&message, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
        return;
    }
    WaitMessage();
}

// Every answer of another program comes within the OLE libraries' own
// deadlines; this one is the last guard, so that a notification that never
// comes cannot hold the program for good. 0 when the flag was set.
int16_t WaitForFlagSet(const int16_t* flag)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitLimitMilliseconds);
    while (*flag == 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return 1;
        DispatchOrWait();
    }
    return 0;
}

// Exactly one object selected, and it a linked OLE object.
bool SingleLinkSelected()
{
    ServiceCaller services = OleServices();
    // Entry is tested first, so no global is asked for without the services.
    if (services.Entry() == nullptr || services.GetAppGlobalShort(kVarSelectionState) == -1)
        return false;
    if (services.CountSelected() != 1)
        return false;
    const OleObjectRecord* record = OleRecordOf(services.GetSelectedObject(0));
    return record != nullptr && record->type == kOleLinked;
}

} // namespace

int16_t CheckOLEStatus(int16_t status)
{
    OleLibraryState& state = OleState();
    switch (status) {
    case kOleOk:
        return 0;
    case kOleWaitForRelease:
        // The cursor call is made just when the count leaves 0; a second and third wait raise it
        // to 3 without another call.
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
    // Any status not known here stops the caller with 1 and shows no message.
    if (!IsConnectionError(status))
        return 1;
    // A single selected link gets the link dialog in place of the plain message; 3 tells the
    // caller that the dialog answered nonzero, 1 that it did not.
    if (SingleLinkSelected())
        return OfferLinkProperties() != 0 ? 3 : 1;
    ReportOLEError(kConnectFailedString);
    return 1;
}

// The clear forgets a release already noted, so call this before other messages are dispatched
// after the OLE call.
int16_t WaitForObjectRelease()
{
    OleLibraryState& state = OleState();
    state.releaseFlag = 0;
    return WaitForFlagSet(&state.releaseFlag);
}

// The flag must outlive the wait, since it is read again after each message. Null answers 1, like
// a wait that gave up.
int16_t WaitForFlag(int16_t* flag)
{
    if (flag == nullptr)
        return 1;
    *flag = 0;
    return WaitForFlagSet(flag);
}

void ReportLaunchFailure(int16_t objectId)
{
    const OleObjectRecord* record = OleRecordOf(objectId);
    LPOLEOBJECT object = record != nullptr ? OleObjectOfKey(record->currentObject) : nullptr;
    if (object == nullptr) {
        ReportOLEError(kLaunchFailedString);
        return;
    }
    char text[400] = "";
    LoadString(OleLibraryInstance(), kLaunchFailedString, text, 200);
    // Both formats begin with the class name ended by a zero byte, so strnlen cuts off the
    // document and item names behind it.
    UINT format = RegisterClipboardFormat(record->type == kOleLinked ? "ObjectLink" : "OwnerLink");
    HANDLE data = 0;
    std::string className;
    if (OleGetData(object, static_cast<OLECLIPFORMAT>(format), &data) == OLE_OK && data != 0) {
        const auto* bytes = static_cast<const char*>(GlobalLock(data));
        if (bytes != nullptr)
            className.assign(bytes, strnlen(bytes, GlobalSize(data)));
        GlobalUnlock(data);
    }
    std::string message = std::string(text) + "\n[" + className.substr(0, 150) + "]";
    ServiceCaller services = OleServices();
    // The cast through uint16_t keeps a window handle of 0x8000 or more from turning negative.
    HWND owner = services.Entry() != nullptr
        ? static_cast<HWND>(static_cast<uint16_t>(services.GetAppGlobalShort(kVarActiveDocWindow))) : 0;
    MessageBox(owner, message.c_str(), OleState().caption, MB_ICONEXCLAMATION);
}

// Answers 0 when no DC can be had, the same as a capability that is 0.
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
