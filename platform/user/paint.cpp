// Update regions: invalidation and validation, WM_PAINT generation,
// BeginPaint/EndPaint and UpdateWindow.
#include "platform/user/caret.h"
#include "platform/user/paint_state.h"
#include "platform/user/region_bridge.h"
#include "platform/user/startup.h"
#include "platform/user/window_dc.h"
#include "platform/user/window_record.h"

BoxSet UserPaintArea(const Window* window)
{
    BoxSet area = window->paintArea;
    Box client = UserScreenClientBox(window);
    area.Offset(client.left, client.top);
    return area;
}

static bool NeedsPaint(const Window* window)
{
    return !window->update.IsEmpty() || window->frameNeeded || window->internalPaint;
}

static Box ClientBounds(const Window* window)
{
    return Box{0, 0, window->client.Width(), window->client.Height()};
}

static HWND FindPaintWindow(const Window* window, HWND filter, bool filterMatched)
{
    if (!(window->style & WS_VISIBLE))
        return 0;
    bool matched = filterMatched || !filter || window->handle == filter;
    if (matched && NeedsPaint(window) && window->task == UserCurrentTask())
        return window->handle;
    for (const Window* child : window->children) {
        if (HWND found = FindPaintWindow(child, filter, matched))
            return found;
    }
    return 0;
}

HWND UserNextPaintWindow(HWND filter)
{
    return FindPaintWindow(UserDesktop(), filter, false);
}

void UserClipUpdateToClient(Window* window)
{
    window->update.IntersectWith(ClientBounds(window));
}

// Adds `area` (client coordinates of `window`) to the window's update region
// and, unless the window clips its children, to the children it covers.
static void AddUpdate(Window* window, const BoxSet& area, bool erase, bool allChildren)
{
    BoxSet part = area;
    part.IntersectWith(ClientBounds(window));
    if (part.IsEmpty())
        return;
    window->update.Add(part);
    if (erase)
        window->eraseNeeded = true;
    if (!allChildren && (window->style & WS_CLIPCHILDREN))
        return;
    for (Window* child : window->children) {
        if (!(child->style & WS_VISIBLE))
            continue;
        BoxSet childArea = part;
        childArea.IntersectWith(child->rect);
        if (childArea.IsEmpty())
            continue;
        BoxSet onFrame = childArea;
        onFrame.Subtract(child->client);
        if (!onFrame.IsEmpty())
            child->frameNeeded = true;
        childArea.Offset(-child->client.left, -child->client.top);
        AddUpdate(child, childArea, erase, allChildren);
    }
}

static void RemoveUpdate(Window* window, const BoxSet* area, bool allChildren)
{
    if (area)
        window->update.Subtract(*area);
    else
        window->update.Clear();
    if (window->update.IsEmpty())
        window->eraseNeeded = false;
    if (!allChildren)
        return;
    for (Window* child : window->children) {
        if (!area) {
            RemoveUpdate(child, nullptr, true);
            child->frameNeeded = false;
            continue;
        }
        BoxSet childArea = *area;
        childArea.Offset(-child->client.left, -child->client.top);
        RemoveUpdate(child, &childArea, true);
    }
}

static void InvalidateScreenIn(Window* window, const BoxSet& screenArea)
{
    if (!(window->style & WS_VISIBLE))
        return;
    BoxSet whole = UserVisibleArea(window, true, false);
    whole.IntersectWith(screenArea);
    if (whole.IsEmpty())
        return;
    BoxSet client = UserVisibleArea(window, false, (window->style & WS_CLIPCHILDREN) != 0);
    client.IntersectWith(screenArea);
    Box origin = UserScreenClientBox(window);
    if (!client.IsEmpty()) {
        client.Offset(-origin.left, -origin.top);
        window->update.Add(client);
        window->eraseNeeded = true;
    }
    BoxSet frame = whole;
    frame.Subtract(UserScreenClientBox(window));
    if (!frame.IsEmpty())
        window->frameNeeded = true;
    for (Window* child : window->children)
        InvalidateScreenIn(child, screenArea);
}

void UserInvalidateScreenArea(const BoxSet& screenArea)
{
    if (screenArea.IsEmpty())
        return;
    Window* desktop = UserDesktop();
    // The desktop paints what no top-level window covers.
    BoxSet uncovered = screenArea;
    for (Window* child : desktop->children) {
        if (child->style & WS_VISIBLE)
            uncovered.Subtract(UserScreenWindowBox(child));
    }
    if (!uncovered.IsEmpty()) {
        desktop->update.Add(uncovered);
        desktop->eraseNeeded = true;
    }
    for (Window* child : desktop->children)
        InvalidateScreenIn(child, screenArea);
}

static void InvalidateFrameTree(Window* window, bool allChildren)
{
    window->frameNeeded = true;
    if (!allChildren)
        return;
    for (Window* child : window->children)
        InvalidateFrameTree(child, true);
}

