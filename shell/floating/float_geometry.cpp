/*
 * Computes where the parts of a floating window go, and runs the mouse drag that resizes it. The
 * frame is painted inside the client area, so client and outer sizes go through the same
 * calculations. Flags, limits and child windows are read from the window on each call; nothing is
 * cached here. A proposed outer size is reduced to a content size, snapped by the content window
 * and built up again, and the drag repeats this for every mouse move before one final move of the
 * real window. The grow box at the end is separate and only forwards a press as a system command.
 */
#include "shell/floating/float_geometry.h"

#include <algorithm>

#include "core/app_globals.h"
#include "core/cursors.h"
#include "render/interface_services_system.h"
#include "shell/app/interface_drawing.h"
#include "shell/controls/palette_background.h"
#include "shell/floating/float_scroll_bar.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_protocol.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// 778 is 0x030A, major 3 in the high byte and minor 10 in the low byte, so versions compare
// correctly as plain numbers.
constexpr uint16_t kWindows310 = 778;

// A null window yields no flags, so every flag test on it fails.
uint16_t Flags(HWND floating)
{
    return floating != 0 ? FloatWindowFlags(floating) : 0;
}

// The bar's extra length on the side it lies along: bar - 1 when there is one.
int16_t BarOverlap(int16_t bar)
{
    return bar > 0 ? static_cast<int16_t>(bar - 1) : 0;
}

// Small windows can be narrower than their frame and caption together; clamping here keeps
// negative sizes away from MoveWindow and the content.
int16_t NotBelowZero(int value)
{
    return static_cast<int16_t>(std::max(value, 0));
}

struct Bands {
    RECT band[4];
};

// The four frame bands of a client rectangle of the given size.
Bands FrameBands(int16_t width, int16_t height, int16_t sideThickness, int16_t topThickness)
{
    // The side bands run the full height, so each corner lies in two bands. That does no harm,
    // since the bands are only invalidated.
    Bands bands{};
    SetRect(&bands.band[0], 0, 0, width, topThickness);
    SetRect(&bands.band[1], 0, height - topThickness, width, height);
    SetRect(&bands.band[2], 0, 0, sideThickness, height);
    SetRect(&bands.band[3], width - sideThickness, 0, width, height);
    return bands;
}

// DrawFocusRect inverts pixels, so a second call with the same rectangle and thickness erases the
// outline. The inset is at least 1, because two identical rectangles would cancel each other. With
// a thickness of 4 the inner rectangle lies 3 pixels inside the outer one.
void DrawResizeOutline(HDC dc, const RECT* rect, int16_t thickness)
{
    DrawFocusRect(dc, rect);
    RECT inner = *rect;
    int16_t inset = thickness > 1 ? static_cast<int16_t>(thickness - 1) : 1;
    InflateRect(&inner, -inset, -inset);
    DrawFocusRect(dc, &inner);
}

// The next mouse message of the window, taken without yielding; FALSE when
// none is queued.
BOOL NextMouseMessage(HWND window, MSG* msg)
{
    return PeekMessage(msg, window, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE | PM_NOYIELD);
}

// LineTo leaves out its end point, so callers pass the first pixel past the line. The pen is
// whichever one the caller has selected into the DC.
void LineAcross(HDC dc, int x1, int y1, int x2, int y2)
{
    MoveTo(dc, x1, y1);
    LineTo(dc, x2, y2);
}

} // namespace

int16_t FloatFrameHeight(HWND floating)
{
    if (floating == 0)
        return static_cast<int16_t>(GetSystemMetrics(SM_CYFRAME));
    uint16_t flags = Flags(floating);
    // A window that resizes only horizontally is missing from this test: its top and bottom edges
    // cannot be dragged and stay 1 or 2 pixels thick. FloatFrameWidth mirrors this for vertical
    // resizing.
    if (flags & (kFloatResizable | kFloatCornerResize | kFloatVerticalResize))
        return static_cast<int16_t>(GetSystemMetrics(SM_CYFRAME));
    return (flags & kFloatThickFrame) ? 2 : 1;
}

