// The MDI client's own scroll bars: shown only while some child lies partly
// outside the client area (never while a child is maximised), with a range
// that reaches every child; scrolling moves the children.
#include <algorithm>

#include "platform/user/mdi.h"

namespace {

constexpr int kLineStep = 16;
bool gUpdating = false;

// The union of the client area and every visible child, in client coordinates.
RECT ChildrenExtent(HWND client, const MdiClient& mdi, const RECT& area)
{
    RECT all = area;
    for (HWND child : mdi.children) {
        if (!IsWindow(child) || !IsWindowVisible(child))
            continue;
        RECT r{};
        GetWindowRect(child, &r);
        POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        ScreenToClient(client, &corners[0]);
        ScreenToClient(client, &corners[1]);
        all.left = std::min<int>(all.left, corners[0].x);
        all.top = std::min<int>(all.top, corners[0].y);
        all.right = std::max<int>(all.right, corners[1].x);
        all.bottom = std::max<int>(all.bottom, corners[1].y);
    }
    return all;
}

void SetBar(HWND client, int bar, int minimum, int maximum)
{
    SetScrollRange(client, bar, minimum, maximum, FALSE);
    SetScrollPos(client, bar, 0, TRUE);
}

void MoveChildren(HWND client, MdiClient& mdi, int dx, int dy)
{
    for (HWND child : mdi.children) {
        if (!IsWindow(child))
            continue;
        RECT r{};
        GetWindowRect(child, &r);
        POINT corner{r.left, r.top};
        ScreenToClient(client, &corner);
        SetWindowPos(child, 0, corner.x + dx, corner.y + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(client, nullptr, TRUE);
}

}  // namespace

void UserMdiUpdateScrollBars(HWND client)
{
    MdiClient* mdi = UserMdiClientOf(client);
    if (!mdi || gUpdating || mdi->scrollBars == 0)
        return;
    DWORD style = mdi->scrollBars;
    gUpdating = true;
    // Showing one bar narrows the area the other measures: settle in two passes.
    for (int pass = 0; pass < 2; ++pass) {
        RECT area{};
        GetClientRect(client, &area);
        RECT all = mdi->maximized ? area : ChildrenExtent(client, *mdi, area);
        if (style & WS_HSCROLL)
            SetBar(client, SB_HORZ, all.left - area.left, all.right - area.right);
        if (style & WS_VSCROLL)
            SetBar(client, SB_VERT, all.top - area.top, all.bottom - area.bottom);
        mdi = UserMdiClientOf(client);
        if (!mdi)
            break;
    }
    gUpdating = false;
}

void UserMdiScroll(HWND client, int bar, WPARAM code, int thumb)
{
    MdiClient* mdi = UserMdiClientOf(client);
    if (!mdi)
        return;
    int16_t low = 0;
    int16_t high = 0;
    GetScrollRange(client, bar, &low, &high);
    int minimum = low;
    int maximum = high;
    int position = GetScrollPos(client, bar);
    RECT area{};
    GetClientRect(client, &area);
    int page = bar == SB_HORZ ? area.right - area.left : area.bottom - area.top;
    int target = position;
    switch (code) {
    case SB_LINEUP: target -= kLineStep; break;
    case SB_LINEDOWN: target += kLineStep; break;
    case SB_PAGEUP: target -= page; break;
    case SB_PAGEDOWN: target += page; break;
    case SB_TOP: target = minimum; break;
    case SB_BOTTOM: target = maximum; break;
    case SB_THUMBPOSITION: target = thumb; break;
    case SB_ENDSCROLL:
        UserMdiUpdateScrollBars(client);
        return;
    default: return;
    }
    target = std::clamp(target, minimum, maximum);
    int delta = position - target;
    if (delta == 0)
        return;
    SetScrollPos(client, bar, target, TRUE);
    // Children move against the scroll; the range is worked out again at the end.
    gUpdating = true;
    MoveChildren(client, *mdi, bar == SB_HORZ ? delta : 0, bar == SB_VERT ? delta : 0);
    gUpdating = false;
    if (code == SB_THUMBPOSITION)
        UserMdiUpdateScrollBars(client);
}
