// The "MDIClient" class: creates, destroys and activates the MDI children of
// a frame, keeps one of them maximised, and lists them in the Window menu.
#include <algorithm>
#include <map>
#include <string>

#include "platform/user/mdi.h"
#include "platform/user/startup.h"
#include "platform/user/window_record.h"

static std::map<HWND, MdiClient> clients;

MdiClient* UserMdiClientOf(HWND client)
{
    auto found = clients.find(client);
    return found == clients.end() ? nullptr : &found->second;
}

static bool IsChildOf(const MdiClient* mdi, HWND child)
{
    return child && std::find(mdi->children.begin(), mdi->children.end(), child) != mdi->children.end();
}

// The Window menu: a separator, then "&1 title" for each child with the ids
// from idFirstChild, the active child checked.
static void RemoveWindowList(MdiClient* mdi)
{
    if (!mdi->windowMenu)
        return;
    for (size_t i = 0; i < std::min<size_t>(mdi->children.size(), kListedChildren + 1); ++i)
        DeleteMenu(mdi->windowMenu, static_cast<UINT>(mdi->idFirstChild + i), MF_BYCOMMAND);
    int count = GetMenuItemCount(mdi->windowMenu);
    if (count > 0 && (GetMenuState(mdi->windowMenu, count - 1, MF_BYPOSITION) & MF_SEPARATOR) &&
        !mdi->children.empty())
        DeleteMenu(mdi->windowMenu, count - 1, MF_BYPOSITION);
}

static void AddWindowList(MdiClient* mdi)
{
    if (!mdi->windowMenu || mdi->children.empty())
        return;
    AppendMenu(mdi->windowMenu, MF_SEPARATOR, 0, nullptr);
    for (size_t i = 0; i < std::min<size_t>(mdi->children.size(), kListedChildren); ++i) {
        char title[128] = {};
        GetWindowText(mdi->children[i], title, sizeof title);
        std::string text(1, '&');
        text += std::to_string(i + 1);
        text += ' ';
        text += title;
        UINT flags = MF_STRING;
        if (mdi->children[i] == mdi->active)
            flags |= MF_CHECKED;
        AppendMenu(mdi->windowMenu, flags, static_cast<UINT>(mdi->idFirstChild + i), text.c_str());
    }
    if (mdi->children.size() > kListedChildren)
        AppendMenu(mdi->windowMenu, MF_STRING, mdi->idFirstChild + kListedChildren, "&More Windows...");
}

// Rebuilds the list around a change of the children: `change` runs between
// taking the old list out and putting the new one in.
template <typename Change>
static void ChangeChildren(MdiClient* mdi, Change change)
{
    RemoveWindowList(mdi);
    change();
    AddWindowList(mdi);
    if (mdi->frame)
        DrawMenuBar(mdi->frame);
}