int16_t FloatFrameWidth(HWND floating)
{
    if (floating == 0)
        return static_cast<int16_t>(GetSystemMetrics(SM_CXFRAME));
    uint16_t flags = Flags(floating);
    if (flags & (kFloatResizable | kFloatCornerResize | kFloatHorizontalResize))
        return static_cast<int16_t>(GetSystemMetrics(SM_CXFRAME));
    return (flags & kFloatThickFrame) ? 2 : 1;
}

int16_t FloatCornerSize()
{
    return static_cast<int16_t>(GetSystemMetrics(SM_CYCAPTION) - 2);
}

void GetFloatSizeLimits(HWND floating, POINT* minimum, POINT* maximum)
{
    if (floating == 0 || minimum == nullptr || maximum == nullptr)
        return;
    // Widths take the top/bottom thickness and heights the side thickness, as
    // the stored limits have always been read.
    int16_t top = FloatFrameHeight(floating);
    int16_t side = FloatFrameWidth(floating);
    minimum->x = static_cast<int16_t>(static_cast<int16_t>(GetWindowWord(floating, kFloatWordMinWidth)) + top);
    minimum->y = static_cast<int16_t>(static_cast<int16_t>(GetWindowWord(floating, kFloatWordMinHeight)) + side);
    maximum->x = static_cast<int16_t>(static_cast<int16_t>(GetWindowWord(floating, kFloatWordMaxWidth)) + top);
    maximum->y = static_cast<int16_t>(static_cast<int16_t>(GetWindowWord(floating, kFloatWordMaxHeight)) + side);
}

int16_t GetFloatScrollBarWidth(HWND floating)
{
    if (!(Flags(floating) & kFloatAnyBar))
        return 0;
    HWND bar = FloatScrollBarWindow(floating);
    if (bar == 0)
        return 0;
    int16_t minimum = 0;
    int16_t maximum = 0;
    GetFloatScrollRange(bar, &minimum, &maximum);
    // The width follows the range, not the existence of the bar window, so it can change between
    // two calls whenever the content changes the range.
    return minimum != maximum ? kFloatScrollBarSize : 0;
}

// The caption goes along the top when what remains is at least as high as wide. An outer size
// first loses the caption and bar from its width: 110 by 95 with a caption and no bar compares 95
// with 100 and gives the left side, while an 11 pixel bar lowers the width to 90 and gives the
// top. Titled windows skip the comparison.
int16_t FloatCaptionOnTopForSize(HWND floating, int16_t width, int16_t height, BOOL outer)
{
    uint16_t flags = Flags(floating);
    if (flags & kFloatTitled)
        return 1;
    int w = width;
    if (outer) {
        if (flags & kFloatHasCaption)
            w -= kFloatCaptionSize;
        w -= BarOverlap(GetFloatScrollBarWidth(floating));
    }
    return height >= w ? 1 : 0;
}

int16_t FloatCaptionOnTop(HWND floating)
{
    RECT client;
    GetClientRect(floating, &client);
    return FloatCaptionOnTopForSize(floating, static_cast<int16_t>(client.right), static_cast<int16_t>(client.bottom),
                                    TRUE);
}

