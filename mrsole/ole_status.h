// What the clipboard, server and client code share around OLE calls: the
// mapping of an OLE status to go on or stop (with its message), and the
// message loops that wait for a release or a server's answer.
#pragma once

#include <cstdint>

namespace mrsole {

// OLESTATUS values the library tells apart.
constexpr int16_t kOleOk = 0;
constexpr int16_t kOleWaitForRelease = 1;
constexpr int16_t kOleBusy = 2;
constexpr int16_t kOleErrorStatic = 6;

// 0 to go on, nonzero when the call failed (the message is shown here).
int16_t CheckOLEStatus(int16_t status);

// Dispatches messages until the release flag is set again (it is cleared
// first); for callers whose OLE call answered OLE_WAIT_FOR_RELEASE. Nonzero
// when the wait gave up.
int16_t WaitForObjectRelease();
// Sets *flag to 0 and dispatches messages until it becomes nonzero.
int16_t WaitForFlag(int16_t* flag);

// "Failed to launch server application." with the object's class.
void ReportLaunchFailure(int16_t objectId);

// GetDeviceCaps of a window DC of the desktop.
int16_t DesktopDeviceCaps(int16_t index);

} // namespace mrsole
