// Scroll bars: their ranges and positions, how they look, and tracking them
// with the mouse (arrows and page areas repeat while held, the thumb follows
// the mouse with SB_THUMBTRACK and lands with SB_THUMBPOSITION).
#include <cstring>

#include "platform/display/display.h"
#include "platform/user/clock.h"
#include "platform/user/input_state.h"
#include "platform/user/nonclient.h"
#include "platform/user/screen_draw.h"
#include "platform/user/scroll_bar.h"
#include "platform/user/startup.h"

// The "ScrollBar" control keeps its state in its window extra bytes: the
// minimum, maximum and position as 16-bit values. Classes made from it add
// their own bytes after these.
static constexpr int kControlExtra = 6;

struct BarRef {
    Window* window = nullptr;
    int bar = SB_CTL;  // SB_HORZ or SB_VERT of a window frame, or SB_CTL
};

static ScrollBarState ReadState(const BarRef& ref)
{
    if (ref.bar == SB_HORZ)
        return ref.window->hscroll;
    if (ref.bar == SB_VERT)
        return ref.window->vscroll;
    ScrollBarState state;
    int16_t values[3];
    memcpy(values, ref.window->extra.data(), sizeof(values));
    state.minimum = values[0];
    state.maximum = values[1];
    state.pos = values[2];
    return state;
}

static void WriteState(const BarRef& ref, const ScrollBarState& state)
{
    if (ref.bar == SB_HORZ) {
        ref.window->hscroll = state;
    } else if (ref.bar == SB_VERT) {
        ref.window->vscroll = state;
    } else {
        int16_t values[3] = {state.minimum, state.maximum, state.pos};
        memcpy(ref.window->extra.data(), values, sizeof(values));
    }
}

static bool Resolve(HWND hwnd, int bar, BarRef& ref)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return false;
    if (bar == SB_CTL) {
        if (window->extra.size() < kControlExtra)
            return false;
    } else if (bar != SB_HORZ && bar != SB_VERT) {
        return false;
    }
    ref.window = window;
    ref.bar = bar;
    return true;
}

static bool IsVertical(const BarRef& ref)
{
    if (ref.bar == SB_CTL)
        return (ref.window->style & SBS_VERT) != 0;
    return ref.bar == SB_VERT;
}

// The bar's rectangle on the screen.
static Box BarBox(const BarRef& ref)
{
    if (ref.bar == SB_CTL)
        return UserScreenClientBox(ref.window);
    NcLayout layout = UserNcLayoutOf(ref.window);
    return ref.bar == SB_VERT ? layout.vscroll : layout.hscroll;
}

struct BarParts {
    Box whole;
    Box lowArrow;   // up or left
    Box highArrow;  // down or right
    Box shaft;      // between the arrows
    Box thumb;      // empty when the bar has no thumb
};

static BarParts Layout(const BarRef& ref, const ScrollBarState& state)
{
    BarParts parts;
    Box box = BarBox(ref);
    parts.whole = box;
    bool vertical = IsVertical(ref);
    int length = vertical ? box.Height() : box.Width();
    int arrow = vertical ? std::min(box.Width(), length / 2) : std::min(box.Height(), length / 2);
    if (vertical) {
        parts.lowArrow = Box{box.left, box.top, box.right, box.top + arrow};
        parts.highArrow = Box{box.left, box.bottom - arrow, box.right, box.bottom};
        parts.shaft = Box{box.left, box.top + arrow, box.right, box.bottom - arrow};
    } else {
        parts.lowArrow = Box{box.left, box.top, box.left + arrow, box.bottom};
        parts.highArrow = Box{box.right - arrow, box.top, box.right, box.bottom};
        parts.shaft = Box{box.left + arrow, box.top, box.right - arrow, box.bottom};
    }
    int shaftLength = vertical ? parts.shaft.Height() : parts.shaft.Width();
    int thumbLength = vertical ? GetSystemMetrics(SM_CYVTHUMB) : GetSystemMetrics(SM_CXHTHUMB);
    int range = state.maximum - state.minimum;
    if (range <= 0 || shaftLength < thumbLength)
        return parts;
    int offset = static_cast<int>(static_cast<int64_t>(state.pos - state.minimum) *
                                  (shaftLength - thumbLength) / range);
    if (vertical)
        parts.thumb = Box{box.left, parts.shaft.top + offset, box.right,
                          parts.shaft.top + offset + thumbLength};
    else
        parts.thumb = Box{parts.shaft.left + offset, box.top, parts.shaft.left + offset + thumbLength,
                          box.bottom};
    return parts;
}

