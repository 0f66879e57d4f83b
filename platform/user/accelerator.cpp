// Accelerator tables: LoadAccelerators and TranslateAccelerator.
#include <map>
#include <vector>

#include "platform/kernel/resource_bytes.h"
#include "platform/user/menu_record.h"
#include "win/resource.h"

struct AccelEntry {
    BYTE flags;
    WORD key;
    WORD id;
};

static constexpr BYTE kLastEntry = 0x80;
static constexpr BYTE kEntryFlags = FVIRTKEY | FNOINVERT | FSHIFT | FCONTROL | FALT | kLastEntry;
static constexpr size_t kEntrySize = 5;
// Accelerator handles are odd values from here, apart from menus' and windows'.
static constexpr WORD kFirstAccel = 0x8001;

struct AccelTable {
    std::map<HACCEL, std::vector<AccelEntry>> tables;
    WORD next = kFirstAccel;
};

static AccelTable& Tables()
{
    static AccelTable tables;
    return tables;
}

HACCEL WinplatLoadAcceleratorsBytes(const BYTE* bytes, DWORD size)
{
    if (!bytes)
        return 0;
    std::vector<AccelEntry> entries;
    for (DWORD at = 0;; at += kEntrySize) {
        if (size - at < kEntrySize)
            return 0;  // cut short before the last entry
        AccelEntry entry{bytes[at], static_cast<WORD>(bytes[at + 1] | (bytes[at + 2] << 8)),
                         static_cast<WORD>(bytes[at + 3] | (bytes[at + 4] << 8))};
        if (entry.flags & ~kEntryFlags)
            return 0;
        entries.push_back(entry);
        if (entry.flags & kLastEntry)
            break;
    }
    AccelTable& table = Tables();
    for (int tries = 0; tries < 0x4000; ++tries) {
        HACCEL handle = table.next;
        table.next = static_cast<WORD>(table.next + 2);
        if (table.next < kFirstAccel)
            table.next = kFirstAccel;
        if (table.tables.count(handle))
            continue;
        table.tables[handle] = std::move(entries);
        return handle;
    }
    return 0;
}

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name)
{
    if (!name)
        return 0;
    WinplatResourceBytes bytes{};
    if (!WinplatFindResourceBytes(instance, RT_ACCELERATOR, name, &bytes))
        return 0;
    return WinplatLoadAcceleratorsBytes(bytes.data, bytes.size);
}

static bool KeyDown(int key)
{
    return (GetKeyState(key) & 0x8000) != 0;
}

// Whether `entry` is the key of `msg`.
static bool Matches(const AccelEntry& entry, const MSG& msg)
{
    bool alt = (msg.message == WM_SYSKEYDOWN || msg.message == WM_SYSCHAR) &&
               (msg.lParam & 0x20000000L) != 0;
    if (msg.message == WM_SYSKEYDOWN || msg.message == WM_SYSCHAR)
        alt = alt || KeyDown(VK_MENU);
    if (entry.flags & FVIRTKEY) {
        if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)
            return false;
        if (entry.key != msg.wParam)
            return false;
        return ((entry.flags & FSHIFT) != 0) == KeyDown(VK_SHIFT) &&
               ((entry.flags & FCONTROL) != 0) == KeyDown(VK_CONTROL) &&
               ((entry.flags & FALT) != 0) == alt;
    }
    if (msg.message != WM_CHAR && msg.message != WM_SYSCHAR)
        return false;
    return entry.key == msg.wParam && ((entry.flags & FALT) != 0) == alt;
}

// The pop-up of `menu` (searched through its pop-ups) that holds command `id`,
// with its position in the menu above it.
static bool FindHolder(HMENU handle, UINT id, HMENU* holder, int* position, int depth)
{
    Menu* menu = UserMenuFromHandle(handle);
    if (!menu || depth > 16)
        return false;
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItem& item = menu->items[i];
        if (!(item.flags & MF_POPUP))
            continue;
        Menu* popup = UserMenuFromHandle(item.popup);
        if (!popup)
            continue;
        for (const MenuItem& inner : popup->items) {
            if (!(inner.flags & (MF_POPUP | MF_SEPARATOR)) && inner.id == id) {
                *holder = item.popup;
                *position = static_cast<int>(i);
                return true;
            }
        }
        if (FindHolder(item.popup, id, holder, position, depth + 1))
            return true;
    }
    return false;
}

// Sends what choosing `id` from the window's menu would: the init messages for
// the menu and the pop-up that hold it, then the command unless the item is
// disabled.
static void SendAccelerator(HWND hwnd, WORD id)
{
    HMENU bar = GetMenu(hwnd);
    bool iconic = IsIconic(hwnd) != FALSE;
    UINT state = bar ? GetMenuState(bar, id, MF_BYCOMMAND) : static_cast<UINT>(-1);
    if (state != static_cast<UINT>(-1) && !iconic && !GetCapture()) {
        SendMessage(hwnd, WM_INITMENU, bar, 0);
        HMENU holder = 0;
        int position = 0;
        if (FindHolder(bar, id, &holder, &position, 0))
            SendMessage(hwnd, WM_INITMENUPOPUP, holder, MAKELPARAM(position, 0));
        // The init messages may have changed the item.
        state = GetMenuState(bar, id, MF_BYCOMMAND);
    }
    if (state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED)))
        return;
    SendMessage(hwnd, WM_COMMAND, id, MAKELPARAM(0, 1));
}

int TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg)
{
    if (!msg || !IsWindow(hwnd))
        return 0;
    auto found = Tables().tables.find(accel);
    if (found == Tables().tables.end())
        return 0;
    for (const AccelEntry& entry : found->second) {
        if (!Matches(entry, *msg))
            continue;
        SendAccelerator(hwnd, entry.id);
        return 1;
    }
    return 0;
}
