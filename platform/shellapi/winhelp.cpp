// WinHelp: no help viewer runs here, so each request is kept for the tests to
// read and the call succeeds as it does when the viewer takes the request.
#include <algorithm>
#include <cstring>
#include <vector>

#include "win/shellapi.h"
#include "win/testing/shell.h"

static std::vector<WinplatHelpRequest>& Requests()
{
    static std::vector<WinplatHelpRequest> requests;
    return requests;
}

BOOL WinHelp(HWND hwnd, LPCSTR file, UINT command, uintptr_t data)
{
    WinplatHelpRequest request{};
    request.hwnd = hwnd;
    if (file)
        strncpy(request.file, file, sizeof request.file - 1);
    request.command = command;
    request.data = static_cast<DWORD>(data);
    if ((command == HELP_KEY || command == HELP_PARTIALKEY) && data != 0)
        strncpy(request.key, reinterpret_cast<const char*>(data), sizeof request.key - 1);
    Requests().push_back(request);
    return TRUE;
}

int WinplatTestTakeHelpRequests(WinplatHelpRequest* requests, int capacity)
{
    std::vector<WinplatHelpRequest> taken;
    taken.swap(Requests());
    int count = std::min(capacity, static_cast<int>(taken.size()));
    for (int i = 0; requests && i < count; ++i)
        requests[i] = taken[static_cast<size_t>(i)];
    return static_cast<int>(taken.size());
}
