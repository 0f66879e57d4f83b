#include "shell/document/document_scrolling.h"

#include <algorithm>
#include <cstdint>

#include "core/input_state.h"
#include "document/document_state.h"
#include "document/document_windows.h"
#include "document/drawing_area.h"
#include "print/page_grid.h"
#include "render/bit_cache.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shell/document/document_scroll_bar.h"
#include "shell/document/document_window.h"
#include "win/gdi.h"
#include "win/user_message.h"
#include "win/user_dialog.h"
#include "win/user_input.h"
#include "win/user_message.h"
#include "win/user_paint.h"
#include "win/user_window.h"

namespace {

// Makes a document window's own port current for as long as it lives.
class WindowPort {
public:
    explicit WindowPort(DocumentState* state) : saved_(CurrentPort())
    {
        SetCurrentPort(reinterpret_cast<DrawPort*>(state->drawPort));
    }
    ~WindowPort() { SetCurrentPort(saved_); }
    WindowPort(const WindowPort&) = delete;
    WindowPort& operator=(const WindowPort&) = delete;

private:
    DrawPort* saved_;
};

// A window whose document state can be read: the active one, or one with its
// own copy.
bool HasState(HWND window)
{
    if (!window)
        return false;
    if (window == GetActiveDocWindow())
        return true;
    // Window lengths are measured with the active document's view; while a
    // closed document's window goes, none is active.
    if (GetActiveDocWindow() == 0)
        return false;
    Handle copy = static_cast<Handle>(GetWindowLong(window, 0));
    return copy != 0 && GetHandleSize(copy) >= DocumentStateCopySize();
}

HWND Bar(const DocumentState* state, bool vertical)
{
    HWND bar = vertical ? state->verticalScrollBar : state->horizontalScrollBar;
    return IsWindow(bar) ? bar : 0;
}

LongPt PortOrigin()
{
    LongPt origin{0, 0};
    if (PortProcTable* procs = LivePortProcs())
        procs->getOrigin(&origin);
    return origin;
}

struct Range {
    int16_t minimum = 0;
    int16_t maximum = 0;
};

Range BarRange(HWND bar)
{
    Range range;
    if (bar)
        GetScrollRange(bar, SB_CTL, &range.minimum, &range.maximum);
    return range;
}

Fixed Whole(int32_t units)
{
    return static_cast<Fixed>(static_cast<uint32_t>(units) << 16);
}

// One bar's range, position and steps: visible is the view's length and extra
// the margin, both in document units.
void UpdateBar(HWND bar, Fixed total, Fixed visible, Fixed origin)
{
    if (!bar)
        return;
    int32_t position = RoundFixedAway(origin);
    int32_t maximum = std::max(RoundFixedAway(total - visible), position);
    maximum = std::max(maximum, 0);
    SetScrollRange(bar, SB_CTL, 0, maximum, FALSE);
    SetScrollPos(bar, SB_CTL, position, FALSE);
    InvalidateRect(bar, nullptr, TRUE);
    UpdateWindow(bar);
}

// The client size of the view in pixels.
POINT ViewSize(HWND window)
{
    POINT size{0, 0};
    if (HWND view = GetDlgItem(window, kViewId)) {
        RECT client;
        GetClientRect(view, &client);
        size.x = client.right;
        size.y = client.bottom;
    }
    return size;
}

int32_t StepTowards(const POINT& point, int16_t low, int16_t high, HWND bar, int16_t jump, int16_t sixth,
                    bool vertical)
{
    int16_t coordinate = vertical ? point.y : point.x;
    int32_t beyond = 0;
    if (coordinate < low)
        beyond = low - coordinate;
    else if (coordinate >= high)
        beyond = coordinate - high;
    else
        return 0;
    int32_t step = GetLineStep(bar);
    if (jump) {
        int16_t pixels = static_cast<int16_t>(beyond + sixth);
        step = RoundFixedAway(vertical ? WindowLengthToDocV(pixels) : WindowLengthToDocH(pixels));
    }
    return coordinate < low ? -step : step;
}

bool SamePoint(const LongPt& a, const LongPt& b)
{
    return a.h == b.h && a.v == b.v;
}

// Mouse and keyboard input is taken while the hand drags; everything else is
// dispatched so that the uncovered strips get painted.
void PumpDuringDrag()
{
    MSG msg;
    bool any = false;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
        any = true;
        bool input = (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST)
                     || (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST);
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (!input)
            DispatchMessage(&msg);
    }
    if (!any)
        WaitMessage();
}

} // namespace

