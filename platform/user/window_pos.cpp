// SetWindowPos and what is built on it: MoveWindow, ShowWindow with
// minimising and maximising, BringWindowToTop.
#include <algorithm>

#include "platform/user/focus.h"
#include "platform/user/input_state.h"
#include "platform/user/instance_link.h"
#include "platform/user/paint_state.h"
#include "platform/user/window_dc.h"
#include "platform/user/window_record.h"

void UserRecalcClient(Window* window)
{
    HWND hwnd = window->handle;
    RECT rect = BoxToRect(window->rect);
    Box wide = window->rect;
    SendMessage(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rect));
    window = UserWindowFromHandle(hwnd);
    if (!window)
        return;
    // The answer is relative to the same origin; keep full width for windows
    // parked beyond the 16-bit range by applying it as insets.
    RECT narrow = BoxToRect(wide);
    Box client{wide.left + (rect.left - narrow.left), wide.top + (rect.top - narrow.top),
               wide.right + (rect.right - narrow.right),
               wide.bottom + (rect.bottom - narrow.bottom)};
    if (client.right < client.left)
        client.right = client.left;
    if (client.bottom < client.top)
        client.bottom = client.top;
    window->client = client;
}

static void ReorderAmongSiblings(Window* window, HWND insertAfter)
{
    Window* parent = window->parent;
    if (!parent)
        return;
    auto& siblings = parent->children;
    Window* after = nullptr;
    if (insertAfter != HWND_TOP && insertAfter != HWND_BOTTOM) {
        after = UserWindowFromHandle(insertAfter);
        if (!after || after->parent != parent || after == window)
            return;
    }
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    if (insertAfter == HWND_TOP)
        siblings.insert(siblings.begin(), window);
    else if (insertAfter == HWND_BOTTOM)
        siblings.push_back(window);
    else
        siblings.insert(std::find(siblings.begin(), siblings.end(), after) + 1, window);
}

// Owned windows stay above their owner: raising a top-level window raises the
// windows it owns with it.
static void RaiseOwnedWindows(Window* owner)
{
    Window* desktop = UserDesktop();
    std::vector<Window*> owned;
    for (Window* sibling : desktop->children) {
        if (sibling->owner == owner)
            owned.push_back(sibling);
    }
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        ReorderAmongSiblings(*it, HWND_TOP);
}

