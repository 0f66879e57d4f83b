// Device contexts of windows: GetDC, GetWindowDC, GetDCEx and ReleaseDC, the
// DCs of BeginPaint, and the own DCs of CS_OWNDC and CS_CLASSDC classes. GDI
// makes the DCs (GdiOpenDisplayDC); USER tells each one where its window is and
// which part of the screen it may draw in, and tells it again whenever that
// changes.
#include <algorithm>
#include <vector>

#include "platform/gdi/display_dc.h"
#include "platform/user/paint_state.h"
#include "platform/user/region_bridge.h"
#include "platform/user/screen.h"
#include "platform/user/window_dc.h"
#include "win/gdi.h"

// An open DC that USER handed out, and what it shows.
struct OpenDC {
    HDC dc = 0;
    HWND hwnd = 0;             // 0 for the desktop DC of GetDC(0)
    bool wholeWindow = false;  // GetWindowDC: the origin is the window's corner
    bool clipChildren = false;
    bool paint = false;        // BeginPaint's: limited to the update region
    bool own = false;          // the window's or class's own DC, kept after release
    bool released = false;     // an own DC between GetDC calls
    BoxSet extraClip;          // DCX_INTERSECTRGN, screen coordinates (empty: none)
    BoxSet excluded;           // DCX_EXCLUDERGN, screen coordinates
    bool hasExtraClip = false;
};

// The window of a DC whose window was destroyed while the DC was out.
static constexpr HWND kDeadWindow = 0xFFFF;

static std::vector<OpenDC>& OpenDCs()
{
    static std::vector<OpenDC> dcs;
    return dcs;
}

static OpenDC* FindOpen(HDC dc)
{
    for (OpenDC& open : OpenDCs()) {
        if (open.dc == dc)
            return &open;
    }
    return nullptr;
}

void UserAttachScreenToGdi(Surface* screen)
{
    GdiSetScreenSurface(screen);
}

static Box ScreenBox()
{
    const Surface* screen = UserScreenSurface();
    return Box{0, 0, screen ? screen->width : 0, screen ? screen->height : 0};
}

// Where the DC may draw now, in screen coordinates, and its origin.
static BoxSet VisibleOf(const OpenDC& open, POINT* origin)
{
    if (!open.hwnd) {
        *origin = POINT{0, 0};
        return BoxSet(ScreenBox());
    }
    Window* window = UserWindowFromHandle(open.hwnd);
    if (!window || open.released) {
        *origin = POINT{0, 0};
        return {};
    }
    Box base = open.wholeWindow ? UserScreenWindowBox(window) : UserScreenClientBox(window);
    *origin = POINT{ClampToShort(base.left), ClampToShort(base.top)};
    BoxSet visible = UserVisibleArea(window, open.wholeWindow, open.clipChildren);
    if (open.paint)
        visible.IntersectWith(UserPaintArea(window));
    if (open.hasExtraClip)
        visible.IntersectWith(open.extraClip);
    visible.Subtract(open.excluded);
    visible.IntersectWith(ScreenBox());
    return visible;
}

// The visible area as a GDI region; an empty area is an empty region, never
// "the whole screen".
static HRGN MakeRegion(const BoxSet& area)
{
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (region)
        UserBoxSetToRegion(area, region);
    return region;
}

static bool Apply(OpenDC& open, bool create)
{
    POINT origin;
    BoxSet visible = VisibleOf(open, &origin);
    // The desktop DC draws everywhere.
    HRGN region = open.hwnd ? MakeRegion(visible) : 0;
    if (open.hwnd && !region)
        return false;
    bool ok;
    if (create) {
        open.dc = GdiOpenDisplayDC(origin, region);
        ok = open.dc != 0;
    } else {
        ok = GdiMoveDisplayDC(open.dc, origin, region) != FALSE;
    }
    if (region)
        DeleteObject(region);
    return ok;
}

static HDC Open(OpenDC open)
{
    if (!Apply(open, true))
        return 0;
    OpenDCs().push_back(open);
    return open.dc;
}

static void Close(HDC dc)
{
    auto& dcs = OpenDCs();
    for (size_t i = 0; i < dcs.size(); ++i) {
        if (dcs[i].dc == dc) {
            GdiCloseDisplayDC(dc);
            dcs.erase(dcs.begin() + static_cast<ptrdiff_t>(i));
            return;
        }
    }
}

static bool UsesOwnDC(const Window* window)
{
    return (window->windowClass->style & (CS_OWNDC | CS_CLASSDC)) != 0;
}

// The window's own DC (CS_OWNDC) or its class's (CS_CLASSDC), made on first use
// and moved to whichever window of the class asks for it.
static HDC OwnDC(Window* window, bool paint)
{
    HDC* slot = (window->windowClass->style & CS_OWNDC) ? &window->ownDC
                                                        : &window->windowClass->classDC;
    OpenDC* open = FindOpen(*slot);
    if (!open) {
        OpenDC fresh;
        fresh.hwnd = window->handle;
        fresh.clipChildren = (window->style & WS_CLIPCHILDREN) != 0;
        fresh.own = true;
        fresh.paint = paint;
        *slot = Open(fresh);
        return *slot;
    }
    open->hwnd = window->handle;
    open->clipChildren = (window->style & WS_CLIPCHILDREN) != 0;
    open->paint = paint;
    open->released = false;
    Apply(*open, false);
    return open->dc;
}

