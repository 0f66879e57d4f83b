#include "core/events.h"

#include <cstdlib>
#include <cstring>

#include "core/input_state.h"
#include "win/system.h"
#include "win/user.h"

namespace {

// Bits that make a press a drag at once (Alt among them).
constexpr uint16_t kForceDragModifiers = 0x0120;

// Message-form modifier bits that have no GetModifiers name.
constexpr uint16_t kMessageShift = 0x0004;
constexpr uint16_t kMessageCapsLock = 0x0040;
constexpr uint16_t kMessageReturn = 0x4000;
constexpr uint16_t kMessageEscape = 0x8000;

EventRecord gLastClick;

// A positive abort answer repeats for polls this close (milliseconds) to it.
constexpr DWORD kAbortRepeat = 250;

bool gAbortLatched = false;
DWORD gAbortTime = 0;

// The bit a key message of this virtual key changes, 0 for none.
uint16_t KeyBit(WPARAM virtualKey)
{
    switch (virtualKey) {
    case VK_TAB: return kModifierTab;
    case VK_RETURN: return kMessageReturn;
    case VK_SHIFT: return kMessageShift;
    case VK_CONTROL: return kModifierControl;
    case VK_MENU: return kModifierAlt;
    case VK_CAPITAL: return kMessageCapsLock;
    case VK_ESCAPE: return kMessageEscape;
    default: return 0;
    }
}

void SetBit(EventRecord* event, uint16_t bit, bool on)
{
    if (on)
        event->modifiers |= bit;
    else
        event->modifiers &= static_cast<uint16_t>(~bit);
}

// True once `now` is strictly later than `deadline`, across tick wrap-around.
bool TimePast(DWORD now, DWORD deadline)
{
    return static_cast<int32_t>(now - deadline) > 0;
}

bool TimeReached(DWORD now, DWORD deadline)
{
    return static_cast<int32_t>(now - deadline) >= 0;
}

bool PointInRect(const RECT& rect, POINT point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
           point.y < rect.bottom;
}

// Polls the physical button without taking messages.
bool DragDelayPassed(const EventRecord* event)
{
    while (PrimaryButtonDown() || (event->modifiers & kForceDragModifiers)) {
        if ((event->modifiers & kForceDragModifiers) ||
            TimePast(GetTickCount(), event->time + kDragDelay))
            return true;
    }
    return false;
}

bool IsLeftButtonMessage(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

bool IsButtonMessage(UINT message)
{
    bool client = message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK;
    bool nonClient = message >= WM_NCLBUTTONDOWN && message <= WM_NCMBUTTONDBLCLK;
    return client || nonClient;
}

int16_t PumpMessagesUntil(bool (*stops)(UINT))
{
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
        if (stops(msg.message))
            return 0;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return 1;
}

bool IsAbortKey(const MSG& msg)
{
    if (ShiftKeyDownAtMessage())
        return false;
    if (msg.wParam == VK_CANCEL)
        return true;
    bool period = msg.wParam == VK_DECIMAL || msg.wParam == VK_OEM_PERIOD;
    return period && ControlKeyDownAtMessage();
}

} // namespace

void ClearEventRecord(EventRecord* event)
{
    if (event)
        memset(event, 0, sizeof *event);
}

void UpdateModifiersFromMessage(const MSG* msg, EventRecord* event)
{
    if (!msg || !event)
        return;
    event->x = msg->pt.x;
    event->y = msg->pt.y;
    event->time = msg->time;
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        SetBit(event, KeyBit(msg->wParam), true);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        SetBit(event, KeyBit(msg->wParam), false);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetBit(event, kModifierPrimaryButton, true);
        break;
    case WM_LBUTTONUP:
        SetBit(event, kModifierPrimaryButton, false);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        SetBit(event, kModifierSecondaryButton, true);
        break;
    case WM_RBUTTONUP:
        SetBit(event, kModifierSecondaryButton, false);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        SetBit(event, kModifierMiddleButton, true);
        break;
    case WM_MBUTTONUP:
        SetBit(event, kModifierMiddleButton, false);
        break;
    default:
        break;
    }
}

void ClassifyClick(EventRecord* event)
{
    if (!event)
        return;
    if (!(event->modifiers & kModifierPrimaryButton)) {
        event->clickKind = kClickNone;
        return;
    }
    event->clickKind = kClickSingle;
    bool soon = event->time - gLastClick.time < GetDoubleClickTime();
    bool near = std::abs(event->x - gLastClick.x) <= kClickSlop &&
                std::abs(event->y - gLastClick.y) <= kClickSlop;
    if (soon && near) {
        if (gLastClick.clickKind & kClickDouble)
            event->clickKind = kClickTriple;
        else if (gLastClick.clickKind & kClickSingle)
            event->clickKind = kClickDouble;
    }
    if (event->clickKind == kClickSingle && DragDelayPassed(event))
        event->clickKind = kClickDrag;
    gLastClick = *event;
}

BOOL WaitForDragDelay(const EventRecord* event)
{
    if (!event)
        return FALSE;
    return DragDelayPassed(event);
}

BOOL WaitForDoubleClick(const EventRecord* event, const RECT* bounds)
{
    if (!event)
        return FALSE;
    DWORD deadline = event->time + GetDoubleClickTime() / 2;
    POINT point{event->x, event->y};
    while (!bounds || PointInRect(*bounds, point)) {
        if (TimeReached(GetTickCount(), deadline))
            return FALSE;
        MSG msg;
        if (PeekMessage(&msg, 0, WM_LBUTTONDBLCLK, WM_LBUTTONDBLCLK, PM_REMOVE | PM_NOYIELD)) {
            PeekMessage(&msg, 0, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE | PM_NOYIELD);
            return TRUE;
        }
        GetCursorPos(&point);
    }
    return FALSE;
}

void GetCurrentEventState(EventRecord* event)
{
    if (!event)
        return;
    POINT point;
    GetCursorPos(&point);
    event->x = point.x;
    event->y = point.y;
    event->time = GetTickCount();
    event->modifiers = GetModifiers();
    event->clickKind = kClickNone;
}

void GetMessageEventState(EventRecord* event)
{
    if (!event)
        return;
    GetLastMessagePos(event);
    event->time = static_cast<uint32_t>(GetMessageTime());
    event->modifiers = GetModifiersAtMessage();
    event->clickKind = kClickNone;
}

DWORD GetTicks()
{
    return GetTickCount();
}

DWORD GetLastMessageTime()
{
    return static_cast<DWORD>(GetMessageTime());
}

void GetCursorScreenPos(POINT* point)
{
    if (point)
        GetCursorPos(point);
}

DWORD GetLastMessagePos(EventRecord* event)
{
    DWORD packed = GetMessagePos();
    if (event) {
        event->x = static_cast<int16_t>(LOWORD(packed));
        event->y = static_cast<int16_t>(HIWORD(packed));
    }
    return packed;
}

BOOL UserAbortRequested()
{
    DWORD now = GetTickCount();
    if (gAbortLatched && now - gAbortTime < kAbortRepeat) {
        gAbortTime = now;
        return TRUE;
    }
    gAbortTime = 0;
    MSG msg;
    bool abort = PeekMessage(&msg, 0, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE | PM_NOYIELD) &&
                 IsAbortKey(msg);
    gAbortLatched = abort;
    if (abort)
        gAbortTime = now;
    return abort;
}

int16_t PumpMessagesUntilClick()
{
    return PumpMessagesUntil(IsLeftButtonMessage);
}

int16_t PumpMessagesUntilAnyClick()
{
    return PumpMessagesUntil(IsButtonMessage);
}
