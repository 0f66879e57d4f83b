/*
 * Runs a pop-up menu opened from a palette cell and reports how it ended and which item was
 * picked. TrackMenuPopup fills the shared gTrack, installs a message filter and a subclass on the
 * opener window, and then blocks in TrackPopupMenu. Meanwhile the filter rewrites mouse messages
 * and notes how tracking ends, and the subclass catches the chosen command. Both are removed again
 * before the answer is built, and the previous gTrack is put back so that calls can nest.
 */
#include "shell/frame/popup_menus.h"

#include "shell/app/interface_drawing.h"
#include "shell/floating/palette_popup.h"
#include "shell/frame/long_menus.h"
#include "win/system.h"
#include "win/user.h"

namespace {

constexpr uint16_t kButtonBits = 0x13;
constexpr uint16_t kPrimaryBit = 0x01;
constexpr uint16_t kSecondaryBit = 0x02;

// The defaults describe a tracking that ended with no choice made. TrackMenuPopup starts from a
// fresh copy, so nothing carries over from the last pop-up.
struct MenuTracking {
    UINT button = TPM_LEFTBUTTON;
    UINT chosen = 0;
    uint16_t end = kPopupEnded;
    RECT stay{0, 0, 0, 0};
    bool clearButtons = true;
    bool dropMessage = false;
    bool firstReleaseSeen = false;
    HHOOK hook = 0;
    WNDPROC openerProc = nullptr;
    EventRecord* event = nullptr;
    PaletteTrackRecord* record = nullptr;
    RECT cell{0, 0, 0, 0};
};

MenuTracking gTrack;

// The right and bottom edges lie outside, as usual for Windows rectangles: a cell from 10 to 20
// contains 19 but not 20.
bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool IsPress(UINT m)
{
    return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_LBUTTONDBLCLK
           || m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK;
}

bool IsRelease(UINT m)
{
    return m == WM_LBUTTONUP || m == WM_RBUTTONUP || m == WM_MBUTTONUP;
}

// Every button acts as the tracking button.
void MapButtons(MSG* msg)
{
    bool right = gTrack.button == TPM_RIGHTBUTTON;
    UINT m = msg->message;
    if (m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN) {
        msg->message = right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
        // The tracking button's flag is added to those already in wParam; the original button's
        // flag stays set.
        msg->wParam = static_cast<WPARAM>(msg->wParam | (right ? MK_RBUTTON : MK_LBUTTON));
    } else if (m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK) {
        msg->message = right ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK;
        msg->wParam = static_cast<WPARAM>(msg->wParam | (right ? MK_RBUTTON : MK_LBUTTON));
    } else if (IsRelease(m)) {
        msg->message = right ? WM_RBUTTONUP : WM_LBUTTONUP;
    }
}

POINT ScreenPoint(const MSG* msg)
{
    return msg->pt;
}

bool InStayArea(POINT p)
{
    return gTrack.record && PointInStayArea(0, gTrack.record, p);
}

// The position alone decides the provisional ending, and the latest button message wins. Outside
// the opener's cell the message passes on unchanged.
void OnButton(MSG* msg, bool press)
{
    POINT p = ScreenPoint(msg);
    gTrack.end = InStayArea(p) ? kPopupLeft : kPopupEnded;
    if (!Inside(gTrack.cell, p)) {
        gTrack.dropMessage = false;
        return;
    }
    if (press) {
        // A press on the opener goes where the pop-up begins.
        POINT client{static_cast<int16_t>(gTrack.cell.right - 1), p.y};
        // lParam holds client coordinates and pt screen coordinates, so both are moved to the
        // cell's last column, right - 1.
        ScreenToClient(msg->hwnd, &client);
        msg->lParam = MAKELONG(client.x, client.y);
        msg->pt.x = static_cast<int16_t>(gTrack.cell.right - 1);
    } else if (!gTrack.firstReleaseSeen) {
        // The first release over the opener belongs to the press that opened the pop-up and stays
        // a release. A later one is turned into a press.
        gTrack.firstReleaseSeen = true;
    } else {
        msg->message = gTrack.button == TPM_RIGHTBUTTON ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
    }
    gTrack.dropMessage = true;
}

} // namespace

