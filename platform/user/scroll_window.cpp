// ScrollWindow and ScrollDC: moving pixels that are already on the screen and
// asking for paint only where nothing could be moved in.
#include "platform/user/caret.h"
#include "platform/user/region_bridge.h"
#include "platform/user/screen_draw.h"
#include "platform/user/window_dc.h"
#include "platform/user/window_record.h"
#include "win/gdi.h"

void ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT scroll, LPCRECT clip)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window || (dx == 0 && dy == 0))
        return;
    HideCaret(hwnd);
    Box client = UserScreenClientBox(window);
    Box area = scroll ? RectToBox(*scroll).Offset(client.left, client.top) : client;
    if (clip)
        area = area.Intersect(RectToBox(*clip).Offset(client.left, client.top));
    area = area.Intersect(client);
    BoxSet visible = UserVisibleArea(window, false, (window->style & WS_CLIPCHILDREN) != 0);
    visible.IntersectWith(area);
    BoxSet uncovered = UserScreenScroll(visible, dx, dy);

    // Parts of the area that were hidden had no pixels to bring along, and what
    // was waiting for paint moves with the contents.
    BoxSet hidden(area);
    hidden.Subtract(visible);
    hidden.Offset(dx, dy);
    hidden.IntersectWith(area);
    uncovered.Add(hidden);
    Box local = area.Offset(-client.left, -client.top);
    BoxSet pending = window->update;
    pending.IntersectWith(local);
    window->update.Subtract(local);
    pending.Offset(dx, dy);
    pending.IntersectWith(local);
    window->update.Add(pending);
    uncovered.Offset(-client.left, -client.top);
    if (!uncovered.IsEmpty()) {
        window->update.Add(uncovered);
        window->eraseNeeded = true;
    }

    // Scrolling the whole client area carries the children along.
    if (!scroll) {
        std::vector<HWND> children;
        for (Window* child : window->children)
            children.push_back(child->handle);
        for (HWND childHandle : children) {
            Window* child = UserWindowFromHandle(childHandle);
            if (!child)
                continue;
            SetWindowPos(childHandle, 0, child->rect.left + dx, child->rect.top + dy, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
            RedrawWindow(childHandle, nullptr, 0,
                         RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        }
    }
    ShowCaret(hwnd);
}

BOOL ScrollDC(HDC dc, int dx, int dy, LPCRECT scroll, LPCRECT clip, HRGN updateRegion,
              LPRECT updateRect)
{
    HWND hwnd;
    bool whole;
    BoxSet visible;
    POINT origin;
    if (!UserDCWindow(dc, &hwnd, &whole, &visible, &origin))
        return FALSE;
    // Rectangles are in the DC's own coordinates (the window's, in MM_TEXT).
    Box area = visible.Bounds();
    if (scroll)
        area = area.Intersect(RectToBox(*scroll).Offset(origin.x, origin.y));
    if (clip)
        area = area.Intersect(RectToBox(*clip).Offset(origin.x, origin.y));
    visible.IntersectWith(area);
    BoxSet uncovered = UserScreenScroll(visible, dx, dy);
    uncovered.Offset(-origin.x, -origin.y);
    if (updateRegion)
        UserBoxSetToRegion(uncovered, updateRegion);
    if (updateRect)
        *updateRect = BoxToRect(uncovered.Bounds());
    return TRUE;
}