static HDC WindowDC(Window* window, DWORD flags, const BoxSet* clip)
{
    bool whole = (flags & DCX_WINDOW) != 0;
    if (!whole && !(flags & DCX_CACHE) && UsesOwnDC(window) && !clip)
        return OwnDC(window, false);
    OpenDC open;
    open.hwnd = window->handle;
    open.wholeWindow = whole;
    open.clipChildren = (flags & DCX_CLIPCHILDREN) ||
                        ((flags & DCX_USESTYLE) == 0 && (window->style & WS_CLIPCHILDREN));
    if (clip && (flags & DCX_INTERSECTRGN)) {
        open.hasExtraClip = true;
        open.extraClip = *clip;
    }
    if (clip && (flags & DCX_EXCLUDERGN))
        open.excluded = *clip;
    return Open(open);
}

HDC GetDC(HWND hwnd)
{
    if (!hwnd) {
        OpenDC open;
        return Open(open);
    }
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return 0;
    return WindowDC(window, 0, nullptr);
}

HDC GetWindowDC(HWND hwnd)
{
    if (!hwnd)
        return GetDC(0);
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return 0;
    return WindowDC(window, DCX_WINDOW, nullptr);
}

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags)
{
    if (!hwnd)
        return GetDC(0);
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return 0;
    BoxSet clipArea;
    bool hasClip = clip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN));
    if (hasClip)
        clipArea = UserRegionToBoxSet(clip);
    return WindowDC(window, flags, hasClip ? &clipArea : nullptr);
}

int ReleaseDC(HWND hwnd, HDC dc)
{
    OpenDC* open = FindOpen(dc);
    if (!open || open->paint)
        return 0;
    if (hwnd && open->hwnd != hwnd && open->hwnd != kDeadWindow)
        return 0;
    if (open->own)
        return 1;  // kept, with its state, for the next GetDC
    Close(dc);
    return 1;
}

HDC UserOpenPaintDC(Window* window)
{
    if (!window)
        return 0;
    if (UsesOwnDC(window))
        return OwnDC(window, true);
    OpenDC open;
    open.hwnd = window->handle;
    open.clipChildren = (window->style & WS_CLIPCHILDREN) != 0;
    open.paint = true;
    return Open(open);
}

void UserClosePaintDC(Window* window, HDC dc)
{
    OpenDC* open = FindOpen(dc);
    if (!open)
        return;
    if (open->own) {
        // An own DC outlives the paint and draws in the whole window again.
        open->paint = false;
        if (window)
            Apply(*open, false);
        return;
    }
    Close(dc);
}

static HBRUSH SystemColourBrush(HBRUSH brush, bool* made)
{
    *made = false;
    // A class brush may be a system colour index plus one.
    if (brush >= 1 && brush <= COLOR_ENDCOLORS + 1) {
        *made = true;
        return CreateSolidBrush(GetSysColor(brush - 1));
    }
    return brush;
}

bool UserEraseWithBrush(Window* window, HDC dc, HBRUSH brush)
{
    bool made;
    HBRUSH fill = SystemColourBrush(brush, &made);
    if (!fill)
        return false;
    RECT client{0, 0, ClampToShort(window->client.Width()), ClampToShort(window->client.Height())};
    bool filled = FillRect(dc, &client, fill) != 0;
    if (made)
        DeleteObject(fill);
    return filled;
}

void UserReleaseClassDC(WindowClass* windowClass)
{
    if (windowClass->classDC)
        Close(windowClass->classDC);
    windowClass->classDC = 0;
}

void UserReleaseWindowDCs(Window* window)
{
    HWND hwnd = window->handle;
    if (window->ownDC)
        Close(window->ownDC);
    window->ownDC = 0;
    // Cached DCs still out for the window draw nowhere from now on.
    for (OpenDC& open : OpenDCs()) {
        if (open.hwnd == hwnd) {
            open.released = true;
            Apply(open, false);
            open.hwnd = kDeadWindow;
        }
    }
    if (window->windowClass->classDC) {
        OpenDC* open = FindOpen(window->windowClass->classDC);
        if (open && open->hwnd == hwnd)
            open->released = true;
    }
}

void UserRefreshOpenDCs()
{
    for (OpenDC& open : OpenDCs()) {
        if (open.hwnd && open.hwnd != kDeadWindow)
            Apply(open, false);
    }
}

void UserCloseAllDCs()
{
    auto& dcs = OpenDCs();
    for (OpenDC& open : dcs)
        GdiCloseDisplayDC(open.dc);
    dcs.clear();
}

bool UserDCWindow(HDC dc, HWND* hwnd, bool* wholeWindow, BoxSet* visible, POINT* origin)
{
    OpenDC* open = FindOpen(dc);
    if (!open)
        return false;
    *hwnd = open->hwnd;
    *wholeWindow = open->wholeWindow;
    *visible = VisibleOf(*open, origin);
    return true;
}
