// The "ComboBox" control: a selection field (an Edit child, or drawn by the
// combo box itself for CBS_DROPDOWNLIST) over a ListBox, always shown below
// the field (CBS_SIMPLE) or dropped down as a pop-up. The edit is the combo
// box's first child; the combo box subclasses it to take the keys that move
// the list. The height given at creation is the field and the list together.
#include <algorithm>
#include <string>
#include <unordered_map>

#include "platform/user/control_classes.h"
#include "platform/user/control_text.h"
#include "platform/user/listbox.h"
#include "platform/user/startup.h"
#include "win/gdi.h"
#include "win/gdi_font.h"

namespace {

struct ComboState {
    HWND edit = 0;
    HWND list = 0;
    HFONT font = 0;
    int fieldHeight = 0;   // the selection field
    int listHeight = 0;    // the list below it (shown or dropped)
    bool dropped = false;
    bool focused = false;  // the combo box or its edit has the focus
    bool extendedUi = false;
    bool buttonDown = false;       // the drop-down click is still held
    bool listTracking = false;     // the button went down inside the dropped list
    bool settingText = false;      // the field shows the selection: no edit notifications
    HWND nextFocus = 0;            // where the focus goes as the edit loses it
};

WNDPROC editProc = nullptr;  // the Edit class's procedure, under the subclass

std::unordered_map<HWND, ComboState>& States()
{
    static std::unordered_map<HWND, ComboState> states;
    return states;
}

ComboState* StateOf(HWND hwnd)
{
    auto found = States().find(hwnd);
    return found == States().end() ? nullptr : &found->second;
}

DWORD Style(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}

DWORD Kind(HWND hwnd)
{
    return Style(hwnd) & 0x03;
}

bool HasEdit(HWND hwnd)
{
    return Kind(hwnd) == CBS_SIMPLE || Kind(hwnd) == CBS_DROPDOWN;
}

bool DropsDown(HWND hwnd)
{
    return Kind(hwnd) != CBS_SIMPLE;
}

void Notify(HWND hwnd, int code)
{
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)),
                    MAKELPARAM(hwnd, static_cast<WORD>(code)));
}

LRESULT ToList(const ComboState& state, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return state.list ? SendMessage(state.list, message, wParam, lParam) : CB_ERR;
}

int ButtonWidth()
{
    return GetSystemMetrics(SM_CXVSCROLL);
}

RECT ClientOf(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    return client;
}

// The selection field and the drop-down button, in client coordinates.
RECT FieldRect(HWND hwnd, const ComboState& state)
{
    RECT client = ClientOf(hwnd);
    RECT field{0, 0, client.right, static_cast<int16_t>(state.fieldHeight)};
    if (DropsDown(hwnd))
        field.right = static_cast<int16_t>(std::max(0, client.right - ButtonWidth()));
    return field;
}

RECT ButtonRect(HWND hwnd, const ComboState& state)
{
    RECT client = ClientOf(hwnd);
    RECT button = FieldRect(hwnd, state);
    button.left = button.right;
    button.right = client.right;
    return button;
}

int FieldHeightFor(HWND hwnd, HFONT font)
{
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return metrics.tmHeight + 6;  // the text with a border and a blank line round it
}