BOOL RedrawWindow(HWND hwnd, LPCRECT updateRect, HRGN region, UINT flags)
{
    UserEnsureStarted();
    Window* window = hwnd ? UserWindowFromHandle(hwnd) : UserDesktop();
    if (!window)
        return FALSE;
    bool allChildren = (flags & RDW_ALLCHILDREN) != 0;
    if (flags & RDW_NOCHILDREN)
        allChildren = false;
    BoxSet area;
    bool whole = !updateRect && !region;
    if (updateRect)
        area.Add(RectToBox(*updateRect));
    else if (region)
        area = UserRegionToBoxSet(region);
    else
        area.Add(ClientBounds(window));

    if (flags & RDW_INVALIDATE) {
        if (window == UserDesktop() && whole) {
            // The whole screen: every window and the desktop behind them.
            UserInvalidateScreenArea(BoxSet(UserScreenWindowBox(window)));
        } else if (flags & RDW_NOCHILDREN) {
            BoxSet part = area;
            part.IntersectWith(ClientBounds(window));
            window->update.Add(part);
            if ((flags & RDW_ERASE) && !part.IsEmpty())
                window->eraseNeeded = true;
        } else {
            AddUpdate(window, area, (flags & RDW_ERASE) != 0, allChildren);
        }
        if (flags & RDW_FRAME)
            InvalidateFrameTree(window, allChildren && whole);
        if (flags & RDW_INTERNALPAINT)
            window->internalPaint = true;
    } else if (flags & RDW_VALIDATE) {
        RemoveUpdate(window, whole ? nullptr : &area, allChildren);
        if (flags & RDW_NOFRAME)
            window->frameNeeded = false;
        if (flags & RDW_NOINTERNALPAINT)
            window->internalPaint = false;
        if (flags & RDW_NOERASE)
            window->eraseNeeded = false;
    }

    if (flags & RDW_UPDATENOW)
        UpdateWindow(window->handle);
    else if (flags & RDW_ERASENOW)
        UserEraseNow(window);
    return TRUE;
}

void InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase)
{
    UINT flags = RDW_INVALIDATE | (erase ? RDW_ERASE : 0);
    if (!hwnd) {
        // Win16: a null window means the whole screen.
        RedrawWindow(0, nullptr, 0, flags | RDW_FRAME | RDW_ALLCHILDREN);
        return;
    }
    if (!UserWindowFromHandle(hwnd))
        return;
    RedrawWindow(hwnd, rect, 0, flags);
}

void ValidateRect(HWND hwnd, LPCRECT rect)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return;
    if (!rect) {
        window->update.Clear();
        window->eraseNeeded = false;
        window->internalPaint = false;
        return;
    }
    window->update.Subtract(RectToBox(*rect));
    if (window->update.IsEmpty())
        window->eraseNeeded = false;
}

// Sends WM_ERASEBKGND now when the window's update region still needs erasing.
bool UserEraseNow(Window* window)
{
    if (!window->eraseNeeded || window->update.IsEmpty())
        return false;
    HWND hwnd = window->handle;
    window->eraseNeeded = false;
    window->paintArea = window->update;
    HDC dc = UserOpenPaintDC(window);
    LRESULT erased = SendMessage(hwnd, WM_ERASEBKGND, dc, 0);
    window = UserWindowFromHandle(hwnd);
    UserClosePaintDC(window, dc);
    return erased != 0;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return FALSE;
    if (erase)
        UserEraseNow(window);
    window = UserWindowFromHandle(hwnd);
    if (!window)
        return FALSE;
    Box bounds = window->update.Bounds();
    if (rect)
        *rect = BoxToRect(bounds);
    return bounds.IsEmpty() ? FALSE : TRUE;
}

static void UpdateTree(HWND hwnd)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window || !UserIsReallyVisible(window))
        return;
    if (NeedsPaint(window))
        SendMessage(hwnd, WM_PAINT, 0, 0);
    window = UserWindowFromHandle(hwnd);
    if (!window)
        return;
    std::vector<HWND> children;
    for (Window* child : window->children)
        children.push_back(child->handle);
    for (HWND child : children)
        UpdateTree(child);
}

void UpdateWindow(HWND hwnd)
{
    UserEnsureStarted();
    UpdateTree(hwnd ? hwnd : UserDesktop()->handle);
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window || !paint)
        return 0;
    UserHideCaretForPaint(hwnd);
    if (window->frameNeeded) {
        window->frameNeeded = false;
        SendMessage(hwnd, WM_NCPAINT, 1, 0);
        window = UserWindowFromHandle(hwnd);
        if (!window)
            return 0;
    }
    *paint = PAINTSTRUCT{};
    BoxSet update = window->update;
    update.IntersectWith(ClientBounds(window));
    paint->rcPaint = BoxToRect(update.Bounds());
    bool erase = window->eraseNeeded;
    window->paintArea = update;
    HDC dc = UserOpenPaintDC(window);
    window->update.Clear();
    window->eraseNeeded = false;
    window->internalPaint = false;
    window->painting = true;
    paint->hdc = dc;
    paint->fErase = TRUE;
    if (erase && !update.IsEmpty()) {
        LRESULT erased = SendMessage(hwnd, WM_ERASEBKGND, dc, 0);
        paint->fErase = erased ? FALSE : TRUE;
    } else {
        paint->fErase = FALSE;
    }
    return dc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* paint)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!paint)
        return;
    if (window)
        window->painting = false;
    UserClosePaintDC(window, paint->hdc);
    UserShowCaretAfterPaint(hwnd);
}

void InvalidateRgn(HWND hwnd, HRGN region, BOOL erase)
{
    if (!UserWindowFromHandle(hwnd))
        return;
    UINT flags = RDW_INVALIDATE | (erase ? RDW_ERASE : 0);
    if (!region) {
        RedrawWindow(hwnd, nullptr, 0, flags);
        return;
    }
    BoxSet area = UserRegionToBoxSet(region);
    if (area.IsEmpty())
        return;
    RedrawWindow(hwnd, nullptr, region, flags);
}

void ValidateRgn(HWND hwnd, HRGN region)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return;
    if (!region) {
        ValidateRect(hwnd, nullptr);
        return;
    }
    window->update.Subtract(UserRegionToBoxSet(region));
    if (window->update.IsEmpty())
        window->eraseNeeded = false;
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window || !region)
        return 0;  // ERROR
    if (erase)
        UserEraseNow(window);
    window = UserWindowFromHandle(hwnd);
    if (!window)
        return 0;
    return UserBoxSetToRegion(window->update, region);
}

