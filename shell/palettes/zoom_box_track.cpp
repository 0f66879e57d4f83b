/*
 * Follows a press on the zoom box from the button going down to its release. TrackZoomBox sorts
 * the press with ZoomBoxPartAt: the middle opens the pop-up palette, an end starts a loop that
 * steps the scale and repaints the box. ZoomAboutCenter runs once, after the loop, and only for a
 * changed scale. Leaving the box puts the starting scale back, so a release outside cancels the
 * press.
 */
#include "shell/palettes/zoom_box_track.h"

#include "core/events.h"
#include "render/zoom_refresh.h"
#include "shell/app/interface_drawing.h"
#include "shell/floating/palette_popup.h"
#include "win/gdi.h"
#include "win/system.h"
#include "win/user.h"

namespace {

constexpr int16_t kMinusBitmap = 402;
constexpr int16_t kMinusPressedBitmap = 403;
constexpr int16_t kPlusBitmap = 404;
constexpr int16_t kPlusPressedBitmap = 405;
constexpr int16_t kEndBitmapWidth = 9;

bool IsEnd(ZoomBoxPart part)
{
    return part == kZoomBoxMinusEnd || part == kZoomBoxPlusEnd;
}

// The face inside the box's frame, as the frame message leaves it.
RECT BoxFace(HWND box)
{
    RECT client;
    GetClientRect(box, &client);
    return RECT{static_cast<int16_t>(client.left + 1), static_cast<int16_t>(client.top + 1),
                static_cast<int16_t>(client.right - 2), static_cast<int16_t>(client.bottom - 2)};
}

void ShowEnds(HWND box, ZoomBoxPart pressed)
{
    HDC dc = GetDC(box);
    if (dc == 0)
        return;
    RECT face = BoxFace(box);
    DrawZoomBoxEnd(dc, &face, kZoomBoxMinusEnd, pressed == kZoomBoxMinusEnd);
    DrawZoomBoxEnd(dc, &face, kZoomBoxPlusEnd, pressed == kZoomBoxPlusEnd);
    ReleaseDC(box, dc);
}

// The box shows the scale that the held end has reached; the view follows
// only at the release.
void ShowScale(HWND box, ZoomBoxPart pressed)
{
    InvalidateRect(box, nullptr, FALSE);
    UpdateWindow(box);
    // Drawn after UpdateWindow, because painting the box's face draws both ends released.
    ShowEnds(box, pressed);
}

POINT CursorIn(HWND box)
{
    POINT cursor;
    GetCursorPos(&cursor);
    ScreenToClient(box, &cursor);
    return cursor;
}

void PopUpPalette(HWND box)
{
    RECT rect;
    GetWindowRect(box, &rect);
    // Only the part between the ends is passed on, in screen coordinates: a box from 100 to 160
    // gives 110 to 150.
    rect.left = static_cast<int16_t>(rect.left + kZoomBoxEndWidth);
    rect.right = static_cast<int16_t>(rect.right - kZoomBoxEndWidth);
    TrackPopupBoxPalette(box, rect.left, static_cast<int16_t>(rect.bottom - 2), &rect);
}

} // namespace

// Right edges are exclusive: in a box 60 wide, x 0 to 9 is the minus end, 10 to 49 the middle and
// 50 to 59 the plus end.
ZoomBoxPart ZoomBoxPartAt(HWND box, POINT point)
{
    RECT client;
    GetClientRect(box, &client);
    if (!PtInRect(&client, point))
        return kZoomBoxOutside;
    if (point.x < client.left + kZoomBoxEndWidth)
        return kZoomBoxMinusEnd;
    if (point.x >= client.right - kZoomBoxEndWidth)
        return kZoomBoxPlusEnd;
    return kZoomBoxMiddle;
}

void DrawZoomBoxEnd(HDC dc, const RECT* face, ZoomBoxPart end, bool pressed)
{
    if (dc == 0 || face == nullptr)
        return;
    if (end == kZoomBoxMinusEnd)
        DrawResourceBitmapAt(dc, POINT{face->left, face->top}, pressed ? kMinusPressedBitmap : kMinusBitmap);
    else if (end == kZoomBoxPlusEnd)
        DrawResourceBitmapAt(dc, POINT{static_cast<int16_t>(face->right - kEndBitmapWidth), face->top},
                             pressed ? kPlusPressedBitmap : kPlusBitmap);
}

void TrackZoomBox(HWND box, POINT point)
{
    if (box == 0)
        return;
    ZoomBoxPart first = ZoomBoxPartAt(box, point);
    if (first == kZoomBoxMiddle) {
        PopUpPalette(box);
        return;
    }
    if (first == kZoomBoxOutside)
        return;
    const Fixed start = GetViewScale();
    HWND previousCapture = SetCapture(box);
    ZoomBoxPart last = kZoomBoxOutside;
    DWORD stepped = 0;
    // The first pass steps at once, even for a click that is already over.
    do {
        ZoomBoxPart part = ZoomBoxPartAt(box, CursorIn(box));
        DWORD now = GetTickCount();
        if (IsEnd(part) && last == kZoomBoxOutside) {
            // Entering from outside starts again from the opening scale and steps without waiting.
            SetViewScale(start);
            ZoomInOut(part == kZoomBoxPlusEnd);
            stepped = now;
            ShowScale(box, part);
        } else if (IsEnd(part) && part == last) {
            // The unsigned difference stays right when the tick count wraps. After a step at 1000
            // the next comes once the count passes 1400.
            if (now - stepped > kZoomRepeatDelay) {
                ZoomInOut(part == kZoomBoxPlusEnd);
                stepped = now;
                ShowScale(box, part);
            }
        } else if (part != last && part != kZoomBoxOutside) {
            // Sliding between parts inside the box keeps the scale reached; an end entered this
            // way waits for the repeat delay.
            ShowEnds(box, part);
        } else if (part == kZoomBoxOutside && last != kZoomBoxOutside) {
            SetViewScale(start);
            ShowScale(box, kZoomBoxOutside);
        }
        last = part;
    } while (PumpMessagesUntilClick() != 0);
    ReleaseCapture();
    if (previousCapture != 0)
        SetCapture(previousCapture);
    if (last == kZoomBoxOutside)
        return;
    ShowEnds(box, kZoomBoxOutside);
    // A release in the middle also gets here and keeps the scale reached.
    Fixed reached = GetViewScale();
    if (reached != start)
        ZoomAboutCenter(reached);
}
