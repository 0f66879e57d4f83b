// The default processing of MDI frames and children, and the MDI keys.
#include "platform/user/mdi.h"

// The MDI client that holds `child`, with its record.
static HWND ClientOf(HWND child, MdiClient** mdi)
{
    HWND client = GetParent(child);
    *mdi = client ? UserMdiClientOf(client) : nullptr;
    return *mdi ? client : 0;
}

LRESULT DefFrameProc(HWND hwnd, HWND hwndMDIClient, UINT message, WPARAM wParam, LPARAM lParam)
{
    MdiClient* mdi = hwndMDIClient ? UserMdiClientOf(hwndMDIClient) : nullptr;
    if (!mdi)
        return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_COMMAND: {
        // A child chosen in the Window menu becomes active.
        if (wParam == mdi->idFirstChild + kListedChildren && mdi->children.size() > kListedChildren) {
            UserMdiMoreWindows(hwndMDIClient, mdi);
            return 0;
        }
        if (wParam >= mdi->idFirstChild && wParam < mdi->idFirstChild + kListedChildren &&
            wParam < mdi->idFirstChild + mdi->children.size()) {
            HWND child = mdi->children[wParam - mdi->idFirstChild];
            SendMessage(hwndMDIClient, WM_MDIACTIVATE, child, 0);
            return 0;
        }
        // The system commands of a maximised child's menu in the frame's bar.
        if (wParam >= 0xF000 && mdi->maximized && IsWindow(mdi->active))
            return SendMessage(mdi->active, WM_SYSCOMMAND, wParam, lParam);
        return 0;
    }
    case WM_SETFOCUS:
        SetFocus(hwndMDIClient);
        return 0;
    case WM_SIZE: {
        RECT area;
        GetClientRect(hwnd, &area);
        MoveWindow(hwndMDIClient, 0, 0, area.right, area.bottom, TRUE);
        return 0;
    }
    case WM_SETTEXT: {
        // The frame keeps its own title apart from the maximised child's name.
        const char* text = reinterpret_cast<const char*>(lParam);
        mdi->frameTitle = text ? text : "";
        std::string shown = UserMdiFrameTitle(mdi, mdi->frameTitle);
        return DefWindowProc(hwnd, message, wParam, reinterpret_cast<LPARAM>(shown.c_str()));
    }
    case WM_NCACTIVATE:
        if (mdi->active && IsWindow(mdi->active))
            SendMessage(mdi->active, WM_NCACTIVATE, wParam, lParam);
        return DefWindowProc(hwnd, message, wParam, lParam);
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

LRESULT DefMDIChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MdiClient* mdi = nullptr;
    HWND client = ClientOf(hwnd, &mdi);
    if (!client)
        return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_MAXIMIZE:
            if (mdi->active != hwnd)
                SendMessage(client, WM_MDIACTIVATE, hwnd, 0);
            SendMessage(client, WM_MDIMAXIMIZE, hwnd, 0);
            return 0;
        case SC_RESTORE:
            SendMessage(client, WM_MDIRESTORE, hwnd, 0);
            return 0;
        case SC_MINIMIZE:
            if (mdi->active == hwnd && mdi->maximized)
                mdi->maximized = false;
            ShowWindow(hwnd, SW_MINIMIZE);
            if ((mdi = UserMdiClientOf(client)) != nullptr)
                UserMdiUpdateMaximized(mdi);
            return 0;
        case SC_NEXTWINDOW:
            SendMessage(client, WM_MDINEXT, 0, 0);
            return 0;
        case SC_PREVWINDOW:
            SendMessage(client, WM_MDINEXT, 0, 1);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
        }
    case WM_CHILDACTIVATE:
        if (mdi->active != hwnd)
            SendMessage(client, WM_MDIACTIVATE, hwnd, 0);
        return 0;
    case WM_CLOSE:
        SendMessage(client, WM_MDIDESTROY, hwnd, 0);
        return 0;
    case WM_SETTEXT: {
        LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
        // The Window menu and a maximised child's frame show the new title.
        SendMessage(client, WM_MDISETMENU, TRUE, 0);
        if ((mdi = UserMdiClientOf(client)) != nullptr)
            UserMdiUpdateMaximized(mdi);
        return result;
    }
    case WM_SETFOCUS:
        if (mdi->active != hwnd)
            SendMessage(client, WM_MDIACTIVATE, hwnd, 0);
        return 0;
    case WM_MOVE:
    case WM_SIZE:
        // The client's scroll bars follow where its children are.
        UserMdiUpdateScrollBars(client);
        return DefWindowProc(hwnd, message, wParam, lParam);
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

BOOL TranslateMDISysAccel(HWND hwndClient, LPMSG msg)
{
    if (!msg)
        return FALSE;
    MdiClient* mdi = hwndClient ? UserMdiClientOf(hwndClient) : nullptr;
    if (!mdi || !mdi->active || !IsWindow(mdi->active))
        return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return FALSE;
    // Alt+'-' opens the active child's system menu.
    bool minus = msg->wParam == VK_SUBTRACT || msg->wParam == VK_OEM_MINUS;
    if (msg->message == WM_SYSKEYDOWN && minus && GetKeyState(VK_CONTROL) >= 0) {
        SendMessage(mdi->active, WM_SYSCOMMAND, SC_KEYMENU, '-');
        return TRUE;
    }
    if (GetKeyState(VK_CONTROL) >= 0)
        return FALSE;
    WPARAM command = 0;
    if (msg->wParam == VK_F4)
        command = SC_CLOSE;
    else if (msg->wParam == VK_F6)
        command = GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW;
    if (!command)
        return FALSE;
    SendMessage(mdi->active, WM_SYSCOMMAND, command, 0);
    return TRUE;
}
