// Relations between windows, enumeration and search, coordinates and
// rectangles, enabling.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/user/focus.h"
#include "platform/user/input_state.h"
#include "platform/user/instance_link.h"
#include "platform/user/startup.h"
#include "platform/user/window_record.h"

// Win16 rule: the parent of a child window, the owner of any other window.
HWND GetParent(HWND hwnd)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return 0;
    if (UserIsChild(window))
        return window->parent->handle;
    return window->owner ? window->owner->handle : 0;
}

HWND SetParent(HWND childHandle, HWND newParentHandle)
{
    Window* child = UserWindowFromHandle(childHandle);
    if (!child || child == UserDesktop() || !UserIsChild(child))
        return 0;
    Window* newParent = newParentHandle ? UserWindowFromHandle(newParentHandle) : UserDesktop();
    if (!newParent || newParent == child || UserIsAncestor(child, newParent))
        return 0;
    Window* oldParent = child->parent;
    HWND previous = oldParent->handle;
    bool visible = (child->style & WS_VISIBLE) != 0;
    if (visible)
        ShowWindow(childHandle, SW_HIDE);
    child = UserWindowFromHandle(childHandle);
    if (!child)
        return 0;
    auto& siblings = child->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
    child->parent = newParent;
    newParent->children.insert(newParent->children.begin(), child);
    if (visible)
        ShowWindow(childHandle, SW_SHOWNA);
    return previous;
}

static HWND HandleOf(const Window* window)
{
    return window ? window->handle : 0;
}

HWND GetWindow(HWND hwnd, UINT relation)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return 0;
    if (relation == GW_CHILD)
        return window->children.empty() ? 0 : window->children.front()->handle;
    if (relation == GW_OWNER)
        return HandleOf(window->owner);
    if (!window->parent)
        return 0;
    const auto& siblings = window->parent->children;
    auto it = std::find(siblings.begin(), siblings.end(), window);
    switch (relation) {
    case GW_HWNDFIRST: return siblings.front()->handle;
    case GW_HWNDLAST: return siblings.back()->handle;
    case GW_HWNDNEXT: return (it + 1 != siblings.end()) ? (*(it + 1))->handle : 0;
    case GW_HWNDPREV: return it != siblings.begin() ? (*(it - 1))->handle : 0;
    default: return 0;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    return GetWindow(hwnd ? hwnd : GetDesktopWindow(), GW_CHILD);
}

HWND GetDesktopWindow()
{
    UserEnsureStarted();
    return UserDesktop()->handle;
}

HTASK GetWindowTask(HWND hwnd)
{
    Window* window = UserWindowFromHandle(hwnd);
    return window ? window->task : 0;
}

static std::vector<HWND> Handles(const std::vector<Window*>& windows)
{
    std::vector<HWND> handles;
    for (const Window* window : windows)
        handles.push_back(window->handle);
    return handles;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam)
{
    UserEnsureStarted();
    if (!proc)
        return FALSE;
    for (HWND hwnd : Handles(UserDesktop()->children)) {
        if (UserWindowFromHandle(hwnd) && !proc(hwnd, lParam))
            return FALSE;
    }
    return TRUE;
}

BOOL EnumTaskWindows(HTASK task, WNDENUMPROC proc, LPARAM lParam)
{
    UserEnsureStarted();
    if (!proc)
        return FALSE;
    for (HWND hwnd : Handles(UserDesktop()->children)) {
        Window* window = UserWindowFromHandle(hwnd);
        if (window && window->task == task && !proc(hwnd, lParam))
            return FALSE;
    }
    return TRUE;
}

static void CollectDescendants(const Window* window, std::vector<HWND>& out)
{
    for (const Window* child : window->children) {
        out.push_back(child->handle);
        CollectDescendants(child, out);
    }
}

// Every descendant, each child followed by its own descendants.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    Window* window = UserWindowFromHandle(parent);
    if (!window || !proc)
        return FALSE;
    std::vector<HWND> descendants;
    CollectDescendants(window, descendants);
    for (HWND hwnd : descendants) {
        if (UserWindowFromHandle(hwnd) && !proc(hwnd, lParam))
            return FALSE;
    }
    return TRUE;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName)
{
    UserEnsureStarted();
    for (const Window* window : UserDesktop()->children) {
        if (className && strcasecmp(window->windowClass->name.c_str(), className) != 0)
            continue;
        if (windowName && window->text != windowName)
            continue;
        return window->handle;
    }
    // A running instance of the program may have it.
    return UserFindForeignWindow(className, windowName);
}

BOOL IsWindow(HWND hwnd)
{
    if (UserWindowFromHandle(hwnd))
        return TRUE;
    return UserIsForeignWindow(hwnd) && UserForeignWindowAlive(hwnd) ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND hwnd)
{
    Window* ancestor = UserWindowFromHandle(parent);
    Window* window = UserWindowFromHandle(hwnd);
    if (!ancestor || !window)
        return FALSE;
    // Only the chain of child windows counts, not ownership.
    for (Window* w = window; w && UserIsChild(w); w = w->parent) {
        if (w->parent == ancestor)
            return TRUE;
    }
    return FALSE;
}