// A raised button face with a one-pixel black outline.
static void DrawButton(const BoxSet& clip, const Box& box, bool pressed)
{
    if (box.IsEmpty())
        return;
    COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    UserScreenFill(clip, box, frame);
    Box face{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
    UserScreenFill(clip, face, GetSysColor(COLOR_BTNFACE));
    if (pressed) {
        UserScreenFill(clip, Box{face.left, face.top, face.right, face.top + 1},
                       GetSysColor(COLOR_BTNSHADOW));
        UserScreenFill(clip, Box{face.left, face.top, face.left + 1, face.bottom},
                       GetSysColor(COLOR_BTNSHADOW));
        return;
    }
    UserScreenFill(clip, Box{face.left, face.top, face.right - 1, face.top + 1},
                   GetSysColor(COLOR_BTNHIGHLIGHT));
    UserScreenFill(clip, Box{face.left, face.top, face.left + 1, face.bottom - 1},
                   GetSysColor(COLOR_BTNHIGHLIGHT));
    UserScreenFill(clip, Box{face.left, face.bottom - 2, face.right, face.bottom},
                   GetSysColor(COLOR_BTNSHADOW));
    UserScreenFill(clip, Box{face.right - 2, face.top, face.right, face.bottom},
                   GetSysColor(COLOR_BTNSHADOW));
}

// A solid triangle pointing up, down, left or right, centred in `box`.
static void DrawArrow(const BoxSet& clip, const Box& box, int direction, bool enabled)
{
    COLORREF colour = enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_BTNSHADOW);
    int size = std::max(2, std::min(box.Width(), box.Height()) / 4);
    int cx = (box.left + box.right) / 2;
    int cy = (box.top + box.bottom) / 2;
    for (int i = 0; i < size; ++i) {
        switch (direction) {
        case 0: UserScreenFill(clip, Box{cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1}, colour); break;
        case 1: UserScreenFill(clip, Box{cx - i, cy + size / 2 - i, cx + i + 1, cy + size / 2 - i + 1}, colour); break;
        case 2: UserScreenFill(clip, Box{cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1}, colour); break;
        default: UserScreenFill(clip, Box{cx + size / 2 - i, cy - i, cx + size / 2 - i + 1, cy + i + 1}, colour); break;
        }
    }
}

enum class BarHit { None, LowArrow, HighArrow, PageLow, PageHigh, Thumb };

static void DrawBar(const BarRef& ref, const BoxSet& clip, BarHit pressed)
{
    ScrollBarState state = ReadState(ref);
    BarParts parts = Layout(ref, state);
    if (parts.whole.IsEmpty())
        return;
    bool vertical = IsVertical(ref);
    bool enabled = state.maximum > state.minimum && !(ref.window->style & WS_DISABLED);
    UserScreenFill(clip, parts.whole, GetSysColor(COLOR_WINDOWFRAME));
    Box inner{parts.shaft.left + (vertical ? 1 : 0), parts.shaft.top + (vertical ? 0 : 1),
              parts.shaft.right - (vertical ? 1 : 0), parts.shaft.bottom - (vertical ? 0 : 1)};
    UserScreenFill(clip, inner, GetSysColor(COLOR_SCROLLBAR));
    if (pressed == BarHit::PageLow || pressed == BarHit::PageHigh) {
        Box page = inner;
        if (pressed == BarHit::PageLow) {
            if (vertical) page.bottom = parts.thumb.top; else page.right = parts.thumb.left;
        } else {
            if (vertical) page.top = parts.thumb.bottom; else page.left = parts.thumb.right;
        }
        UserScreenFill(clip, page, RGB(0, 0, 0));
    }
    DrawButton(clip, parts.lowArrow, pressed == BarHit::LowArrow);
    DrawButton(clip, parts.highArrow, pressed == BarHit::HighArrow);
    DrawArrow(clip, parts.lowArrow, vertical ? 0 : 2, enabled);
    DrawArrow(clip, parts.highArrow, vertical ? 1 : 3, enabled);
    if (enabled)
        DrawButton(clip, parts.thumb, false);
}

static void Redraw(const BarRef& ref, BarHit pressed)
{
    if (!UserIsReallyVisible(ref.window))
        return;
    BoxSet clip = ref.bar == SB_CTL ? UserVisibleArea(ref.window, false, false)
                                    : UserVisibleArea(ref.window, true, false);
    DrawBar(ref, clip, pressed);
}

void UserPaintWindowScrollBars(Window* window, const BoxSet& clip)
{
    if (window->style & WS_VSCROLL)
        DrawBar(BarRef{window, SB_VERT}, clip, BarHit::None);
    if (window->style & WS_HSCROLL)
        DrawBar(BarRef{window, SB_HORZ}, clip, BarHit::None);
    NcLayout layout = UserNcLayoutOf(window);
    UserScreenFill(clip, layout.sizeBox, GetSysColor(COLOR_SCROLLBAR));
}

