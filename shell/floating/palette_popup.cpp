/*
 * Runs a palette as a modal pop-up menu. TrackPopupPalette creates the window, takes the capture
 * and pumps messages itself until a handler sets an end code; the mouse, key and drag helpers
 * share one Tracking record and report through its end and answer fields. While a button is held
 * the loop polls the cursor instead of waiting, because resting and staying are timed. A pop-up
 * can open another from a cell, linked through the opener records. When the drag ends outside with
 * an outline showing, the callers that allow tearing off create a floating palette at that place.
 */
#include "shell/floating/palette_popup.h"

#include <algorithm>

#include "core/app_globals.h"
#include "core/cursors.h"
#include "core/events.h"
#include "core/input_state.h"
#include "render/interface_services_system.h"
#include "shell/app/interface_drawing.h"
#include "shell/floating/float_geometry.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "win/gdi.h"
#include "win/system.h"
#include "win/user.h"

namespace {

// Replaces the flags from the procedure's record once the window exists, so the pop-up itself has
// no caption, scroll bar or resize bit. The record's own flags still decide the size of a torn-off
// copy.
constexpr uint16_t kPopupFlags = kFloatShown | kFloatThickFrame;
constexpr int kTearOffSlack = 10;
constexpr DWORD kRestDelay = 250;
constexpr DWORD kStayDelay = 250;
constexpr DWORD kOutlineInterval = 1;
// Major version in the high byte, minor in the low one: 3 * 256 + 10.
constexpr uint16_t kWindows310 = 778;
constexpr uint16_t kHeldButtons = kModifierPrimaryButton | kModifierSecondaryButton | kModifierMiddleButton | 0x80;
// A modifier or another button held while dragging presses the cell at once.
constexpr uint16_t kPressModifiers = 0x0B3E;

HWND FrameWindowHandle()
{
    return static_cast<HWND>(GetAppGlobalShort(kAppGlobalFrameWindow));
}

POINT LParamPoint(LPARAM lParam)
{
    // The casts to 16 bits keep the sign: with the mouse captured, a point left of or above the
    // window has negative coordinates, and 0xFFFF must read as -1.
    return POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
}

POINT ScreenPoint(HWND window, LPARAM lParam)
{
    POINT point = LParamPoint(lParam);
    ClientToScreen(window, &point);
    return point;
}

bool IsButtonDown(UINT message)
{
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN
           || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
}

bool IsButtonUp(UINT message)
{
    return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP;
}

bool OverOpener(const PaletteTrackRecord* record, POINT point)
{
    // Walks the whole chain, so in nested pop-ups the windows of all outer palettes count as the
    // opener too.
    for (const PaletteTrackRecord* r = record; r != nullptr; r = r->opener)
        if (PtInRect(&r->windowRect, point))
            return true;
    return false;
}

// The outer size of a floating copy of the palette with these flags around a
// content of the given size.
POINT FloatingCopySize(uint16_t flags, POINT content)
{
    bool resizableAcross = flags & (kFloatResizable | kFloatCornerResize | kFloatHorizontalResize);
    bool resizableDown = flags & (kFloatResizable | kFloatCornerResize | kFloatVerticalResize);
    int thin = (flags & kFloatThickFrame) ? 2 : 1;
    int side = resizableAcross ? GetSystemMetrics(SM_CXFRAME) : thin;
    int top = resizableDown ? GetSystemMetrics(SM_CYFRAME) : thin;
    int caption = (flags & kFloatHasCaption) ? kFloatCaptionSize : 0;
    // Without a title the caption goes along the longer side. With a thick, non-resizable frame, a
    // 100 x 60 content gets it at the side, adding to the width; a 60 x 100 content gets it on
    // top, adding to the height.
    bool onTop = (flags & kFloatTitled) || content.y >= content.x;
    return POINT{static_cast<int16_t>(content.x + 2 * side + (onTop ? 0 : caption)),
                 static_cast<int16_t>(content.y + 2 * top + (onTop ? caption : 0))};
}

// Where a floating copy would lie with the cursor at `cursor`.
RECT TearOffOutlineRect(POINT size, bool captionOnTop, POINT cursor)
{
    // The cursor holds the copy 5 pixels inside its caption edge, centred along the other
    // direction. The far edge is the near edge plus the full size, so odd sizes survive halving:
    // width 61 at x = 100 runs from 70 to 131.
    RECT rect;
    if (captionOnTop)
        SetRect(&rect, cursor.x - size.x / 2, cursor.y - 5, cursor.x - size.x / 2 + size.x, cursor.y - 5 + size.y);
    else
        SetRect(&rect, cursor.x - 5, cursor.y - size.y / 2, cursor.x - 5 + size.x, cursor.y - size.y / 2 + size.y);
    return rect;
}

// DrawFocusRect inverts pixels, so a second call with the same rectangle erases the first. Each
// drawn outline must be erased with exactly the rectangle it was drawn with; an empty one stands
// for no outline and draws nothing.
void XorDesktopOutline(const RECT* rect)
{
    if (IsRectEmpty(rect))
        return;
    HWND desktop = GetDesktopWindow();
    HDC dc = GetWindowDC(desktop);
    DrawFocusRect(dc, rect);
    ReleaseDC(desktop, dc);
}

void DispatchWaitingPaints()
{
    MSG msg;
    while (PeekMessage(&msg, 0, WM_NCPAINT, WM_NCPAINT, PM_REMOVE))
        DispatchMessage(&msg);
    // A WM_PAINT stays pending until its window validates the update region, so this loop ends
    // only because the dispatched windows paint themselves.
    while (PeekMessage(&msg, 0, WM_PAINT, WM_PAINT, PM_REMOVE))
        DispatchMessage(&msg);
}

// State of one tracking run. The loop goes on while end is 0; answer holds the cell for a choice.
// drag means a button is held and the cursor is polled. pressBegan tells whether the last button
// press seen by the loop lay over an opener, and pressedHere that the highlighted cell has already
// had its press.
struct Tracking {
    HWND popup = 0;
    HWND content = 0;
    HWND bar = 0;
    PaletteTrackRecord* opener = nullptr;
    int16_t first = 0;
    int16_t value = 0;
    int16_t highlighted = 0;
    uint16_t end = 0;
    int16_t answer = 0;
    bool drag = false;
    bool pressBegan = false;
    bool pressedHere = false;
    bool tearOff = false;
    RECT slack{};
    RECT outline{};
    DWORD outlineStamp = 0;
    POINT copySize{};
    bool copyOnTop = true;
    POINT restPoint{};
    DWORD restStamp = 0;
    DWORD stayStamp = 0;
    bool inStay = false;
    EventRecord state{};
};

void Highlight(Tracking& t, int16_t cell)
{
    // A nonzero answer restarts the rest time and allows a new press, so a cell is not pressed
    // again and again while the cursor stays on it.
    if (PaletteMoveHighlight(t.content, cell, t.highlighted, t.value)) {
        t.restStamp = GetTickCount();
        t.pressedHere = false;
    }
    t.highlighted = cell;
}

// Handles a press answer: 0 nothing, 0x4000 and above go on, else a choice.
void TakePressAnswer(Tracking& t, LRESULT answer)
{
    if (answer == 0)
        return;
    // Nothing was chosen, but the button may have been released while the press was handled.
    // Without this check the loop would go on polling for a release that has already been
    // consumed.
    if (answer >= kTrackCancelled) {
        if (!(GetModifiers() & kHeldButtons))
            t.drag = false;
        return;
    }
    t.end = kTrackChosen;
    t.answer = static_cast<int16_t>(answer & kTrackCellMask);
}

void PressHighlighted(Tracking& t)
{
    if (t.highlighted == 0)
        return;
    PaletteTrackRecord record;
    InitPaletteTrack(t.content, t.highlighted, &record);
    // Must follow InitPaletteTrack, which clears the record. The link lets a pop-up opened by this
    // press recognise the outer windows.
    record.opener = t.opener;
    t.pressedHere = true;
    TakePressAnswer(t, SendMessage(t.content, kPalettePress, static_cast<WPARAM>(t.highlighted),
                                   reinterpret_cast<LPARAM>(&record)));
}

void OnKey(Tracking& t, WPARAM key)
{
    switch (key) {
    case VK_TAB:
    case VK_SPACE:
        PressHighlighted(t);
        break;
    case VK_RETURN:
        // Enter takes the highlighted cell as it is; with nothing highlighted the run still ends
        // as a choice, of cell 0.
        t.end = kTrackChosen;
        t.answer = t.highlighted;
        break;
    case VK_ESCAPE:
        t.end = kTrackCancelled;
        t.answer = 0;
        break;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        int16_t next = static_cast<int16_t>(SendMessage(t.content, kPaletteNextCell, key, t.highlighted));
        Highlight(t, next);
        break;
    }
    default:
        break;
    }
}