// Takes the frame off all four sides, then the caption strip, then the bar, and gives the rest to
// the content. For 120 by 100 with a 1 pixel frame, an untitled caption and no bar, the caption
// lies on the left at (1,1) with 10 by 98, and the content gets 108 by 98 at (11,1).
void LayoutFloatWindow(HWND floating, int16_t width, int16_t height)
{
    if (floating == 0)
        return;
    uint16_t flags = Flags(floating);
    int16_t side = FloatFrameWidth(floating);
    int16_t top = FloatFrameHeight(floating);
    int x = side;
    int y = top;
    int w = NotBelowZero(width - 2 * side);
    int h = NotBelowZero(height - 2 * top);
    int16_t bar = GetFloatScrollBarWidth(floating);
    // A pop-up menu window keeps the caption its palette asked for, but has
    // none to show.
    HWND caption = FloatCaptionWindow(floating);
    // The unused caption is shrunk to nothing instead of destroyed, and the local handle is
    // cleared so that the code below reserves no strip for it.
    if (caption != 0 && !(flags & kFloatHasCaption)) {
        MoveWindow(caption, 0, 0, 0, 0, FALSE);
        caption = 0;
    }
    HWND scroll = FloatScrollBarWindow(floating);
    bool onTop = FloatCaptionOnTopForSize(floating, width, height, TRUE) != 0;
    if (caption != 0) {
        if (onTop) {
            MoveWindow(caption, x, y, w, std::min(h, kFloatCaptionSize), TRUE);
            y += kFloatCaptionSize;
            h = NotBelowZero(h - kFloatCaptionSize);
        } else {
            MoveWindow(caption, x, y, std::min(w, kFloatCaptionSize), h, TRUE);
            x += kFloatCaptionSize;
            w = NotBelowZero(w - kFloatCaptionSize);
        }
    }
    if (scroll != 0) {
        // An empty range also leaves the bar window in existence at zero size, ready to be placed
        // again by a later layout.
        if (bar == 0) {
            MoveWindow(scroll, 0, 0, 0, 0, TRUE);
        } else if (onTop && (flags & kFloatBottomBar)) {
            // The bar reaches one pixel into the frame on three sides so that their border lines
            // coincide. That is why the content gives up only bar - 1 pixels, 10 for a bar of 11.
            MoveWindow(scroll, x - 1, y + h - bar + 1, w + 2, bar, TRUE);
            h = NotBelowZero(h - (bar - 1));
        } else {
            // Taken for a right bar, and also for a bottom bar when the caption lies on the left:
            // the bar then stands at the right edge instead.
            MoveWindow(scroll, x + w - bar + 1, y - 1, bar, h + 2, TRUE);
            w = NotBelowZero(w - (bar - 1));
        }
    }
    if (HWND content = FloatContentWindow(floating))
        MoveWindow(content, x, y, w, h, TRUE);
}

// Converts the outer size to a content size, lets the content window change it in place, and
// converts back. The caption side is decided separately in each direction, because the snap can
// change which of width and height is larger.
void AdjustFloatWindowSize(HWND floating, int16_t* width, int16_t* height)
{
    if (floating == 0 || width == nullptr || height == nullptr)
        return;
    uint16_t flags = Flags(floating);
    int16_t side = FloatFrameWidth(floating);
    int16_t top = FloatFrameHeight(floating);
    int16_t bar = GetFloatScrollBarWidth(floating);
    // Collects what lies across the caption's direction: the caption, plus a bottom bar. It is
    // taken from the height with the caption on top and from the width with it on the left, as
    // LayoutFloatWindow places them. A right bar always costs width and is handled apart.
    int e = ((flags & kFloatHasCaption) ? kFloatCaptionSize : 0) + ((flags & kFloatBottomBar) ? BarOverlap(bar) : 0);
    int16_t content[2] = {0, 0};
    // A request of 0 by 0 skips the subtraction and reaches the content as 0 by 0, so the
    // content's answer alone determines the result.
    if (*width != 0 || *height != 0) {
        bool onTop = FloatCaptionOnTopForSize(floating, *width, *height, TRUE) != 0;
        int w = *width - 2 * side - (onTop ? 0 : e);
        int h = *height - 2 * top - (onTop ? e : 0);
        if (flags & kFloatRightBar)
            w -= BarOverlap(bar);
        content[0] = NotBelowZero(w);
        content[1] = NotBelowZero(h);
    }
    // The message carries a pointer to this local pair of 16-bit values. SendMessage returns only
    // after the content has handled it, so the array is still valid and holds the answer
    // afterwards.
    if (HWND inside = FloatContentWindow(floating))
        SendMessage(inside, kPaletteSnapSize, 0, reinterpret_cast<LPARAM>(content));
    // The snap may have shown or hidden the bar.
    bar = GetFloatScrollBarWidth(floating);
    e = ((flags & kFloatHasCaption) ? kFloatCaptionSize : 0) + ((flags & kFloatBottomBar) ? BarOverlap(bar) : 0);
    // FALSE because this size is the bare content, with caption and bar already excluded.
    bool onTop = FloatCaptionOnTopForSize(floating, content[0], content[1], FALSE) != 0;
    int w = content[0] + 2 * side + (onTop ? 0 : e);
    int h = content[1] + 2 * top + (onTop ? e : 0);
    if (flags & kFloatRightBar)
        w += BarOverlap(bar);
    *width = static_cast<int16_t>(w);
    *height = static_cast<int16_t>(h);
}