// A maximised child hides its caption and frame outside the client: its
// client area is the whole MDI client area.
static void ShowMaximized(HWND client, HWND child)
{
    ShowWindow(child, SW_SHOWMAXIMIZED);
    if (!IsWindow(child) || !IsZoomed(child))
        return;
    RECT outer, inner, area;
    GetWindowRect(child, &outer);
    GetClientRect(child, &inner);
    POINT origin{0, 0};
    ClientToScreen(child, &origin);
    GetClientRect(client, &area);
    int left = origin.x - outer.left;
    int top = origin.y - outer.top;
    int right = outer.right - origin.x - inner.right;
    int bottom = outer.bottom - origin.y - inner.bottom;
    SetWindowPos(child, 0, -left, -top, area.right + left + right, area.bottom + top + bottom,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

static void SendActivate(HWND child, bool activated, HWND on, HWND off)
{
    if (!IsWindow(child))
        return;
    SendMessage(child, WM_NCACTIVATE, activated ? TRUE : FALSE, 0);
    SendMessage(child, WM_MDIACTIVATE, activated ? TRUE : FALSE, MAKELPARAM(on, off));
}

// Makes `child` (0: none) the active child. A maximised active child hands
// its maximised state to the next one.
static void ActivateChild(HWND client, MdiClient* mdi, HWND child)
{
    if (child == mdi->active)
        return;
    if (child && !IsChildOf(mdi, child))
        return;
    HWND previous = mdi->active;
    bool keepMaximized = mdi->maximized && child;
    if (previous && mdi->maximized && IsWindow(previous) && child) {
        mdi->maximized = false;
        ShowWindow(previous, SW_SHOWNORMAL);
    }
    ChangeChildren(mdi, [&] { mdi->active = child; });
    if (previous)
        SendActivate(previous, false, child, previous);
    if (!child) {
        mdi->maximized = false;
        UserMdiUpdateMaximized(mdi);
        return;
    }
    SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (keepMaximized) {
        ShowMaximized(client, child);
        mdi->maximized = true;
    }
    UserMdiUpdateMaximized(mdi);
    SendActivate(child, true, child, previous);
    HWND focus = GetFocus();
    if (GetActiveWindow() == mdi->frame && (!focus || !IsChild(child, focus)))
        SetFocus(child);
}

// The children in z-order, the topmost first, leaving out hidden ones and,
// when asked, disabled ones.
static std::vector<HWND> ZOrder(HWND client, const MdiClient* mdi, bool skipDisabled)
{
    std::vector<HWND> order;
    for (HWND hwnd = GetWindow(client, GW_CHILD); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
        if (!IsChildOf(mdi, hwnd) || !IsWindowVisible(hwnd))
            continue;
        if (skipDisabled && !IsWindowEnabled(hwnd))
            continue;
        order.push_back(hwnd);
    }
    return order;
}

// WM_MDINEXT: the child after `from` (before it when `previous`), in z-order.
static void ActivateNext(HWND client, MdiClient* mdi, HWND from, bool previous)
{
    if (!from)
        from = mdi->active;
    std::vector<HWND> order = ZOrder(client, mdi, true);
    auto at = std::find(order.begin(), order.end(), from);
    if (order.size() < 2 || at == order.end())
        return;
    if (!previous) {
        HWND next = (at + 1 == order.end()) ? order.front() : *(at + 1);
        ActivateChild(client, mdi, next);
        // The window left sinks to the bottom, so repeated steps visit every child.
        if (IsWindow(from))
            SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    ActivateChild(client, mdi, order.back());
}

static int ChildIndex(const MdiClient* mdi)
{
    return static_cast<int>(mdi->children.size());
}

static HWND CreateChild(HWND client, MdiClient* mdi, const MDICREATESTRUCT* mcs)
{
    if (!mcs || !mcs->szClass)
        return 0;
    RECT area;
    GetClientRect(client, &area);
    int x = mcs->x, y = mcs->y, cx = mcs->cx, cy = mcs->cy;
    // Default places step down from the top left like cascaded windows.
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    if (x == CW_USEDEFAULT) {
        int n = ChildIndex(mdi) % 8;
        x = n * step;
        y = n * step;
    }
    if (cx == CW_USEDEFAULT) {
        cx = area.right * 3 / 4;
        cy = area.bottom * 3 / 4;
    }
    DWORD style = mcs->style;
    if (!(GetWindowLong(client, GWL_STYLE) & MDIS_ALLCHILDSTYLES))
        style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    bool wantMaximized = (style & WS_MAXIMIZE) != 0 || mdi->maximized;
    bool wantMinimized = (style & WS_MINIMIZE) != 0;
    style &= ~(WS_MAXIMIZE | WS_MINIMIZE | WS_VISIBLE | WS_POPUP);
    style |= WS_CHILD | WS_CLIPSIBLINGS;
    UINT id = static_cast<UINT>(mdi->idFirstChild + mdi->children.size());
    HWND child = CreateWindow(mcs->szClass, mcs->szTitle, style, x, y, cx, cy, client,
                              static_cast<HMENU>(id), mcs->hOwner, const_cast<MDICREATESTRUCT*>(mcs));
    if (!child)
        return 0;
    mdi = UserMdiClientOf(client);
    if (!mdi || !IsWindow(child))
        return 0;
    ChangeChildren(mdi, [&] { mdi->children.push_back(child); });
    if (wantMinimized) {
        ShowWindow(child, SW_SHOWMINNOACTIVE);
        return child;
    }
    ShowWindow(child, SW_SHOW);
    ActivateChild(client, mdi, child);
    if (wantMaximized && !IsZoomed(child)) {
        ShowMaximized(client, child);
        mdi = UserMdiClientOf(client);
        if (!mdi)
            return child;
        mdi->maximized = IsZoomed(child) != 0;
        UserMdiUpdateMaximized(mdi);
    }
    return child;
}

// The child leaves the list before it is destroyed; the next one in z-order
// becomes active.
static void DestroyChild(HWND client, MdiClient* mdi, HWND child)
{
    if (!IsChildOf(mdi, child))
        return;
    if (child == mdi->active) {
        std::vector<HWND> order = ZOrder(client, mdi, false);
        HWND next = 0;
        for (HWND hwnd : order) {
            if (hwnd != child) {
                next = hwnd;
                break;
            }
        }
        if (next)
            ActivateChild(client, mdi, next);
        else
            ActivateChild(client, mdi, 0);
        mdi = UserMdiClientOf(client);
        if (!mdi)
            return;
    }
    ChangeChildren(mdi, [&] {
        mdi->children.erase(std::find(mdi->children.begin(), mdi->children.end(), child));
        if (mdi->active == child)
            mdi->active = 0;
    });
    // The children after it move up one id, as the menu numbers them.
    for (size_t i = 0; i < mdi->children.size(); ++i)
        SetWindowWord(mdi->children[i], GWW_ID, static_cast<WORD>(mdi->idFirstChild + i));
    DestroyWindow(child);
}

static void Maximize(HWND client, MdiClient* mdi, HWND child)
{
    if (!IsChildOf(mdi, child))
        return;
    if (child != mdi->active)
        return;
    ShowMaximized(client, child);
    mdi->maximized = IsZoomed(child) != 0;
    UserMdiUpdateMaximized(mdi);
}

static void Restore(MdiClient* mdi, HWND child)
{
    if (!IsChildOf(mdi, child))
        return;
    ShowWindow(child, SW_RESTORE);
    if (child == mdi->active)
        mdi->maximized = false;
    UserMdiUpdateMaximized(mdi);
}

static LRESULT SetMenus(HWND client, MdiClient* mdi, WPARAM refresh, LPARAM lParam)
{
    HMENU old = mdi->frame ? GetMenu(mdi->frame) : 0;
    if (refresh) {
        ChangeChildren(mdi, [] {});
        return old;
    }
    HMENU frameMenu = static_cast<HMENU>(LOWORD(lParam));
    HMENU windowMenu = static_cast<HMENU>(HIWORD(lParam));
    if (frameMenu && !IsMenu(frameMenu))
        return 0;
    if (windowMenu && !IsMenu(windowMenu))
        return 0;
    if (windowMenu) {
        RemoveWindowList(mdi);
        mdi->windowMenu = windowMenu;
    }
    if (frameMenu && mdi->frame) {
        // The maximised child's items leave the old bar and join the new one.
        UserMdiRemoveMaximized(mdi);
        SetMenu(mdi->frame, frameMenu);
        UserMdiUpdateMaximized(mdi);
    }
    if (windowMenu)
        AddWindowList(mdi);
    if (mdi->frame)
        DrawMenuBar(mdi->frame);
    (void)client;
    return old;
}

static LRESULT MdiClientMessage(HWND hwnd, MdiClient* mdi, UINT message, WPARAM wParam, LPARAM lParam);

static LRESULT MdiClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        auto* cs = reinterpret_cast<LPCREATESTRUCT>(lParam);
        auto* ccs = cs ? static_cast<LPCLIENTCREATESTRUCT>(cs->lpCreateParams) : nullptr;
        MdiClient& mdi = clients[hwnd];
        mdi.frame = GetParent(hwnd);
        mdi.scrollBars = cs ? cs->style & (WS_HSCROLL | WS_VSCROLL) : 0;
        char title[256] = {};
        GetWindowText(mdi.frame, title, sizeof title);
        mdi.frameTitle = title;
        if (ccs) {
            mdi.windowMenu = IsMenu(ccs->hWindowMenu) ? ccs->hWindowMenu : 0;
            mdi.idFirstChild = ccs->idFirstChild;
        }
        return 0;
    }
    MdiClient* mdi = UserMdiClientOf(hwnd);
    if (!mdi)
        return DefWindowProc(hwnd, message, wParam, lParam);
    LRESULT result = MdiClientMessage(hwnd, mdi, message, wParam, lParam);
    switch (message) {
    case WM_MDICREATE:
    case WM_MDIDESTROY:
    case WM_MDIMAXIMIZE:
    case WM_MDIRESTORE:
    case WM_MDICASCADE:
    case WM_MDITILE:
    case WM_MDIICONARRANGE:
    case WM_SIZE:
    case WM_PARENTNOTIFY:
        UserMdiUpdateScrollBars(hwnd);
        break;
    default:
        break;
    }
    return result;
}

static LRESULT MdiClientMessage(HWND hwnd, MdiClient* mdi, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
        UserMdiScroll(hwnd, message == WM_HSCROLL ? SB_HORZ : SB_VERT, wParam, LOWORD(lParam));
        return 0;
    case WM_MDICREATE:
        return CreateChild(hwnd, mdi, reinterpret_cast<const MDICREATESTRUCT*>(lParam));
    case WM_MDIDESTROY:
        DestroyChild(hwnd, mdi, wParam);
        return 0;
    case WM_MDIACTIVATE:
        ActivateChild(hwnd, mdi, wParam);
        return 0;
    case WM_MDIGETACTIVE:
        return MAKELONG(mdi->active, mdi->maximized ? 1 : 0);
    case WM_MDINEXT:
        ActivateNext(hwnd, mdi, wParam, lParam != 0);
        return 0;
    case WM_MDIMAXIMIZE:
        Maximize(hwnd, mdi, wParam);
        return 0;
    case WM_MDIRESTORE:
        Restore(mdi, wParam);
        return 0;
    case WM_MDICASCADE:
        UserMdiCascade(hwnd, mdi, wParam);
        return TRUE;
    case WM_MDITILE:
        UserMdiTile(hwnd, mdi, wParam);
        return TRUE;
    case WM_MDIICONARRANGE:
        UserMdiIconArrange(hwnd, mdi);
        return 0;
    case WM_MDISETMENU:
        return SetMenus(hwnd, mdi, wParam, lParam);
    case WM_SETFOCUS:
        if (mdi->active && IsWindow(mdi->active) && !IsIconic(mdi->active))
            SetFocus(mdi->active);
        return 0;
    case WM_SIZE:
        // A maximised child follows the client's size.
        if (mdi->maximized && IsWindow(mdi->active)) {
            ShowMaximized(hwnd, mdi->active);
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_PARENTNOTIFY:
        // A child destroyed by other means than WM_MDIDESTROY leaves the list.
        if (wParam == WM_DESTROY) {
            HWND child = LOWORD(lParam);
            if (IsChildOf(mdi, child)) {
                if (child == mdi->active)
                    ActivateChild(hwnd, mdi, 0);
                mdi = UserMdiClientOf(hwnd);
                if (mdi) {
                    ChangeChildren(mdi, [&] {
                        mdi->children.erase(std::find(mdi->children.begin(), mdi->children.end(), child));
                    });
                    UserMdiUpdateMaximized(mdi);
                }
            }
        }
        return 0;
    case WM_NCDESTROY:
        UserMdiRemoveMaximized(mdi);
        clients.erase(hwnd);
        return DefWindowProc(hwnd, message, wParam, lParam);
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void UserRegisterMdiClientClass()
{
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = MdiClientProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    wc.lpszClassName = "MDIClient";
    UserRegisterSystemClass(&wc);
}