void MoveOutline(Tracking& t, POINT cursor)
{
    RECT popupRect;
    GetWindowRect(t.popup, &popupRect);
    // Stays empty inside the slack area or over an opener, so moving back there removes the
    // outline and with it the tear-off.
    RECT next{};
    if (!PtInRect(&t.slack, cursor) && !OverOpener(t.opener, cursor))
        next = TearOffOutlineRect(t.copySize, t.copyOnTop, cursor);
    DWORD now = GetTickCount();
    // A change that comes too soon is skipped without being stored, so the next mouse move
    // compares against the outline that is really on the screen.
    if (EqualRect(&next, &t.outline) || now - t.outlineStamp <= kOutlineInterval)
        return;
    XorDesktopOutline(&t.outline);
    t.outline = next;
    XorDesktopOutline(&t.outline);
    t.outlineStamp = now;
}

int16_t CellAtScreen(Tracking& t, POINT screen)
{
    POINT point = screen;
    ScreenToClient(t.content, &point);
    return static_cast<int16_t>(SendMessage(t.content, kPaletteHitTest, 0, MAKELPARAM(point.x, point.y)));
}

bool OnBar(Tracking& t, POINT screen)
{
    if (t.bar == 0 || !IsWindowVisible(t.bar))
        return false;
    RECT rect;
    GetWindowRect(t.bar, &rect);
    return PtInRect(&rect, screen);
}