void SnapFloatWindowSize(HWND floating)
{
    if (floating == 0)
        return;
    RECT rect;
    GetWindowRect(floating, &rect);
    int16_t width = static_cast<int16_t>(rect.right - rect.left);
    int16_t height = static_cast<int16_t>(rect.bottom - rect.top);
    AdjustFloatWindowSize(floating, &width, &height);
    // The top left corner stays where it is; only width and height follow the snap.
    if (width != rect.right - rect.left || height != rect.bottom - rect.top)
        ResizeFloatWindow(floating, static_cast<int16_t>(rect.left), static_cast<int16_t>(rect.top), width, height);
    InvalidateRect(floating, nullptr, GetWindowsVersion() < kWindows310);
}

// Both the caption side and the client rectangle must be read before MoveWindow, since the old
// values cannot be recovered afterwards.
void ResizeFloatWindow(HWND floating, int16_t x, int16_t y, int16_t width, int16_t height)
{
    if (floating == 0)
        return;
    RECT before;
    GetClientRect(floating, &before);
    int16_t onTopBefore = FloatCaptionOnTop(floating);
    MoveWindow(floating, x, y, width, height, TRUE);
    RECT after;
    GetClientRect(floating, &after);
    // When the caption changes sides, caption, bar and content all move, so repainting the frame
    // bands would not be enough.
    if (FloatCaptionOnTop(floating) != onTopBefore) {
        InvalidateRect(floating, nullptr, FALSE);
        return;
    }
    int16_t side = FloatFrameWidth(floating);
    int16_t top = FloatFrameHeight(floating);
    // The old bands matter as well as the new ones: after growing, the former right and bottom
    // frame lies in the interior and would otherwise keep its old pixels.
    for (const RECT* client : {&before, &after}) {
        Bands bands = FrameBands(static_cast<int16_t>(client->right), static_cast<int16_t>(client->bottom), side, top);
        for (const RECT& band : bands.band)
            InvalidateRect(floating, &band, FALSE);
    }
}

int16_t FloatCaptionOnScreen(HWND floating, const RECT* rect)
{
    if (floating == 0 || rect == nullptr)
        return 0;
    if (!(Flags(floating) & kFloatHasCaption))
        return 1;
    int16_t side = FloatFrameWidth(floating);
    int16_t top = FloatFrameHeight(floating);
    // The strip leaves out the first 10 pixels of the caption. A window at left 100 with a side
    // frame of 4 and the caption on top is tested from x = 114. A window too small to have any
    // such strip gives an empty rectangle, which meets nothing, so the result is 0.
    RECT strip;
    if (FloatCaptionOnTopForSize(floating, static_cast<int16_t>(rect->right - rect->left),
                                 static_cast<int16_t>(rect->bottom - rect->top), TRUE)) {
        SetRect(&strip, rect->left + side + kFloatCaptionSize, rect->top + top, rect->right - side,
                rect->top + top + kFloatCaptionSize + top);
    } else {
        SetRect(&strip, rect->left + side, rect->top + top + kFloatCaptionSize, rect->left + side + kFloatCaptionSize,
                rect->bottom - top);
    }
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    RECT common;
    return IntersectRect(&common, &strip, &desktop) ? 1 : 0;
}

int16_t IsPlaceOnScreen(POINT point)
{
    // Tests one point 20 pixels inside a system-width frame. With a 4 pixel frame, x = -10 probes
    // 14 and can pass, while x = -30 probes -6 and fails.
    POINT probe{static_cast<int16_t>(point.x + GetSystemMetrics(SM_CXFRAME) + 20),
                static_cast<int16_t>(point.y + GetSystemMetrics(SM_CYFRAME) + 20)};
    RECT desktop;
    GetClientRect(GetDesktopWindow(), &desktop);
    return PtInRect(&desktop, probe) ? 1 : 0;
}