// Window scroll bars come and go with their range: an empty range hides one.
static void ShowWindowBar(Window* window, int bar, bool show)
{
    DWORD bits = 0;
    if (bar == SB_HORZ || bar == SB_BOTH)
        bits |= WS_HSCROLL;
    if (bar == SB_VERT || bar == SB_BOTH)
        bits |= WS_VSCROLL;
    DWORD style = show ? (window->style | bits) : (window->style & ~bits);
    if (style == window->style)
        return;
    window->style = style;
    SetWindowPos(window->handle, 0, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    BarRef ref;
    if (!Resolve(hwnd, bar, ref))
        return 0;
    ScrollBarState state = ReadState(ref);
    int previous = state.pos;
    state.pos = static_cast<int16_t>(std::clamp<int>(pos, state.minimum,
                                                     std::max(state.minimum, state.maximum)));
    WriteState(ref, state);
    if (redraw)
        Redraw(ref, BarHit::None);
    return previous;
}

int GetScrollPos(HWND hwnd, int bar)
{
    BarRef ref;
    if (!Resolve(hwnd, bar, ref))
        return 0;
    return ReadState(ref).pos;
}

void SetScrollRange(HWND hwnd, int bar, int minimum, int maximum, BOOL redraw)
{
    BarRef ref;
    if (!Resolve(hwnd, bar, ref) || maximum - minimum > 32767 || minimum > maximum)
        return;
    ScrollBarState state = ReadState(ref);
    state.minimum = static_cast<int16_t>(minimum);
    state.maximum = static_cast<int16_t>(maximum);
    state.pos = static_cast<int16_t>(std::clamp<int>(state.pos, minimum, maximum));
    WriteState(ref, state);
    if (bar != SB_CTL) {
        HWND handle = ref.window->handle;
        ShowWindowBar(ref.window, bar, maximum > minimum);
        ref.window = UserWindowFromHandle(handle);
        if (!ref.window)
            return;
    }
    if (redraw)
        Redraw(ref, BarHit::None);
}

void GetScrollRange(HWND hwnd, int bar, LPINT minimum, LPINT maximum)
{
    BarRef ref;
    ScrollBarState state{0, 0, 0, false};
    if (Resolve(hwnd, bar, ref))
        state = ReadState(ref);
    if (minimum)
        *minimum = state.minimum;
    if (maximum)
        *maximum = state.maximum;
}

void ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return;
    if (bar == SB_CTL) {
        ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
        return;
    }
    if (bar == SB_HORZ || bar == SB_VERT || bar == SB_BOTH)
        ShowWindowBar(window, bar, show != FALSE);
}

static BarHit HitPart(const BarParts& parts, bool vertical, POINT point)
{
    if (!parts.whole.Contains(point.x, point.y))
        return BarHit::None;
    if (parts.lowArrow.Contains(point.x, point.y))
        return BarHit::LowArrow;
    if (parts.highArrow.Contains(point.x, point.y))
        return BarHit::HighArrow;
    if (parts.thumb.IsEmpty())
        return BarHit::None;
    if (parts.thumb.Contains(point.x, point.y))
        return BarHit::Thumb;
    bool low = vertical ? point.y < parts.thumb.top : point.x < parts.thumb.left;
    return low ? BarHit::PageLow : BarHit::PageHigh;
}

struct Tracker {
    HWND barWindow = 0;   // the window that owns the bar (the control or the framed window)
    int bar = SB_CTL;
    HWND notify = 0;      // who gets WM_HSCROLL / WM_VSCROLL
    UINT message = WM_VSCROLL;
};

static void Notify(const Tracker& tracker, WPARAM code, int pos)
{
    HWND control = tracker.bar == SB_CTL ? tracker.barWindow : 0;
    SendMessage(tracker.notify, tracker.message, code, MAKELPARAM(pos, control));
}

static WPARAM CodeOf(BarHit hit)
{
    switch (hit) {
    case BarHit::LowArrow: return SB_LINEUP;
    case BarHit::HighArrow: return SB_LINEDOWN;
    case BarHit::PageLow: return SB_PAGEUP;
    case BarHit::PageHigh: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
    }
}

// The position the thumb shows when its leading edge is at `offset` pixels into
// the shaft.
static int ThumbPosition(const BarParts& parts, bool vertical, const ScrollBarState& state,
                         int offset)
{
    int shaft = vertical ? parts.shaft.Height() : parts.shaft.Width();
    int thumb = vertical ? parts.thumb.Height() : parts.thumb.Width();
    int travel = shaft - thumb;
    if (travel <= 0)
        return state.minimum;
    offset = std::clamp(offset, 0, travel);
    int range = state.maximum - state.minimum;
    return state.minimum + static_cast<int>((static_cast<int64_t>(offset) * range + travel / 2) / travel);
}