void OnMouse(Tracking& t, const MSG& msg)
{
    // The coordinates belong to the window the message was addressed to, which need not be the
    // pop-up, so they are compared in screen coordinates.
    POINT screen = ScreenPoint(msg.hwnd, msg.lParam);
    RECT popupRect;
    GetWindowRect(t.popup, &popupRect);
    bool overPopup = PtInRect(&popupRect, screen);
    // Moves only drag the outline; highlighting is left to DragPass, which reads the cursor
    // itself.
    if (msg.message == WM_MOUSEMOVE) {
        if (t.tearOff && t.drag)
            MoveOutline(t, screen);
        return;
    }
    if (IsButtonDown(msg.message)) {
        t.pressBegan = OverOpener(t.opener, screen);
        // The bar would not see this press because the pop-up holds the capture. It is handed over
        // as a left press in the bar's own coordinates, whichever button was used.
        if (OnBar(t, screen)) {
            POINT inBar = screen;
            ScreenToClient(t.bar, &inBar);
            SendMessage(t.bar, WM_LBUTTONDOWN, 0, MAKELPARAM(inBar.x, inBar.y));
            t.state.modifiers = static_cast<uint16_t>(t.state.modifiers & ~kHeldButtons);
            return;
        }
        if (overPopup || t.pressBegan) {
            t.drag = true;
            t.restStamp = GetTickCount();
            return;
        }
        // A press outside both the pop-up and its openers closes the menu without a cell.
        t.end = kTrackChosen;
        t.answer = 0;
        return;
    }
    if (!IsButtonUp(msg.message))
        return;
    bool opener = OverOpener(t.opener, screen);
    // A release over the pop-up takes the cell beneath it. One outside everything ends with cell 0
    // but leaves the outline in place, and that is how a tear-off is completed.
    if (overPopup || (!opener && !OnBar(t, screen))) {
        t.end = kTrackChosen;
        t.answer = overPopup ? CellAtScreen(t, screen) : 0;
        return;
    }
    // The press that opened the menu came before the loop, so pressBegan is still false at its
    // release and the menu stays open. A second click on the opener sets it, and that release
    // closes the menu.
    if (opener && t.pressBegan) {
        t.end = kTrackCancelled;
        t.answer = 0;
        return;
    }
    t.drag = false;
    Highlight(t, t.first > 0 ? t.first : t.value);
}

