// The menu loop: pop-up windows, the selection, and the mouse and keys that
// move it, choose an item or leave the menu.
#include "platform/user/menu_track.h"

#include <cctype>

#include "platform/user/menu_draw.h"
#include "platform/user/menu_layout.h"
#include "platform/user/nonclient.h"
#include "platform/user/startup.h"

static const char kPopupClass[] = "#32768";

struct OpenPopup {
    HMENU menu = 0;
    HWND window = 0;
    int selected = -1;
};

struct Tracking {
    HWND owner = 0;
    HMENU bar = 0;             // 0 for TrackPopupMenu
    int barSelected = -1;
    std::vector<OpenPopup> popups;
    bool rightButton = false;  // TPM_RIGHTBUTTON
    bool hasNoDismiss = false;
    Box noDismiss;             // screen coordinates
    bool systemMenu = false;   // the choice is a WM_SYSCOMMAND
    // A system menu opened by a click in its box: a second press there
    // within the double-click time closes the window.
    bool hasCloseBox = false;
    Box closeBox;              // screen coordinates
    LONG openTime = 0;
    bool done = false;
    bool chosen = false;
    UINT command = 0;
};

static LRESULT PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        UserDrawPopupItems(dc, UserMenuFromHandle(static_cast<HMENU>(GetWindowWord(hwnd, 0))),
                           static_cast<HWND>(GetWindowWord(hwnd, 2)));
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

static void EnsurePopupClass()
{
    static bool registered = false;
    if (registered)
        return;
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = PopupProc;
    wc.cbWndExtra = 4;  // the menu, then the window its owner-drawn items ask
    wc.lpszClassName = kPopupClass;
    registered = UserRegisterSystemClass(&wc) != nullptr;
}

static Menu* MenuAt(const Tracking& t, int level)
{
    return UserMenuFromHandle(level < 0 ? t.bar : t.popups[static_cast<size_t>(level)].menu);
}

static int SelectedAt(const Tracking& t, int level)
{
    return level < 0 ? t.barSelected : t.popups[static_cast<size_t>(level)].selected;
}

static void Redraw(Tracking& t, int level)
{
    if (level < 0) {
        UserDrawMenuBar(UserWindowFromHandle(t.owner));
        return;
    }
    HWND hwnd = t.popups[static_cast<size_t>(level)].window;
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
}

static void ClosePopupsFrom(Tracking& t, size_t level)
{
    while (t.popups.size() > level) {
        DestroyWindow(t.popups.back().window);
        t.popups.pop_back();
    }
}

// Moves the selection of one level to `index` (-1: none) and tells the owner.
static void Select(Tracking& t, int level, int index, bool mouse)
{
    Menu* menu = MenuAt(t, level);
    if (!menu)
        return;
    int& selected = level < 0 ? t.barSelected : t.popups[static_cast<size_t>(level)].selected;
    if (selected == index)
        return;
    if (selected >= 0 && static_cast<size_t>(selected) < menu->items.size())
        menu->items[static_cast<size_t>(selected)].flags &= ~MF_HILITE;
    selected = index;
    if (index >= 0 && static_cast<size_t>(index) < menu->items.size()) {
        MenuItem& item = menu->items[static_cast<size_t>(index)];
        item.flags |= MF_HILITE;
        UINT flags = item.flags | (mouse ? MF_MOUSESELECT : 0);
        SendMessage(t.owner, WM_MENUSELECT, (item.flags & MF_POPUP) ? item.popup : item.id,
                    MAKELPARAM(flags, menu->handle));
    }
    Redraw(t, level);
}