static void Track(const Tracker& tracker, POINT start)
{
    BarRef ref;
    if (!Resolve(tracker.barWindow, tracker.bar, ref))
        return;
    bool vertical = IsVertical(ref);
    BarParts parts = Layout(ref, ReadState(ref));
    BarHit hit = HitPart(parts, vertical, start);
    if (hit == BarHit::None)
        return;
    HWND owner = tracker.barWindow;
    SetCapture(owner);
    int grab = vertical ? start.y - parts.thumb.top : start.x - parts.thumb.left;
    int thumbPos = ReadState(ref).pos;
    bool repeating = hit != BarHit::Thumb;
    DWORD nextRepeat = UserTickCount() + 400;  // the first repeat waits longer
    if (repeating)
        Notify(tracker, CodeOf(hit), 0);
    if (Resolve(owner, tracker.bar, ref))
        Redraw(ref, hit);
    UINT repeatTimer = repeating ? SetTimer(0, 0, 50, nullptr) : 0;
    bool over = true;
    for (;;) {
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (CallMsgFilter(&msg, MSGF_SCROLLBAR))
            continue;
        if (!Resolve(owner, tracker.bar, ref))
            break;
        if (msg.message == WM_TIMER && !msg.hwnd && msg.wParam == repeatTimer && repeatTimer) {
            if (over && static_cast<int32_t>(UserTickCount() - nextRepeat) >= 0) {
                parts = Layout(ref, ReadState(ref));
                BarHit now = HitPart(parts, vertical, UserInput().cursor);
                if (now == hit)
                    Notify(tracker, CodeOf(hit), 0);
                nextRepeat = UserTickCount() + 50;
            }
            continue;
        }
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            if (!Resolve(owner, tracker.bar, ref))
                break;
            ScrollBarState state = ReadState(ref);
            parts = Layout(ref, state);
            if (hit == BarHit::Thumb) {
                int offset = (vertical ? msg.pt.y - parts.shaft.top : msg.pt.x - parts.shaft.left) - grab;
                int pos = ThumbPosition(parts, vertical, state, offset);
                if (pos != thumbPos || msg.message == WM_LBUTTONUP) {
                    thumbPos = pos;
                    Notify(tracker, msg.message == WM_LBUTTONUP ? SB_THUMBPOSITION : SB_THUMBTRACK,
                           pos);
                }
            } else {
                over = HitPart(parts, vertical, msg.pt) == hit;
            }
            if (msg.message == WM_LBUTTONUP)
                break;
            continue;
        }
        if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
            (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST))
            continue;
        DispatchMessage(&msg);
    }
    if (repeatTimer)
        KillTimer(0, repeatTimer);
    if (GetCapture() == owner)
        ReleaseCapture();
    if (IsWindow(tracker.notify))
        Notify(tracker, SB_ENDSCROLL, 0);
    if (Resolve(owner, tracker.bar, ref))
        Redraw(ref, BarHit::None);
}

void UserTrackWindowScrollBar(Window* window, int bar, LPARAM screenPoint)
{
    Tracker tracker;
    tracker.barWindow = window->handle;
    tracker.bar = bar;
    tracker.notify = window->handle;
    tracker.message = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    Track(tracker, POINT{static_cast<int16_t>(LOWORD(screenPoint)),
                         static_cast<int16_t>(HIWORD(screenPoint))});
}

static LRESULT ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return 0;
    switch (message) {
    case WM_CREATE: {
        if (window->extra.size() >= kControlExtra) {
            ScrollBarState state{0, 0, 0, true};
            WriteState(BarRef{window, SB_CTL}, state);
        }
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        window = UserWindowFromHandle(hwnd);
        if (window && window->extra.size() >= kControlExtra) {
            BoxSet clip = UserVisibleArea(window, false, false);
            Box client = UserScreenClientBox(window);
            clip.IntersectWith(RectToBox(paint.rcPaint).Offset(client.left, client.top));
            DrawBar(BarRef{window, SB_CTL}, clip, BarHit::None);
        }
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (window->extra.size() < kControlExtra || !UserIsChild(window))
            return 0;
        Tracker tracker;
        tracker.barWindow = hwnd;
        tracker.bar = SB_CTL;
        tracker.notify = window->parent->handle;
        tracker.message = (window->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
        POINT point{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
        ClientToScreen(hwnd, &point);
        Track(tracker, point);
        return 0;
    }
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void UserRegisterScrollBarClass()
{
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_VREDRAW | CS_HREDRAW | CS_GLOBALCLASS;
    wc.lpfnWndProc = ScrollBarProc;
    wc.cbWndExtra = kControlExtra;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "ScrollBar";
    UserRegisterSystemClass(&wc);
}