void DragPass(Tracking& t)
{
    POINT cursor;
    GetCursorPos(&cursor);
    int16_t cell = CellAtScreen(t, cursor);
    Highlight(t, cell);
    t.answer = cell;
    // Movement of one pixel still counts as resting, so a slightly unsteady hand does not keep
    // restarting the delay.
    if (cursor.x - t.restPoint.x > 1 || t.restPoint.x - cursor.x > 1 || cursor.y - t.restPoint.y > 1
        || t.restPoint.y - cursor.y > 1) {
        t.restPoint = cursor;
        t.restStamp = GetTickCount();
    }
    uint16_t modifiers = GetModifiers();
    PaletteLayout layout{};
    GetPaletteWindowWords(t.content, &layout);
    bool rested = GetTickCount() - t.restStamp >= kRestDelay;
    // A cell is pressed once per highlight: at once with a modifier or when the layout asks for
    // it, otherwise after 250 ms of rest.
    if (cell != 0 && !t.pressedHere
        && ((modifiers & kPressModifiers) || (layout.flags & kLayoutPressAtOnce) || rested))
        PressHighlighted(t);
    // The press may have ended the run with a choice, which the stay check below must not turn
    // into a cancel.
    if (t.end != 0)
        return;
    RECT cellRect{};
    if (t.opener != nullptr)
        cellRect = t.opener->cellRect;
    RECT popupRect;
    GetWindowRect(t.popup, &popupRect);
    // The cursor has gone back to a stay area of the openers but not to the cell that opened this
    // pop-up. Entering at tick 1000 and remaining there cancels at 1250; leaving in between starts
    // the time afresh.
    bool stay = PointInStayArea(t.popup, t.opener, cursor) && !PtInRect(&cellRect, cursor);
    if (!stay) {
        t.inStay = false;
        return;
    }
    if (!t.inStay) {
        t.inStay = true;
        t.stayStamp = GetTickCount();
    } else if (GetTickCount() - t.stayStamp >= kStayDelay) {
        XorDesktopOutline(&t.outline);
        // The outline is passed to the caller as the tear-off place, so it must be emptied here or
        // a cancelled menu would still be torn off.
        SetRectEmpty(&t.outline);
        t.end = kTrackCancelled;
        t.answer = 0;
    }
}

void PlacePopup(HWND popup, int16_t x, int16_t y)
{
    RECT rect;
    GetWindowRect(popup, &rect);
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    // On a desktop 640 wide, a 200-wide pop-up at x = 500 starts at 499, would reach 699 and is
    // moved to 440. The left and top limits are applied last, so a pop-up larger than the desktop
    // keeps its top left corner in view.
    int left = x - 1;
    int top = y - 1;
    if (left + width > desktop.right)
        left = desktop.right - width;
    if (top + height > desktop.bottom)
        top = desktop.bottom - height;
    left = std::max(left, desktop.left - 1);
    top = std::max(top, desktop.top - 1);
    MoveWindow(popup, left, top, width, height, FALSE);
}

// Removes a queued button release that lies over the opener.
bool DropQueuedRelease(const PaletteTrackRecord* opener)
{
    MSG msg;
    for (UINT up : {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP}) {
        // Looks before removing, because a release elsewhere must stay queued for the loop. The
        // first queued release of each button is examined.
        if (!PeekMessage(&msg, 0, up, up, PM_NOREMOVE))
            continue;
        POINT screen = ScreenPoint(msg.hwnd, msg.lParam);
        if (!OverOpener(opener, screen))
            continue;
        PeekMessage(&msg, 0, up, up, PM_REMOVE);
        return true;
    }
    return false;
}

} // namespace

int16_t PointInStayArea(HWND popup, const PaletteTrackRecord* record, POINT point)
{
    RECT popupRect{};
    if (popup != 0)
        GetWindowRect(popup, &popupRect);
    // The pop-up wins where it overlaps a stay area, so a cursor on its cells does not count as
    // having left it.
    if (PtInRect(&popupRect, point))
        return 0;
    for (const PaletteTrackRecord* r = record; r != nullptr; r = r->opener)
        if (PtInRect(&r->stayRect, point))
            return 1;
    return 0;
}