int32_t RoundFixedAway(Fixed v)
{
    int64_t x = v;
    if (x >= 0)
        return static_cast<int32_t>((x + 0x8000) >> 16);
    return static_cast<int32_t>(-((-x + 0x8000) >> 16));
}

void UpdateDocumentScrollBars(HWND window)
{
    if (!HasState(window))
        return;
    DocumentState* state = GetDocumentStatePtr(window, 0);
    WindowPort port(state);
    LongRect extent{};
    GetDocumentRect(&extent);
    POINT view = ViewSize(window);
    Fixed visibleH = WindowLengthToDocH(static_cast<int16_t>(view.x));
    Fixed visibleV = WindowLengthToDocV(static_cast<int16_t>(view.y));
    Fixed totalH = (extent.right - extent.left) + WindowLengthToDocH(kScrollMarginH);
    Fixed totalV = (extent.bottom - extent.top) + WindowLengthToDocV(kScrollMarginV);
    LongPt origin = PortOrigin();
    HWND horizontal = Bar(state, false);
    HWND vertical = Bar(state, true);
    UpdateBar(horizontal, totalH, visibleH, origin.h);
    UpdateBar(vertical, totalV, visibleV, origin.v);
    Fixed margin = WindowLengthToDocH(10);
    SetLineStep(horizontal, static_cast<int16_t>(RoundFixedAway(visibleH / 6)));
    SetPageStep(horizontal, static_cast<int16_t>(RoundFixedAway(visibleH - margin)));
    margin = WindowLengthToDocV(10);
    SetLineStep(vertical, static_cast<int16_t>(RoundFixedAway(visibleV / 6)));
    SetPageStep(vertical, static_cast<int16_t>(RoundFixedAway(visibleV - margin)));
}

void ScrollDocument(HWND window, HWND bar, int16_t code, int16_t vertical, int16_t thumb)
{
    if (!HasState(window) || !bar)
        return;
    WindowPort port(GetDocumentStatePtr(window, 0));
    LongPt origin = PortOrigin();
    int32_t current = RoundFixedAway(vertical ? origin.v : origin.h);
    Range range = BarRange(bar);
    int32_t position = current;
    switch (code) {
    case SB_LINEUP: position = current - GetLineStep(bar); break;
    case SB_LINEDOWN: position = current + GetLineStep(bar); break;
    case SB_PAGEUP: position = current - GetPageStep(bar); break;
    case SB_PAGEDOWN: position = current + GetPageStep(bar); break;
    case SB_TOP: position = range.minimum; break;
    case SB_BOTTOM: position = range.maximum; break;
    case SB_THUMBPOSITION: position = thumb; break;
    default: return;
    }
    if (code <= SB_PAGEDOWN)
        position = std::clamp<int32_t>(position, range.minimum, range.maximum);
    if (position == current)
        return;
    SetScrollPos(bar, SB_CTL, position, TRUE);
    if (vertical)
        origin.v = Whole(position);
    else
        origin.h = Whole(position);
    ScrollViewTo(window, &origin, 1);
}

int16_t ScrollViewTo(HWND window, LongPt* origin, int16_t update)
{
    PortProcTable* procs = LivePortProcs();
    if (!origin || !procs || !HasState(window))
        return 0;
    WindowPort port(GetDocumentStatePtr(window, 0));
    DropViewBackingStore();
    LongPt old = PortOrigin();
    int16_t dx = DocLengthToWindowH(origin->h - old.h);
    int16_t dy = DocLengthToWindowV(origin->v - old.v);
    if (dx == 0 && dy == 0)
        return 0;
    HWND view = GetDlgItem(window, kViewId);
    if (view)
        ScrollWindow(view, -dx, -dy, nullptr, nullptr);
    LongPt moved;
    moved.h = old.h + WindowLengthToDocH(dx);
    moved.v = old.v + WindowLengthToDocV(dy);
    procs->setOrigin(&moved);
    *origin = moved;
    HWND horizontalRuler = dx ? GetDlgItem(window, kHorizontalRulerId) : 0;
    HWND verticalRuler = dy ? GetDlgItem(window, kVerticalRulerId) : 0;
    if (horizontalRuler)
        InvalidateRect(horizontalRuler, nullptr, FALSE);
    if (verticalRuler)
        InvalidateRect(verticalRuler, nullptr, FALSE);
    if (update) {
        HCURSOR cursor = GetCursor();
        if (view)
            UpdateWindow(view);
        if (horizontalRuler)
            UpdateWindow(horizontalRuler);
        if (verticalRuler)
            UpdateWindow(verticalRuler);
        SetCursor(cursor);
    }
    return 1;
}

