// The "ListBox" control: a list of strings or owner-drawn items with single,
// multiple or extended selection, sorting, searching and a vertical scroll
// bar. Each control's items live in a table keyed by its window handle.
#include "platform/user/listbox.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/user/control_classes.h"
#include "platform/user/startup.h"
#include "win/gdi.h"
#include "win/gdi_font.h"

namespace {

// A Win16 list answers indexes as 16-bit signed values.
constexpr size_t kMaxItems = 0x7FFF;
constexpr int kMaxItemHeight = 255;

// The combo box whose list is being created (UserCreateComboList).
HWND pendingCombo = 0;

std::unordered_map<HWND, ListBoxState>& States()
{
    static std::unordered_map<HWND, ListBoxState> states;
    return states;
}

int Count(const ListBoxState& state)
{
    return static_cast<int>(state.items.size());
}

bool Valid(const ListBoxState& state, int index)
{
    return index >= 0 && index < Count(state);
}

bool IsVariable(HWND hwnd)
{
    return (UserListBoxStyle(hwnd) & LBS_OWNERDRAWVARIABLE) != 0;
}

bool IsSorted(HWND hwnd)
{
    return (UserListBoxStyle(hwnd) & LBS_SORT) != 0;
}

int FontHeight(HWND hwnd, HFONT font)
{
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return metrics.tmHeight;
}

// Asks the owner for an item's height (WM_MEASUREITEM); `index` -1 with no data
// measures the items of a fixed-height list.
int Measure(HWND hwnd, const ListBoxState& state, int index, DWORD data)
{
    RECT client;
    GetClientRect(hwnd, &client);
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = UserListBoxCtlType(hwnd);
    measure.CtlID = UserListBoxCtlId(hwnd);
    measure.itemID = static_cast<UINT>(index < 0 ? 0 : index);
    measure.itemWidth = static_cast<UINT>(client.right);
    measure.itemHeight = static_cast<UINT>(state.itemHeight);
    measure.itemData = data;
    HWND owner = UserListBoxOwner(hwnd);
    if (owner)
        SendMessage(owner, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
    return std::clamp<int>(measure.itemHeight, 1, kMaxItemHeight);
}

void SendDeleteItem(HWND hwnd, const ListBoxState& state, int index)
{
    if (!UserListBoxIsOwnerDraw(hwnd))
        return;
    HWND owner = UserListBoxOwner(hwnd);
    if (!owner)
        return;
    DELETEITEMSTRUCT deleted{};
    deleted.CtlType = UserListBoxCtlType(hwnd);
    deleted.CtlID = UserListBoxCtlId(hwnd);
    deleted.itemID = static_cast<UINT>(index);
    deleted.hwndItem = UserListBoxItemWindow(hwnd);
    deleted.itemData = state.items[static_cast<size_t>(index)].data;
    SendMessage(owner, WM_DELETEITEM, deleted.CtlID, reinterpret_cast<LPARAM>(&deleted));
}

// The owner's order of two items of a sorted list without strings.
int CompareByOwner(HWND hwnd, DWORD newData, int index, DWORD data)
{
    HWND owner = UserListBoxOwner(hwnd);
    if (!owner)
        return 1;
    COMPAREITEMSTRUCT compare{};
    compare.CtlType = UserListBoxCtlType(hwnd);
    compare.CtlID = UserListBoxCtlId(hwnd);
    compare.hwndItem = UserListBoxItemWindow(hwnd);
    compare.itemID1 = 0xFFFF;
    compare.itemData1 = newData;
    compare.itemID2 = static_cast<UINT>(index);
    compare.itemData2 = data;
    return static_cast<SHORT>(
        SendMessage(owner, WM_COMPAREITEM, compare.CtlID, reinterpret_cast<LPARAM>(&compare)));
}

ListItem ItemFrom(HWND hwnd, LPARAM value)
{
    ListItem item;
    if (UserListBoxHasStrings(hwnd)) {
        const char* text = reinterpret_cast<const char*>(value);
        item.text = text ? text : "";
    } else {
        item.data = static_cast<DWORD>(value);
    }
    return item;
}

// Where a new item goes in a sorted list: after every item that sorts before
// it or equal to it.
int SortedPlace(HWND hwnd, const ListBoxState& state, const ListItem& item)
{
    int low = 0, high = Count(state);
    bool strings = UserListBoxHasStrings(hwnd);
    while (low < high) {
        int middle = (low + high) / 2;
        const ListItem& other = state.items[static_cast<size_t>(middle)];
        int order = strings ? UserListCompare(item.text, other.text)
                            : CompareByOwner(hwnd, item.data, middle, other.data);
        if (order < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

void Invalidate(HWND hwnd, const ListBoxState& state)
{
    if (state.redraw)
        InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT Insert(HWND hwnd, ListBoxState& state, int index, ListItem item)
{
    if (state.items.size() >= kMaxItems) {
        UserListBoxNotify(hwnd, LBN_ERRSPACE);
        return LB_ERRSPACE;
    }
    if (IsVariable(hwnd)) {
        // The owner measures the item at the index it will have.
        item.height = static_cast<WORD>(Measure(hwnd, state, index, item.data));
    }
    state.items.insert(state.items.begin() + index, std::move(item));
    if (!UserListBoxIsMulti(hwnd) && state.selected >= index)
        state.selected++;
    if (state.caret >= index && Count(state) > 1)
        state.caret++;
    if (state.anchor >= index && Count(state) > 1)
        state.anchor++;
    UserListBoxUpdateScrollBars(hwnd, state);
    Invalidate(hwnd, state);
    return index;
}

LRESULT Delete(HWND hwnd, ListBoxState& state, int index)
{
    if (!Valid(state, index))
        return LB_ERR;
    SendDeleteItem(hwnd, state, index);
    state.items.erase(state.items.begin() + index);
    if (state.selected == index)
        state.selected = -1;
    else if (state.selected > index)
        state.selected--;
    if (state.caret > index || (state.caret == index && state.caret == Count(state)))
        state.caret = std::max(0, state.caret - 1);
    if (state.anchor > index)
        state.anchor--;
    state.top = std::min(state.top, UserListBoxMaxTop(hwnd, state));
    UserListBoxUpdateScrollBars(hwnd, state);
    Invalidate(hwnd, state);
    return Count(state);
}

void ResetContent(HWND hwnd, ListBoxState& state)
{
    for (int index = 0; index < Count(state); index++)
        SendDeleteItem(hwnd, state, index);
    state.items.clear();
    state.top = state.caret = state.anchor = 0;
    state.selected = -1;
    state.scrollX = 0;
    UserListBoxUpdateScrollBars(hwnd, state);
    Invalidate(hwnd, state);
}

// LB_FINDSTRING and LB_FINDSTRINGEXACT: the search starts after `start` and
// wraps round to it. A list without strings compares item data (through the
// owner when it is sorted).
LRESULT Find(HWND hwnd, const ListBoxState& state, WPARAM start, LPARAM value, bool exact)
{
    int count = Count(state);
    if (count == 0)
        return LB_ERR;
    int first = static_cast<SHORT>(start);
    if (first < -1 || first >= count)
        first = -1;
    bool strings = UserListBoxHasStrings(hwnd);
    const char* text = strings ? reinterpret_cast<const char*>(value) : nullptr;
    if (strings && !text)
        return LB_ERR;
    for (int step = 1; step <= count; step++) {
        int index = (first + step) % count;
        const ListItem& item = state.items[static_cast<size_t>(index)];
        bool match;
        if (!strings) {
            DWORD data = static_cast<DWORD>(value);
            match = IsSorted(hwnd) ? CompareByOwner(hwnd, data, index, item.data) == 0
                                   : item.data == data;
        } else {
            match = exact ? UserListCompare(item.text, text) == 0
                          : UserListHasPrefix(item.text, text);
        }
        if (match)
            return index;
    }
    return LB_ERR;
}

LRESULT SelectString(HWND hwnd, ListBoxState& state, WPARAM start, LPARAM value)
{
    LRESULT found = Find(hwnd, state, start, value, false);
    if (found < 0)
        return LB_ERR;
    int index = static_cast<int>(found);
    if (UserListBoxIsMulti(hwnd)) {
        UserListBoxSelectItem(hwnd, state, index, true);
        UserListBoxSetCaret(hwnd, state, index);
    } else {
        UserListBoxSelectSingle(hwnd, state, index);
    }
    UserListBoxEnsureVisible(hwnd, state, index);
    return index;
}

LRESULT GetText(HWND hwnd, const ListBoxState& state, WPARAM index, LPARAM out)
{
    if (!Valid(state, static_cast<SHORT>(index)))
        return LB_ERR;
    const ListItem& item = state.items[index];
    char* buffer = reinterpret_cast<char*>(out);
    if (!buffer)
        return LB_ERR;
    if (!UserListBoxHasStrings(hwnd)) {
        std::memcpy(buffer, &item.data, sizeof(item.data));
        return sizeof(item.data);
    }
    std::memcpy(buffer, item.text.c_str(), item.text.size() + 1);
    return static_cast<LRESULT>(item.text.size());
}

LRESULT GetSelItems(HWND hwnd, const ListBoxState& state, WPARAM max, LPARAM out)
{
    if (!UserListBoxIsMulti(hwnd))
        return LB_ERR;
    LPINT indexes = reinterpret_cast<LPINT>(out);
    if (!indexes)
        return LB_ERR;
    int written = 0;
    for (int index = 0; index < Count(state) && written < max; index++) {
        if (state.items[static_cast<size_t>(index)].selected)
            indexes[written++] = static_cast<int16_t>(index);
    }
    return written;
}

LRESULT GetSelCount(HWND hwnd, const ListBoxState& state)
{
    if (!UserListBoxIsMulti(hwnd))
        return LB_ERR;
    return std::count_if(state.items.begin(), state.items.end(),
                         [](const ListItem& item) { return item.selected; });
}

LRESULT SetSel(HWND hwnd, ListBoxState& state, WPARAM select, LPARAM lParam)
{
    if (!UserListBoxIsMulti(hwnd))
        return LB_ERR;
    int index = static_cast<SHORT>(LOWORD(lParam));
    if (index == -1) {
        for (int each = 0; each < Count(state); each++)
            UserListBoxSelectItem(hwnd, state, each, select != 0);
        return LB_OKAY;
    }
    if (!Valid(state, index))
        return LB_ERR;
    UserListBoxSelectItem(hwnd, state, index, select != 0);
    return LB_OKAY;
}

LRESULT SelItemRange(HWND hwnd, ListBoxState& state, WPARAM select, LPARAM lParam)
{
    if (!UserListBoxIsMulti(hwnd))
        return LB_ERR;
    int first = LOWORD(lParam), last = HIWORD(lParam);
    if (first > last)
        std::swap(first, last);
    last = std::min(last, Count(state) - 1);
    for (int index = first; index <= last; index++)
        UserListBoxSelectItem(hwnd, state, index, select != 0);
    return LB_OKAY;
}

LRESULT SetCurSel(HWND hwnd, ListBoxState& state, WPARAM wParam)
{
    if (UserListBoxIsMulti(hwnd))
        return LB_ERR;
    int index = static_cast<SHORT>(wParam);
    if (!Valid(state, index)) {
        UserListBoxSelectSingle(hwnd, state, -1);
        return LB_ERR;
    }
    UserListBoxSelectSingle(hwnd, state, index);
    UserListBoxEnsureVisible(hwnd, state, index);
    return index;
}

LRESULT SetTabStops(HWND hwnd, ListBoxState& state, WPARAM count, LPARAM lParam)
{
    if (!(UserListBoxStyle(hwnd) & LBS_USETABSTOPS))
        return FALSE;
    const int16_t* stops = reinterpret_cast<const int16_t*>(lParam);
    if (count > 0 && !stops)
        return FALSE;
    int unit = LOWORD(GetDialogBaseUnits());
    state.tabStops.clear();
    for (WPARAM each = 0; each < count; each++) {
        if (stops[each] <= 0)
            return FALSE;
        state.tabStops.push_back(stops[each] * unit / 4);
    }
    Invalidate(hwnd, state);
    return TRUE;
}

LRESULT SetItemHeight(HWND hwnd, ListBoxState& state, WPARAM index, LPARAM lParam)
{
    int height = static_cast<SHORT>(LOWORD(lParam));
    if (height <= 0 || height > kMaxItemHeight)
        return LB_ERR;
    if (IsVariable(hwnd)) {
        if (!Valid(state, static_cast<SHORT>(index)))
            return LB_ERR;
        state.items[index].height = static_cast<WORD>(height);
    } else {
        state.itemHeight = height;
    }
    state.top = std::min(state.top, UserListBoxMaxTop(hwnd, state));
    UserListBoxUpdateScrollBars(hwnd, state);
    Invalidate(hwnd, state);
    return LB_OKAY;
}

// Without LBS_NOINTEGRALHEIGHT the control is cut to a whole number of items.
void AdjustIntegralHeight(HWND hwnd, ListBoxState& state)
{
    DWORD style = UserListBoxStyle(hwnd);
    if ((style & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE)) || state.itemHeight <= 0 ||
        state.adjusting)
        return;
    RECT client, window;
    GetClientRect(hwnd, &client);
    int extra = client.bottom % state.itemHeight;
    if (extra == 0 || client.bottom < state.itemHeight)
        return;
    GetWindowRect(hwnd, &window);
    state.adjusting = true;
    SetWindowPos(hwnd, 0, 0, 0, window.right - window.left, window.bottom - window.top - extra,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    state.adjusting = false;
}

LRESULT Create(HWND hwnd, ListBoxState& state)
{
    DWORD style = UserListBoxStyle(hwnd);
    state.wantsVScroll = (style & WS_VSCROLL) != 0;
    state.wantsHScroll = (style & WS_HSCROLL) != 0;
    state.redraw = (style & LBS_NOREDRAW) == 0;
    state.itemHeight = FontHeight(hwnd, 0);
    if (style & LBS_OWNERDRAWFIXED)
        state.itemHeight = Measure(hwnd, state, -1, 0);
    AdjustIntegralHeight(hwnd, state);
    UserListBoxUpdateScrollBars(hwnd, state);
    return 0;
}

void SetFont(HWND hwnd, ListBoxState& state, WPARAM font, LPARAM lParam)
{
    state.font = static_cast<HFONT>(font);
    if (!UserListBoxIsOwnerDraw(hwnd))
        state.itemHeight = FontHeight(hwnd, state.font);
    AdjustIntegralHeight(hwnd, state);
    UserListBoxUpdateScrollBars(hwnd, state);
    if (LOWORD(lParam))
        InvalidateRect(hwnd, nullptr, TRUE);
}

void Focus(HWND hwnd, ListBoxState& state, bool focused)
{
    state.focused = focused;
    if (Valid(state, state.caret))
        UserListBoxDrawItemNow(hwnd, state, state.caret, ODA_FOCUS);
    if (!focused && state.tracking)
        UserListBoxMouseUp(hwnd, state);
    UserListBoxNotify(hwnd, focused ? LBN_SETFOCUS : LBN_KILLFOCUS);
}

LRESULT ListMessage(HWND hwnd, ListBoxState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case LB_ADDSTRING:
        return UserListBoxAdd(hwnd, state, lParam);
    case LB_INSERTSTRING: {
        int index = static_cast<SHORT>(wParam);
        if (index == -1)
            index = Count(state);
        if (index < 0 || index > Count(state))
            return LB_ERR;
        return Insert(hwnd, state, index, ItemFrom(hwnd, lParam));
    }
    case LB_DELETESTRING:
        return Delete(hwnd, state, static_cast<SHORT>(wParam));
    case LB_RESETCONTENT:
        ResetContent(hwnd, state);
        return 0;
    case LB_GETCOUNT:
        return Count(state);
    case LB_GETTEXT:
        return GetText(hwnd, state, wParam, lParam);
    case LB_GETTEXTLEN:
        if (!Valid(state, static_cast<SHORT>(wParam)))
            return LB_ERR;
        return UserListBoxHasStrings(hwnd) ? static_cast<LRESULT>(state.items[wParam].text.size())
                                           : static_cast<LRESULT>(sizeof(DWORD));
    case LB_FINDSTRING:
        return Find(hwnd, state, wParam, lParam, false);
    case LB_FINDSTRINGEXACT:
        return Find(hwnd, state, wParam, lParam, true);
    case LB_SELECTSTRING:
        return SelectString(hwnd, state, wParam, lParam);
    case LB_SETCURSEL:
        return SetCurSel(hwnd, state, wParam);
    case LB_GETCURSEL:
        if (UserListBoxIsMulti(hwnd))
            return Count(state) ? state.caret : LB_ERR;
        return state.selected;
    case LB_SETSEL:
        return SetSel(hwnd, state, wParam, lParam);
    case LB_SELITEMRANGE:
        return SelItemRange(hwnd, state, wParam, lParam);
    case LB_GETSEL: {
        int index = static_cast<SHORT>(wParam);
        if (!Valid(state, index))
            return LB_ERR;
        return UserListBoxIsMulti(hwnd) ? state.items[static_cast<size_t>(index)].selected
                                        : index == state.selected;
    }
    case LB_GETSELCOUNT:
        return GetSelCount(hwnd, state);
    case LB_GETSELITEMS:
        return GetSelItems(hwnd, state, wParam, lParam);
    case LB_SETTOPINDEX:
        if (!Valid(state, static_cast<SHORT>(wParam)))
            return LB_ERR;
        UserListBoxSetTop(hwnd, state, wParam);
        return LB_OKAY;
    case LB_GETTOPINDEX:
        return state.top;
    case LB_SETCARETINDEX:
        if (!Valid(state, static_cast<SHORT>(wParam)))
            return LB_ERR;
        UserListBoxSetCaret(hwnd, state, wParam);
        UserListBoxEnsureVisible(hwnd, state, wParam);
        return LB_OKAY;
    case LB_GETCARETINDEX:
        return state.caret;
    case LB_GETITEMDATA:
        if (!Valid(state, static_cast<SHORT>(wParam)))
            return LB_ERR;
        return state.items[wParam].data;
    case LB_SETITEMDATA:
        if (!Valid(state, static_cast<SHORT>(wParam)))
            return LB_ERR;
        state.items[wParam].data = static_cast<DWORD>(lParam);
        return LB_OKAY;
    case LB_GETITEMRECT: {
        RECT* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect || !UserListBoxItemRect(hwnd, state, static_cast<SHORT>(wParam), rect))
            return LB_ERR;
        return LB_OKAY;
    }
    case LB_SETITEMHEIGHT:
        return SetItemHeight(hwnd, state, wParam, lParam);
    case LB_GETITEMHEIGHT:
        if (IsVariable(hwnd)) {
            if (!Valid(state, static_cast<SHORT>(wParam)))
                return LB_ERR;
            return state.items[wParam].height;
        }
        return state.itemHeight;
    case LB_SETTABSTOPS:
        return SetTabStops(hwnd, state, wParam, lParam);
    case LB_SETHORIZONTALEXTENT:
        state.horizontalExtent = wParam;
        UserListBoxUpdateScrollBars(hwnd, state);
        Invalidate(hwnd, state);
        return 0;
    case LB_GETHORIZONTALEXTENT:
        return state.horizontalExtent;
    case LB_SETCOLUMNWIDTH:
        // The first visible column keeps its place; everything else moves.
        state.columnWidth = static_cast<SHORT>(wParam) > 0 ? static_cast<SHORT>(wParam) : 0;
        state.top = std::min(state.top, UserListBoxMaxTop(hwnd, state));
        UserListBoxUpdateScrollBars(hwnd, state);
        Invalidate(hwnd, state);
        return 0;
    case LB_DIR:
        return UserListBoxDir(hwnd, state, wParam, lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

LRESULT ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        ListBoxState fresh;
        fresh.combo = pendingCombo;
        pendingCombo = 0;
        States()[hwnd] = fresh;
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    ListBoxState* state = UserListBoxState(hwnd);
    if (!state)
        return DefWindowProc(hwnd, message, wParam, lParam);
    bool mouse = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK ||
                 message == WM_LBUTTONUP || message == WM_MOUSEMOVE;
    if (mouse && state->combo && UserComboListMouse(state->combo, hwnd, message, wParam, lParam))
        return 0;
    switch (message) {
    case WM_CREATE:
        return Create(hwnd, *state);
    case WM_DESTROY:
        ResetContent(hwnd, *state);
        return 0;
    case WM_NCDESTROY:
        States().erase(hwnd);
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        SetFont(hwnd, *state, wParam, lParam);
        return 0;
    case WM_GETFONT:
        return state->font;
    case WM_SETREDRAW:
        state->redraw = wParam != 0;
        if (state->redraw)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SIZE:
        AdjustIntegralHeight(hwnd, *state);
        state->top = std::min(state->top, UserListBoxMaxTop(hwnd, *state));
        UserListBoxUpdateScrollBars(hwnd, *state);
        return 0;
    case WM_PAINT:
        UserListBoxPaint(hwnd, *state);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        Focus(hwnd, *state, true);
        return 0;
    case WM_KILLFOCUS:
        Focus(hwnd, *state, false);
        return 0;
    case WM_KEYDOWN:
        UserListBoxKeyDown(hwnd, *state, wParam);
        return 0;
    case WM_CHAR:
        UserListBoxChar(hwnd, *state, wParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        UserListBoxMouseDown(hwnd, *state, wParam, lParam, message == WM_LBUTTONDBLCLK);
        return 0;
    case WM_MOUSEMOVE:
        UserListBoxMouseMove(hwnd, *state, lParam);
        return 0;
    case WM_LBUTTONUP:
        UserListBoxMouseUp(hwnd, *state);
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        UserListBoxScroll(hwnd, *state, message == WM_VSCROLL, wParam,
                          static_cast<SHORT>(LOWORD(lParam)));
        return 0;
    default:
        return ListMessage(hwnd, *state, message, wParam, lParam);
    }
}

}  // namespace

ListBoxState* UserListBoxState(HWND hwnd)
{
    auto found = States().find(hwnd);
    return found == States().end() ? nullptr : &found->second;
}

DWORD UserListBoxStyle(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}

bool UserListBoxIsOwnerDraw(HWND hwnd)
{
    return (UserListBoxStyle(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}

bool UserListBoxHasStrings(HWND hwnd)
{
    return !UserListBoxIsOwnerDraw(hwnd) || (UserListBoxStyle(hwnd) & LBS_HASSTRINGS);
}

bool UserListBoxIsMulti(HWND hwnd)
{
    return (UserListBoxStyle(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

HWND UserListBoxOwner(HWND hwnd)
{
    ListBoxState* state = UserListBoxState(hwnd);
    if (state && state->combo)
        return GetParent(state->combo);
    return GetParent(hwnd);
}

UINT UserListBoxCtlType(HWND hwnd)
{
    ListBoxState* state = UserListBoxState(hwnd);
    return state && state->combo ? ODT_COMBOBOX : ODT_LISTBOX;
}

UINT UserListBoxCtlId(HWND hwnd)
{
    return static_cast<UINT>(GetDlgCtrlID(UserListBoxItemWindow(hwnd)));
}

HWND UserListBoxItemWindow(HWND hwnd)
{
    ListBoxState* state = UserListBoxState(hwnd);
    return state && state->combo ? state->combo : hwnd;
}

void UserListBoxNotify(HWND hwnd, int code)
{
    ListBoxState* state = UserListBoxState(hwnd);
    HWND parent = state && state->combo ? state->combo : GetParent(hwnd);
    if (!parent)
        return;
    SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)),
                MAKELPARAM(hwnd, static_cast<WORD>(code)));
}

LRESULT UserListBoxAdd(HWND hwnd, ListBoxState& state, LPARAM value)
{
    ListItem item = ItemFrom(hwnd, value);
    int index = IsSorted(hwnd) ? SortedPlace(hwnd, state, item) : Count(state);
    return Insert(hwnd, state, index, std::move(item));
}

// Sort weights: case is ignored, and punctuation sorts before digits and
// digits before letters, as the Windows string order has them.
static int SortWeight(char c)
{
    int code = static_cast<unsigned char>(c);
    if (code >= 'a' && code <= 'z')
        code -= 'a' - 'A';
    if (code >= 'A' && code <= 'Z')
        return 0x200 + code;
    if (code >= '0' && code <= '9')
        return 0x100 + code;
    if (code >= 0x80)
        return 0x300 + code;
    return code;
}

int UserListCompare(const std::string& a, const std::string& b)
{
    size_t length = std::min(a.size(), b.size());
    for (size_t i = 0; i < length; i++) {
        int left = SortWeight(a[i]), right = SortWeight(b[i]);
        if (left != right)
            return left < right ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool UserListHasPrefix(const std::string& text, const char* prefix)
{
    size_t length = std::strlen(prefix);
    if (length > text.size())
        return false;
    return UserListCompare(text.substr(0, length), prefix) == 0;
}

HWND UserCreateComboList(HWND combo, DWORD style, int x, int y, int width, int height)
{
    pendingCombo = combo;
    // A pop-up's menu argument is a menu, not an id.
    HMENU id = (style & WS_POPUP) ? 0 : static_cast<HMENU>(CB_LIST_ID);
    HWND list = CreateWindow("ListBox", "", style, x, y, width, height, combo, id,
                             static_cast<HINSTANCE>(GetWindowWord(combo, GWW_HINSTANCE)), nullptr);
    pendingCombo = 0;
    return list;
}

void UserRegisterListBoxClass()
{
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = ListBoxProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "ListBox";
    UserRegisterSystemClass(&wc);
}