LRESULT POPUPMENUPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const CREATESTRUCT* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        const FloatWindowRecord* record =
            create != nullptr ? static_cast<const FloatWindowRecord*>(create->lpCreateParams) : nullptr;
        // Without a record there is nothing to build the children from; -1 makes the creation
        // fail.
        if (record == nullptr)
            return -1;
        CreateFloatChildren(hwnd, record);
        StoreFloatWords(hwnd, record);
        return 0;
    }
    case WM_SIZE:
        LayoutFloatWindow(hwnd, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        RECT frame = client;
        // Leaves the outermost pixels free for the shadow: in a client 100 wide the frame's last
        // column is 98 and the shadow is drawn in column 99.
        InflateRect(&frame, -1, -1);
        if (GetWindowsVersion() >= kWindows310)
            Rectangle(dc, frame.left, frame.top, frame.right, frame.bottom);
        else
            FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
        HGDIOBJ old = SelectObject(dc, shadow);
        MoveTo(dc, client.left + 2, client.bottom - 1);
        LineTo(dc, client.right - 1, client.bottom - 1);
        LineTo(dc, client.right - 1, client.top + 1);
        // The pen must be out of the device context before it can be deleted.
        SelectObject(dc, old);
        DeleteObject(shadow);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_CTLCOLOR:
    case WM_HSCROLL:
    case WM_VSCROLL:
        return ForwardToFloatContent(hwnd, message, wParam, lParam);
    default:
        // Unhandled private messages are answered with 0 here and do not reach DefWindowProc.
        if (message >= WM_USER)
            return 0;
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

uint16_t TrackPopupPalette(WNDPROC procedure, int16_t x, int16_t y, int16_t first, BOOL tearOff,
                           PaletteTrackRecord* opener, HWND owner, RECT* tornOff)
{
    // Emptied before the early returns, so a caller that finds it empty knows that nothing was
    // torn off.
    if (tornOff != nullptr)
        SetRectEmpty(tornOff);
    if (procedure == nullptr)
        return 0;
    PaletteContentParam param{procedure, owner};
    FloatWindowRecord record{};
    record.x = x;
    record.y = y;
    procedure(0, kPaletteFillRecord, 0, reinterpret_cast<LPARAM>(&record));
    record.contentClass = "PaletteClass";
    record.contentParam = &param;
    if (record.title != nullptr)
        record.flags |= kFloatTitled;
    HWND popup = CreateWindow("PopupMenuClass", nullptr, WS_POPUP, x, y, 0, 0, FrameWindowHandle(), 0,
                              FloatClassInstance(), &record);
    if (popup == 0)
        return 0;
    Tracking t;
    t.popup = popup;
    t.content = FloatContentWindow(popup);
    t.bar = t.content != 0 ? static_cast<HWND>(GetWindowWord(t.content, kContentWordScrollBar)) : 0;
    t.opener = opener;
    t.tearOff = tearOff != 0;
    if (t.content == 0) {
        DestroyWindow(popup);
        return 0;
    }
    if (t.tearOff) {
        // Measured from the record's flags rather than the pop-up's, since the outline must show
        // the size of the floating copy.
        int16_t natural[2] = {0, 0};
        SendMessage(t.content, kPaletteSnapSize, 0, reinterpret_cast<LPARAM>(natural));
        POINT content{natural[0], natural[1]};
        t.copySize = FloatingCopySize(record.flags, content);
        t.copyOnTop = (record.flags & kFloatTitled) || content.y >= content.x;
    }
    SetWindowWord(popup, kFloatWordFlags, kPopupFlags);
    int16_t width = 0;
    int16_t height = 0;
    AdjustFloatWindowSize(popup, &width, &height);
    MoveWindow(popup, x, y, width, height, FALSE);
    PlacePopup(popup, x, y);

    PaletteLayout layout{};
    GetPaletteWindowWords(t.content, &layout);
    // -1 starts from the palette's current value, and -2 asks the palette for a first highlight
    // and marks nothing. Another number is a cell to start on, which is also marked unless the
    // layout inverts.
    if (first == -1) {
        t.value = PaletteGetValue(t.content);
        t.first = t.value;
    } else if (first == -2) {
        t.first = static_cast<int16_t>(SendMessage(t.content, kPaletteFirstHighlight, 0, 0));
        t.value = 0;
    } else if (layout.flags & kLayoutInvert) {
        t.first = first;
        t.value = 0;
    } else {
        t.first = first;
        t.value = first;
    }
    // Stored before the window is shown, so that the first painting already finds the right value.
    layout.value = t.value;
    SetPaletteLayout(t.content, &layout);
    ShowWindow(popup, SW_SHOWNA);
    UpdateWindow(popup);

    if (opener != nullptr)
        opener->window = t.content;
    // The previous capture is kept because an outer pop-up may be tracking; it gets the capture
    // back at the end.
    HWND previousCapture = SetCapture(popup);
    HWND previousFocus = GetFocus();
    if (owner != 0) {
        SendMessage(owner, kPaletteSetBoxPopup, 0, static_cast<LPARAM>(popup));
        SetFocus(owner);
    } else {
        SetFocus(popup);
    }
    if (t.tearOff) {
        GetWindowRect(popup, &t.slack);
        InflateRect(&t.slack, kTearOffSlack, kTearOffSlack);
        // Two ticks in the past, so the very first move already exceeds the redraw interval.
        t.outlineStamp = GetTickCount() - 2;
    }
    GetCurrentEventState(&t.state);
    GetCursorPos(&t.restPoint);
    if (t.state.modifiers & kHeldButtons) {
        t.drag = true;
        t.restStamp = GetTickCount();
    } else {
        Highlight(t, t.first);
        t.answer = t.first;
    }
    // On a quick click the release is already queued. Taking it out and ending the drag leaves the
    // menu open, waiting for a second click.
    if (DropQueuedRelease(opener))
        t.drag = false;
    SetCursorShape(LoadCursor(0, IDC_ARROW));

    while (t.end == 0) {
        MSG msg;
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Posted again so that the message loop outside this one also ends.
                PostQuitMessage(static_cast<int>(msg.wParam));
                t.end = kTrackCancelled;
                t.answer = 0;
                break;
            }
            bool key = msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST;
            bool mouse = msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST;
            // Key messages for the owner other than WM_KEYDOWN go to it; key presses themselves
            // steer the menu through OnKey.
            if (key && owner != 0 && msg.hwnd == owner && msg.message != WM_KEYDOWN) {
                DispatchMessage(&msg);
            } else if (key || mouse) {
                UpdateModifiersFromMessage(&msg, &t.state);
                if (msg.message == WM_KEYDOWN)
                    OnKey(t, msg.wParam);
                else if (mouse)
                    OnMouse(t, msg);
            } else {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        } else if (!t.drag) {
            if (AltKeyDown()) {
                t.end = kTrackChosen;
                t.answer = 0;
                break;
            }
            // Sleeping is possible only without a drag, because the rest and stay delays need
            // passes even when no message arrives.
            WaitMessage();
            continue;
        }
        if (t.end == 0 && t.drag)
            DragPass(t);
    }

    XorDesktopOutline(&t.outline);
    if (tornOff != nullptr)
        *tornOff = t.outline;
    // Messages were dispatched during the loop, so the earlier focus and capture windows may be
    // gone by now.
    if (previousFocus != 0 && IsWindow(previousFocus))
        SetFocus(previousFocus);
    ReleaseCapture();
    if (previousCapture != 0 && IsWindow(previousCapture))
        SetCapture(previousCapture);
    if (owner != 0)
        SendMessage(owner, kPaletteSetBoxPopup, 0, 0);
    ShowWindow(popup, SW_HIDE);
    int16_t cell = t.end == kTrackChosen ? t.answer : 0;
    // A floating copy without a linked box is told of the choice as well. The -2 form commits even
    // cell 0, so its palette also hears that nothing was taken.
    if (first == -1 && cell != 0) {
        HWND copy = FindPaletteContent(procedure);
        if (copy != 0 && PaletteGetLinkedWindow(copy) == 0)
            SendMessage(copy, kPaletteEndChoice, static_cast<WPARAM>(cell), 0);
        SendMessage(t.content, kPaletteSetValue, static_cast<WPARAM>(cell), 0);
    } else if (first == -2) {
        SendMessage(t.content, kPaletteCommit, static_cast<WPARAM>(cell), 0);
    }
    // Destroyed only now, because the content window had to receive the result first.
    DestroyWindow(popup);
    DispatchWaitingPaints();
    // Cell and end code share one word, so callers mask with kTrackCellMask. The early returns
    // give 0, which a finished run cannot, as its end code is nonzero.
    return static_cast<uint16_t>((cell & kTrackCellMask) | t.end);
}