// The kinds of resizing are tested from the most restricted to the full one, and each restricted
// kind returns at once. Full resizing adds a horizontal and a vertical part, so top left is 1 + 8
// = 9.
int16_t FloatResizeZone(HWND floating, int16_t x, int16_t y)
{
    uint16_t flags = Flags(floating);
    if (!(flags & kFloatAnyResize))
        return 0;
    RECT client;
    GetClientRect(floating, &client);
    int cx = GetSystemMetrics(SM_CXFRAME);
    int cy = GetSystemMetrics(SM_CYFRAME);
    if (flags & kFloatVerticalResize)
        return y < client.top + cy ? kZoneTop : y >= client.bottom - cy ? kZoneBottom : 0;
    if (flags & kFloatHorizontalResize)
        return x < client.left + cx ? kZoneLeft : x >= client.right - cx ? kZoneRight : 0;
    // The window is split into quarters at its centre, so every point belongs to a corner and the
    // result is never 0.
    if (flags & kFloatCornerResize) {
        int16_t horizontal = x < (client.left + client.right) / 2 ? kZoneLeft : kZoneRight;
        int16_t vertical = y < (client.top + client.bottom) / 2 ? kZoneTop : kZoneBottom;
        return static_cast<int16_t>(horizontal + vertical);
    }
    // The corner zones reach further than the frame is thick: with a caption height of 20 and a
    // frame of 4, z is 18 + 4 = 22. In a window narrower than two zones the left and top tests
    // win, since they come first.
    int z = FloatCornerSize() + cy;
    int16_t zone = 0;
    if (x < client.left + z)
        zone += kZoneLeft;
    else if (x >= client.right - z)
        zone += kZoneRight;
    if (y < client.top + z)
        zone += kZoneTop;
    else if (y >= client.bottom - z)
        zone += kZoneBottom;
    return zone;
}

// Zones that the window's kind of resizing cannot use are rejected first, so the switch needs to
// know only directions. Opposite corners share one diagonal cursor.
LPCSTR FloatResizeCursorName(HWND floating, int16_t zone)
{
    uint16_t flags = Flags(floating);
    bool corner = zone == kZoneTop + kZoneRight || zone == kZoneBottom + kZoneLeft || zone == kZoneTop + kZoneLeft
                  || zone == kZoneBottom + kZoneRight;
    if ((flags & kFloatCornerResize) && !corner)
        return nullptr;
    if ((flags & kFloatHorizontalResize) && zone != kZoneLeft && zone != kZoneRight)
        return nullptr;
    if ((flags & kFloatVerticalResize) && zone != kZoneTop && zone != kZoneBottom)
        return nullptr;
    switch (zone) {
    case kZoneTop:
    case kZoneBottom:
        return IDC_SIZENS;
    case kZoneLeft:
    case kZoneRight:
        return IDC_SIZEWE;
    case kZoneTop + kZoneRight:
    case kZoneBottom + kZoneLeft:
        return IDC_SIZENESW;
    case kZoneBottom + kZoneRight:
    case kZoneTop + kZoneLeft:
        return IDC_SIZENWSE;
    default:
        return nullptr;
    }
}

