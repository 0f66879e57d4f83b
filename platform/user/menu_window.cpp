// Menus attached to windows: the menu bar (SetMenu, GetMenu, DrawMenuBar,
// HiliteMenuItem) and the system menu of each window.
#include <map>

#include "platform/user/menu_draw.h"
#include "platform/user/menu_layout.h"
#include "platform/user/menu_record.h"
#include "platform/user/nonclient.h"
#include "platform/user/startup.h"

BOOL SetMenu(HWND hwnd, HMENU menu)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window || UserIsChild(window))
        return FALSE;
    if (menu && !UserMenuFromHandle(menu))
        return FALSE;
    window->menu = menu;
    window->id = menu;
    UserMeasureMenuItems(menu, hwnd);
    if (!UserWindowFromHandle(hwnd))
        return FALSE;
    // The bar comes or goes: the client area changes with it.
    SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

HMENU GetMenu(HWND hwnd)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window || UserIsChild(window))
        return 0;
    return window->menu;
}

void DrawMenuBar(HWND hwnd)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window || UserIsChild(window) || !window->menu)
        return;
    UserMeasureMenuItems(window->menu, hwnd);
    window = UserWindowFromHandle(hwnd);
    if (!window || !window->menu)
        return;
    // Items added or removed may change how many lines the bar takes: then
    // the frame is laid out again, which redraws the bar too.
    NcLayout layout = UserNcLayoutOf(window);
    if (layout.client.top - layout.window.top != window->client.top - window->rect.top) {
        SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        return;
    }
    UserDrawMenuBar(window);
}

BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT hilite)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return FALSE;
    size_t index = 0;
    Menu* holder = UserFindMenuItem(menu, item, hilite, &index);
    if (!holder)
        return FALSE;
    if (hilite & MF_HILITE)
        holder->items[index].flags |= MF_HILITE;
    else
        holder->items[index].flags &= ~MF_HILITE;
    if (holder->handle == window->menu)
        UserDrawMenuBar(window);
    return TRUE;
}

// The system menus handed out by GetSystemMenu, by window. A window keeps its
// copy until it reverts it; a handle that now names another window (or none)
// loses the copy made for the old one.
struct SystemMenuCopy {
    const Window* window;
    HMENU menu;
};

static std::map<HWND, SystemMenuCopy>& SystemMenus()
{
    static std::map<HWND, SystemMenuCopy> menus;
    return menus;
}

static HMENU MakeSystemMenu(const Window* window)
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return 0;
    bool child = UserIsChild(window);
    AppendMenu(menu, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenu(menu, MF_STRING, SC_MOVE, "&Move");
    AppendMenu(menu, MF_STRING, SC_SIZE, "&Size");
    AppendMenu(menu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenu(menu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, SC_CLOSE, child ? "&Close\tCtrl+F4" : "&Close\tAlt+F4");
    if (child) {
        AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenu(menu, MF_STRING, SC_NEXTWINDOW, "Nex&t\tCtrl+F6");
    } else {
        AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenu(menu, MF_STRING, SC_TASKLIST, "S&witch To...\tCtrl+Esc");
    }
    return menu;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return 0;
    auto& menus = SystemMenus();
    auto found = menus.find(hwnd);
    if (found != menus.end() && (found->second.window != window || !IsMenu(found->second.menu))) {
        DestroyMenu(found->second.menu);
        menus.erase(found);
        found = menus.end();
    }
    if (revert) {
        if (found != menus.end()) {
            DestroyMenu(found->second.menu);
            menus.erase(found);
        }
        return 0;
    }
    if (found != menus.end())
        return found->second.menu;
    HMENU menu = MakeSystemMenu(window);
    if (menu)
        menus[hwnd] = SystemMenuCopy{window, menu};
    return menu;
}

void UserDestroyWindowMenus(Window* window)
{
    if (window->menu && IsMenu(window->menu))
        DestroyMenu(window->menu);
    window->menu = 0;
    auto& menus = SystemMenus();
    auto found = menus.find(window->handle);
    if (found == menus.end() || found->second.window != window)
        return;
    DestroyMenu(found->second.menu);
    menus.erase(found);
}

void UserForgetSystemMenus()
{
    SystemMenus().clear();
}