// Opens the pop-up of the selected item of `level` below or beside it.
static void OpenSubmenu(Tracking& t, int level)
{
    Menu* menu = MenuAt(t, level);
    int index = SelectedAt(t, level);
    if (!menu || index < 0)
        return;
    const MenuItem& item = menu->items[static_cast<size_t>(index)];
    if (!(item.flags & MF_POPUP) || (item.flags & (MF_GRAYED | MF_DISABLED)))
        return;
    ClosePopupsFrom(t, static_cast<size_t>(level + 1));
    HMENU popup = item.popup;
    SendMessage(t.owner, WM_INITMENUPOPUP, popup, MAKELPARAM(index, 0));
    POINT at{};
    if (level < 0) {
        std::vector<Box> boxes = UserMenuBarBoxes(UserWindowFromHandle(t.owner), menu);
        at = POINT{static_cast<int16_t>(boxes[static_cast<size_t>(index)].left),
                   static_cast<int16_t>(boxes[static_cast<size_t>(index)].bottom)};
    } else {
        SIZE size{};
        std::vector<Box> boxes = UserPopupBoxes(menu, &size);
        RECT rect{};
        GetWindowRect(t.popups[static_cast<size_t>(level)].window, &rect);
        at = POINT{static_cast<int16_t>(rect.left + boxes[static_cast<size_t>(index)].right),
                   static_cast<int16_t>(rect.top + boxes[static_cast<size_t>(index)].top)};
    }
    SIZE size{};
    UserMeasureMenuItems(popup, t.owner);
    UserPopupBoxes(UserMenuFromHandle(popup), &size);
    HWND hwnd = CreateWindow(kPopupClass, "", WS_POPUP | WS_BORDER, at.x, at.y, size.cx + 2, size.cy + 2,
                             t.owner, 0, 0, nullptr);
    if (!hwnd)
        return;
    SetWindowWord(hwnd, 0, popup);
    SetWindowWord(hwnd, 2, t.owner);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    t.popups.push_back(OpenPopup{popup, hwnd, -1});
}

// The level and item under a screen point; false when the point is on no menu.
static bool HitTest(const Tracking& t, POINT pt, int* level, int* index)
{
    for (size_t i = t.popups.size(); i-- > 0;) {
        RECT rect{};
        GetWindowRect(t.popups[i].window, &rect);
        if (pt.x < rect.left || pt.x >= rect.right || pt.y < rect.top || pt.y >= rect.bottom)
            continue;
        SIZE size{};
        std::vector<Box> boxes = UserPopupBoxes(UserMenuFromHandle(t.popups[i].menu), &size);
        *level = static_cast<int>(i);
        *index = -1;
        for (size_t k = 0; k < boxes.size(); ++k)
            if (boxes[k].Contains(pt.x - rect.left - 1, pt.y - rect.top - 1))
                *index = static_cast<int>(k);
        return true;
    }
    if (t.bar) {
        std::vector<Box> boxes = UserMenuBarBoxes(UserWindowFromHandle(t.owner), UserMenuFromHandle(t.bar));
        for (size_t k = 0; k < boxes.size(); ++k) {
            if (boxes[k].Contains(pt.x, pt.y)) {
                *level = -1;
                *index = static_cast<int>(k);
                return true;
            }
        }
    }
    return false;
}

// Chooses the selected item of `level`: a command ends the loop, a pop-up opens.
static void Choose(Tracking& t, int level)
{
    Menu* menu = MenuAt(t, level);
    int index = SelectedAt(t, level);
    if (!menu || index < 0)
        return;
    const MenuItem& item = menu->items[static_cast<size_t>(index)];
    if (item.flags & MF_POPUP) {
        OpenSubmenu(t, level);
        if (static_cast<int>(t.popups.size()) == level + 2)
            Select(t, level + 1, 0, false);
        return;
    }
    if (item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED))
        return;
    t.chosen = true;
    t.command = item.id;
    t.done = true;
}

static int DeepestLevel(const Tracking& t)
{
    return static_cast<int>(t.popups.size()) - 1;
}

static bool Selectable(const MenuItem& item)
{
    return !(item.flags & MF_SEPARATOR);
}

static void Step(Tracking& t, int level, int direction)
{
    Menu* menu = MenuAt(t, level);
    if (!menu || menu->items.empty())
        return;
    int count = static_cast<int>(menu->items.size());
    int index = SelectedAt(t, level);
    for (int tries = 0; tries < count; ++tries) {
        index = index < 0 ? (direction > 0 ? 0 : count - 1) : (index + direction + count) % count;
        if (Selectable(menu->items[static_cast<size_t>(index)]))
            break;
    }
    Select(t, level, index, false);
}

