/*
 * Draws and tracks a scroll bar whose whole state sits in four window words: orientation and
 * pressed bits, position, minimum and maximum. The part rectangles are never stored; each drawing
 * and each press works them out again through CalcFloatScrollBarParts, which also sets the
 * orientation bit that drawing and message choice read, so it has to run first. A press goes from
 * the window procedure to OnPress and on to one of two tracking loops, which report to the parent.
 * Tracking does not change the position word: the thumb moves only when SetFloatScrollPos is
 * called.
 */
#include "shell/floating/float_scroll_bar.h"

#include <algorithm>

#include "core/events.h"
#include "shell/app/interface_drawing.h"
#include "shell/controls/palette_background.h"
#include "shell/floating/float_window.h"
#include "win/gdi.h"
#include "win/system.h"
#include "win/user.h"

namespace {

// Serves both as the width across the bar and as the thumb's length along it.
constexpr int kThickness = 11;
constexpr int kArrowLength = 11;
constexpr DWORD kRepeatInterval = 150;
// How many steps are held to the repeat interval after the pointer has left the part and come
// back.
constexpr int kRepeatCountdown = 3;

// Bitmaps: horizontal first arrow, second arrow (each + 1 while pressed);
// vertical ones 4 further on; the thumb and its pressed form.
constexpr int16_t kHorizontalFirstArrow = 300;
constexpr int16_t kHorizontalSecondArrow = 302;
constexpr int16_t kVerticalOffset = 4;
constexpr int16_t kThumbBitmap = 308;
constexpr int16_t kThumbPressedBitmap = 309;

uint16_t State(HWND bar)
{
    return GetWindowWord(bar, kBarWordState);
}

void SetState(HWND bar, uint16_t state)
{
    SetWindowWord(bar, kBarWordState, state);
}

uint16_t PressedBit(int16_t part)
{
    switch (part) {
    case kBarFirstArrow: return kBarFirstArrowDown;
    case kBarSecondArrow: return kBarSecondArrowDown;
    case kBarTrackBefore: return kBarTrackBeforeDown;
    case kBarTrackAfter: return kBarTrackAfterDown;
    case kBarThumb: return kBarThumbDown;
    default: return 0;
    }
}

void DrawPartBitmap(HDC dc, const RECT* rect, int16_t id)
{
    HBITMAP bitmap = LoadBitmap(ProgramResourceInstance(), MAKEINTRESOURCE(id));
    if (bitmap == 0)
        return;
    BlitBitmapAt(dc, rect->left, rect->top, bitmap, SRCCOPY);
    DeleteObject(bitmap);
}

void DrawGreyRectangle(HDC dc, const RECT* rect, bool pressed)
{
    HBRUSH brush = PaletteBackgroundBrush();
    if (brush == 0)
        brush = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    // The brush must be unrealized while it is not selected, so that its pattern is aligned afresh
    // when SelectObject takes it.
    UnrealizeObject(brush);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = 0;
    int oldRop = 0;
    if (pressed) {
        oldPen = SelectObject(dc, GetStockObject(WHITE_PEN));
        // This mode writes the inverse of pen and brush alike: the white outline comes out black
        // and the grey pattern is inverted.
        oldRop = SetROP2(dc, R2_NOTCOPYPEN);
    }
    Rectangle(dc, rect->left, rect->top, rect->right, rect->bottom);
    if (pressed) {
        SetROP2(dc, oldRop);
        SelectObject(dc, oldPen);
    }
    SelectObject(dc, oldBrush);
}

void DrawFloatScrollPart(HWND bar, HDC dc, const FloatScrollParts* parts, int16_t part)
{
    const RECT* rect = &parts->part[part];
    if (IsRectEmpty(rect))
        return;
    uint16_t state = State(bar);
    bool pressed = (state & PressedBit(part)) != 0;
    // The vertical arrows follow the horizontal ones by a fixed step, so a pressed second arrow of
    // a vertical bar is 302 + 4 + 1 = 307. The thumb has one pair of bitmaps for both directions.
    int16_t turn = (state & kBarVertical) ? kVerticalOffset : 0;
    switch (part) {
    case kBarFirstArrow:
        DrawPartBitmap(dc, rect, static_cast<int16_t>(kHorizontalFirstArrow + turn + (pressed ? 1 : 0)));
        break;
    case kBarSecondArrow:
        DrawPartBitmap(dc, rect, static_cast<int16_t>(kHorizontalSecondArrow + turn + (pressed ? 1 : 0)));
        break;
    case kBarThumb:
        DrawPartBitmap(dc, rect, pressed ? kThumbPressedBitmap : kThumbBitmap);
        break;
    default:
        DrawGreyRectangle(dc, rect, pressed);
        break;
    }
}

void RedrawPart(HWND bar, int16_t part)
{
    FloatScrollParts parts;
    CalcFloatScrollBarParts(bar, &parts);
    // The window's device context fits the client rectangles because CreateFloatChildren gives the
    // bar no border, so both origins coincide.
    HDC dc = GetWindowDC(bar);
    DrawFloatScrollPart(bar, dc, &parts, part);
    ReleaseDC(bar, dc);
}

void ShowPressed(HWND bar, int16_t part, bool pressed)
{
    uint16_t bit = PressedBit(part);
    uint16_t state = State(bar);
    // The bit has to be stored before the redraw, since drawing reads the pressed look from the
    // state word.
    SetState(bar, pressed ? (state | bit) : (state & ~bit));
    RedrawPart(bar, part);
}

void DrawFloatScrollBar(HWND bar)
{
    FloatScrollParts parts;
    CalcFloatScrollBarParts(bar, &parts);
    HDC dc = GetWindowDC(bar);
    bool any = false;
    for (int part = kBarFirstArrow; part <= kBarSecondArrow; ++part)
        any = any || !IsRectEmpty(&parts.part[part]);
    // With no range, or too little room for the arrows, every part is empty and the bar is one
    // plain grey area.
    if (!any) {
        RECT client;
        GetClientRect(bar, &client);
        DrawGreyRectangle(dc, &client, false);
    } else {
        // Neighbouring parts share a pixel, so the order matters: the arrows come last and keep
        // their edges over the track.
        for (int16_t part : {kBarTrackBefore, kBarThumb, kBarTrackAfter, kBarFirstArrow, kBarSecondArrow})
            DrawFloatScrollPart(bar, dc, &parts, part);
    }
    ReleaseDC(bar, dc);
}

UINT ScrollMessage(HWND bar)
{
    return (State(bar) & kBarVertical) ? WM_VSCROLL : WM_HSCROLL;
}

WPARAM StepCode(int16_t part)
{
    switch (part) {
    case kBarFirstArrow: return SB_LINEUP;
    case kBarTrackBefore: return SB_PAGEUP;
    case kBarTrackAfter: return SB_PAGEDOWN;
    // The second arrow falls in here. The thumb does not reach this function, because OnPress
    // sends it to its own loop.
    default: return SB_LINEDOWN;
    }
}

POINT CursorIn(HWND bar)
{
    POINT cursor;
    GetCursorPos(&cursor);
    ScreenToClient(bar, &cursor);
    return cursor;
}

// Sends step messages to the parent for as long as PumpMessagesUntilClick keeps returning nonzero.
// The pointer is polled on every pass; while it is off the part, the part is drawn released and
// nothing is sent.
void TrackFloatScrollRepeat(HWND bar, int16_t part)
{
    ShowPressed(bar, part, true);
    int countdown = 0;
    bool on = true;
    DWORD last = 0;
    // The first step comes at once, even for a click that is already over.
    do {
        FloatScrollParts parts;
        // The parts are worked out anew on each pass because the parent may have moved the thumb
        // in answer to the last step. Paging thus pauses once the thumb arrives under the pointer,
        // as the hit test then names the thumb.
        CalcFloatScrollBarParts(bar, &parts);
        bool inside = FloatScrollHitPart(&parts, CursorIn(bar)) == part;
        if (!inside) {
            if (on)
                ShowPressed(bar, part, false);
            on = false;
            countdown = kRepeatCountdown;
        } else {
            if (!on)
                ShowPressed(bar, part, true);
            on = true;
            DWORD now = GetTickCount();
            // With the countdown at 0 every pass sends a step. After a return to the part, steps
            // wait for the interval: if the last one was at tick 1000 and the pointer is back at
            // 1060, the next comes at 1150 or later. The unsigned difference also holds when the
            // tick count wraps.
            if (countdown == 0 || now - last >= kRepeatInterval) {
                if (countdown > 0)
                    --countdown;
                last = now;
                SendMessage(GetParent(bar), ScrollMessage(bar), StepCode(part), MAKELPARAM(0, bar));
            }
        }
    } while (PumpMessagesUntilClick() != 0);
    ShowPressed(bar, part, false);
}

// Follows the thumb until the pump returns 0, sending a track message on every pass inside the bar
// and one final position message. Range, size and thumb start are taken once at the press, so
// later positions are measured from where the thumb stood then.
void TrackFloatScrollThumb(HWND bar, POINT press)
{
    ShowPressed(bar, kBarThumb, true);
    FloatScrollParts parts;
    CalcFloatScrollBarParts(bar, &parts);
    bool vertical = (State(bar) & kBarVertical) != 0;
    int thumbStart = vertical ? parts.part[kBarThumb].top : parts.part[kBarThumb].left;
    int pressAt = vertical ? press.y : press.x;
    RECT client;
    GetClientRect(bar, &client);
    int length = vertical ? client.bottom : client.right;
    int16_t minimum = 0;
    int16_t maximum = 0;
    GetFloatScrollRange(bar, &minimum, &maximum);
    int16_t position = 0;
    bool computed = false;
    bool shown = true;
    for (;;) {
        // The pump's result is tested only at the end of the pass, so the pointer's place at the
        // release still counts.
        int16_t pump = PumpMessagesUntilClick();
        POINT cursor = CursorIn(bar);
        if (PtInRect(&client, cursor)) {
            if (!shown)
                ShowPressed(bar, kBarThumb, true);
            shown = true;
            int at = vertical ? cursor.y : cursor.x;
            // Must agree with the travel in CalcFloatScrollBarParts, or the thumb would drift away
            // from the pointer.
            int travel = length - 31;
            int value = GetFloatScrollPos(bar);
            // An unmoved pointer keeps the stored position, since recomputing it could shift it by
            // rounding. Otherwise, with length 131, range 0 to 200 and the thumb at 60 (position
            // 100), a press at 65 dragged to 75 gives 200 * (10 + 60 - 11 + 1) / 100 = 120.
            if (at != pressAt && travel > 0)
                value = (maximum - minimum) * (at - pressAt + thumbStart - kArrowLength + 1) / travel + minimum;
            // The upper bound is raised to the minimum for a reversed range, because std::clamp
            // requires ordered bounds.
            position = static_cast<int16_t>(std::clamp<int>(value, minimum, std::max(minimum, maximum)));
            computed = true;
            SendMessage(GetParent(bar), ScrollMessage(bar), SB_THUMBTRACK, MAKELPARAM(position, bar));
        } else if (shown) {
            ShowPressed(bar, kBarThumb, false);
            shown = false;
        }
        if (pump == 0)
            break;
    }
    ShowPressed(bar, kBarThumb, false);
    // The parent gets the last position found inside the bar, even when the button is let go
    // outside it.
    SendMessage(GetParent(bar), ScrollMessage(bar), SB_THUMBPOSITION, MAKELPARAM(computed ? position : 0, bar));
}

void OnPress(HWND bar, LPARAM lParam)
{
    FloatScrollParts parts;
    CalcFloatScrollBarParts(bar, &parts);
    // The sign is kept on both coordinates, so points left of or above the bar stay negative.
    POINT point{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    int16_t part = FloatScrollHitPart(&parts, point);
    if (part == kBarPartNone)
        return;
    // The capture is held for the whole tracking loop, and a window that had it before gets it
    // back.
    HWND previous = SetCapture(bar);
    if (part == kBarThumb)
        TrackFloatScrollThumb(bar, point);
    else
        TrackFloatScrollRepeat(bar, part);
    ReleaseCapture();
    if (previous != 0)
        SetCapture(previous);
}

} // namespace

int16_t GetFloatScrollPos(HWND bar)
{
    return bar != 0 ? static_cast<int16_t>(GetWindowWord(bar, kBarWordPosition)) : 0;
}

void SetFloatScrollPos(HWND bar, int16_t position, BOOL redraw)
{
    if (bar == 0)
        return;
    // The cast keeps the bit pattern: -5 is stored as 65531 and GetFloatScrollPos reads it back as
    // -5. The position is not limited to the range here.
    SetWindowWord(bar, kBarWordPosition, static_cast<WORD>(position));
    if (redraw)
        DrawFloatScrollBar(bar);
}

void GetFloatScrollRange(HWND bar, int16_t* minimum, int16_t* maximum)
{
    if (minimum != nullptr)
        *minimum = bar != 0 ? static_cast<int16_t>(GetWindowWord(bar, kBarWordMinimum)) : 0;
    if (maximum != nullptr)
        *maximum = bar != 0 ? static_cast<int16_t>(GetWindowWord(bar, kBarWordMaximum)) : 0;
}

void SetFloatScrollRange(HWND bar, int16_t minimum, int16_t maximum, BOOL redraw)
{
    if (bar == 0)
        return;
    SetWindowWord(bar, kBarWordMinimum, static_cast<WORD>(minimum));
    SetWindowWord(bar, kBarWordMaximum, static_cast<WORD>(maximum));
    if (redraw)
        DrawFloatScrollBar(bar);
}

// Lays the parts out along the bar's longer side. With length 131, range 0 to 200 and position
// 100, the arrows take 0 to 11 and 120 to 131, the thumb 60 to 71, and the tracks 10 to 61 and 70
// to 121. The parts are cleared first, so each early return leaves the missing ones empty.
void CalcFloatScrollBarParts(HWND bar, FloatScrollParts* parts)
{
    if (parts == nullptr)
        return;
    *parts = FloatScrollParts{};
    if (bar == 0)
        return;
    RECT client;
    GetClientRect(bar, &client);
    bool vertical = client.bottom >= client.right;
    uint16_t state = State(bar);
    // Stored before the size and range checks, so the orientation is right even for a bar without
    // parts.
    SetState(bar, vertical ? (state | kBarVertical) : (state & ~kBarVertical));
    int across = vertical ? client.right : client.bottom;
    int length = vertical ? client.bottom : client.right;
    int16_t minimum = 0;
    int16_t maximum = 0;
    GetFloatScrollRange(bar, &minimum, &maximum);
    if (across <= 10 || minimum == maximum)
        return;
    // Both arrows must fit; in a vertical bar they may share one pixel, which makes 21 enough.
    if (length < (vertical ? 21 : 22))
        return;
    // At full travel the thumb ends at 10 + (length - 31) + 11 = length - 10, one pixel over the
    // second arrow. A bar shorter than 31 pixels therefore shows its arrows without a thumb.
    int travel = length - 31;
    int offset = 0;
    // A reversed range keeps the thumb at the first arrow.
    if (minimum < maximum) {
        offset = (GetFloatScrollPos(bar) - minimum) * travel / (maximum - minimum);
        offset = std::max(offset, 0);
        if (vertical)
            offset = std::min(offset, travel);
    }
    int thumbStart = kArrowLength - 1 + offset;
    int thumbEnd = thumbStart + kThickness;
    int secondStart = length - kArrowLength;
    // Along the bar: [start, end) of each part.
    auto place = [&](int16_t part, int start, int end) {
        RECT& r = parts->part[part];
        if (end <= start)
            return;
        if (vertical)
            SetRect(&r, 0, start, kThickness, end);
        else
            SetRect(&r, start, 0, end, kThickness);
    };
    place(kBarFirstArrow, 0, kArrowLength);
    place(kBarSecondArrow, secondStart, length);
    // A thumb that would overlap an arrow by more than a pixel is hidden, and
    // with it the track parts.
    if (thumbStart < kArrowLength - 1 || thumbEnd > secondStart + 1)
        return;
    place(kBarThumb, thumbStart, thumbEnd);
    // The tracks reach one pixel under the thumb and the arrows, so that the outlines coincide
    // instead of doubling.
    place(kBarTrackBefore, kArrowLength - 1, thumbStart + 1);
    place(kBarTrackAfter, thumbEnd - 1, secondStart + 1);
}

int16_t FloatScrollHitPart(const FloatScrollParts* parts, POINT point)
{
    if (parts == nullptr)
        return kBarPartNone;
    // The thumb and arrows lie over the track ends they overlap.
    for (int16_t part : {kBarThumb, kBarFirstArrow, kBarSecondArrow, kBarTrackBefore, kBarTrackAfter})
        if (PtInRect(&parts->part[part], point))
            return part;
    return kBarPartNone;
}

LRESULT FWSCROLLBARPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // Equal limits of 0 leave the bar grey and without parts until SetFloatScrollRange gives
        // it a range.
        SetState(hwnd, 0);
        SetWindowWord(hwnd, kBarWordPosition, 0);
        SetWindowWord(hwnd, kBarWordMinimum, 0);
        SetWindowWord(hwnd, kBarWordMaximum, 0);
        break;
    case WM_NCPAINT:
        DrawFloatScrollBar(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // This pair only validates the update region. The drawing follows with its own device
        // context and is not clipped to that region.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        DrawFloatScrollBar(hwnd);
        return 0;
    }
    case WM_ERASEBKGND:
        // Claims that the background is erased, which spares a flash before the parts cover it.
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Tracking is over when this returns; the message then goes on to DefFloatChildProc, which
        // may give the activation back to the frame.
        OnPress(hwnd, lParam);
        break;
    default:
        break;
    }
    return DefFloatChildProc(hwnd, message, wParam, lParam);
}