uint32_t TrackPaletteMenu(WNDPROC procedure, POINT point, int16_t first, PaletteTrackRecord* opener)
{
    if (procedure == nullptr)
        return 0;
    RECT torn{};
    uint16_t result = TrackPopupPalette(procedure, point.x, point.y, first, TRUE, opener, 0, &torn);
    HWND floating = 0;
    if (!IsRectEmpty(&torn)) {
        // Closing must come before creating: the search runs newest first and would otherwise find
        // the new palette.
        ClosePaletteWindow(procedure);
        floating = CreatePaletteWindow(procedure, POINT{torn.left, torn.top});
        HWND content = FloatContentWindow(floating);
        if (content != 0 && first != -1) {
            int16_t value = first == -2 ? static_cast<int16_t>(SendMessage(content, kPaletteFirstHighlight, 0, 0)) : first;
            PaletteSetValue(content, value);
        }
    }
    // Result in the low word, floating window in the high word: result 0x4005 and window 0x1234
    // give 0x12344005.
    return static_cast<uint32_t>(result) | static_cast<uint32_t>(static_cast<uint16_t>(floating)) << 16;
}

uint32_t TrackPaletteMenuAt(WNDPROC procedure, POINT point, int16_t first, const RECT* opener)
{
    // Only windowRect is filled. With empty stay and cell rectangles, this opener cannot cancel
    // the menu by the stay delay.
    PaletteTrackRecord record{};
    if (opener != nullptr)
        record.windowRect = *opener;
    return TrackPaletteMenu(procedure, point, first, &record);
}