// Moves to the next or previous bar item, keeping a pop-up open if one was.
static void StepBar(Tracking& t, int direction)
{
    bool open = !t.popups.empty();
    ClosePopupsFrom(t, 0);
    Step(t, -1, direction);
    if (open)
        OpenSubmenu(t, -1);
}

static void OnKey(Tracking& t, WPARAM key)
{
    int level = DeepestLevel(t);
    switch (key) {
    case VK_ESCAPE:
        if (level >= 0 && (t.bar || level > 0))
            ClosePopupsFrom(t, static_cast<size_t>(level));
        else
            t.done = true;
        break;
    case VK_MENU:
    case VK_F10:
        if (t.bar)
            t.done = true;
        break;
    case VK_UP:
    case VK_DOWN:
        if (level < 0) {
            OpenSubmenu(t, -1);
            if (!t.popups.empty())
                Select(t, 0, 0, false);
        } else {
            Step(t, level, key == VK_DOWN ? 1 : -1);
        }
        break;
    case VK_LEFT:
        if (level > 0)
            ClosePopupsFrom(t, static_cast<size_t>(level));
        else if (t.bar)
            StepBar(t, -1);
        break;
    case VK_RIGHT: {
        Menu* menu = level >= 0 ? MenuAt(t, level) : nullptr;
        int index = level >= 0 ? SelectedAt(t, level) : -1;
        if (menu && index >= 0 && (menu->items[static_cast<size_t>(index)].flags & MF_POPUP))
            Choose(t, level);
        else if (t.bar)
            StepBar(t, 1);
        break;
    }
    case VK_RETURN:
        Choose(t, level);
        break;
    default:
        break;
    }
}

static void OnChar(Tracking& t, WPARAM character)
{
    int level = DeepestLevel(t);
    Menu* menu = MenuAt(t, level);
    if (!menu)
        return;
    // Esc, Enter and Tab come as keys too; their characters are no mnemonics.
    if ((character & 0xFF) < ' ')
        return;
    char wanted = static_cast<char>(std::toupper(static_cast<int>(character & 0xFF)));
    for (size_t i = 0; i < menu->items.size(); ++i) {
        if (UserMenuMnemonic(menu->items[i]) == wanted) {
            if (level < 0)
                ClosePopupsFrom(t, 0);
            Select(t, level, static_cast<int>(i), false);
            Choose(t, level);
            return;
        }
    }
    // No item has that mnemonic: the owner may name one (2), close the menu
    // (1) or let it beep (0).
    HMENU handle = menu->handle;
    UINT kind = (level >= 0 ? MF_POPUP : 0) | (t.systemMenu ? MF_SYSMENU : 0);
    LRESULT answer = SendMessage(t.owner, WM_MENUCHAR, character & 0xFF, MAKELPARAM(kind, handle));
    menu = MenuAt(t, level);
    if (!IsWindow(t.owner) || !menu || menu->handle != handle)
        return;
    switch (HIWORD(answer)) {
    case 1:
        t.done = true;
        return;
    case 2:
        if (LOWORD(answer) < menu->items.size()) {
            if (level < 0)
                ClosePopupsFrom(t, 0);
            Select(t, level, LOWORD(answer), false);
            Choose(t, level);
            return;
        }
        break;
    default:
        break;
    }
    MessageBeep(0);
}

static bool IsPress(const Tracking& t, UINT message)
{
    return message == WM_LBUTTONDOWN || (t.rightButton && message == WM_RBUTTONDOWN);
}

static bool IsRelease(const Tracking& t, UINT message)
{
    return message == WM_LBUTTONUP || (t.rightButton && message == WM_RBUTTONUP);
}

