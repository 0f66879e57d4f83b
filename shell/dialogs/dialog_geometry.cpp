#include "shell/dialogs/dialog_geometry.h"

#include "win/user.h"

void CenterWindow(HWND window, HWND reference)
{
    if (window == 0 || !IsWindow(window))
        return;
    if (reference == 0 || !IsWindow(reference))
        reference = GetDesktopWindow();
    RECT own{};
    RECT ref{};
    GetWindowRect(window, &own);
    GetWindowRect(reference, &ref);
    int width = own.right - own.left;
    int height = own.bottom - own.top;
    int left = (ref.left + ref.right - width) / 2;
    int top = (ref.top + ref.bottom - height) / 2;
    // A child is placed in its parent's client coordinates.
    if ((GetWindowLong(window, GWL_STYLE) & WS_CHILD) != 0 && GetParent(window) != 0) {
        POINT corner{static_cast<int16_t>(left), static_cast<int16_t>(top)};
        ScreenToClient(GetParent(window), &corner);
        left = corner.x;
        top = corner.y;
    }
    SetWindowPos(window, 0, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void GetDialogItemRect(HWND dialog, int16_t id, RECT* out)
{
    if (out == nullptr)
        return;
    *out = RECT{};
    HWND control = dialog != 0 ? GetDlgItem(dialog, id) : 0;
    if (control == 0)
        return;
    GetWindowRect(control, out);
    POINT corners[2] = {{out->left, out->top}, {out->right, out->bottom}};
    ScreenToClient(dialog, &corners[0]);
    ScreenToClient(dialog, &corners[1]);
    *out = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}
