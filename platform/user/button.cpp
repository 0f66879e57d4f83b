// The "Button" control: push buttons, check boxes, radio buttons (plain,
// automatic and three-state), group boxes and buttons the parent draws. Its window extra bytes hold the
// state word (check 0..2, BST_PUSHED, BST_FOCUS) and the font handle.
#include <cstring>

#include "platform/user/control_classes.h"
#include "platform/user/control_text.h"
#include "platform/user/startup.h"
#include "win/gdi.h"
#include "win/gdi_font.h"

namespace {

constexpr int kStateOffset = 0;
constexpr int kFontOffset = 2;
constexpr int kButtonExtra = 4;
constexpr WORD kCheckMask = 0x0003;
constexpr int kBoxSize = 12;

DWORD Kind(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & 0x0F;
}

bool IsPush(DWORD kind)
{
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
}

bool IsRadio(DWORD kind)
{
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

bool IsCheckable(DWORD kind)
{
    return IsRadio(kind) || kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
           kind == BS_AUTO3STATE;
}

WORD State(HWND hwnd)
{
    return GetWindowWord(hwnd, kStateOffset);
}

// An owner-drawn button: the parent draws it (WM_DRAWITEM) into `dc`, or into
// a DC of the button's own when `dc` is 0.
void DrawOwner(HWND hwnd, HDC dc, UINT action)
{
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    bool ownDC = dc == 0;
    if (ownDC) {
        if (!IsWindowVisible(hwnd))
            return;
        dc = GetDC(hwnd);
    }
    HFONT font = GetWindowWord(hwnd, kFontOffset);
    HGDIOBJ oldFont = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    WORD state = GetWindowWord(hwnd, kStateOffset);
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_BUTTON;
    draw.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    draw.itemAction = action;
    draw.itemState = static_cast<UINT>(((state & BST_PUSHED) ? ODS_SELECTED : 0) |
                                       ((state & BST_FOCUS) ? ODS_FOCUS : 0) |
                                       (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED));
    draw.hwndItem = hwnd;
    draw.hDC = dc;
    GetClientRect(hwnd, &draw.rcItem);
    SendMessage(parent, WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
    if (!IsWindow(hwnd))
        return;
    SelectObject(dc, oldFont);
    if (ownDC)
        ReleaseDC(hwnd, dc);
}

void SetState(HWND hwnd, WORD state)
{
    WORD old = State(hwnd);
    if (old == state)
        return;
    SetWindowWord(hwnd, kStateOffset, state);
    if (Kind(hwnd) != BS_OWNERDRAW) {
        InvalidateRect(hwnd, nullptr, TRUE);
        return;
    }
    // The owner redraws what changed at once: the pushed look, then the focus.
    if ((old ^ state) & BST_PUSHED)
        DrawOwner(hwnd, 0, ODA_SELECT);
    if (((old ^ state) & BST_FOCUS) && IsWindow(hwnd))
        DrawOwner(hwnd, 0, ODA_FOCUS);
}

void Notify(HWND hwnd, WORD code)
{
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessage(parent, WM_COMMAND, GetWindowWord(hwnd, GWW_ID), MAKELPARAM(hwnd, code));
}

void SetCheck(HWND hwnd, WORD check)
{
    DWORD kind = Kind(hwnd);
    if (!IsCheckable(kind))
        return;
    WORD limit = (kind == BS_3STATE || kind == BS_AUTO3STATE) ? 2 : 1;
    if (check > limit)
        check = limit;
    SetState(hwnd, static_cast<WORD>((State(hwnd) & ~kCheckMask) | check));
}

// An automatic radio button checked by the user clears the others of its group.
void CheckAutoRadio(HWND hwnd)
{
    HWND parent = GetParent(hwnd);
    if (parent) {
        HWND other = hwnd;
        while ((other = GetNextDlgGroupItem(parent, other, FALSE)) && other != hwnd) {
            if (Kind(other) == BS_AUTORADIOBUTTON)
                SendMessage(other, BM_SETCHECK, 0, 0);
        }
    }
    SendMessage(hwnd, BM_SETCHECK, 1, 0);
}

void Clicked(HWND hwnd)
{
    switch (Kind(hwnd)) {
    // The new check state goes through BM_SETCHECK, as Windows sends it, so
    // that a subclass sees the user's choice.
    case BS_AUTOCHECKBOX:
        SendMessage(hwnd, BM_SETCHECK, (State(hwnd) & kCheckMask) ? 0 : 1, 0);
        break;
    case BS_AUTO3STATE:
        SendMessage(hwnd, BM_SETCHECK, static_cast<WPARAM>(((State(hwnd) & kCheckMask) + 1) % 3), 0);
        break;
    case BS_AUTORADIOBUTTON:
        CheckAutoRadio(hwnd);
        break;
    default:
        break;
    }
    Notify(hwnd, BN_CLICKED);
}

bool Inside(HWND hwnd, LPARAM lParam)
{
    RECT rect;
    GetClientRect(hwnd, &rect);
    POINT point = MAKEPOINT(lParam);
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
           point.y < rect.bottom;
}

void ReleasePush(HWND hwnd, bool click)
{
    bool wasPushed = (State(hwnd) & BST_PUSHED) != 0;
    SetState(hwnd, static_cast<WORD>(State(hwnd) & ~BST_PUSHED));
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if (click && wasPushed)
        Clicked(hwnd);
}

void PaintPush(HWND hwnd, HDC dc, const RECT& rect, WORD state, const char* text)
{
    bool isDefault = Kind(hwnd) == BS_DEFPUSHBUTTON;
    UserFillSysColor(dc, rect, COLOR_BTNFACE);
    RECT frame = rect;
    UserFrameSysColor(dc, frame, COLOR_WINDOWFRAME);
    if (isDefault) {
        frame = UserInsetRect(frame, 1);
        UserFrameSysColor(dc, frame, COLOR_WINDOWFRAME);
    }
    frame = UserInsetRect(frame, 1);
    bool pushed = (state & BST_PUSHED) != 0;
    RECT light{frame.left, frame.top, frame.right, static_cast<int16_t>(frame.top + 1)};
    RECT lightSide{frame.left, frame.top, static_cast<int16_t>(frame.left + 1), frame.bottom};
    RECT dark{frame.left, static_cast<int16_t>(frame.bottom - 1), frame.right, frame.bottom};
    RECT darkSide{static_cast<int16_t>(frame.right - 1), frame.top, frame.right, frame.bottom};
    int top = pushed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
    int bottom = pushed ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW;
    UserFillSysColor(dc, light, top);
    UserFillSysColor(dc, lightSide, top);
    UserFillSysColor(dc, dark, bottom);
    UserFillSysColor(dc, darkSide, bottom);
    RECT textRect = frame;
    if (pushed)
        textRect = UserShiftRect(textRect, 1, 1);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    UserDrawControlText(dc, textRect, text, TextAlign::kCenter, false, true, true);
    if (state & BST_FOCUS) {
        RECT focus = frame;
        focus = UserInsetRect(focus, 3);
        UserFrameSysColor(dc, focus, COLOR_BTNSHADOW);
    }
}

void PaintCheck(HWND hwnd, HDC dc, const RECT& rect, WORD state, const char* text)
{
    DWORD kind = Kind(hwnd);
    bool leftText = (GetWindowLong(hwnd, GWL_STYLE) & BS_LEFTTEXT) != 0;
    int top = rect.top + (rect.bottom - rect.top - kBoxSize) / 2;
    int left = leftText ? rect.right - kBoxSize : rect.left;
    RECT box{static_cast<int16_t>(left), static_cast<int16_t>(top),
             static_cast<int16_t>(left + kBoxSize), static_cast<int16_t>(top + kBoxSize)};
    WORD check = state & kCheckMask;
    HPEN pen = CreatePen(0, 1, GetSysColor(COLOR_WINDOWFRAME));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    if (IsRadio(kind)) {
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
        SelectObject(dc, oldBrush);
        if (check) {
            RECT dot = box;
            dot = UserInsetRect(dot, 3);
            UserFillSysColor(dc, dot, COLOR_WINDOWTEXT);
        }
    } else {
        UserFillSysColor(dc, box, (state & BST_PUSHED) ? COLOR_BTNFACE : COLOR_WINDOW);
        UserFrameSysColor(dc, box, COLOR_WINDOWFRAME);
        if (check == 1) {
            MoveTo(dc, box.left + 1, box.top + 1);
            LineTo(dc, box.right - 1, box.bottom - 1);
            MoveTo(dc, box.right - 2, box.top + 1);
            LineTo(dc, box.left, box.bottom - 1);
        } else if (check == 2) {
            RECT inner = box;
            inner = UserInsetRect(inner, 2);
            UserFillSysColor(dc, inner, COLOR_BTNSHADOW);
        }
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    RECT textRect = rect;
    if (leftText)
        textRect.right = static_cast<int16_t>(box.left - 4);
    else
        textRect.left = static_cast<int16_t>(box.right + 4);
    SetBkMode(dc, TRANSPARENT);
    if (!IsWindowEnabled(hwnd))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    UserDrawControlText(dc, textRect, text, TextAlign::kLeft, false, true, true);
    if (state & BST_FOCUS)
        UserFrameSysColor(dc, textRect, COLOR_BTNSHADOW);
}

void PaintGroup(HWND hwnd, HDC dc, const RECT& rect, const char* text)
{
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    RECT frame = rect;
    frame.top = static_cast<int16_t>(frame.top + metrics.tmHeight / 2);
    UserFrameSysColor(dc, frame, COLOR_WINDOWFRAME);
    if (!text[0])
        return;
    RECT textRect{static_cast<int16_t>(rect.left + 8), rect.top, rect.right,
                  static_cast<int16_t>(rect.top + metrics.tmHeight)};
    SetBkMode(dc, OPAQUE);  // the text breaks the frame line
    if (!IsWindowEnabled(hwnd))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    UserDrawControlText(dc, textRect, text, TextAlign::kLeft, false, true, false);
}

void Paint(HWND hwnd)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    HFONT font = GetWindowWord(hwnd, kFontOffset);
    HGDIOBJ oldFont = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    HBRUSH brush = UserControlColors(hwnd, dc, CTLCOLOR_BTN);
    RECT rect;
    GetClientRect(hwnd, &rect);
    char text[256];
    GetWindowText(hwnd, text, sizeof(text));
    DWORD kind = Kind(hwnd);
    if (kind == BS_OWNERDRAW) {
        DrawOwner(hwnd, dc, ODA_DRAWENTIRE);
        SelectObject(dc, oldFont);
        EndPaint(hwnd, &paint);
        return;
    }
    if (!IsPush(kind))
        FillRect(dc, &rect, brush);
    if (IsPush(kind))
        PaintPush(hwnd, dc, rect, State(hwnd), text);
    else if (kind == BS_GROUPBOX)
        PaintGroup(hwnd, dc, rect, text);
    else if (IsCheckable(kind))
        PaintCheck(hwnd, dc, rect, State(hwnd), text);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &paint);
}

UINT DialogCode(HWND hwnd)
{
    DWORD kind = Kind(hwnd);
    if (kind == BS_DEFPUSHBUTTON)
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (kind == BS_PUSHBUTTON)
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    if (IsRadio(kind))
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    if (kind == BS_GROUPBOX)
        return DLGC_STATIC;
    return DLGC_BUTTON;
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT common = 0;
    if (UserHandleCommonControlMessage(hwnd, message, wParam, lParam, kFontOffset, &common))
        return common;
    DWORD kind = Kind(hwnd);
    switch (message) {
    case WM_GETDLGCODE:
        return DialogCode(hwnd);
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_NCHITTEST:
        return kind == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    case WM_LBUTTONDBLCLK:
        if (IsRadio(kind) || kind == BS_OWNERDRAW) {
            Notify(hwnd, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (kind == BS_GROUPBOX)
            return 0;
        SetCapture(hwnd);
        SetFocus(hwnd);
        SetState(hwnd, static_cast<WORD>(State(hwnd) | BST_PUSHED));
        return 0;
    case WM_MOUSEMOVE:
        if (GetCapture() == hwnd) {
            WORD state = State(hwnd);
            SetState(hwnd, static_cast<WORD>(Inside(hwnd, lParam) ? state | BST_PUSHED
                                                                  : state & ~BST_PUSHED));
        }
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == hwnd)
            ReleasePush(hwnd, Inside(hwnd, lParam));
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && kind != BS_GROUPBOX)
            SetState(hwnd, static_cast<WORD>(State(hwnd) | BST_PUSHED));
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && GetCapture() != hwnd)
            ReleasePush(hwnd, true);
        return 0;
    case WM_SETFOCUS:
        SetState(hwnd, static_cast<WORD>(State(hwnd) | BST_FOCUS));
        return 0;
    case WM_KILLFOCUS:
        SetState(hwnd, static_cast<WORD>(State(hwnd) & ~BST_FOCUS));
        if (State(hwnd) & BST_PUSHED)
            ReleasePush(hwnd, false);
        return 0;
    case BM_GETCHECK:
        return IsCheckable(kind) ? (State(hwnd) & kCheckMask) : 0;
    case BM_SETCHECK:
        SetCheck(hwnd, static_cast<WORD>(wParam));
        return 0;
    case BM_GETSTATE:
        return State(hwnd);
    case BM_SETSTATE: {
        WORD state = State(hwnd);
        SetState(hwnd, static_cast<WORD>(wParam ? state | BST_PUSHED : state & ~BST_PUSHED));
        return 0;
    }
    case BM_SETSTYLE: {
        DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>((style & ~0x0FUL) | (wParam & 0x0F)));
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

void UserButtonClick(HWND button)
{
    if (!IsWindow(button) || !IsWindowEnabled(button))
        return;
    Clicked(button);
}

void UserRegisterButtonClass()
{
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_VREDRAW | CS_HREDRAW | CS_GLOBALCLASS;
    wc.lpfnWndProc = ButtonProc;
    wc.cbWndExtra = kButtonExtra;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "Button";
    UserRegisterSystemClass(&wc);
}
