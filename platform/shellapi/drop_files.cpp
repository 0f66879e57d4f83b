// Dropped files. The HDROP is a global block: a header giving the offset of
// the names, the drop point in client coordinates and whether it fell outside
// the client area; then the names, each ended by a zero, and one more zero.
#include <algorithm>
#include <cstring>

#include "platform/shellapi/drop_files.h"
#include "win/global_memory.h"
#include "win/shellapi.h"
#include "win/testing/shell.h"
#include "win/user.h"

namespace {

struct DropHeader {
    WORD namesOffset;
    POINT point;
    BOOL outsideClient;
};
static_assert(sizeof(DropHeader) == 8);

constexpr UINT kCountQuery = 0xFFFF;

// The window that takes the drop: the one at the point or the nearest
// ancestor within its top-level window that accepts files.
HWND AcceptingWindow(POINT point)
{
    for (HWND hwnd = WindowFromPoint(point); hwnd; hwnd = GetParent(hwnd)) {
        if (GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)
            return hwnd;
        if (!(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD))
            return 0;
    }
    return 0;
}

// The names of a drop block, read with every offset checked: the block came
// through a message and may be anything.
bool DropNames(HDROP drop, std::vector<std::string>* names, DropHeader* header)
{
    DWORD size = GlobalSize(drop);
    if (size < sizeof(DropHeader))
        return false;
    const char* bytes = static_cast<const char*>(GlobalLock(drop));
    if (!bytes)
        return false;
    memcpy(header, bytes, sizeof *header);
    bool good = header->namesOffset >= sizeof(DropHeader) && header->namesOffset < size;
    for (DWORD at = header->namesOffset; good && at < size && bytes[at];) {
        const void* end = memchr(bytes + at, 0, size - at);
        if (!end) {
            good = false;
            break;
        }
        DWORD length = static_cast<DWORD>(static_cast<const char*>(end) - (bytes + at));
        names->emplace_back(bytes + at, length);
        at += length + 1;
    }
    GlobalUnlock(drop);
    return good;
}

}  // namespace

void DragAcceptFiles(HWND hwnd, BOOL accept)
{
    if (!IsWindow(hwnd))
        return;
    LONG exStyle = GetWindowLong(hwnd, GWL_EXSTYLE);
    if (accept)
        exStyle |= WS_EX_ACCEPTFILES;
    else
        exStyle &= ~WS_EX_ACCEPTFILES;
    SetWindowLong(hwnd, GWL_EXSTYLE, exStyle);
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size)
{
    std::vector<std::string> names;
    DropHeader header;
    if (!DropNames(drop, &names, &header))
        return 0;
    if (index == kCountQuery)
        return static_cast<UINT>(names.size());
    if (index >= names.size())
        return 0;
    const std::string& name = names[index];
    if (!buffer)
        return static_cast<UINT>(name.size());
    if (size == 0)
        return 0;
    size_t length = std::min(name.size(), static_cast<size_t>(size - 1));
    memcpy(buffer, name.data(), length);
    buffer[length] = '\0';
    return static_cast<UINT>(length);
}

BOOL DragQueryPoint(HDROP drop, LPPOINT point)
{
    if (!point || GlobalSize(drop) < sizeof(DropHeader))
        return FALSE;
    const void* bytes = GlobalLock(drop);
    if (!bytes)
        return FALSE;
    DropHeader header;
    memcpy(&header, bytes, sizeof header);
    GlobalUnlock(drop);
    *point = header.point;
    return header.outsideClient ? FALSE : TRUE;
}

void DragFinish(HDROP drop)
{
    GlobalFree(drop);
}

bool ShellDropFiles(POINT point, const std::vector<std::string>& files)
{
    if (files.empty())
        return false;
    HWND hwnd = AcceptingWindow(point);
    if (!hwnd)
        return false;
    DWORD size = sizeof(DropHeader) + 1;
    for (const std::string& file : files) {
        if (file.empty() || file.find('\0') != std::string::npos)
            return false;
        size += static_cast<DWORD>(file.size() + 1);
        if (size > GLOBAL_MAX_BLOCK_SIZE)
            return false;
    }
    HDROP drop = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, size);
    char* bytes = static_cast<char*>(GlobalLock(drop));
    if (!bytes) {
        GlobalFree(drop);
        return false;
    }
    POINT client = point;
    ScreenToClient(hwnd, &client);
    RECT area;
    GetClientRect(hwnd, &area);
    DropHeader header{};
    header.namesOffset = sizeof(DropHeader);
    header.point = client;
    header.outsideClient = (client.x < area.left || client.y < area.top ||
                            client.x >= area.right || client.y >= area.bottom) ? TRUE : FALSE;
    memcpy(bytes, &header, sizeof header);
    size_t at = sizeof header;
    for (const std::string& file : files) {
        memcpy(bytes + at, file.c_str(), file.size() + 1);
        at += file.size() + 1;
    }
    GlobalUnlock(drop);
    if (!PostMessage(hwnd, WM_DROPFILES, drop, 0)) {
        GlobalFree(drop);
        return false;
    }
    return true;
}

BOOL WinplatTestDropFiles(int x, int y, const char* const* files, int count)
{
    if (!files || count <= 0)
        return FALSE;
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        if (!files[i])
            return FALSE;
        names.emplace_back(files[i]);
    }
    POINT point{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    return ShellDropFiles(point, names) ? TRUE : FALSE;
}