std::string ItemText(const ComboState& state, int index)
{
    LRESULT length = ToList(state, LB_GETTEXTLEN, static_cast<WPARAM>(index));
    if (length < 0 || !UserListBoxHasStrings(state.list))
        return {};
    std::string text(static_cast<size_t>(length), '\0');
    ToList(state, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    return text;
}

int CurSel(const ComboState& state)
{
    return static_cast<int>(ToList(state, LB_GETCURSEL));
}

// The field shows the list's selection: the edit's text, or the drawn field.
void ShowSelection(HWND hwnd, ComboState& state)
{
    int index = CurSel(state);
    if (state.edit) {
        std::string text = index >= 0 ? ItemText(state, index) : std::string();
        state.settingText = true;
        SetWindowText(state.edit, text.c_str());
        state.settingText = false;
        if (state.focused)
            SendMessage(state.edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    } else {
        RECT field = FieldRect(hwnd, state);
        InvalidateRect(hwnd, &field, TRUE);
    }
}

void PlaceList(HWND hwnd, ComboState& state)
{
    if (!state.list)
        return;
    RECT client = ClientOf(hwnd);
    if (!DropsDown(hwnd)) {
        MoveWindow(state.list, 0, state.fieldHeight, client.right,
                   std::max(0, client.bottom - state.fieldHeight), TRUE);
        return;
    }
    POINT origin{0, static_cast<int16_t>(state.fieldHeight)};
    ClientToScreen(hwnd, &origin);
    SetWindowPos(state.list, HWND_TOP, origin.x, origin.y, client.right, state.listHeight,
                 SWP_NOACTIVATE);
}

void Layout(HWND hwnd, ComboState& state)
{
    RECT field = FieldRect(hwnd, state);
    if (state.edit)
        MoveWindow(state.edit, field.left, field.top, field.right - field.left,
                   field.bottom - field.top, TRUE);
    PlaceList(hwnd, state);
}

void DropDown(HWND hwnd, ComboState& state)
{
    if (!DropsDown(hwnd) || state.dropped || !state.list)
        return;
    Notify(hwnd, CBN_DROPDOWN);
    if (!IsWindow(hwnd))
        return;
    state.dropped = true;
    PlaceList(hwnd, state);
    int index = CurSel(state);
    if (index >= 0)
        ToList(state, LB_SETTOPINDEX, static_cast<WPARAM>(index));
    ShowWindow(state.list, SW_SHOWNA);
    SetCapture(state.list);
    RECT button = ButtonRect(hwnd, state);
    InvalidateRect(hwnd, &button, TRUE);
}

void CloseUp(HWND hwnd, ComboState& state, bool chosen)
{
    if (!state.dropped)
        return;
    state.dropped = false;
    state.buttonDown = state.listTracking = false;
    if (GetCapture() == state.list)
        ReleaseCapture();
    ShowWindow(state.list, SW_HIDE);
    RECT button = ButtonRect(hwnd, state);
    InvalidateRect(hwnd, &button, TRUE);
    Notify(hwnd, chosen ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (IsWindow(hwnd))
        Notify(hwnd, CBN_CLOSEUP);
}

// The list's selection changed through the user: the field follows.
void ListSelChanged(HWND hwnd, ComboState& state)
{
    ShowSelection(hwnd, state);
    Notify(hwnd, CBN_SELCHANGE);
}

// Typing in the edit selects the first item its text begins, if any.
void EditChanged(HWND hwnd, ComboState& state)
{
    char text[256];
    GetWindowText(state.edit, text, sizeof(text));
    LRESULT found = text[0] ? ToList(state, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(text))
                            : LB_ERR;
    ToList(state, LB_SETCURSEL, static_cast<WPARAM>(found));
    Notify(hwnd, CBN_EDITCHANGE);
}

void FocusIn(HWND hwnd, ComboState& state)
{
    if (state.focused)
        return;
    state.focused = true;
    if (state.edit)
        SendMessage(state.edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    else
        InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, CBN_SETFOCUS);
}

void FocusOut(HWND hwnd, ComboState& state, HWND next)
{
    if (!state.focused || next == hwnd || (next && (next == state.edit || next == state.list)))
        return;
    state.focused = false;
    CloseUp(hwnd, state, false);
    if (!state.edit)
        InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, CBN_KILLFOCUS);
}

// Keys for the combo box, from itself or its edit; answers true when used.
bool ComboKey(HWND hwnd, ComboState& state, WPARAM key)
{
    bool alt = GetKeyState(VK_MENU) < 0;
    if ((key == VK_F4 && !state.extendedUi) || (alt && (key == VK_DOWN || key == VK_UP))) {
        if (state.dropped)
            CloseUp(hwnd, state, true);
        else
            DropDown(hwnd, state);
        return true;
    }
    if (state.dropped && key == VK_RETURN) {
        CloseUp(hwnd, state, true);
        return true;
    }
    if (state.dropped && key == VK_ESCAPE) {
        CloseUp(hwnd, state, false);
        return true;
    }
    if (key == VK_DOWN && state.extendedUi && !state.dropped && DropsDown(hwnd)) {
        DropDown(hwnd, state);
        return true;
    }
    bool moves = key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT;
    // Home and End belong to the edit's text when there is one.
    if (!state.edit)
        moves = moves || key == VK_HOME || key == VK_END;
    if (!moves)
        return false;
    SendMessage(state.list, WM_KEYDOWN, key, 0);
    return true;
}

LRESULT ComboEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND combo = GetParent(edit);
    ComboState* state = StateOf(combo);
    if (state) {
        switch (message) {
        case WM_KEYDOWN:
            if (ComboKey(combo, *state, wParam))
                return 0;
            break;
        case WM_SYSKEYDOWN:
            if ((wParam == VK_DOWN || wParam == VK_UP) && ComboKey(combo, *state, wParam))
                return 0;
            break;
        case WM_CHAR:
            if ((wParam == '\r' || wParam == 0x1B) && state->dropped)
                return 0;
            break;
        case WM_KILLFOCUS:
            state->nextFocus = static_cast<HWND>(wParam);
            break;
        case WM_GETDLGCODE: {
            LRESULT code = CallWindowProc(editProc, edit, message, wParam, lParam);
            return state->dropped ? code | DLGC_WANTALLKEYS : code;
        }
        default:
            break;
        }
    }
    return CallWindowProc(editProc, edit, message, wParam, lParam);
}

void PaintButton(HDC dc, const RECT& button, bool pushed)
{
    UserFillSysColor(dc, button, COLOR_BTNFACE);
    UserFrameSysColor(dc, button, COLOR_WINDOWFRAME);
    RECT inner = UserInsetRect(button, 1);
    int top = pushed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
    RECT light{inner.left, inner.top, inner.right, static_cast<int16_t>(inner.top + 1)};
    RECT lightSide{inner.left, inner.top, static_cast<int16_t>(inner.left + 1), inner.bottom};
    UserFillSysColor(dc, light, top);
    UserFillSysColor(dc, lightSide, top);
    if (!pushed) {
        RECT dark{inner.left, static_cast<int16_t>(inner.bottom - 1), inner.right, inner.bottom};
        RECT darkSide{static_cast<int16_t>(inner.right - 1), inner.top, inner.right, inner.bottom};
        UserFillSysColor(dc, dark, COLOR_BTNSHADOW);
        UserFillSysColor(dc, darkSide, COLOR_BTNSHADOW);
    }
    // A down arrow over a bar.
    int shift = pushed ? 1 : 0;
    int cx = (button.left + button.right) / 2 + shift;
    int cy = (button.top + button.bottom) / 2 - 2 + shift;
    HPEN pen = CreatePen(0, 1, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    for (int row = 0; row < 4; row++) {
        MoveTo(dc, cx - 3 + row, cy + row);
        LineTo(dc, cx + 4 - row, cy + row);
    }
    MoveTo(dc, cx - 3, cy + 6);
    LineTo(dc, cx + 4, cy + 6);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// The field of a drop-down list: the selection, owner-drawn or as text.
void PaintField(HWND hwnd, HDC dc, ComboState& state, HBRUSH background)
{
    RECT field = FieldRect(hwnd, state);
    UserFrameSysColor(dc, field, COLOR_WINDOWFRAME);
    RECT inner = UserInsetRect(field, 1);
    FillRect(dc, &inner, background);
    RECT item = UserInsetRect(inner, 1);
    int index = CurSel(state);
    bool highlighted = state.focused && !state.dropped;
    if (UserListBoxIsOwnerDraw(state.list)) {
        HWND owner = GetParent(hwnd);
        if (!owner)
            return;
        DRAWITEMSTRUCT draw{};
        draw.CtlType = ODT_COMBOBOX;
        draw.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        draw.itemID = static_cast<UINT>(index);
        draw.itemAction = ODA_DRAWENTIRE;
        draw.itemState = static_cast<UINT>((highlighted ? ODS_SELECTED | ODS_FOCUS : 0) |
                                           (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED));
        draw.hwndItem = hwnd;
        draw.hDC = dc;
        draw.rcItem = item;
        draw.itemData = index >= 0 ? static_cast<DWORD>(ToList(state, LB_GETITEMDATA,
                                                               static_cast<WPARAM>(index)))
                                   : 0;
        SendMessage(owner, WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
        return;
    }
    if (highlighted) {
        UserFillSysColor(dc, item, COLOR_HIGHLIGHT);
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else if (!IsWindowEnabled(hwnd)) {
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    }
    SetBkMode(dc, TRANSPARENT);
    std::string text = index >= 0 ? ItemText(state, index) : std::string();
    RECT textRect = item;
    textRect.left = static_cast<int16_t>(textRect.left + 1);
    UserDrawControlText(dc, textRect, text.c_str(), TextAlign::kLeft, false, false, true);
}

void Paint(HWND hwnd, ComboState& state)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    HGDIOBJ oldFont = SelectObject(dc, state.font ? state.font : GetStockObject(SYSTEM_FONT));
    HBRUSH background = UserControlColors(hwnd, dc, CTLCOLOR_EDIT);
    RECT field = FieldRect(hwnd, state);
    const RECT& dirty = paint.rcPaint;
    bool fieldDirty = field.left < dirty.right && dirty.left < field.right &&
                      field.top < dirty.bottom && dirty.top < field.bottom;
    if (!state.edit && fieldDirty)
        PaintField(hwnd, dc, state, background);
    if (DropsDown(hwnd))
        PaintButton(dc, ButtonRect(hwnd, state), state.dropped && state.buttonDown);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &paint);
}

DWORD ListStyle(HWND hwnd)
{
    DWORD style = Style(hwnd);
    DWORD list = WS_BORDER | WS_VSCROLL | LBS_NOTIFY;
    if (style & CBS_SORT)
        list |= LBS_SORT;
    if (style & CBS_OWNERDRAWFIXED)
        list |= LBS_OWNERDRAWFIXED;
    if (style & CBS_OWNERDRAWVARIABLE)
        list |= LBS_OWNERDRAWVARIABLE;
    if (style & CBS_HASSTRINGS)
        list |= LBS_HASSTRINGS;
    if (style & CBS_DISABLENOSCROLL)
        list |= LBS_DISABLENOSCROLL;
    if (style & CBS_NOINTEGRALHEIGHT)
        list |= LBS_NOINTEGRALHEIGHT;
    return list | (DropsDown(hwnd) ? WS_POPUP : WS_CHILD | WS_VISIBLE);
}

LRESULT Create(HWND hwnd, ComboState& state, const CREATESTRUCT* create)
{
    if (!create)
        return -1;
    state.fieldHeight = FieldHeightFor(hwnd, 0);
    int height = create->cy;
    state.listHeight = std::max(0, height - state.fieldHeight);
    if (DropsDown(hwnd)) {
        RECT window;
        GetWindowRect(hwnd, &window);
        RECT client = ClientOf(hwnd);
        int frame = (window.bottom - window.top) - client.bottom;
        SetWindowPos(hwnd, 0, 0, 0, window.right - window.left, state.fieldHeight + frame,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    HINSTANCE instance = static_cast<HINSTANCE>(GetWindowWord(hwnd, GWW_HINSTANCE));
    if (HasEdit(hwnd)) {
        DWORD editStyle = WS_CHILD | WS_VISIBLE | WS_BORDER |
                          ((Style(hwnd) & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
        RECT field = FieldRect(hwnd, state);
        state.edit = CreateWindow("Edit", "", editStyle, field.left, field.top,
                                  field.right - field.left, field.bottom - field.top, hwnd,
                                  static_cast<HMENU>(CB_EDIT_ID), instance, nullptr);
        if (!state.edit)
            return -1;
        if (!editProc)
            editProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(state.edit, GWL_WNDPROC));
        SetWindowLongPtr(state.edit, GWL_WNDPROC, reinterpret_cast<intptr_t>(ComboEditProc));
    }
    RECT client = ClientOf(hwnd);
    state.list = UserCreateComboList(hwnd, ListStyle(hwnd), 0, state.fieldHeight, client.right,
                                     DropsDown(hwnd) ? state.listHeight
                                                     : std::max(0, client.bottom - state.fieldHeight));
    if (!state.list)
        return -1;
    if (state.edit)  // the first child, above a simple combo box's list
        SetWindowPos(state.edit, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Layout(hwnd, state);
    return 0;
}

// Mouse on the combo box itself (the list is closed, or it is simple).
void MouseDown(HWND hwnd, ComboState& state, LPARAM lParam)
{
    if (GetFocus() != hwnd && GetFocus() != state.edit)
        SetFocus(state.edit ? state.edit : hwnd);
    if (!DropsDown(hwnd) || !IsWindow(hwnd))
        return;
    POINT point = MAKEPOINT(lParam);
    RECT button = ButtonRect(hwnd, state);
    bool onButton = point.x >= button.left && point.x < button.right && point.y >= button.top &&
                    point.y < button.bottom;
    if (!onButton && state.edit)
        return;
    state.buttonDown = true;
    DropDown(hwnd, state);
}

LRESULT SetCurSel(HWND hwnd, ComboState& state, WPARAM index)
{
    LRESULT result = ToList(state, LB_SETCURSEL, index);
    ShowSelection(hwnd, state);
    return result;
}

LRESULT EditMessage(const ComboState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!state.edit)
        return CB_ERR;
    switch (message) {
    case CB_GETEDITSEL:
        return SendMessage(state.edit, EM_GETSEL, 0, 0);
    case CB_SETEDITSEL:
        SendMessage(state.edit, EM_SETSEL, 0, lParam);
        return TRUE;
    default:  // CB_LIMITTEXT
        SendMessage(state.edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    }
}

LRESULT ComboMessage(HWND hwnd, ComboState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case CB_ADDSTRING:
        return ToList(state, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING:
        return ToList(state, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
        bool wasSelected = CurSel(state) == static_cast<SHORT>(wParam);
        LRESULT result = ToList(state, LB_DELETESTRING, wParam, lParam);
        if (wasSelected && result >= 0 && !state.edit)
            ShowSelection(hwnd, state);
        return result;
    }
    case CB_RESETCONTENT:
        ToList(state, LB_RESETCONTENT);
        ShowSelection(hwnd, state);
        return CB_OKAY;
    case CB_DIR:
        return ToList(state, LB_DIR, wParam, lParam);
    case CB_GETCOUNT:
        return ToList(state, LB_GETCOUNT);
    case CB_GETCURSEL:
        return CurSel(state);
    case CB_SETCURSEL:
        return SetCurSel(hwnd, state, wParam);
    case CB_GETLBTEXT:
        return ToList(state, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN:
        return ToList(state, LB_GETTEXTLEN, wParam, lParam);
    case CB_FINDSTRING:
        return ToList(state, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT:
        return ToList(state, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: {
        LRESULT found = ToList(state, LB_FINDSTRING, wParam, lParam);
        if (found < 0)
            return CB_ERR;
        return SetCurSel(hwnd, state, static_cast<WPARAM>(found));
    }
    case CB_GETITEMDATA:
        return ToList(state, LB_GETITEMDATA, wParam, lParam);
    case CB_SETITEMDATA:
        return ToList(state, LB_SETITEMDATA, wParam, lParam);
    case CB_SETITEMHEIGHT:
        if (static_cast<SHORT>(wParam) != -1)
            return ToList(state, LB_SETITEMHEIGHT, wParam, lParam);
        // -1: the selection field.
        if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255)
            return CB_ERR;
        state.fieldHeight = LOWORD(lParam);
        Layout(hwnd, state);
        InvalidateRect(hwnd, nullptr, TRUE);
        return CB_OKAY;
    case CB_GETITEMHEIGHT:
        if (static_cast<SHORT>(wParam) == -1)
            return state.fieldHeight;
        return ToList(state, LB_GETITEMHEIGHT, wParam, lParam);
    case CB_SHOWDROPDOWN:
        if (wParam)
            DropDown(hwnd, state);
        else
            CloseUp(hwnd, state, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return state.dropped;
    case CB_GETDROPPEDCONTROLRECT: {
        RECT* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect)
            return CB_ERR;
        GetWindowRect(hwnd, rect);
        rect->bottom = static_cast<int16_t>(rect->top + state.fieldHeight + state.listHeight);
        return CB_OKAY;
    }
    case CB_SETEXTENDEDUI:
        if (!DropsDown(hwnd))
            return CB_ERR;
        state.extendedUi = wParam != 0;
        return CB_OKAY;
    case CB_GETEXTENDEDUI:
        return state.extendedUi;
    case CB_GETEDITSEL:
    case CB_SETEDITSEL:
    case CB_LIMITTEXT:
        return EditMessage(state, message, wParam, lParam);
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// WM_COMMAND from the edit or the list.
void ChildCommand(HWND hwnd, ComboState& state, LPARAM lParam)
{
    HWND child = LOWORD(lParam);
    int code = static_cast<SHORT>(HIWORD(lParam));
    if (child == state.edit && state.edit) {
        if (state.settingText && (code == EN_CHANGE || code == EN_UPDATE))
            return;
        switch (code) {
        case EN_CHANGE: EditChanged(hwnd, state); break;
        case EN_UPDATE: Notify(hwnd, CBN_EDITUPDATE); break;
        case EN_SETFOCUS: FocusIn(hwnd, state); break;
        case EN_KILLFOCUS: FocusOut(hwnd, state, state.nextFocus); break;
        case EN_ERRSPACE: Notify(hwnd, CBN_ERRSPACE); break;
        default: break;
        }
        return;
    }
    if (child != state.list)
        return;
    switch (code) {
    case LBN_SELCHANGE: ListSelChanged(hwnd, state); break;
    case LBN_DBLCLK: Notify(hwnd, CBN_DBLCLK); break;
    case LBN_ERRSPACE: Notify(hwnd, CBN_ERRSPACE); break;
    default: break;
    }
}

void SetFont(HWND hwnd, ComboState& state, WPARAM font, LPARAM lParam)
{
    state.font = static_cast<HFONT>(font);
    if (state.edit)
        SendMessage(state.edit, WM_SETFONT, font, 0);
    ToList(state, WM_SETFONT, font, 0);
    int height = FieldHeightFor(hwnd, state.font);
    if (height != state.fieldHeight && DropsDown(hwnd)) {
        RECT window;
        GetWindowRect(hwnd, &window);
        int frame = (window.bottom - window.top) - ClientOf(hwnd).bottom;
        state.fieldHeight = height;
        SetWindowPos(hwnd, 0, 0, 0, window.right - window.left, height + frame,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        state.fieldHeight = height;
    }
    Layout(hwnd, state);
    if (LOWORD(lParam))
        InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        States()[hwnd] = ComboState{};
        // Scroll bar styles are the list's: the combo box itself shows none.
        SetWindowLong(hwnd, GWL_STYLE,
                      static_cast<LONG>(Style(hwnd) & ~(WS_VSCROLL | WS_HSCROLL)));
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    ComboState* state = StateOf(hwnd);
    if (!state)
        return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        return Create(hwnd, *state, reinterpret_cast<const CREATESTRUCT*>(lParam));
    case WM_DESTROY:
        // The pop-up list is no child: it goes with the combo box.
        if (state->list && DropsDown(hwnd)) {
            HWND list = state->list;
            state->list = 0;
            DestroyWindow(list);
        }
        return 0;
    case WM_NCDESTROY:
        States().erase(hwnd);
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (state->dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFONT:
        SetFont(hwnd, *state, wParam, lParam);
        return 0;
    case WM_GETFONT:
        return state->font;
    case WM_SIZE:
        Layout(hwnd, *state);
        return 0;
    case WM_MOVE:
        if (state->dropped)
            PlaceList(hwnd, *state);
        return 0;
    case WM_PAINT:
        Paint(hwnd, *state);
        return 0;
    case WM_ENABLE:
        if (state->edit)
            EnableWindow(state->edit, static_cast<BOOL>(wParam));
        if (state->list)
            EnableWindow(state->list, static_cast<BOOL>(wParam));
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        if (state->edit)
            SetFocus(state->edit);
        else
            FocusIn(hwnd, *state);
        return 0;
    case WM_KILLFOCUS:
        if (!state->edit)
            FocusOut(hwnd, *state, static_cast<HWND>(wParam));
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (!ComboKey(hwnd, *state, wParam) && message == WM_SYSKEYDOWN)
            return DefWindowProc(hwnd, message, wParam, lParam);
        return 0;
    case WM_CHAR:
        if (!state->edit && wParam != '\r' && wParam != 0x1B)
            ToList(*state, WM_CHAR, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        MouseDown(hwnd, *state, lParam);
        return 0;
    case WM_COMMAND:
        ChildCommand(hwnd, *state, lParam);
        return 0;
    case WM_CTLCOLOR: {
        // The children take the colours the combo box's parent gives.
        HWND parent = GetParent(hwnd);
        return parent ? SendMessage(parent, message, wParam, lParam)
                      : DefWindowProc(hwnd, message, wParam, lParam);
    }
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM: {
        HWND parent = GetParent(hwnd);
        return parent ? SendMessage(parent, message, wParam, lParam) : 0;
    }
    case WM_SETTEXT:
        if (state->edit) {
            state->settingText = true;
            LRESULT result = SendMessage(state->edit, message, wParam, lParam);
            state->settingText = false;
            return result;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        if (state->edit)
            return SendMessage(state->edit, message, wParam, lParam);
        if (message == WM_GETTEXTLENGTH) {
            int index = CurSel(*state);
            return index >= 0 ? static_cast<LRESULT>(ItemText(*state, index).size()) : 0;
        } else {
            char* out = reinterpret_cast<char*>(lParam);
            if (!out || wParam == 0)
                return 0;
            int index = CurSel(*state);
            std::string text = index >= 0 ? ItemText(*state, index) : std::string();
            size_t count = std::min<size_t>(text.size(), wParam - 1);
            text.copy(out, count);
            out[count] = '\0';
            return static_cast<LRESULT>(count);
        }
    default:
        return ComboMessage(hwnd, *state, message, wParam, lParam);
    }
}

bool InsideClient(HWND hwnd, LPARAM lParam)
{
    RECT client = ClientOf(hwnd);
    POINT point = MAKEPOINT(lParam);
    return point.x >= 0 && point.x < client.right && point.y >= 0 && point.y < client.bottom;
}

}  // namespace

bool UserComboListMouse(HWND combo, HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    ComboState* state = StateOf(combo);
    if (!state || !DropsDown(combo))
        return false;
    ListBoxState* listState = UserListBoxState(list);
    if (!listState || !state->dropped)
        return true;
    bool inside = InsideClient(list, lParam);
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!inside) {
            // Outside the list (the button included): it closes unchosen.
            CloseUp(combo, *state, false);
            return true;
        }
        state->listTracking = true;
        return false;
    case WM_MOUSEMOVE:
        if (!(wParam & MK_LBUTTON))
            return true;
        if (inside && !listState->tracking) {
            // The drop-down click dragged into the list: track from here.
            listState->tracking = true;
            state->listTracking = true;
        }
        return !inside && !listState->tracking;
    case WM_LBUTTONUP: {
        bool tracked = state->listTracking;
        state->buttonDown = false;
        if (!tracked) {
            // The click that dropped the list: it stays open.
            RECT button = ButtonRect(combo, *state);
            InvalidateRect(combo, &button, TRUE);
            return true;
        }
        UserListBoxMouseUp(list, *listState);
        // Still captured here: the combo box closes it.
        if (IsWindow(combo) && StateOf(combo) == state) {
            if (inside)
                CloseUp(combo, *state, true);
            else
                SetCapture(list);
            state->listTracking = false;
        }
        return true;
    }
    default:
        return false;
    }
}

int DlgDirListComboBox(HWND dlg, LPSTR pathSpec, int idComboBox, int idStaticPath,
                       UINT fileType)
{
    HWND combo = GetDlgItem(dlg, idComboBox);
    if (!StateOf(combo))
        return FALSE;
    std::string pattern;
    if (!UserDirListPrepare(dlg, pathSpec, idStaticPath, &pattern))
        return FALSE;
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    SendMessage(combo, CB_DIR, static_cast<WPARAM>(fileType & ~DDL_POSTMSGS),
                reinterpret_cast<LPARAM>(pattern.c_str()));
    return TRUE;
}

BOOL DlgDirSelectComboBox(HWND dlg, LPSTR out, int idComboBox)
{
    if (!out)
        return FALSE;
    out[0] = '\0';
    HWND combo = GetDlgItem(dlg, idComboBox);
    if (!StateOf(combo))
        return FALSE;
    LRESULT index = SendMessage(combo, CB_GETCURSEL, 0, 0);
    LRESULT length = index < 0 ? CB_ERR : SendMessage(combo, CB_GETLBTEXTLEN, index, 0);
    if (length < 0)
        return FALSE;
    std::string text(static_cast<size_t>(length), '\0');
    SendMessage(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    return UserDirSelectText(text, out);
}

void UserRegisterComboBoxClass()
{
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = ComboBoxProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "ComboBox";
    UserRegisterSystemClass(&wc);
}