BOOL IsIconic(HWND hwnd)
{
    if (UserIsForeignWindow(hwnd))
        return UserForeignWindowIconic(hwnd) ? TRUE : FALSE;
    Window* window = UserWindowFromHandle(hwnd);
    return window && (window->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd)
{
    Window* window = UserWindowFromHandle(hwnd);
    return window && (window->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    Window* window = UserWindowFromHandle(hwnd);
    return window && UserIsReallyVisible(window) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    Window* window = UserWindowFromHandle(hwnd);
    return window && !(window->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return FALSE;
    bool wasDisabled = (window->style & WS_DISABLED) != 0;
    if (enable && wasDisabled) {
        window->style &= ~WS_DISABLED;
        SendMessage(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        window->style |= WS_DISABLED;
        InputState& input = UserInput();
        if (input.capture == hwnd)
            ReleaseCapture();
        Window* focus = UserWindowFromHandle(input.focus);
        if (input.focus == hwnd || (focus && UserIsAncestor(window, focus)))
            SetFocus(0);
        SendMessage(hwnd, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled ? TRUE : FALSE;
}

// The deepest visible window under a screen point; a disabled child stops the
// search at its parent.
static Window* DeepestAt(Window* window, int32_t x, int32_t y)
{
    for (Window* child : window->children) {
        if (!(child->style & WS_VISIBLE))
            continue;
        if (!UserScreenWindowBox(child).Contains(x, y))
            continue;
        if (child->style & WS_DISABLED)
            return UserIsChild(child) ? window : nullptr;
        if (UserScreenClientBox(child).Contains(x, y))
            return DeepestAt(child, x, y);
        return child;
    }
    return window;
}

HWND WindowFromPoint(POINT point)
{
    UserEnsureStarted();
    Window* window = DeepestAt(UserDesktop(), point.x, point.y);
    return HandleOf(window);
}

HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    Window* window = UserWindowFromHandle(parent);
    if (!window)
        return 0;
    Box client = UserScreenClientBox(window);
    int32_t x = client.left + point.x;
    int32_t y = client.top + point.y;
    if (!client.Contains(x, y))
        return 0;
    for (Window* child : window->children) {
        if (UserScreenWindowBox(child).Contains(x, y))
            return child->handle;
    }
    return parent;
}

HWND GetLastActivePopup(HWND hwnd)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return 0;
    Window* popup = UserWindowFromHandle(window->lastActivePopup);
    if (popup && popup->owner == window && (popup->style & WS_VISIBLE) &&
        !(popup->style & WS_DISABLED))
        return popup->handle;
    return hwnd;
}

void ClientToScreen(HWND hwnd, LPPOINT point)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window || !point)
        return;
    Box client = UserScreenClientBox(window);
    point->x = ClampToShort(point->x + client.left);
    point->y = ClampToShort(point->y + client.top);
}

void ScreenToClient(HWND hwnd, LPPOINT point)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window || !point)
        return;
    Box client = UserScreenClientBox(window);
    point->x = ClampToShort(point->x - client.left);
    point->y = ClampToShort(point->y - client.top);
}

void MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    if (!points)
        return;
    Window* source = from ? UserWindowFromHandle(from) : UserDesktop();
    Window* target = to ? UserWindowFromHandle(to) : UserDesktop();
    if (!source || !target)
        return;
    Box sourceClient = UserScreenClientBox(source);
    Box targetClient = UserScreenClientBox(target);
    int32_t dx = sourceClient.left - targetClient.left;
    int32_t dy = sourceClient.top - targetClient.top;
    for (UINT i = 0; i < count; ++i) {
        points[i].x = ClampToShort(points[i].x + dx);
        points[i].y = ClampToShort(points[i].y + dy);
    }
}

void GetWindowRect(HWND hwnd, LPRECT rect)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window || !rect)
        return;
    *rect = BoxToRect(UserScreenWindowBox(window));
}

void GetClientRect(HWND hwnd, LPRECT rect)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window || !rect)
        return;
    *rect = RECT{0, 0, ClampToShort(window->client.Width()), ClampToShort(window->client.Height())};
}

void AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect)
        return;
    // Overlapped windows always have a caption.
    if (!(style & (WS_POPUP | WS_CHILD)))
        style |= WS_CAPTION;
    Box insets = UserFrameInsets(style, exStyle, menu != FALSE);
    rect->left = ClampToShort(rect->left - insets.left);
    rect->top = ClampToShort(rect->top - insets.top);
    rect->right = ClampToShort(rect->right + insets.right);
    rect->bottom = ClampToShort(rect->bottom + insets.bottom);
}

void AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu)
{
    AdjustWindowRectEx(rect, style, menu, 0);
}
