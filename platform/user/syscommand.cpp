// WM_SYSCOMMAND: the move and size loops with their drag frame, minimising,
// maximising, restoring and closing; clicks on the caption and its buttons.
#include "platform/display/display.h"
#include "platform/user/input_state.h"
#include "platform/user/menu_track.h"
#include "platform/user/nonclient.h"
#include "platform/user/screen_draw.h"
#include "platform/user/scroll_bar.h"
#include "platform/user/syscommand.h"

// Edges of the size loop, as in the low four bits of SC_SIZE.
enum SizeEdge { kMove = 0, kLeft = 1, kRight = 2, kTop = 3, kTopLeft = 4, kTopRight = 5,
                kBottom = 6, kBottomLeft = 7, kBottomRight = 8 };

static bool HasLeft(int edge) { return edge == kLeft || edge == kTopLeft || edge == kBottomLeft; }
static bool HasRight(int edge) { return edge == kRight || edge == kTopRight || edge == kBottomRight; }
static bool HasTop(int edge) { return edge == kTop || edge == kTopLeft || edge == kTopRight; }
static bool HasBottom(int edge) { return edge == kBottom || edge == kBottomLeft || edge == kBottomRight; }

static Box Dragged(const Box& start, int edge, int dx, int dy)
{
    if (edge == kMove)
        return start.Offset(dx, dy);
    int minWidth = GetSystemMetrics(SM_CXMINTRACK);
    int minHeight = GetSystemMetrics(SM_CYMINTRACK);
    Box box = start;
    if (HasLeft(edge))
        box.left = std::min(start.left + dx, start.right - minWidth);
    if (HasRight(edge))
        box.right = std::max(start.right + dx, start.left + minWidth);
    if (HasTop(edge))
        box.top = std::min(start.top + dy, start.bottom - minHeight);
    if (HasBottom(edge))
        box.bottom = std::max(start.bottom + dy, start.top + minHeight);
    return box;
}