static void OnMouse(Tracking& t, UINT message, POINT pt)
{
    int level = 0;
    int index = -1;
    bool onMenu = HitTest(t, pt, &level, &index);
    bool press = IsPress(t, message) || message == WM_RBUTTONDOWN;
    if (message == WM_LBUTTONDOWN && t.hasCloseBox && t.closeBox.Contains(pt.x, pt.y) &&
        static_cast<DWORD>(GetMessageTime() - t.openTime) <= GetDoubleClickTime()) {
        t.done = true;
        t.chosen = true;
        t.command = SC_CLOSE;
        return;
    }
    if (!onMenu) {
        // A press outside the menus leaves them, except inside the
        // no-dismiss rectangle TrackPopupMenu was given.
        if (press && !(t.hasNoDismiss && t.noDismiss.Contains(pt.x, pt.y)))
            t.done = true;
        return;
    }
    if (message == WM_MOUSEMOVE) {
        if (level < 0) {
            if (t.popups.empty() || index == t.barSelected)
                return;
            ClosePopupsFrom(t, 0);
            Select(t, -1, index, true);
            OpenSubmenu(t, -1);
            return;
        }
        // Still on the item whose pop-up is open: it stays open, so that a
        // hand's small moves after a click on the item do not close it.
        if (index >= 0 && index == SelectedAt(t, level) && static_cast<int>(t.popups.size()) > level + 1)
            return;
        ClosePopupsFrom(t, static_cast<size_t>(level + 1));
        Select(t, level, index, true);
        // Pointing at an item that opens a pop-up opens it beside the item,
        // nothing in it selected yet.
        OpenSubmenu(t, level);
        return;
    }
    if (IsPress(t, message) && level < 0) {
        bool again = index == t.barSelected && !t.popups.empty();
        ClosePopupsFrom(t, 0);
        if (again) {
            t.done = true;
            return;
        }
        Select(t, -1, index, true);
        OpenSubmenu(t, -1);
        return;
    }
    if (IsRelease(t, message) && level >= 0 && index >= 0) {
        Select(t, level, index, true);
        Choose(t, level);
    }
}

static bool IsMousePress(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

// The client-area form of a mouse message, a double click taken as a second
// press of its button (wherever the class wants double clicks).
static UINT MenuMouseMessage(UINT message)
{
    if (message >= WM_NCMOUSEMOVE && message <= WM_NCRBUTTONDBLCLK)
        message = message - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
    if (message == WM_LBUTTONDBLCLK)
        return WM_LBUTTONDOWN;
    if (message == WM_RBUTTONDBLCLK)
        return WM_RBUTTONDOWN;
    return message;
}

// A press outside the menus (and outside the no-dismiss rectangle) leaves the
// menu and stays in the queue, so that the window under it gets it as if no
// menu had been open.
static bool LeavesOutside(const Tracking& t, const MSG& msg)
{
    UINT message = MenuMouseMessage(msg.message);
    if (!IsPress(t, message) && message != WM_RBUTTONDOWN)
        return false;
    if (message == WM_LBUTTONDOWN && t.hasCloseBox && t.closeBox.Contains(msg.pt.x, msg.pt.y))
        return false;
    int level = 0;
    int index = -1;
    if (HitTest(t, msg.pt, &level, &index))
        return false;
    return !(t.hasNoDismiss && t.noDismiss.Contains(msg.pt.x, msg.pt.y));
}

static void HandleMessage(Tracking& t, MSG& msg)
{
    switch (msg.message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCRBUTTONDBLCLK:
        OnMouse(t, MenuMouseMessage(msg.message), msg.pt);
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        bool translated = TranslateMessage(&msg) != FALSE;
        OnKey(t, msg.wParam);
        // The key that leaves the menu is the menu's: its character does not
        // reach the window after the loop.
        if (t.done && translated) {
            UINT character = msg.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
            MSG taken{};
            PeekMessage(&taken, msg.hwnd, character, character, PM_REMOVE);
        }
        break;
    }
    case WM_CHAR:
    case WM_SYSCHAR:
        OnChar(t, msg.wParam);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        break;
    default:
        DispatchMessage(&msg);
        break;
    }
}