void TrackPopupBoxPalette(HWND box, int16_t x, int16_t y, const RECT* boxRect)
{
    if (box == 0)
        return;
    WNDPROC procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtr(box, kBoxProcOffset));
    if (procedure == nullptr)
        return;
    PaletteTrackRecord record{};
    if (boxRect != nullptr)
        record.windowRect = *boxRect;
    BOOL tearOff = GetWindowWord(box, kBoxWordTearOff) != 0;
    RECT torn{};
    TrackPopupPalette(procedure, x, y, -1, tearOff, &record, box, &torn);
    if (IsRectEmpty(&torn))
        return;
    // A box keeps one torn-off palette, so the earlier one goes before the new one is recorded; 0
    // is recorded when creation fails.
    DestroyWindowIfAny(static_cast<HWND>(SendMessage(box, kPaletteGetBoxPalette, 0, 0)));
    HWND floating = CreateLinkedPaletteWindow(procedure, box, torn.left, torn.top);
    SendMessage(box, kPaletteSetBoxPalette, 0, static_cast<LPARAM>(floating));
    HWND content = FloatContentWindow(floating);
    if (content != 0) {
        PaletteLayout layout{};
        GetPaletteWindowWords(content, &layout);
        // Stores the current value as the marked one, so PaletteNotifyIfChanged sees no difference
        // until the value really changes.
        layout.value = PaletteGetValue(content);
        SetPaletteLayout(content, &layout);
    }
}

int16_t TrackPalettePopupAt(WNDPROC procedure, int16_t x, int16_t y, int16_t first, const RECT* opener)
{
    PaletteTrackRecord record{};
    if (opener != nullptr)
        record.windowRect = *opener;
    uint16_t result = TrackPopupPalette(procedure, x, y, first, FALSE, &record, 0, nullptr);
    // Masking drops the end code, so a cancelled menu and a choice of nothing both come back as 0.
    return static_cast<int16_t>(result & kTrackCellMask);
}