void AutoScrollView(POINT point, int16_t jump)
{
    HWND window = GetActiveDocWindow();
    if (!HasState(window))
        return;
    const DocumentState* state = GetDocumentStatePtr(window, 0);
    HWND horizontal = Bar(state, false);
    HWND vertical = Bar(state, true);
    LongPt origin = PortOrigin();
    int32_t h = RoundFixedAway(origin.h);
    int32_t v = RoundFixedAway(origin.v);
    RECT area;
    GetDrawingAreaRect(&area);
    int16_t sixth = static_cast<int16_t>((area.right - area.left) / 6);

    Range rangeH = BarRange(horizontal);
    Range rangeV = BarRange(vertical);
    int32_t newH = h + StepTowards(point, area.left, area.right, horizontal, jump, sixth, false);
    int32_t newV = v + StepTowards(point, area.top, area.bottom, vertical, jump, sixth, true);
    newH = std::clamp<int32_t>(newH, rangeH.minimum, std::max(rangeH.minimum, rangeH.maximum));
    newV = std::clamp<int32_t>(newV, rangeV.minimum, std::max(rangeV.minimum, rangeV.maximum));
    if (newH == h && newV == v)
        return;
    if (newH != h)
        SetScrollPos(horizontal, SB_CTL, newH, TRUE);
    if (newV != v)
        SetScrollPos(vertical, SB_CTL, newV, TRUE);
    LongPt target{Whole(newV), Whole(newH)};
    ScrollViewTo(window, &target, 1);
}

void ScrollToShowRect(const RECT* rect)
{
    if (rect == nullptr)
        return;
    POINT centre{static_cast<int16_t>((rect->left + rect->right) / 2),
                 static_cast<int16_t>((rect->top + rect->bottom) / 2)};
    RECT area;
    GetDrawingAreaRect(&area);
    if (centre.x >= area.left && centre.x < area.right && centre.y >= area.top && centre.y < area.bottom)
        return;
    AutoScrollView(centre, 1);
}

void AutoScrollAtCursor()
{
    HWND view = GetActiveView();
    if (!view)
        return;
    POINT cursor;
    GetCursorPos(&cursor);
    ScreenToClient(view, &cursor);
    AutoScrollView(cursor, 0);
}

void HandScroll()
{
    HWND window = GetActiveDocWindow();
    HWND view = GetActiveView();
    if (!HasState(window) || !view)
        return;
    const DocumentState* state = GetDocumentStatePtr(window, 0);
    HWND horizontal = Bar(state, false);
    HWND vertical = Bar(state, true);
    Range rangeH = BarRange(horizontal);
    Range rangeV = BarRange(vertical);
    HRGN pending = CreateRectRgn(0, 0, 0, 0);
    POINT previous;
    GetCursorPos(&previous);
    LongPt origin = PortOrigin();
    while (PrimaryButtonDown()) {
        PumpDuringDrag();
        POINT now;
        GetCursorPos(&now);
        if (now.x == previous.x && now.y == previous.y)
            continue;
        LongPt next;
        next.h = origin.h + WindowLengthToDocH(static_cast<int16_t>(previous.x - now.x));
        next.v = origin.v + WindowLengthToDocV(static_cast<int16_t>(previous.y - now.y));
        next.h = std::clamp(next.h, Whole(rangeH.minimum), Whole(std::max(rangeH.minimum, rangeH.maximum)));
        next.v = std::clamp(next.v, Whole(rangeV.minimum), Whole(std::max(rangeV.minimum, rangeV.maximum)));
        previous = now;
        if (SamePoint(next, origin))
            continue;
        if (next.h != origin.h)
            SetScrollPos(horizontal, SB_CTL, RoundFixedAway(next.h), TRUE);
        if (next.v != origin.v)
            SetScrollPos(vertical, SB_CTL, RoundFixedAway(next.v), TRUE);
        bool hasPending = pending && GetUpdateRgn(view, pending, FALSE) > NULLREGION;
        ValidateRect(view, nullptr);
        LongPt before = PortOrigin();
        ScrollViewTo(window, &next, 0);
        if (hasPending) {
            OffsetRgn(pending, DocLengthToWindowH(before.h - next.h), DocLengthToWindowV(before.v - next.v));
            InvalidateRgn(view, pending, TRUE);
        }
        origin = next;
    }
    if (pending)
        DeleteObject(pending);
}
