// Pop-up boxes: creation, painting through the palette procedure, clicks and
// keys that pop the palette up, and the value link.
#include "shell/dialogs/popup_box.h"

#include <strings.h>

#include "core/app_globals.h"
#include "core/events.h"
#include "document/selection.h"
#include "render/interface_services_system.h"
#include "shell/app/interface_drawing.h"
#include "shell/dialogs/dialog_geometry.h"
#include "shell/dialogs/fancy_dialog.h"
#include "shell/document/document_window.h"
#include "shell/floating/default_palette_proc.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "shell/floating/palette_protocol.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// Runs a small child window that shows a value and pops up a palette, leaving drawing, value
// access and clicks to a palette procedure stored in the box's window bytes. The window procedure
// first hands palette messages to that procedure, then turns buttons and keys into click messages.
// The links to the palette and to the tracked pop-up are also read and set by such messages, so
// they work only once the procedure is stored. Value changes arrive as kFancySetValue; showing one
// repaints the box, updates the linked palette and notifies the parent.
bool IsBox(HWND window)
{
    char name[32] = {0};
    return window != 0 && IsWindow(window) && GetClassName(window, name, sizeof name) > 0 &&
           strcasecmp(name, kPopupBoxClass) == 0;
}

LRESULT CallPalette(HWND box, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A window of another class, or a box whose creation record was missing, has no procedure and
    // gets 0 for each message.
    WNDPROC proc = PopupBoxPaletteProc(box);
    return proc != nullptr ? proc(box, message, wParam, lParam) : 0;
}

bool IsBoxPaletteMessage(UINT message)
{
    return message == kPaletteOpenTool || (message >= kPaletteDrawBoxValue && message <= kPaletteCellToVariable) ||
           message == kPaletteGetBoxPalette || message == kPaletteSetBoxPalette ||
           message == kPaletteGetBoxPopup || message == kPaletteSetBoxPopup;
}

bool IsButtonMessage(UINT message)
{
    // Button releases are not listed and go to default handling.
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

bool IsPopupKey(WPARAM key)
{
    return key == VK_SPACE || key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
}

// The focus frame around the box's focus sibling, on the parent's DC.
void DrawBoxFocusFrame(HWND box, bool focused)
{
    // The sibling lies outside the box, so the frame needs the parent's DC. A sibling id of 0
    // means that the box shows no focus frame.
    HWND parent = GetParent(box);
    int16_t siblingId = static_cast<int16_t>(GetWindowWord(box, kBoxWordFocusSibling));
    if (parent == 0 || siblingId == 0 || GetDlgItem(parent, siblingId) == 0)
        return;
    RECT frame{};
    GetDialogItemRect(parent, siblingId, &frame);
    SetRect(&frame, frame.left - 1, frame.top - 1, frame.right + 1, frame.bottom + 1);
    HDC dc = GetDC(parent);
    if (dc == 0)
        return;
    // The old frame is painted over first because DrawFocusRect inverts pixels: drawn twice on the
    // same spot, it would erase itself. This lets each repaint call the function again.
    HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    FrameRect(dc, &frame, brush);
    DeleteObject(brush);
    if (focused)
        DrawFocusRect(dc, &frame);
    ReleaseDC(parent, dc);
}

void DrawPopupBox(HWND box)
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(box, &paint);
    RECT rect{};
    GetClientRect(box, &rect);
    CallPalette(box, kPaletteDrawBoxFrame, dc, reinterpret_cast<LPARAM>(&rect));
    // Without an active document there is nothing for the value to describe, so the box is drawn
    // empty, as it is when disabled.
    if (GetActiveDocWindow() != 0 && IsWindowEnabled(box))
        CallPalette(box, kPaletteDrawBoxValue, dc, reinterpret_cast<LPARAM>(&rect));
    else
        CallPalette(box, kPaletteDrawBoxEmpty, dc, reinterpret_cast<LPARAM>(&rect));
    EndPaint(box, &paint);
    // Drawn after EndPaint, since it uses the parent's DC and not the one of this paint.
    if (GetFocus() == box)
        DrawBoxFocusFrame(box, true);
}

