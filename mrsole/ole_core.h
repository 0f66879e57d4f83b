// The library's own state, shared by its clipboard, server and client code,
// and _InitOleCore, the program's first call into the library.
#pragma once

#include <cstdint>

#include "core/tool_interface.h"
#include "win/types.h"

namespace mrsole {

struct OleLibraryState {
    ServiceEntry serviceEntry = nullptr; // the program's service entry
    HINSTANCE instance = 0;              // the library's own instance
    HWND mainWindow = 0;                 // the frame window (program variable 257)
    uint8_t* documentState = nullptr;    // the active DocumentState (program variable 262)
    char caption[80] = {};               // message-box caption and OLE client name
    int16_t startedEmbedded = 0;         // started with -Embedding or /Embedding
    int16_t pendingReleases = 0;         // OLE_WAIT_FOR_RELEASE answers not yet released
    int16_t releaseFlag = 0;             // set when OLE reports a release
    int16_t lastOleStatus = 0;           // the latest asynchronous OLE call's status
};

OleLibraryState& OleState();

// The program's services as the library reaches them; an empty caller before
// _InitOleCore.
ServiceCaller OleServices();

// The library's instance, for its strings and dialogs.
HINSTANCE OleLibraryInstance();

// Keeps the service entry and reads the frame window and the active document
// state; may be called again at any time to refresh both.
void _InitOleCore(ServiceEntry serviceEntry);

} // namespace mrsole