static int FrameThickness(const Window* window)
{
    return (window->style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : 2;
}

static bool IsMouseMessage(UINT message)
{
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

static bool IsKeyMessage(UINT message)
{
    return message >= WM_KEYFIRST && message <= WM_KEYLAST;
}

// The move and size loop. The frame follows the mouse (or the arrow keys) as an
// inverted outline until the button goes up or Return is pressed; Esc puts
// everything back. Other messages, timers among them, are dispatched meanwhile.
static void TrackFrame(HWND hwnd, int edge, bool byMouse, LPARAM pressPoint)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return;
    Box start = UserScreenWindowBox(window);
    Box current = start;
    int thickness = FrameThickness(window);
    // The mouse variants start where the button went down, which may lie behind
    // the cursor when input is queued.
    POINT origin{static_cast<int16_t>(LOWORD(pressPoint)), static_cast<int16_t>(HIWORD(pressPoint))};
    if (!byMouse) {
        // From the keyboard the cursor starts in the caption or on the edge.
        origin = POINT{ClampToShort((start.left + start.right) / 2),
                       ClampToShort(edge == kMove ? start.top + GetSystemMetrics(SM_CYCAPTION) / 2
                                                  : (start.top + start.bottom) / 2)};
        SetCursorPos(origin.x, origin.y);
    }
    HWND previousCapture = SetCapture(hwnd);
    (void)previousCapture;
    UserScreenInvertFrame(current, thickness);
    DisplayPresent(true);
    bool accepted = false;
    int filter = edge == kMove ? MSGF_MOVE : MSGF_SIZE;
    for (;;) {
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (CallMsgFilter(&msg, filter))
            continue;
        if (!IsWindow(hwnd))
            break;
        Box next = current;
        bool done = false;
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
            next = Dragged(start, edge, msg.pt.x - origin.x, msg.pt.y - origin.y);
        } else if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP ||
                   (!byMouse && (msg.message == WM_LBUTTONDOWN ||
                                 msg.message == WM_NCLBUTTONDOWN))) {
            next = Dragged(start, edge, msg.pt.x - origin.x, msg.pt.y - origin.y);
            accepted = done = true;
        } else if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            int step = 8;
            POINT cursor = UserInput().cursor;
            switch (msg.wParam) {
            case VK_RETURN: accepted = done = true; break;
            case VK_ESCAPE: done = true; break;
            case VK_LEFT: SetCursorPos(cursor.x - step, cursor.y); break;
            case VK_RIGHT: SetCursorPos(cursor.x + step, cursor.y); break;
            case VK_UP: SetCursorPos(cursor.x, cursor.y - step); break;
            case VK_DOWN: SetCursorPos(cursor.x, cursor.y + step); break;
            default: break;
            }
        } else if (!IsMouseMessage(msg.message) && !IsKeyMessage(msg.message)) {
            // Paint under the frame without the frame, then draw it again.
            UserScreenInvertFrame(current, thickness);
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            if (!IsWindow(hwnd))
                break;
            UserScreenInvertFrame(current, thickness);
        }
        if (!(next == current)) {
            UserScreenInvertFrame(current, thickness);
            current = next;
            UserScreenInvertFrame(current, thickness);
            DisplayPresent();
        }
        if (done)
            break;
    }
    if (IsWindow(hwnd))
        UserScreenInvertFrame(current, thickness);
    if (GetCapture() == hwnd)
        ReleaseCapture();
    window = UserWindowFromHandle(hwnd);
    if (!window || !accepted || current == start)
        return;
    Box parentClient = UserScreenClientBox(window->parent);
    SetWindowPos(hwnd, 0, current.left - parentClient.left, current.top - parentClient.top,
                 current.Width(), current.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void UserSysCommand(Window* window, WPARAM command, LPARAM lParam)
{
    HWND hwnd = window->handle;
    UINT code = command & 0xFFF0;
    switch (code) {
    case SC_MOVE:
        if (!(window->style & WS_MAXIMIZE))
            TrackFrame(hwnd, kMove, (command & 0x000F) != 0, lParam);
        break;
    case SC_SIZE:
        if ((window->style & WS_THICKFRAME) && !(window->style & (WS_MAXIMIZE | WS_MINIMIZE))) {
            int edge = command & 0x000F;
            TrackFrame(hwnd, edge ? edge : kBottomRight, edge != 0, lParam);
        }
        break;
    case SC_MINIMIZE:
        ShowWindow(hwnd, SW_MINIMIZE);
        break;
    case SC_MAXIMIZE:
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
        break;
    case SC_RESTORE:
        ShowWindow(hwnd, SW_RESTORE);
        break;
    case SC_CLOSE:
        if (!(window->windowClass->style & CS_NOCLOSE))
            SendMessage(hwnd, WM_CLOSE, 0, 0);
        break;
    case SC_MOUSEMENU:
        if ((command & 0x000F) == HTSYSMENU)
            UserTrackSystemMenuMouse(window);
        else
            UserTrackMenuBarMouse(window, MAKEPOINT(lParam));
        break;
    case SC_KEYMENU:
        UserTrackMenuBarKey(window, LOWORD(lParam));
        break;
    case SC_VSCROLL:
    case SC_HSCROLL:
        UserTrackWindowScrollBar(window, code == SC_VSCROLL ? SB_VERT : SB_HORZ, lParam);
        break;
    default:
        break;
    }
}

// A caption button goes down while the mouse holds it and acts when the button
// is released over it.
static bool TrackCaptionButton(HWND hwnd, int hit)
{
    SetCapture(hwnd);
    bool inside = true;
    UserNcPaintButton(hwnd, hit, true);
    for (;;) {
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            inside = false;
            break;
        }
        if (!IsWindow(hwnd)) {
            inside = false;
            break;
        }
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            Window* window = UserWindowFromHandle(hwnd);
            bool over = UserNcHitTest(window, msg.pt) == hit;
            if (over != inside) {
                inside = over;
                UserNcPaintButton(hwnd, hit, inside);
            }
            if (msg.message == WM_LBUTTONUP)
                break;
        } else if (!IsMouseMessage(msg.message) && !IsKeyMessage(msg.message)) {
            DispatchMessage(&msg);
        }
    }
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if (IsWindow(hwnd))
        UserNcPaintButton(hwnd, hit, false);
    return inside;
}

void UserNcButtonDown(Window* window, int hit, LPARAM lParam)
{
    HWND hwnd = window->handle;
    if (hit == HTCAPTION) {
        SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
    } else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
        SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE | static_cast<WPARAM>(hit - HTLEFT + 1), lParam);
    } else if (hit == HTMINBUTTON || hit == HTMAXBUTTON) {
        if (!TrackCaptionButton(hwnd, hit))
            return;
        window = UserWindowFromHandle(hwnd);
        if (!window)
            return;
        WPARAM command = SC_MINIMIZE;
        if (hit == HTMAXBUTTON)
            command = (window->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE;
        SendMessage(hwnd, WM_SYSCOMMAND, command, lParam);
    } else if (hit == HTMENU) {
        SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | HTMENU, lParam);
    } else if (hit == HTSYSMENU) {
        SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | HTSYSMENU, lParam);
    } else if (hit == HTVSCROLL) {
        SendMessage(hwnd, WM_SYSCOMMAND, SC_VSCROLL | HTVSCROLL, lParam);
    } else if (hit == HTHSCROLL) {
        SendMessage(hwnd, WM_SYSCOMMAND, SC_HSCROLL | HTHSCROLL, lParam);
    }
}

void UserNcDoubleClick(Window* window, int hit, LPARAM lParam)
{
    HWND hwnd = window->handle;
    if (hit == HTSYSMENU) {
        SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
    } else if (hit == HTCAPTION) {
        if (window->style & WS_MINIMIZE)
            SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, lParam);
        else if (window->style & WS_MAXIMIZEBOX)
            SendMessage(hwnd, WM_SYSCOMMAND,
                        (window->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
    } else {
        // A double click elsewhere in the frame acts as a second press.
        UserNcButtonDown(window, hit, lParam);
    }
}