// Runs its own message loop until the button is released. Meanwhile only an inverted outline moves
// on the screen; the window itself is resized once, after the loop. Each outline drawn must be
// erased exactly once with the same rectangle, or traces stay on the desktop.
void TrackFloatResize(HWND floating, int16_t x, int16_t y)
{
    int16_t zone = FloatResizeZone(floating, x, y);
    if (zone == 0)
        return;
    POINT minimum{};
    POINT maximum{};
    GetFloatSizeLimits(floating, &minimum, &maximum);
    POINT start{x, y};
    // Mouse messages carry their position in screen coordinates, so the starting point must use
    // them too.
    ClientToScreen(floating, &start);
    RECT original;
    GetWindowRect(floating, &original);
    RECT rect = original;
    int16_t thickness = FloatFrameWidth(floating);
    HWND previousCapture = SetCapture(floating);
    HWND desktop = GetDesktopWindow();
    HDC dc = GetWindowDC(desktop);
    DrawResizeOutline(dc, &rect, thickness);
    for (;;) {
        MSG msg;
        if (!NextMouseMessage(floating, &msg)) {
            // Ends the drag if the button is up without a release message having arrived. The
            // queue is checked again after the key state, so a release queued in between is still
            // handled normally. PM_NOREMOVE leaves it there for the next pass.
            if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000) && !PeekMessage(&msg, floating, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE))
                break;
            WaitMessage();
            continue;
        }
        if (msg.message == WM_LBUTTONUP)
            break;
        if (msg.message != WM_MOUSEMOVE)
            continue;
        POINT cursor = msg.pt;
        int dx = cursor.x - start.x;
        int dy = cursor.y - start.y;
        // Each move starts from the original rectangle and the total distance, not from the last
        // outline, so rounding by the snap does not build up.
        RECT next = original;
        int width = original.right - original.left;
        int height = original.bottom - original.top;
        // Dragging the left edge by a negative dx widens the window, hence the changed sign. The
        // upper limit is raised to the minimum when it is smaller, because std::clamp requires
        // ordered bounds.
        if (zone & (kZoneLeft | kZoneRight))
            width = std::clamp(width + ((zone & kZoneLeft) ? -dx : dx), static_cast<int>(minimum.x),
                               std::max(static_cast<int>(minimum.x), static_cast<int>(maximum.x)));
        if (zone & (kZoneTop | kZoneBottom))
            height = std::clamp(height + ((zone & kZoneTop) ? -dy : dy), static_cast<int>(minimum.y),
                                std::max(static_cast<int>(minimum.y), static_cast<int>(maximum.y)));
        int16_t w = static_cast<int16_t>(width);
        int16_t h = static_cast<int16_t>(height);
        AdjustFloatWindowSize(floating, &w, &h);
        // The edge opposite the dragged one stays fixed. With left 100 and right 200, a drag of
        // -13 asks for a width of 113; if that snaps to 110, left becomes 90. An axis that is not
        // dragged keeps its left or top edge.
        if (zone & kZoneLeft)
            next.left = static_cast<int16_t>(next.right - w);
        else
            next.right = static_cast<int16_t>(next.left + w);
        if (zone & kZoneTop)
            next.top = static_cast<int16_t>(next.bottom - h);
        else
            next.bottom = static_cast<int16_t>(next.top + h);
        // A rejected size leaves the last accepted outline standing. Skipping an equal rectangle
        // avoids flicker while the pointer moves within one snapping step.
        if (!FloatCaptionOnScreen(floating, &next) || EqualRect(&next, &rect))
            continue;
        DrawResizeOutline(dc, &rect, thickness);
        rect = next;
        DrawResizeOutline(dc, &rect, thickness);
    }
    // The outline must go before the window moves; inverting it over repainted pixels would leave
    // marks instead of removing them.
    DrawResizeOutline(dc, &rect, thickness);
    ReleaseDC(desktop, dc);
    ReleaseCapture();
    if (previousCapture != 0)
        SetCapture(previousCapture);
    int16_t w = static_cast<int16_t>(rect.right - rect.left);
    int16_t h = static_cast<int16_t>(rect.bottom - rect.top);
    // The last snap in the loop may have belonged to a rejected outline, and without an accepted
    // move the original size was never snapped. The beep tells the user that the result differs
    // from the outline shown.
    AdjustFloatWindowSize(floating, &w, &h);
    if (w != rect.right - rect.left || h != rect.bottom - rect.top) {
        MessageBeep(0);
        if (zone & kZoneLeft)
            rect.left = static_cast<int16_t>(rect.right - w);
        else
            rect.right = static_cast<int16_t>(rect.left + w);
        if (zone & kZoneTop)
            rect.top = static_cast<int16_t>(rect.bottom - h);
        else
            rect.bottom = static_cast<int16_t>(rect.top + h);
    }
    if (!EqualRect(&rect, &original))
        ResizeFloatWindow(floating, static_cast<int16_t>(rect.left), static_cast<int16_t>(rect.top),
                          static_cast<int16_t>(rect.right - rect.left), static_cast<int16_t>(rect.bottom - rect.top));
}