// Runs the loop until an item is chosen or the menu is left; sends the
// closing WM_MENUSELECT and posts the command.
static void RunLoop(Tracking& t, bool systemMenu)
{
    t.systemMenu = systemMenu;
    SetCapture(t.owner);
    while (!t.done && IsWindow(t.owner)) {
        MSG msg{};
        if (!PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) {
            HWND idle = t.popups.empty() ? 0 : t.popups.back().window;
            SendMessage(t.owner, WM_ENTERIDLE, MSGF_MENU, MAKELPARAM(idle, 0));
            if (t.done)
                break;
            WaitMessage();
            continue;
        }
        // A press is seen by the filter before it is taken, since a press
        // that leaves the menu is not taken at all.
        if (IsMousePress(msg.message)) {
            MSG seen = msg;
            bool filtered = CallMsgFilter(&seen, MSGF_MENU) != 0;
            if (!filtered && LeavesOutside(t, seen)) {
                t.done = true;
                break;
            }
            PeekMessage(&msg, 0, msg.message, msg.message, PM_REMOVE);
            if (!filtered)
                HandleMessage(t, seen);
            continue;
        }
        if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            continue;
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (CallMsgFilter(&msg, MSGF_MENU))
            continue;
        HandleMessage(t, msg);
    }
    if (GetCapture() == t.owner)
        ReleaseCapture();
    ClosePopupsFrom(t, 0);
    if (t.bar)
        Select(t, -1, -1, false);
    if (!IsWindow(t.owner))
        return;
    SendMessage(t.owner, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
    if (t.chosen)
        PostMessage(t.owner, systemMenu ? WM_SYSCOMMAND : WM_COMMAND, t.command, 0);
}

static bool StartBar(Tracking& t, Window* window)
{
    if (!window || UserIsChild(window) || !UserMenuFromHandle(window->menu))
        return false;
    EnsurePopupClass();
    t.owner = window->handle;
    t.bar = window->menu;
    SendMessage(t.owner, WM_INITMENU, t.bar, 0);
    return IsWindow(t.owner) && UserMenuFromHandle(t.bar) != nullptr;
}

void UserTrackMenuBarMouse(Window* window, POINT screen)
{
    Tracking t;
    if (!StartBar(t, window))
        return;
    OnMouse(t, WM_LBUTTONDOWN, screen);
    RunLoop(t, false);
}

// The screen point below a window's system-menu box. A maximised MDI child
// shows its box at the left end of the frame's menu bar.
static POINT SystemMenuPlace(Window* window)
{
    Window* top = UserTopLevel(window);
    if (UserIsChild(window) && (window->style & WS_MAXIMIZE) && top) {
        Menu* bar = UserMenuFromHandle(top->menu);
        std::vector<Box> boxes = UserMenuBarBoxes(top, bar);
        if (!boxes.empty() && bar->items[0].popup == GetSystemMenu(window->handle, FALSE))
            return POINT{static_cast<int16_t>(boxes[0].left), static_cast<int16_t>(boxes[0].bottom + 1)};
    }
    NcLayout layout = UserNcLayoutOf(window);
    Box origin = UserScreenWindowBox(window);
    return POINT{static_cast<int16_t>(origin.left + layout.sysMenu.left - layout.window.left),
                 static_cast<int16_t>(origin.top + layout.sysMenu.bottom - layout.window.top)};
}

// Alt+Space (Alt+'-' for an MDI child): the window's system menu, below its
// system-menu box; its choice arrives as WM_SYSCOMMAND.
static void TrackSystemMenu(Window* window, bool byMouse = false)
{
    if (!(window->style & WS_SYSMENU))
        return;
    HMENU menu = GetSystemMenu(window->handle, FALSE);
    Menu* popup = UserMenuFromHandle(menu);
    if (!popup)
        return;
    EnsurePopupClass();
    Tracking t;
    t.owner = window->handle;
    if (byMouse) {
        NcLayout layout = UserNcLayoutOf(window);
        Box origin = UserScreenWindowBox(window);
        t.hasCloseBox = true;
        t.closeBox = layout.sysMenu.Offset(origin.left - layout.window.left, origin.top - layout.window.top);
        t.openTime = GetMessageTime();
    }
    SendMessage(t.owner, WM_INITMENU, menu, 0);
    SendMessage(t.owner, WM_INITMENUPOPUP, menu, MAKELPARAM(0, 1));
    if (!IsWindow(t.owner) || !UserMenuFromHandle(menu))
        return;
    window = UserWindowFromHandle(t.owner);
    POINT place = SystemMenuPlace(window);
    int x = place.x;
    int y = place.y;
    SIZE size{};
    UserMeasureMenuItems(menu, t.owner);
    popup = UserMenuFromHandle(menu);
    if (!popup || !IsWindow(t.owner))
        return;
    UserPopupBoxes(popup, &size);
    HWND hwnd = CreateWindow(kPopupClass, "", WS_POPUP | WS_BORDER, x, y, size.cx + 2, size.cy + 2,
                             t.owner, 0, 0, nullptr);
    if (!hwnd)
        return;
    SetWindowWord(hwnd, 0, menu);
    SetWindowWord(hwnd, 2, t.owner);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    t.popups.push_back(OpenPopup{menu, hwnd, -1});
    Select(t, 0, 0, false);
    RunLoop(t, true);
}

void UserTrackMenuBarKey(Window* window, WORD key)
{
    if (window && key == ' ') {
        TrackSystemMenu(UserTopLevel(window));
        return;
    }
    if (window && key == '-') {
        // A child's own system menu, as an MDI child has.
        if (UserIsChild(window))
            TrackSystemMenu(window);
        return;
    }
    Tracking t;
    if (!StartBar(t, window))
        return;
    Menu* bar = UserMenuFromHandle(t.bar);
    if (bar->items.empty())
        return;
    if (key) {
        OnChar(t, key);
        if (t.popups.empty() && !t.done) {
            // No mnemonic matched: the menu is not entered.
            Select(t, -1, -1, false);
            SendMessage(t.owner, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
            return;
        }
    } else {
        Select(t, -1, 0, false);
    }
    RunLoop(t, false);
}

void UserTrackSystemMenuMouse(Window* window)
{
    if (window)
        TrackSystemMenu(window, true);
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND hwnd, const RECT* noDismiss)
{
    (void)reserved;
    Menu* popup = UserMenuFromHandle(menu);
    if (!popup || !IsWindow(hwnd) || popup->items.empty())
        return FALSE;
    EnsurePopupClass();
    Tracking t;
    t.owner = hwnd;
    t.rightButton = (flags & TPM_RIGHTBUTTON) != 0;
    if (noDismiss) {
        t.hasNoDismiss = true;
        t.noDismiss = Box{noDismiss->left, noDismiss->top, noDismiss->right, noDismiss->bottom};
    }
    SendMessage(hwnd, WM_INITMENU, menu, 0);
    SendMessage(hwnd, WM_INITMENUPOPUP, menu, MAKELPARAM(0, 0));
    if (!IsWindow(hwnd) || !UserMenuFromHandle(menu))
        return FALSE;
    SIZE size{};
    UserMeasureMenuItems(menu, hwnd);
    if (!IsWindow(hwnd) || !UserMenuFromHandle(menu))
        return FALSE;
    UserPopupBoxes(UserMenuFromHandle(menu), &size);
    int width = size.cx + 2;
    if (flags & TPM_CENTERALIGN)
        x -= width / 2;
    else if (flags & TPM_RIGHTALIGN)
        x -= width;
    HWND window = CreateWindow(kPopupClass, "", WS_POPUP | WS_BORDER, x, y, width, size.cy + 2, hwnd, 0, 0,
                               nullptr);
    if (!window)
        return FALSE;
    SetWindowWord(window, 0, menu);
    SetWindowWord(window, 2, hwnd);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    t.popups.push_back(OpenPopup{menu, window, -1});
    RunLoop(t, false);
    return TRUE;
}