static void InvalidateWholeWindow(Window* window)
{
    RedrawWindow(window->handle, nullptr, 0,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window || window == UserDesktop())
        return FALSE;
    bool visible = (window->style & WS_VISIBLE) != 0;
    if (visible)
        flags &= ~SWP_SHOWWINDOW;
    else
        flags &= ~SWP_HIDEWINDOW;
    if (width < 0)
        width = 0;
    if (height < 0)
        height = 0;
    if (!(flags & SWP_NOMOVE) && x == window->rect.left && y == window->rect.top)
        flags |= SWP_NOMOVE;
    if (!(flags & SWP_NOSIZE) && width == window->rect.Width() && height == window->rect.Height())
        flags |= SWP_NOSIZE;

    WINDOWPOS pos{hwnd, insertAfter, ClampToShort(x), ClampToShort(y), ClampToShort(width),
                  ClampToShort(height), flags};
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER)) !=
            (SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER) ||
        (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED))) {
        SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        window = UserWindowFromHandle(hwnd);
        if (!window)
            return FALSE;
        flags = pos.flags;
        // Positions the window asked for itself keep their full width.
        if (pos.x != ClampToShort(x))
            x = pos.x;
        if (pos.y != ClampToShort(y))
            y = pos.y;
        width = std::max<int>(0, pos.cx);
        height = std::max<int>(0, pos.cy);
        insertAfter = pos.hwndInsertAfter;
    }

    bool wasVisible = UserIsReallyVisible(window);
    BoxSet before = UserVisibleArea(window, true, false);

    bool zChanged = false;
    if (!(flags & SWP_NOZORDER)) {
        std::vector<Window*> order = window->parent->children;
        ReorderAmongSiblings(window, insertAfter);
        if (!UserIsChild(window) && insertAfter == HWND_TOP)
            RaiseOwnedWindows(window);
        zChanged = order != window->parent->children;
    }

    Box oldRect = window->rect;
    Box rect = oldRect;
    if (!(flags & SWP_NOMOVE))
        rect = rect.Offset(x - rect.left, y - rect.top);
    if (!(flags & SWP_NOSIZE)) {
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
    }
    bool moved = rect.left != oldRect.left || rect.top != oldRect.top;
    bool sized = rect.Width() != oldRect.Width() || rect.Height() != oldRect.Height();
    window->rect = rect;
    if (sized || (flags & SWP_FRAMECHANGED)) {
        UserRecalcClient(window);
        window = UserWindowFromHandle(hwnd);
        if (!window)
            return FALSE;
        UserClipUpdateToClient(window);
    } else if (moved) {
        window->client = window->client.Offset(rect.left - oldRect.left, rect.top - oldRect.top);
    }

    if (flags & SWP_SHOWWINDOW)
        window->style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW)
        window->style &= ~WS_VISIBLE;
    bool nowVisible = UserIsReallyVisible(window);

    if (!(flags & SWP_NOREDRAW)) {
        BoxSet after = UserVisibleArea(window, true, false);
        BoxSet exposed = before;
        exposed.Subtract(after);
        UserInvalidateScreenArea(exposed);
        if (nowVisible) {
            if (!wasVisible || moved || sized || (flags & SWP_FRAMECHANGED)) {
                InvalidateWholeWindow(window);
            } else if (zChanged) {
                BoxSet uncovered = after;
                uncovered.Subtract(before);
                UserInvalidateScreenArea(uncovered);
            }
        }
    }
    UserRefreshOpenDCs();

    if ((flags & SWP_HIDEWINDOW) && !UserIsChild(window)) {
        if (UserInput().active == hwnd)
            UserActivateOtherThan(hwnd);
    }
    if (flags & SWP_HIDEWINDOW) {
        HWND focus = UserInput().focus;
        Window* focusWindow = UserWindowFromHandle(focus);
        if (focus == hwnd || (focusWindow && UserIsAncestor(window, focusWindow)))
            SetFocus(UserIsChild(window) ? window->parent->handle : 0);
    }
    window = UserWindowFromHandle(hwnd);
    if (!window)
        return TRUE;
    if (!(flags & SWP_NOACTIVATE) && !UserIsChild(window) && nowVisible &&
        ((flags & SWP_SHOWWINDOW) || zChanged || !(flags & SWP_NOZORDER)))
        UserActivate(window, false);

    window = UserWindowFromHandle(hwnd);
    if (!window)
        return TRUE;
    pos.hwnd = hwnd;
    pos.hwndInsertAfter = insertAfter;
    pos.x = ClampToShort(window->rect.left);
    pos.y = ClampToShort(window->rect.top);
    pos.cx = ClampToShort(window->rect.Width());
    pos.cy = ClampToShort(window->rect.Height());
    pos.flags = flags;
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    // A child placed without SWP_NOACTIVATE is told, so an MDI child brought
    // to the top or moved this way becomes the active one.
    window = UserWindowFromHandle(hwnd);
    if (window && UserIsChild(window) && !(flags & SWP_NOACTIVATE) && UserIsReallyVisible(window))
        SendMessage(hwnd, WM_CHILDACTIVATE, 0, 0);
    return TRUE;
}

void MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (!repaint)
        flags |= SWP_NOREDRAW;
    SetWindowPos(hwnd, 0, x, y, width, height, flags);
}

