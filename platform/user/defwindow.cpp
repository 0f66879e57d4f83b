// DefWindowProc: the default answers to the messages every window receives.
#include <cstring>

#include "platform/user/focus.h"
#include "platform/user/input_state.h"
#include "platform/user/nonclient.h"
#include "platform/user/syscommand.h"
#include "platform/user/window_dc.h"
#include "platform/user/window_record.h"

static LRESULT OnNcCreate(Window* window, LPARAM lParam)
{
    const CREATESTRUCT* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
    if (cs && cs->lpszName && (reinterpret_cast<uintptr_t>(cs->lpszName) >> 16) != 0)
        window->text = cs->lpszName;
    return TRUE;
}

static LRESULT OnNcCalcSize(Window* window, LPARAM lParam)
{
    RECT* rect = reinterpret_cast<RECT*>(lParam);
    if (!rect)
        return 0;
    NcLayout layout = UserNcLayout(RectToBox(*rect), window->style, window->exStyle,
                                   UserIsChild(window) ? 0 : window->menu,
                                   (window->style & WS_VSCROLL) != 0,
                                   (window->style & WS_HSCROLL) != 0);
    *rect = BoxToRect(layout.client);
    return 0;
}

static LRESULT OnGetText(Window* window, WPARAM size, LPARAM lParam)
{
    char* buffer = reinterpret_cast<char*>(lParam);
    if (!buffer || size == 0)
        return 0;
    size_t count = std::min(window->text.size(), static_cast<size_t>(size - 1));
    memcpy(buffer, window->text.data(), count);
    buffer[count] = '\0';
    return static_cast<LRESULT>(count);
}

static LRESULT OnSetText(Window* window, LPARAM lParam)
{
    const char* text = reinterpret_cast<const char*>(lParam);
    window->text = text ? text : "";
    if ((window->style & WS_CAPTION) == WS_CAPTION && UserIsReallyVisible(window))
        RedrawWindow(window->handle, nullptr, 0, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
    return TRUE;
}

static void OnWindowPosChanged(Window* window, LPARAM lParam)
{
    const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
    if (!pos)
        return;
    HWND hwnd = window->handle;
    if (!(pos->flags & SWP_NOMOVE))
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(window->client.left, window->client.top));
    window = UserWindowFromHandle(hwnd);
    if (!window)
        return;
    if (!(pos->flags & SWP_NOSIZE) || (pos->flags & SWP_FRAMECHANGED)) {
        WPARAM kind = SIZE_RESTORED;
        if (window->style & WS_MINIMIZE)
            kind = SIZE_MINIMIZED;
        else if (window->style & WS_MAXIMIZE)
            kind = SIZE_MAXIMIZED;
        SendMessage(hwnd, WM_SIZE, kind,
                    MAKELPARAM(window->client.Width(), window->client.Height()));
    }
}

// Children ask their parents first; the parent's non-zero answer stands.
static LRESULT AskParent(Window* window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!UserIsChild(window))
        return 0;
    return SendMessage(window->parent->handle, message, wParam, lParam);
}

static LRESULT OnSetCursor(Window* window, WPARAM wParam, LPARAM lParam)
{
    if (LRESULT answer = AskParent(window, WM_SETCURSOR, wParam, lParam))
        return answer;
    int hit = static_cast<int16_t>(LOWORD(lParam));
    if (hit == HTERROR) {
        if (HIWORD(lParam) == WM_LBUTTONDOWN || HIWORD(lParam) == WM_RBUTTONDOWN ||
            HIWORD(lParam) == WM_MBUTTONDOWN)
            MessageBeep(0);
        return FALSE;
    }
    if (hit == HTCLIENT) {
        if (window->windowClass->cursor)
            SetCursor(window->windowClass->cursor);
        return FALSE;
    }
    SetCursor(UserNcCursor(hit));
    return FALSE;
}

static LRESULT OnMouseActivate(Window* window, WPARAM wParam, LPARAM lParam)
{
    if (LRESULT answer = AskParent(window, WM_MOUSEACTIVATE, wParam, lParam))
        return answer;
    return MA_ACTIVATE;
}

static LRESULT OnNcActivate(Window* window, WPARAM active)
{
    window->ncActive = active != 0;
    if (UserIsReallyVisible(window) && !UserIsChild(window))
        UserNcPaint(window, window->ncActive);
    return TRUE;
}

static void OnActivate(Window* window, WPARAM wParam)
{
    if (LOWORD(wParam) != WA_INACTIVE && !(window->style & WS_MINIMIZE))
        SetFocus(window->handle);
}

static LRESULT OnEraseBackground(Window* window, HDC dc)
{
    HBRUSH brush = window->windowClass->background;
    if (!brush || !dc)
        return 0;
    return UserEraseWithBrush(window, dc, brush) ? 1 : 0;
}

// Alt pressed and released with no key between enters the menu bar.
static bool altAlone = false;

static LRESULT OnSysKeyDown(Window* window, WPARAM key, LPARAM lParam)
{
    altAlone = key == VK_MENU && !(HIWORD(lParam) & 0x4000);
    if (key == VK_F10) {
        PostMessage(UserTopLevel(window)->handle, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    }
    // Alt+F4 closes the top-level window.
    if (key == VK_F4 && (HIWORD(lParam) & 0x2000))
        PostMessage(UserTopLevel(window)->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return 0;
    switch (message) {
    case WM_NCCREATE: return OnNcCreate(window, lParam);
    case WM_NCCALCSIZE: return OnNcCalcSize(window, lParam);
    case WM_NCHITTEST: {
        POINT point{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
        return UserNcHitTest(window, point);
    }
    case WM_NCPAINT:
        UserNcPaint(window, window->ncActive);
        return 0;
    case WM_NCACTIVATE: return OnNcActivate(window, wParam);
    case WM_GETTEXT: return OnGetText(window, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(window->text.size());
    case WM_SETTEXT: return OnSetText(window, lParam);
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND: return OnEraseBackground(window, static_cast<HDC>(wParam));
    case WM_WINDOWPOSCHANGED:
        OnWindowPosChanged(window, lParam);
        return 0;
    case WM_SETCURSOR: return OnSetCursor(window, wParam, lParam);
    case WM_MOUSEACTIVATE: return OnMouseActivate(window, wParam, lParam);
    case WM_ACTIVATE:
        OnActivate(window, wParam);
        return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
        return TRUE;
    case WM_SYSKEYDOWN: return OnSysKeyDown(window, wParam, lParam);
    case WM_SYSKEYUP:
        if (wParam == VK_MENU && altAlone)
            PostMessage(UserTopLevel(window)->handle, WM_SYSCOMMAND, SC_KEYMENU, 0);
        altAlone = false;
        return 0;
    case WM_SYSCHAR:
        // Alt and a letter opens the menu bar item with that mnemonic.
        if (HIWORD(lParam) & 0x2000)
            PostMessage(UserTopLevel(window)->handle, WM_SYSCOMMAND, SC_KEYMENU, wParam);
        return 0;
    case WM_SYSCOMMAND:
        UserSysCommand(window, wParam, lParam);
        return 0;
    case WM_NCLBUTTONDOWN:
        UserNcButtonDown(window, static_cast<int>(wParam), lParam);
        return 0;
    case WM_NCLBUTTONDBLCLK:
        UserNcDoubleClick(window, static_cast<int>(wParam), lParam);
        return 0;
    default:
        return 0;
    }
}
