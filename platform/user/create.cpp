// CreateWindow and DestroyWindow.
#include <algorithm>

#include "platform/user/clipboard.h"
#include "platform/user/focus.h"
#include "platform/user/input_state.h"
#include "platform/user/menu_record.h"
#include "platform/user/message_queue.h"
#include "platform/user/startup.h"
#include "platform/user/timer.h"
#include "platform/user/window_dc.h"
#include "platform/user/window_record.h"

// Where overlapped windows of CW_USEDEFAULT go: a cascade from the top left.
static int cascadeStep = 0;

static void DefaultPlacement(int& x, int& y, int& width, int& height, bool overlapped)
{
    if (!overlapped) {
        if (x == CW_USEDEFAULT)
            x = y = 0;
        if (width == CW_USEDEFAULT)
            width = height = 0;
        return;
    }
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    if (x == CW_USEDEFAULT) {
        x = y = step * (cascadeStep % 8);
        ++cascadeStep;
    }
    if (width == CW_USEDEFAULT) {
        width = screenWidth * 3 / 4;
        height = screenHeight * 3 / 4;
    }
}

static void LinkAtTop(Window* parent, Window* window)
{
    window->parent = parent;
    parent->children.insert(parent->children.begin(), window);
}

static void Unlink(Window* window)
{
    if (!window->parent)
        return;
    auto& siblings = window->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    window->parent = nullptr;
}

static void NotifyParent(Window* window, UINT event)
{
    if (!UserIsChild(window) || (window->exStyle & WS_EX_NOPARENTNOTIFY))
        return;
    HWND hwnd = window->handle;
    WORD id = window->id;
    for (Window* parent = window->parent; parent && parent != UserDesktop();) {
        HWND parentHandle = parent->handle;
        SendMessage(parentHandle, WM_PARENTNOTIFY, event, MAKELPARAM(hwnd, id));
        parent = UserWindowFromHandle(parentHandle);
        if (!parent || !UserIsChild(parent) || (parent->exStyle & WS_EX_NOPARENTNOTIFY))
            break;
        parent = parent->parent;
    }
}

// The last step of destruction, children first: WM_NCDESTROY, then the window
// leaves the tree and the handle table.
static void FreeWindowTree(Window* window)
{
    std::vector<Window*> children = window->children;
    for (Window* child : children)
        FreeWindowTree(child);
    HWND hwnd = window->handle;
    if (window->created)
        SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    UserForgetWindowInput(window);
    UserKillWindowTimers(hwnd);
    UserRemovePostedMessages(hwnd);
    UserReleaseWindowDCs(window);
    UserDestroyWindowMenus(window);
    for (HWND other : UserAllWindowHandles()) {
        Window* w = UserWindowFromHandle(other);
        if (w && w->owner == window)
            w->owner = nullptr;
        if (w && w->lastActivePopup == hwnd)
            w->lastActivePopup = 0;
    }
    Unlink(window);
    window->windowClass->windowCount--;
    window->proc = nullptr;
    UserRemoveWindow(window);
}

// WM_DESTROY goes to a window before its children.
static void SendDestroy(HWND hwnd)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window || window->destroying)
        return;
    window->destroying = true;
    UserClipboardWindowDestroyed(hwnd);
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    window = UserWindowFromHandle(hwnd);
    if (!window)
        return;
    std::vector<HWND> children;
    for (Window* child : window->children)
        children.push_back(child->handle);
    for (HWND child : children)
        SendDestroy(child);
}

BOOL DestroyWindow(HWND hwnd)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window || window == UserDesktop() || window->destroying)
        return FALSE;
    NotifyParent(window, WM_DESTROY);
    if (!UserWindowFromHandle(hwnd))
        return TRUE;

    // Owned windows go first.
    if (!UserIsChild(window)) {
        for (HWND other : UserAllWindowHandles()) {
            Window* owned = UserWindowFromHandle(other);
            if (owned && owned->owner == window)
                DestroyWindow(other);
        }
    }
    window = UserWindowFromHandle(hwnd);
    if (!window || window->destroying)
        return TRUE;
    if (window->style & WS_VISIBLE)
        SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    UserFocusLeavesTree(hwnd);

    SendDestroy(hwnd);
    window = UserWindowFromHandle(hwnd);
    if (window)
        FreeWindowTree(window);
    return TRUE;
}

// Destruction of a window that failed to be created: no WM_DESTROY.
static HWND AbandonCreation(HWND hwnd)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (window)
        FreeWindowTree(window);
    return 0;
}

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu,
                          instance, param);
}

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                    int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    LPVOID param)
{
    UserEnsureStarted();
    WindowClass* windowClass = UserFindClass(className, instance);
    if (!windowClass)
        return 0;

    Window* parentWindow = UserDesktop();
    Window* owner = nullptr;
    bool child = (style & WS_CHILD) != 0;
    if (child) {
        parentWindow = UserWindowFromHandle(parent);
        if (!parentWindow || parentWindow->destroying)
            return 0;
    } else if (parent) {
        Window* given = UserWindowFromHandle(parent);
        if (!given)
            return 0;
        owner = UserTopLevel(given);
    }
    bool overlapped = !child && !(style & WS_POPUP);
    if (overlapped)
        style |= WS_CLIPSIBLINGS | WS_CAPTION;
    DefaultPlacement(x, y, width, height, overlapped);
    if (width < 0)
        width = 0;
    if (height < 0)
        height = 0;

    auto* window = new Window;
    window->windowClass = windowClass;
    window->owner = owner;
    window->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    window->exStyle = exStyle;
    window->rect = Box{x, y, x + width, y + height};
    window->client = window->rect;
    window->normalRect = window->rect;
    window->id = static_cast<WORD>(menu);
    window->menu = child ? 0 : menu;
    window->instance = instance;
    window->proc = windowClass->proc;
    window->extra.assign(static_cast<size_t>(windowClass->cbWndExtra), 0);
    window->task = UserCurrentTask();
    if (!UserAddWindow(window)) {
        delete window;
        return 0;
    }
    HWND hwnd = window->handle;
    LinkAtTop(parentWindow, window);
    windowClass->windowCount++;

    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cy = ClampToShort(height);
    cs.cx = ClampToShort(width);
    cs.y = ClampToShort(y);
    cs.x = ClampToShort(x);
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;

    window->created = true;
    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)))
        return AbandonCreation(hwnd);
    window = UserWindowFromHandle(hwnd);
    if (!window)
        return 0;
    UserRecalcClient(window);
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    window = UserWindowFromHandle(hwnd);
    if (!window)
        return 0;
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(window->client.Width(), window->client.Height()));
    window = UserWindowFromHandle(hwnd);
    if (!window)
        return 0;
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(window->client.left, window->client.top));
    window = UserWindowFromHandle(hwnd);
    if (!window)
        return 0;
    NotifyParent(window, WM_CREATE);
    window = UserWindowFromHandle(hwnd);
    if (!window)
        return 0;

    if (style & WS_MINIMIZE)
        ShowWindow(hwnd, (style & WS_VISIBLE) ? SW_SHOWMINIMIZED : SW_MINIMIZE);
    else if (style & WS_MAXIMIZE)
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    else if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    return UserWindowFromHandle(hwnd) ? hwnd : 0;
}
