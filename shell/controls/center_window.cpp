#include "shell/controls/center_window.h"

#include "win/user.h"

void CenterWindow(HWND window, HWND reference)
{
    if (window == 0)
        return;
    RECT own{};
    GetWindowRect(window, &own);
    RECT area{};
    if (reference != 0)
        GetWindowRect(reference, &area);
    else
        GetWindowRect(GetDesktopWindow(), &area);
    int width = own.right - own.left;
    int height = own.bottom - own.top;
    int left = (area.left + area.right - width) / 2;
    int top = (area.top + area.bottom - height) / 2;
    // A child is placed in its parent's client coordinates.
    HWND parent = GetParent(window);
    if (parent != 0 && (GetWindowLong(window, GWL_STYLE) & WS_CHILD)) {
        POINT corner{static_cast<int16_t>(left), static_cast<int16_t>(top)};
        ScreenToClient(parent, &corner);
        left = corner.x;
        top = corner.y;
    }
    SetWindowPos(window, 0, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}