void OnCreate(HWND box, const CREATESTRUCT* create)
{
    const auto* record = create != nullptr ? static_cast<const PopupBoxRecord*>(create->lpCreateParams) : nullptr;
    if (record == nullptr)
        return;
    // The procedure must be stored before the palette and tracking links are set below: those
    // calls send messages to this box, which would be dropped without it.
    SetWindowLongPtr(box, kBoxProcOffset, reinterpret_cast<intptr_t>(record->paletteProc));
    SetWindowLongPtr(box, kBoxValueOffset, reinterpret_cast<intptr_t>(record->value));
    SetWindowWord(box, kBoxWordTearOff, record->tearOff);
    PopupBoxSetPalette(box, record->linkedPalette);
    PopupBoxSetTracking(box, 0);
    SetWindowWord(box, kBoxWordFocusSibling, static_cast<WORD>(record->focusSibling));
    HBRUSH brush = static_cast<HBRUSH>(GetClassWord(box, GCW_HBRBACKGROUND));
    // The class is registered without a background brush, so the white stock brush is what a box
    // normally starts with.
    SetPopupBoxBrush(box, brush != 0 ? brush : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

void OnButton(HWND box, UINT message, WPARAM wParam, LPARAM lParam)
{
    EventRecord event{};
    // Taken before SetFocus, which sends messages of its own.
    GetMessageEventState(&event);
    // Only a box with a focus sibling takes the focus, and it does so even when no document is
    // active and the click then has no further effect.
    if (GetWindowWord(box, kBoxWordFocusSibling) != 0)
        SetFocus(box);
    if (GetActiveDocWindow() == 0)
        return;
    RECT bounds{};
    GetWindowRect(box, &bounds);
    // A double-click message settles the matter at once; otherwise the wait decides whether a
    // second click follows within the box's screen rectangle.
    bool twice = message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK ||
                 WaitForDoubleClick(&event, &bounds);
    CallPalette(box, twice ? kPaletteBoxDoubleClick : kPaletteBoxClick, wParam, lParam);
}

LRESULT OnSetValue(HWND box, WPARAM wParam, LPARAM lParam)
{
    // Fetched before the new pointer replaces it, because the read case below still needs it.
    void* previous = GetPopupBoxData(box);
    if (lParam != 0)
        SetPopupBoxData(box, reinterpret_cast<void*>(lParam));
    if (wParam == kFancyShow)
        return NotifyPopupBoxChanged(box);
    // Without both an old and a new pointer there is nothing to carry over, and the box is at most
    // re-pointed.
    if (wParam == kFancyRead && lParam != 0 && previous != nullptr) {
        // The value read through the old pointer is written through the new.
        SetPopupBoxData(box, previous);
        // The palette procedure is handed this 16-bit buffer for both transfers, while the box's
        // pointer is switched between them.
        int16_t value = 0;
        CallPalette(box, kPaletteReadVariable, 0, reinterpret_cast<LPARAM>(&value));
        SetPopupBoxData(box, reinterpret_cast<void*>(lParam));
        CallPalette(box, kPaletteWriteVariable, 0, reinterpret_cast<LPARAM>(&value));
    }
    return 0;
}

HWND MakeBox(WNDPROC paletteProc, const RECT* rect, void* value, HWND parent, int16_t id, HINSTANCE instance,
             uint16_t tearOff, int16_t focusSibling, DWORD extraStyle)
{
    if (rect == nullptr || parent == 0)
        return 0;
    // The record may live on the stack because WM_CREATE is handled before CreateWindow returns,
    // and OnCreate copies its fields.
    PopupBoxRecord record{paletteProc, value, tearOff, 0, focusSibling};
    // A child window passes its id in the menu argument. The id goes through an unsigned 16-bit
    // type so that a negative one is not sign-extended.
    return CreateWindow(kPopupBoxClass, "", WS_CHILD | WS_VISIBLE | extraStyle, rect->left, rect->top,
                        rect->right - rect->left, rect->bottom - rect->top, parent,
                        static_cast<HMENU>(static_cast<uint16_t>(id)), instance, &record);
}

}  // namespace

LRESULT POPUPBOXPROC(HWND box, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Tested before everything else, since the palette and tracking links used further down are
    // themselves such messages.
    if (IsBoxPaletteMessage(message))
        return CallPalette(box, message, wParam, lParam);
    if (IsButtonMessage(message)) {
        OnButton(box, message, wParam, lParam);
        return 0;
    }
    // Keys end here and never reach DefWindowProc. An open pop-up gets them posted; otherwise
    // space or an arrow key acts as a click, provided a document is active.
    if (message >= WM_KEYFIRST && message <= WM_SYSDEADCHAR) {
        HWND popup = PopupBoxGetTracking(box);
        if (popup != 0)
            PostMessage(popup, message, wParam, lParam);
        else if (message == WM_KEYDOWN && IsPopupKey(wParam) && GetActiveDocWindow() != 0)
            CallPalette(box, kPaletteBoxClick, wParam, 0);
        return 0;
    }
    switch (message) {
    case WM_CREATE:
        OnCreate(box, reinterpret_cast<const CREATESTRUCT*>(lParam));
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        DrawBoxFocusFrame(box, message == WM_SETFOCUS);
        return DefWindowProc(box, message, wParam, lParam);
    case WM_ENABLE: {
        // Whether the value or the empty state is drawn depends on the enabled state, so the whole
        // box is repainted at once.
        LRESULT result = DefWindowProc(box, message, wParam, lParam);
        InvalidateRect(box, nullptr, FALSE);
        UpdateWindow(box);
        return result;
    }
    case WM_PAINT:
        DrawPopupBox(box);
        return 0;
    case kFancySetValue:
        return OnSetValue(box, wParam, lParam);
    default:
        break;
    }
    // Private messages that were not handled answer 0 without default processing.
    if (message < WM_USER)
        return DefWindowProc(box, message, wParam, lParam);
    return 0;
}

BOOL RegisterPopupBoxClass(HINSTANCE instance)
{
    WNDCLASS wc{};
    // CS_DBLCLKS is needed for the double-click messages that the button handling tests for.
    wc.style = CS_SAVEBITS | CS_OWNDC | CS_DBLCLKS;
    wc.lpfnWndProc = POPUPBOXPROC;
    wc.cbWndExtra = kBoxExtraBytes;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = kPopupBoxClass;
    return RegisterClass(&wc) != 0;
}

HWND ReplaceWithPopupBox(WNDPROC paletteProc, HWND dialog, int16_t id, int16_t focusSibling, void* value)
{
    HWND control = dialog != 0 ? GetDlgItem(dialog, id) : 0;
    if (control == 0)
        return 0;
    RECT rect{};
    GetDialogItemRect(dialog, id, &rect);
    // Only the tab stop and group bits carry over, so keyboard movement through the dialog stays
    // as it was with the old control.
    DWORD keep = static_cast<DWORD>(GetWindowLong(control, GWL_STYLE)) & (WS_TABSTOP | WS_GROUP);
    HINSTANCE instance = static_cast<HINSTANCE>(GetWindowWord(dialog, GWW_HINSTANCE));
    HWND box = MakeBox(paletteProc, &rect, value, dialog, id, instance, 0, focusSibling, keep);
    // On failure the old control is still in place, because it is destroyed only after the box
    // exists.
    if (box == 0)
        return 0;
    // Placing the box right behind the old control gives it that control's turn in the tab order.
    // This must come before DestroyWindow, as the control is the reference point.
    SetWindowPos(box, control, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE);
    DestroyWindow(control);
    return box;
}

HWND CreatePopupBox(WNDPROC paletteProc, const RECT* rect, void* value, HWND parent, int16_t id, HINSTANCE instance)
{
    // The 1 sets the tear-off word, the only difference from CreatePopupBoxPlain.
    return MakeBox(paletteProc, rect, value, parent, id, instance, 1, 0, 0);
}

HWND CreatePopupBoxPlain(WNDPROC paletteProc, const RECT* rect, void* value, HWND parent, int16_t id,
                         HINSTANCE instance)
{
    return MakeBox(paletteProc, rect, value, parent, id, instance, 0, 0, 0);
}

void* GetPopupBoxData(HWND box)
{
    if (!IsBox(box))
        return nullptr;
    return reinterpret_cast<void*>(GetWindowLongPtr(box, kBoxValueOffset));
}

void SetPopupBoxData(HWND box, void* value)
{
    // Only the pointer changes; the box shows the new value at its next repaint or after
    // NotifyPopupBoxChanged.
    if (IsBox(box))
        SetWindowLongPtr(box, kBoxValueOffset, reinterpret_cast<intptr_t>(value));
}

WNDPROC PopupBoxPaletteProc(HWND box)
{
    if (!IsBox(box))
        return nullptr;
    return reinterpret_cast<WNDPROC>(GetWindowLongPtr(box, kBoxProcOffset));
}

LRESULT NotifyPopupBoxChanged(HWND box)
{
    if (box == 0 || !IsWindow(box))
        return 0;
    // The box is repainted before the palette and the parent hear of the change, so it already
    // shows the new value while they react.
    InvalidateRect(box, nullptr, FALSE);
    UpdateWindow(box);
    HWND palette = PopupBoxGetPalette(box);
    if (palette != 0 && IsWindow(palette))
        PaletteNotifyIfChanged(palette);
    return SendMessage(GetParent(box), WM_COMMAND, GetWindowWord(box, GWW_ID), MAKELPARAM(box, 0));
}

HWND PopupBoxGetPalette(HWND box)
{
    // Answered by the box's palette procedure; 0 when the box has none.
    return static_cast<HWND>(SendMessage(box, kPaletteGetBoxPalette, 0, 0));
}

void PopupBoxSetPalette(HWND box, HWND palette)
{
    SendMessage(box, kPaletteSetBoxPalette, 0, palette);
}

HWND PopupBoxGetTracking(HWND box)
{
    return static_cast<HWND>(SendMessage(box, kPaletteGetBoxPopup, 0, 0));
}

void PopupBoxSetTracking(HWND box, HWND popup)
{
    SendMessage(box, kPaletteSetBoxPopup, 0, popup);
}

HBRUSH GetPopupBoxBrush(HWND box)
{
    return IsBox(box) ? static_cast<HBRUSH>(GetWindowWord(box, kBoxWordBrush)) : 0;
}

void SetPopupBoxBrush(HWND box, HBRUSH brush)
{
    if (IsBox(box))
        SetWindowWord(box, kBoxWordBrush, brush);
}

HWND PaletteValueBox(HWND window)
{
    // A box with a palette procedure stands for itself; another window is taken as a palette and
    // its linked window is used.
    if (PopupBoxPaletteProc(window) != nullptr)
        return window;
    return window != 0 ? PaletteGetLinkedWindow(window) : 0;
}

bool AnyObjectSelected()
{
    // The objects are counted only if the selection state is not -1.
    return GetAppGlobalShort(kAppGlobalSelectionState) != -1 && CountSelected() > 0;
}

void FillPaletteRecord(HWND window, LPARAM lParam, uint16_t flags, UINT titleString, char* title, int titleSize,
                       int32_t paletteId)
{
    // The default procedure fills the record first, so that the assignments below override its
    // values.
    DefPaletteProc(window, kPaletteFillRecord, 0, lParam);
    auto* record = reinterpret_cast<FloatWindowRecord*>(lParam);
    if (record == nullptr || title == nullptr)
        return;
    LoadProgramString(titleString, title, titleSize);
    record->flags = flags;
    // The record keeps the pointer, so the caller's title buffer must live as long as the record
    // is in use.
    record->title = title;
    record->paletteId = paletteId;
}