// Every window gets a black outer line; only resizable ones go on to the coloured bands, an inner
// black line and the marks between zones.
void DrawFloatFrame(HDC dc, HWND floating)
{
    if (dc == 0 || floating == 0)
        return;
    RECT client;
    GetClientRect(floating, &client);
    FrameRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    uint16_t flags = Flags(floating);
    if (!(flags & kFloatAnyResize))
        return;
    HWND owner = GetWindow(floating, GW_OWNER);
    // The colour depends on whether the owner is enabled, not on activation, and a window without
    // an owner counts as active.
    int color = (owner == 0 || IsWindowEnabled(owner)) ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER;
    HBRUSH band = CreateSolidBrush(GetSysColor(color));
    int16_t side = FloatFrameWidth(floating);
    int16_t top = FloatFrameHeight(floating);
    RECT inner = client;
    InflateRect(&inner, -1, -1);
    RECT piece;
    // A window that resizes along one axis has bands only on the two edges that can be dragged.
    bool sides = !(flags & kFloatVerticalResize);
    bool ends = !(flags & kFloatHorizontalResize);
    if (sides) {
        SetRect(&piece, inner.left, inner.top, client.left + side, inner.bottom);
        FillRect(dc, &piece, band);
        SetRect(&piece, client.right - side, inner.top, inner.right, inner.bottom);
        FillRect(dc, &piece, band);
    }
    if (ends) {
        SetRect(&piece, inner.left, inner.top, inner.right, client.top + top);
        FillRect(dc, &piece, band);
        SetRect(&piece, inner.left, client.bottom - top, inner.right, inner.bottom);
        FillRect(dc, &piece, band);
    }
    DeleteObject(band);
    // The second black line takes the innermost pixel of each band: with a thickness of 4 it lies
    // 3 pixels in. On an axis without bands the offset is 0 and it falls on the outer line.
    RECT edge{static_cast<int16_t>(client.left + (sides ? side - 1 : 0)),
              static_cast<int16_t>(client.top + (ends ? top - 1 : 0)),
              static_cast<int16_t>(client.right - (sides ? side - 1 : 0)),
              static_cast<int16_t>(client.bottom - (ends ? top - 1 : 0))};
    FrameRect(dc, &edge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The marks stand at the middle of each side, where FloatResizeZone switches from one corner
    // to the next.
    if (flags & kFloatCornerResize) {
        int midX = (client.left + client.right) / 2;
        int midY = (client.top + client.bottom) / 2;
        LineAcross(dc, midX, client.top, midX, client.top + top);
        LineAcross(dc, midX, client.bottom - top, midX, client.bottom);
        LineAcross(dc, client.left, midY, client.left + side, midY);
        LineAcross(dc, client.right - side, midY, client.right, midY);
    } else if (flags & kFloatResizable) {
        // These marks show where the corner zones end. With a caption height of 20 and a frame of
        // 4, across is 3 + 19 = 22, the same distance that FloatResizeZone uses for its corners.
        int caption = GetSystemMetrics(SM_CYCAPTION) - 1;
        int across = GetSystemMetrics(SM_CXFRAME) - 1 + caption;
        int down = GetSystemMetrics(SM_CYFRAME) - 1 + caption;
        LineAcross(dc, client.left + across, client.top, client.left + across, client.top + top);
        LineAcross(dc, client.right - across, client.top, client.right - across, client.top + top);
        LineAcross(dc, client.left + across, client.bottom - top, client.left + across, client.bottom);
        LineAcross(dc, client.right - across, client.bottom - top, client.right - across, client.bottom);
        LineAcross(dc, client.left, client.top + down, client.left + side, client.top + down);
        LineAcross(dc, client.left, client.bottom - down, client.left + side, client.bottom - down);
        LineAcross(dc, client.right - side, client.top + down, client.right, client.top + down);
        LineAcross(dc, client.right - side, client.bottom - down, client.right, client.bottom - down);
    }
}

// Works out the thickness the window was laid out with from the space its content leaves free, and
// compares it with the current one. Windows that cannot be resized are skipped, as their frames do
// not depend on the system metrics.
void AdjustFloatFrameWidth(HWND floating)
{
    if (!(Flags(floating) & kFloatAnyResize))
        return;
    RECT window;
    GetWindowRect(floating, &window);
    HWND content = FloatContentWindow(floating);
    if (content == 0)
        return;
    RECT inside;
    GetClientRect(content, &inside);
    bool onTop = FloatCaptionOnTop(floating) != 0;
    int caption = (FloatWindowFlags(floating) & kFloatHasCaption) ? kFloatCaptionSize : 0;
    int bar = BarOverlap(GetFloatScrollBarWidth(floating));
    // What remains after content, caption and bar is two frames, hence the halving. A window 120
    // wide with content of 102 and a caption of 10 on the left had a frame of (120 - 102 - 10) / 2
    // = 4. With the caption on the left any bar counts here, because it then stands on the right.
    int horizontal = (window.right - window.left - inside.right - (onTop ? 0 : caption) - ((FloatWindowFlags(floating) & kFloatRightBar) || !onTop ? bar : 0)) / 2;
    int vertical = (window.bottom - window.top - inside.bottom - (onTop ? caption : 0) - (onTop && (FloatWindowFlags(floating) & kFloatBottomBar) ? bar : 0)) / 2;
    int dx = FloatFrameWidth(floating) - horizontal;
    int dy = FloatFrameHeight(floating) - vertical;
    if (dx == 0 && dy == 0)
        return;
    // Growing by dx on both sides keeps the content at its screen position. If the frame goes from
    // 4 to 6, the left edge moves 2 to the left and the width grows by 4.
    MoveWindow(floating, window.left - dx, window.top - dy, window.right - window.left + 2 * dx,
               window.bottom - window.top + 2 * dy, TRUE);
}

namespace {

constexpr int16_t kGrowBoxBitmap = 200;
constexpr int16_t kGrowBoxPressedBitmap = 201;
constexpr WPARAM kSizeFromCorner = 0xF008; // SC_SIZE from the bottom-right corner

// Draws through its own DC, so it can show the pressed picture at once without waiting for a paint
// message. If the bitmap cannot be loaded, the top and left lines are still drawn.
void DrawGrowBox(HWND box, int16_t id)
{
    HDC dc = GetDC(box);
    if (HBITMAP bitmap = LoadBitmap(ProgramResourceInstance(), MAKEINTRESOURCE(id))) {
        BlitBitmapAt(dc, 0, 0, bitmap, SRCCOPY);
        DeleteObject(bitmap);
    }
    RECT client;
    GetClientRect(box, &client);
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveTo(dc, 0, client.bottom - 1);
    LineTo(dc, 0, 0);
    LineTo(dc, client.right, 0);
    // The previous pen goes back before the DC is released; the stock pen needs no deletion.
    SelectObject(dc, old);
    ReleaseDC(box, dc);
}

} // namespace

LRESULT GROWBOXWINDOWPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        // BeginPaint and EndPaint only validate the window here. Without them WM_PAINT would keep
        // coming; the drawing that follows is not clipped to the update region.
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        DrawGrowBox(hwnd, kGrowBoxBitmap);
        return 0;
    }
    case WM_ERASEBKGND:
        FillPaletteBackground(hwnd, static_cast<HDC>(wParam), nullptr);
        return 1;
    case WM_LBUTTONDOWN: {
        DrawGrowBox(hwnd, kGrowBoxPressedBitmap);
        HWND parent = GetParent(hwnd);
        // A maximized parent cannot be sized itself, so the command goes to the application's
        // frame window.
        HWND target = parent != 0 && IsZoomed(parent) ? static_cast<HWND>(GetAppGlobalShort(kAppGlobalFrameWindow)) : parent;
        POINT point = POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
        ClientToScreen(hwnd, &point);
        // The pressed picture stays until the target has handled the command, as SendMessage waits
        // for it.
        if (target != 0)
            SendMessage(target, WM_SYSCOMMAND, kSizeFromCorner, MAKELPARAM(point.x, point.y));
        // Handling the command may have destroyed the box, so the handle is checked before drawing
        // again.
        if (IsWindow(hwnd))
            DrawGrowBox(hwnd, kGrowBoxBitmap);
        return 0;
    }
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
