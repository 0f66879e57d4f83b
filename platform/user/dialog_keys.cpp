// The dialog keyboard interface: Tab and Shift+Tab through the tab stops,
// arrows within a group, Enter for the default button, Esc for Cancel and
// mnemonics. Controls opt out of keys through WM_GETDLGCODE.
#include <cctype>
#include <vector>

#include "platform/user/control_classes.h"
#include "win/user.h"

namespace {

std::vector<HWND> Items(HWND dialog)
{
    std::vector<HWND> items;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        items.push_back(child);
    return items;
}

DWORD StyleOf(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}

// The item's own styles count, not its dialog's: a hidden dialog's items are
// still reachable.
bool Usable(HWND hwnd)
{
    DWORD style = StyleOf(hwnd);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

int IndexOf(const std::vector<HWND>& items, HWND hwnd)
{
    for (size_t i = 0; i < items.size(); i++)
        if (items[i] == hwnd)
            return static_cast<int>(i);
    return -1;
}

// The direct child of the dialog that holds `hwnd` (a combo box's edit, ...).
HWND ItemHolding(HWND dialog, HWND hwnd)
{
    while (hwnd && GetParent(hwnd) != dialog)
        hwnd = GetParent(hwnd);
    return hwnd;
}

void FocusItem(HWND item)
{
    if (!item)
        return;
    if (SendMessage(item, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessage(item, WM_USER + 1, 0, MAKELPARAM(0, 0x7FFF));  // EM_SETSEL: all
    SetFocus(item);
}

void SendCommand(HWND dialog, WORD id)
{
    HWND control = GetDlgItem(dialog, id);
    if (control && !IsWindowEnabled(control)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dialog, WM_COMMAND, id, MAKELPARAM(control, BN_CLICKED));
}

WORD DefaultId(HWND dialog)
{
    DWORD answer = static_cast<DWORD>(SendMessage(dialog, DM_GETDEFID, 0, 0));
    return HIWORD(answer) == DC_HASDEFID ? LOWORD(answer) : IDOK;
}

// The item whose mnemonic is `key`, after `from` and wrapping; a static's
// mnemonic stands for the tab item that follows it.
HWND MnemonicTarget(HWND dialog, HWND from, char key)
{
    std::vector<HWND> items = Items(dialog);
    if (items.empty())
        return 0;
    int start = IndexOf(items, from);
    int count = static_cast<int>(items.size());
    key = static_cast<char>(tolower(static_cast<unsigned char>(key)));
    for (int step = 1; step <= count; step++) {
        HWND item = items[(start + step + count) % count];
        if (!Usable(item))
            continue;
        char text[256];
        GetWindowText(item, text, sizeof(text));
        char mnemonic = UserMnemonicOf(text);
        if (!mnemonic || tolower(static_cast<unsigned char>(mnemonic)) != key)
            continue;
        if (SendMessage(item, WM_GETDLGCODE, 0, 0) & DLGC_STATIC) {
            if ((StyleOf(item) & 0x80L) != 0)  // SS_NOPREFIX
                continue;
            return GetNextDlgTabItem(dialog, item, FALSE);
        }
        return item;
    }
    return 0;
}

bool HandleMnemonic(HWND dialog, HWND focus, char key)
{
    HWND target = MnemonicTarget(dialog, focus, key);
    if (!target)
        return false;
    UINT code = static_cast<UINT>(SendMessage(target, WM_GETDLGCODE, 0, 0));
    if (code & DLGC_BUTTON) {
        DWORD kind = StyleOf(target) & 0x0F;
        if (kind == BS_GROUPBOX)
            return false;
        if (kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON && kind != BS_OWNERDRAW)
            SetFocus(target);
        UserButtonClick(target);
        return true;
    }
    FocusItem(target);
    return true;
}

bool HandleKeyDown(HWND dialog, const MSG* msg, UINT code)
{
    HWND focus = ItemHolding(dialog, GetFocus());
    switch (msg->wParam) {
    case VK_TAB: {
        if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))
            return false;
        bool back = GetKeyState(VK_SHIFT) < 0;
        FocusItem(GetNextDlgTabItem(dialog, focus, back));
        return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS))
            return false;
        bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
        HWND next = GetNextDlgGroupItem(dialog, focus, back);
        if (!next || next == focus)
            return true;
        FocusItem(next);
        if ((StyleOf(next) & 0x0F) == BS_AUTORADIOBUTTON &&
            (SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            UserButtonClick(next);
        return true;
    }
    case VK_RETURN: {
        if (code & DLGC_WANTALLKEYS)
            return false;
        UINT focusCode = focus ? static_cast<UINT>(SendMessage(focus, WM_GETDLGCODE, 0, 0)) : 0;
        if (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
            SendCommand(dialog, GetWindowWord(focus, GWW_ID));
        else
            SendCommand(dialog, DefaultId(dialog));
        return true;
    }
    case VK_ESCAPE:
        if (code & DLGC_WANTALLKEYS)
            return false;
        SendCommand(dialog, IDCANCEL);
        return true;
    default:
        return false;
    }
}

}  // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> items = Items(dialog);
    if (items.empty())
        return 0;
    int count = static_cast<int>(items.size());
    int start = IndexOf(items, control);
    if (start < 0)
        start = previous ? 0 : count - 1;
    for (int step = 1; step <= count; step++) {
        int at = previous ? (start - step + count * 2) % count : (start + step) % count;
        HWND item = items[at];
        if ((StyleOf(item) & WS_TABSTOP) && Usable(item))
            return item;
    }
    return control && IndexOf(items, control) >= 0 ? control : 0;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> items = Items(dialog);
    int at = IndexOf(items, control);
    if (at < 0)
        return 0;
    int count = static_cast<int>(items.size());
    // The group runs from the WS_GROUP item at or before `control` to the item
    // before the next WS_GROUP item.
    int first = at;
    while (first > 0 && !(StyleOf(items[first]) & WS_GROUP))
        first--;
    int last = at;
    while (last + 1 < count && !(StyleOf(items[last + 1]) & WS_GROUP))
        last++;
    int size = last - first + 1;
    for (int step = 1; step < size; step++) {
        int offset = previous ? (at - first - step + size * 2) % size : (at - first + step) % size;
        HWND item = items[first + offset];
        if (Usable(item))
            return item;
    }
    return control;
}

BOOL IsDialogMessage(HWND dialog, LPMSG msg)
{
    if (!msg || !IsWindow(dialog))
        return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))
        return FALSE;
    UINT code = 0;
    if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR || msg->message == WM_SYSCHAR)
        code = static_cast<UINT>(SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam,
                                             static_cast<LPARAM>(0)));
    if (msg->message == WM_KEYDOWN && HandleKeyDown(dialog, msg, code))
        return TRUE;
    if (msg->message == WM_CHAR && !(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) &&
        HandleMnemonic(dialog, ItemHolding(dialog, GetFocus()), static_cast<char>(msg->wParam)))
        return TRUE;
    if (msg->message == WM_SYSCHAR &&
        HandleMnemonic(dialog, ItemHolding(dialog, GetFocus()), static_cast<char>(msg->wParam)))
        return TRUE;
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}