LRESULT MENUMESSAGEPROC(int code, WPARAM wParam, LPARAM lParam)
{
    // Negative codes must be handed on under the hook rules, and messages from dialog boxes or
    // scroll bars are no concern here.
    if (code < 0 || code != MSGF_MENU)
        return CallNextHookEx(gTrack.hook, code, wParam, lParam);
    MSG* msg = reinterpret_cast<MSG*>(lParam);
    if (!msg)
        return 0;
    if (gTrack.event)
        UpdateModifiersFromMessage(msg, gTrack.event);
    // Done before the tests below, so they see the mapped message.
    MapButtons(msg);
    UINT m = msg->message;
    if (m == WM_KEYDOWN) {
        if (msg->wParam == VK_MENU) {
            gTrack.end = kPopupEnded;
            gTrack.dropMessage = false;
        } else if (msg->wParam == VK_ESCAPE) {
            gTrack.end = kPopupLeft;
            gTrack.dropMessage = false;
        }
    } else if (m == WM_MOUSEMOVE && (msg->wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) {
        POINT p = ScreenPoint(msg);
        // Dragging with a button held out of the pop-up and its cell, but still in the stay area,
        // is turned into a release so that the menu closes. The button is really still down, so
        // clearButtons goes off and the caller's event keeps its button bits.
        if (InStayArea(p) && !Inside(gTrack.stay, p) && !Inside(gTrack.cell, p)) {
            msg->message = gTrack.button == TPM_RIGHTBUTTON ? WM_RBUTTONUP : WM_LBUTTONUP;
            msg->wParam = 0;
            gTrack.end = kPopupLeft;
            gTrack.clearButtons = false;
            gTrack.dropMessage = false;
        }
    } else if (IsPress(m)) {
        OnButton(msg, true);
    } else if (IsRelease(m)) {
        OnButton(msg, false);
    }
    // Zero lets the menu process the message, including the changes made to it above.
    return 0;
}

LRESULT COMMANDSUBCLASSPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A zero low word means no control sent the command, so it came from a menu. It is noted and
    // still passed on to the opener.
    if (message == WM_COMMAND && LOWORD(lParam) == 0)
        gTrack.chosen = wParam;
    if (!gTrack.openerProc)
        return 0;
    return CallWindowProc(gTrack.openerProc, hwnd, message, wParam, lParam);
}

uint16_t TrackMenuPopup(HMENU popup, EventRecord* event, PaletteTrackRecord* record)
{
    if (!popup || !record || !record->window)
        return kPopupLeft;
    HWND focus = GetFocus();
    HWND capture = GetCapture();
    // A pop-up may be opened while another is being tracked; the outer state is kept here and
    // restored at the end.
    MenuTracking outer = gTrack;
    gTrack = MenuTracking{};
    gTrack.event = event;
    gTrack.record = record;
    gTrack.cell = record->cellRect;
    HWND opener = record->window;
    InstallTaskHook(MENUMESSAGEPROC, WH_MSGFILTER, &gTrack.hook);
    gTrack.openerProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(opener, GWL_WNDPROC));
    SetWindowLongPtr(opener, GWL_WNDPROC, reinterpret_cast<intptr_t>(&COMMANDSUBCLASSPROC));

    uint16_t buttons = event ? event->modifiers : 0;
    // Right-button tracking needs the secondary button down without the primary. With both down
    // the left button is used.
    if ((buttons & kSecondaryBit) && !(buttons & kPrimaryBit) && HasTaskHooks())
        gTrack.button = TPM_RIGHTBUTTON;
    // The record shows no window while the menu is up; the local copy puts it back afterwards.
    record->window = 0;
    gTrack.stay = RECT{static_cast<int16_t>(record->openAt.x), static_cast<int16_t>(record->openAt.y),
                       record->windowRect.right, record->windowRect.bottom};
    // The cell is passed as the area in which a click does not dismiss the menu.
    TrackPopupMenu(popup, gTrack.button, record->openAt.x, record->openAt.y, 0, opener, &record->cellRect);
    record->window = opener;
    // The menu's command waits in the queue: it goes through the subclass
    // while that is still in place.
    MSG command{};
    while (PeekMessage(&command, opener, WM_COMMAND, WM_COMMAND, PM_REMOVE))
        DispatchMessage(&command);

    if (!RemoveTaskHook(MENUMESSAGEPROC, WH_MSGFILTER, gTrack.hook) && !HasTaskHooks())
        MessageBeep(0);
    // Must follow the loop above, otherwise the command would reach the opener without being noted
    // in gTrack.chosen.
    SetWindowLongPtr(opener, GWL_WNDPROC, reinterpret_cast<intptr_t>(gTrack.openerProc));

    uint16_t answer = gTrack.end;
    if (gTrack.chosen != 0) {
        int16_t position = FindMenuItemPosition(popup, gTrack.chosen);
        // The low byte carries the 1-based item position: index 2 gives 3. A choice overrides the
        // ending noted by the filter.
        answer = static_cast<uint16_t>(kPopupEnded | ((position + 1) & 0xFF));
    }
    if (gTrack.clearButtons && event)
        event->modifiers = static_cast<uint16_t>(event->modifiers & ~kButtonBits);
    MSG dropped{};
    // Takes one message off the queue, so the click on the opener that closed the pop-up does not
    // open it again.
    if (gTrack.dropMessage)
        PeekMessage(&dropped, 0, 0, 0, PM_REMOVE);
    SetFocus(focus);
    if (capture)
        SetCapture(capture);
    else
        ReleaseCapture();
    // Pending paint messages are handled at once, so the area the menu covered is redrawn before
    // the caller goes on.
    while (PeekMessage(&dropped, 0, WM_NCPAINT, WM_NCPAINT, PM_REMOVE) || PeekMessage(&dropped, 0, WM_PAINT, WM_PAINT, PM_REMOVE))
        DispatchMessage(&dropped);
    // Comes after the last use of this tracking's fields; the answer is already in a local.
    gTrack = outer;
    return answer;
}