void BringWindowToTop(HWND hwnd)
{
    if (UserIsForeignWindow(hwnd)) {
        UserBringForeignWindowToTop(hwnd);
        return;
    }
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The rectangle of a maximised window: the parent's client area with the
// window's own frame pushed outside it.
static Box MaximizedRect(const Window* window)
{
    Box area{0, 0, window->parent->client.Width(), window->parent->client.Height()};
    Box insets = UserFrameInsets(window->style, window->exStyle, false);
    return Box{area.left - insets.left, area.top - (insets.top - GetSystemMetrics(SM_CYCAPTION) +
                                                    GetSystemMetrics(SM_CYBORDER)),
               area.right + insets.right, area.bottom + insets.bottom};
}

// Icons line up along the bottom of the parent from the left.
static Box IconRect(const Window* window)
{
    int spacing = GetSystemMetrics(SM_CXICONSPACING);
    int iconWidth = GetSystemMetrics(SM_CXICON);
    int iconHeight = GetSystemMetrics(SM_CYICON);
    int count = 0;
    for (const Window* sibling : window->parent->children) {
        if (sibling != window && (sibling->style & WS_MINIMIZE))
            ++count;
    }
    int x = count * spacing + (spacing - iconWidth) / 2;
    int y = window->parent->client.Height() - spacing + (spacing - iconHeight) / 2;
    return Box{x, y, x + iconWidth, y + iconHeight};
}

// Changes the window between normal, minimised and maximised; answers the flags
// SetWindowPos must add.
static void ChangeState(Window* window, DWORD newState, Box& rect)
{
    DWORD state = window->style & (WS_MINIMIZE | WS_MAXIMIZE);
    if (state == 0)
        window->normalRect = window->rect;
    window->style = (window->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | newState;
    if (newState == WS_MINIMIZE)
        rect = IconRect(window);
    else if (newState == WS_MAXIMIZE)
        rect = MaximizedRect(window);
    else
        rect = window->normalRect;
}

BOOL ShowWindow(HWND hwnd, int command)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window || window == UserDesktop())
        return FALSE;
    bool wasVisible = (window->style & WS_VISIBLE) != 0;
    UINT flags = SWP_NOSIZE | SWP_NOMOVE;
    bool stateChange = false;
    DWORD newState = 0;
    switch (command) {
    case SW_HIDE:
        if (!wasVisible)
            return FALSE;
        flags |= SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOACTIVATE;
        break;
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
        flags |= SWP_NOACTIVATE;
        [[fallthrough]];
    case SW_SHOWMINIMIZED:
        flags |= SWP_SHOWWINDOW;
        stateChange = !(window->style & WS_MINIMIZE);
        newState = WS_MINIMIZE;
        break;
    case SW_SHOWMAXIMIZED:
        flags |= SWP_SHOWWINDOW;
        stateChange = !(window->style & WS_MAXIMIZE);
        newState = WS_MAXIMIZE;
        break;
    case SW_SHOWNOACTIVATE:
        flags |= SWP_NOACTIVATE | SWP_NOZORDER;
        [[fallthrough]];
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        flags |= SWP_SHOWWINDOW;
        stateChange = (window->style & (WS_MINIMIZE | WS_MAXIMIZE)) != 0;
        newState = 0;
        break;
    case SW_SHOWNA:
        flags |= SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    case SW_SHOW:
        flags |= SWP_SHOWWINDOW;
        break;
    default:
        return FALSE;
    }
    if (UserIsChild(window))
        flags |= SWP_NOACTIVATE | SWP_NOZORDER;

    bool showing = (flags & SWP_SHOWWINDOW) != 0;
    if (showing != wasVisible) {
        SendMessage(hwnd, WM_SHOWWINDOW, showing ? TRUE : FALSE, 0);
        window = UserWindowFromHandle(hwnd);
        if (!window)
            return wasVisible;
    }
    Box rect = window->rect;
    if (stateChange) {
        ChangeState(window, newState, rect);
        flags &= ~(SWP_NOSIZE | SWP_NOMOVE);
        flags |= SWP_FRAMECHANGED;
    }
    SetWindowPos(hwnd, HWND_TOP, rect.left, rect.top, rect.Width(), rect.Height(), flags);
    return wasVisible;
}
